/*
 * Drives CTablet and CTabletPC through a test window and a simulated pen. The fixture forces a
 * tablet device with fixed axes and routes every application message through one handler. That
 * handler records the message, passes it to the tablet unless feeding is off or limited to
 * packets, and hands pointer messages to an optional per-test callback. Tests call Initialize
 * before any pen input and then read the tablet's fields. TearDown lifts the pen and restores axes
 * and device, so each test starts alike.
 */
#include "engine/base/tablet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/win/dib.h"
#include "platform/win/system_metrics.h"
#include "platform/win/testing.h"

namespace neet {
namespace {

// A window to point the pen at, and the application's message handler
// passing every message to a tablet, as the main window's handler does.
class TabletTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd_ = win::CreatePaintWindow(400, 300);
        ASSERT_NE(wnd_, 0u);
        win::ForceTabletDevice(true);
        // 8191 is the pressure maximum and 900 the altitude range, and tests that change them rely
        // on TearDown restoring these.
        win::SetTabletAxes(8191, 900);
        vcl::Application().OnMessage = [this](win::MSG& m, bool&) {
            messages_.push_back(m);
            // Every message is recorded even when it is not fed. onlyPackets_ withholds proximity
            // messages so only WT_PACKET reaches OnMessage.
            if (feed_ && (!onlyPackets_ || m.message == win::WT_PACKET)) tablet_.OnMessage(m.message, m.wParam, m.lParam);
            if (onPointer_ && m.message >= win::WM_POINTERUPDATE && m.message <= win::WM_POINTERLEAVE) onPointer_(m);
        };
    }
    void TearDown() override {
        // Lifting the pen first leaves no pen in range for the next test.
        win::testing::PenLeave();
        vcl::Application().OnMessage = nullptr;
        win::ForceTabletDevice(false);
        win::SetTabletAxes(8191, 900);
        win::DestroyWindow(wnd_);
    }

    // The screen point of a client point, with its fractions.
    void Global(double x, double y, double* gx, double* gy) const {
        win::POINT origin;
        ASSERT_TRUE(win::ClientToScreen(wnd_, &origin));
        *gx = origin.x + x;
        *gy = origin.y + y;
    }

    win::HWND wnd_ = 0;
    CTablet tablet_;
    bool feed_ = true;
    bool onlyPackets_ = false;
    std::function<void(const win::MSG&)> onPointer_;
    std::vector<win::MSG> messages_;
};

TEST_F(TabletTest, PacketGivesTheScreenPointInEveryMode) {
    // Mode 0 with the origin flag keeps the device's 1/16 pixel; the other
    // mappings give whole pixels.
    struct Case {
        int32_t mode;
        bool addOrigin;
        double precision;  // steps per pixel
    } const cases[] = {{0, true, 16}, {0, false, 1}, {1, true, 1}, {1, false, 1}};
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    double gx = 0, gy = 0;
    // 100.5625 is 100 plus 9/16, so mode 0 with the origin flag reproduces it exactly while the
    // other mappings round to a whole pixel. Pressure 0.5 of 8191 becomes lround(4095.5) = 4096
    // and reads back as 4096/8191.
    Global(100.5625, 50.25, &gx, &gy);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " origin " << c.addOrigin);
        // Reset reopens the context with each mapping without another Initialize.
        tablet_.Reset(wnd_, c.mode, c.addOrigin);
        ASSERT_TRUE(win::testing::Pen(wnd_, 100.5625, 50.25, 0.5, false));
        EXPECT_DOUBLE_EQ(tablet_.x, std::round(gx * c.precision) / c.precision);
        EXPECT_DOUBLE_EQ(tablet_.y, std::round(gy * c.precision) / c.precision);
        EXPECT_DOUBLE_EQ(tablet_.pressure, std::lround(0.5 * 8191) / 8191.0);
        win::testing::PenLeave();
    }
}

TEST_F(TabletTest, PressureIsRawOverTheDeviceMaximum) {
    win::SetTabletAxes(1023, 900);
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    EXPECT_EQ(tablet_.pressureMax, 1023);
    win::testing::Pen(wnd_, 10, 10, 512.0 / 1023.0, false);
    // The pressure field is the raw value over pressureMax, here 512 over 1023.
    EXPECT_EQ(tablet_.rawPressure, 512);
    EXPECT_DOUBLE_EQ(tablet_.pressure, 512.0 / 1023.0);
}

TEST_F(TabletTest, DeviceWithoutPressureRangeKeepsMaximumOne) {
    win::SetTabletAxes(0, 900);
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    // A device reporting a zero pressure range is stored with maximum 1, and its raw pressure then
    // reads 0.
    EXPECT_EQ(tablet_.pressureMax, 1);
    win::testing::Pen(wnd_, 10, 10, 0.5, false);
    EXPECT_EQ(tablet_.pressure, 0.0);  // raw 0 of 0, never a division by zero
}

// A pen left of the mapped screen has negative coordinates, not huge ones.
TEST_F(TabletTest, PointLeftOfTheScreenStaysNegative) {
    ASSERT_TRUE(tablet_.Initialize(wnd_, 1, true));
    double gx = 0, gy = 0;
    Global(-30, 5, &gx, &gy);
    ASSERT_LT(gx, 0);
    win::testing::Pen(wnd_, -30, 5, 0.5, false);
    EXPECT_EQ(tablet_.x, std::round(gx));
}

TEST_F(TabletTest, AltitudeIsClampedToOne) {
    // The device reports a smaller altitude range than its packets use: an
    // upright pen reads twice the maximum.
    win::SetTabletAxes(8191, 450);
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    ASSERT_TRUE(tablet_.altitudePresent);
    // An upright pen reads +1, and the eraser end gives the negated value −1.
    struct Case {
        bool eraser;
        double altitude;
    } const cases[] = {{false, 1.0}, {true, -1.0}};
    for (const Case& c : cases) {
        win::testing::Pen(wnd_, 20, 20, 0.3, c.eraser);
        EXPECT_EQ(tablet_.altitude, c.altitude) << "eraser " << c.eraser;
    }
}

TEST_F(TabletTest, InputExtentZeroKeepsScalesOne) {
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    // Mode 0 with the origin flag scales device steps by 1/16. Once the input extents are zeroed,
    // Reset keeps the context open and falls back to scales of exactly 1.
    EXPECT_DOUBLE_EQ(tablet_.scaleX, 1.0 / 16);
    tablet_.defaultContext.lcInExtX = 0;
    tablet_.defaultContext.lcInExtY = 0;
    tablet_.Reset(wnd_, 0, true);
    EXPECT_TRUE(tablet_.opened);
    EXPECT_EQ(tablet_.scaleX, 1.0);
    EXPECT_EQ(tablet_.scaleY, 1.0);
}

TEST_F(TabletTest, ProximityEntersAndLeaves) {
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    win::testing::Pen(wnd_, 5, 5, 0, false);
    EXPECT_TRUE(tablet_.inContext);
    ASSERT_FALSE(messages_.empty());
    // The first message when the pen enters is a proximity enter addressed to the test window.
    EXPECT_TRUE(CTablet::IsEnterMessage(messages_.front().message, messages_.front().lParam));
    EXPECT_EQ(messages_.front().hwnd, wnd_);
    messages_.clear();
    win::testing::PenLeave();
    EXPECT_FALSE(tablet_.inContext);
    ASSERT_FALSE(messages_.empty());
    EXPECT_TRUE(CTablet::IsLeaveMessage(messages_.front().message, messages_.front().lParam));
}

TEST_F(TabletTest, PressureSetsInContextWithoutProximity) {
    // With proximity messages withheld, a zero-pressure packet leaves inContext false and the next
    // packet with pressure sets it.
    onlyPackets_ = true;
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    win::testing::Pen(wnd_, 5, 5, 0, false);
    EXPECT_FALSE(tablet_.inContext);
    win::testing::Pen(wnd_, 6, 5, 0.2, false);
    EXPECT_TRUE(tablet_.inContext);
}

TEST_F(TabletTest, ClearCueEmptiesTheQueue) {
    // Nothing feeds the packets to the tablet, so they stay queued until ClearCue, after which
    // fetching even one returns 0.
    feed_ = false;
    ASSERT_TRUE(tablet_.Initialize(wnd_, 0, true));
    for (int i = 0; i < 5; ++i) win::testing::Pen(wnd_, 5 + i, 5, 0.1, false);
    tablet_.ClearCue();
    EXPECT_EQ(tablet_.WTPacketsGet(tablet_.context, 1, nullptr), 0);
}

TEST_F(TabletTest, NoStylusMeansNoTablet) {
    win::ForceTabletDevice(false);
    EXPECT_FALSE(tablet_.Initialize(wnd_, 0, true));
    EXPECT_FALSE(tablet_.opened);
    // Without a device, OnMessage refuses the message and Reset opens nothing.
    EXPECT_FALSE(tablet_.OnMessage(win::WT_PROXIMITY, 0, 1));
    tablet_.Reset(wnd_, 1, true);  // nothing to reopen
    EXPECT_FALSE(tablet_.opened);
}

TEST_F(TabletTest, LibraryLackingAFunctionIsReleased) {
    // Each pass removes one of the five required exports. Initialize must then fail, keep library
    // 0 and unload wintab32.dll. The full definition is restored before the next pass, so only one
    // export is missing at a time.
    for (const char* missing : {"WTClose", "WTInfoA", "WTOpenA", "WTPacket", "WTPacketsGet"}) {
        SCOPED_TRACE(missing);
        win::ModuleDefinition full = win::DefineModule(L"wintab32.dll", {});
        win::ModuleDefinition partial = full;
        std::erase_if(partial.exports, [&](const win::ModuleExport& e) { return e.name == missing; });
        win::DefineModule(L"wintab32.dll", partial);
        CTablet tablet;
        EXPECT_FALSE(tablet.Initialize(wnd_, 0, true));
        EXPECT_EQ(tablet.library, 0u);
        EXPECT_EQ(win::GetModuleHandleW(L"wintab32.dll"), 0u);
        win::DefineModule(L"wintab32.dll", full);
    }
}

TEST_F(TabletTest, PointerMessagesCarryThePenFrame) {
    CTabletPC pc;
    ASSERT_TRUE(pc.Init());
    EXPECT_TRUE(pc.Enabled());
    struct Seen {
        uint32_t message;
        uint32_t pressure;
        win::POINT raw;
    };
    std::vector<Seen> seen;
    // For each pointer message, the id must name a pen that has pen info but no touch info.
    onPointer_ = [&](const win::MSG& m) {
        uint32_t type = 0;
        win::POINTER_PEN_INFO info;
        const uint32_t id = GET_POINTERID_WPARAM(m.wParam);
        ASSERT_TRUE(pc.GetPointerType(id, &type));
        EXPECT_EQ(type, win::PT_PEN);
        ASSERT_TRUE(pc.GetPointerPenInfo(id, &info));
        seen.push_back({m.message, info.pressure, info.pointerInfo.ptPixelLocationRaw});
        win::POINTER_TOUCH_INFO touch;
        EXPECT_FALSE(pc.GetPointerTouchInfo(id, &touch));
    };
    win::testing::Pen(wnd_, 30.4, 40.6, 0, false);
    win::testing::Pen(wnd_, 31, 41, 0.5, false);
    win::testing::Pen(wnd_, 32, 42, 0.25, false);
    win::testing::Pen(wnd_, 32, 42, 0, false);
    win::testing::PenLeave();
    double gx = 0, gy = 0;
    Global(30.4, 40.6, &gx, &gy);
    // Hovering at zero pressure gives updates, the first pressure gives a down, and the return to
    // zero gives an up. Pen pressure appears on a 1024 scale, so 0.5 is 512 and 0.25 is 256.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {win::WM_POINTERUPDATE, 0}, {win::WM_POINTERDOWN, 512}, {win::WM_POINTERUPDATE, 256},
        {win::WM_POINTERUP, 0},     {win::WM_POINTERLEAVE, 0}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i].first) << i;
        EXPECT_EQ(seen[i].pressure, expected[i].second) << i;
    }
    // The raw pixel location of the first frame is the screen point rounded to whole pixels.
    EXPECT_EQ(seen[0].raw.x, std::lround(gx));
    EXPECT_EQ(seen[0].raw.y, std::lround(gy));
    // The pointer id is the low 16 bits of wParam, so 0x70003 gives 3.
    EXPECT_EQ(GET_POINTERID_WPARAM(0x70003), 3u);
}

}  // namespace
}  // namespace neet
