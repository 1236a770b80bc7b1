/*
 * Tests the manager that AM() returns: its table of document slots with reference counts, the view
 * modes and presets that write the shared system flags, the CreateCore overloads, and ApplyCMS.
 * AM() and GetQuokkaManager() give the same object, which every test shares. ManagerTest therefore
 * saves in SetUp the settings the tests write and puts them back in TearDown. Slot tests free
 * every document they create, so later tests start with empty slots, and a separately built
 * QuokkaManager shows the defaults.
 */
#include "engine/input/manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/input/control.h"
#include "tests/support/icc_profiles.h"

namespace neet {
namespace {

// The shared settings the presets and view modes write, put back after each test.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMangaSystem* s = AM()->System();
        // The order here fixes the indices TearDown uses: 0 to 3 are the view flags, then rulers,
        // grid skip and right-click picking.
        saved = {s->viewFlag1, s->viewFlag2, s->viewFlag3, s->viewFlag4, s->rulerShow, s->skipGrid, s->rightSpoit};
        selectDisplay = s->selectDisplay;
        dragZoomType = s->dragZoomType;
        viewRotDeg = s->viewRotDeg;
        gridEnabled = s->grid.Enabled();
        lowLatency = AM()->Control()->lowLatencyBrush;
    }
    void TearDown() override {
        CMangaSystem* s = AM()->System();
        s->viewFlag1 = saved[0], s->viewFlag2 = saved[1], s->viewFlag3 = saved[2], s->viewFlag4 = saved[3];
        s->rulerShow = saved[4], s->skipGrid = saved[5], s->rightSpoit = saved[6];
        s->selectDisplay = selectDisplay;
        s->dragZoomType = dragZoomType;
        s->viewRotDeg = viewRotDeg;
        s->grid.SetEnabled(gridEnabled);
        AM()->Control()->lowLatencyBrush = lowLatency;
        // viewMode is written directly, not through SetViewMode, which would overwrite the flags
        // just restored above.
        AM()->viewMode = 0;
    }
    std::vector<bool> saved;
    int selectDisplay = 0, dragZoomType = 0, viewRotDeg = 0;
    bool gridEnabled = false, lowLatency = false;
};

TEST_F(ManagerTest, AmIsOneObjectReachedByBothNames) {
    EXPECT_EQ(AM(), GetQuokkaManager());
    EXPECT_NE(AM()->Align(), nullptr);
    EXPECT_NE(AM()->Control(), nullptr);
    EXPECT_NE(AM()->Tablet(), nullptr);
}

TEST_F(ManagerTest, AFreshManagerShowsModeZerosFlagsAndEmptySlots) {
    // A separate manager, so the defaults show regardless of what earlier tests did to AM().
    QuokkaManager fresh;
    EXPECT_EQ(fresh.GetViewMode(), 0);
    EXPECT_TRUE(fresh.System()->viewFlag1);
    EXPECT_TRUE(fresh.System()->viewFlag2);
    EXPECT_FALSE(fresh.System()->viewFlag3);
    EXPECT_TRUE(fresh.System()->viewFlag4);
    EXPECT_FALSE(fresh.GetSingleTouchPaint());
    EXPECT_FALSE(fresh.GetMultiTouchRotate());
    EXPECT_FALSE(fresh.GetMipmapTest());
    EXPECT_EQ(fresh.GetMipmapTestMode(), 0);
    EXPECT_TRUE(fresh.Profiles()->rgbPath.empty());
    EXPECT_TRUE(fresh.CanCreateData());
    for (const QuokkaData* d : fresh.dataSlots) EXPECT_EQ(d, nullptr);
    for (const int32_t n : fresh.references) EXPECT_EQ(n, 0);
}

TEST_F(ManagerTest, ThirtyTwoSlotsThenNullAndAFreedSlotIsReused) {
    QuokkaManager* m = AM();
    std::vector<QuokkaData*> taken;
    while (m->CanCreateData()) taken.push_back(m->CreateData());
    ASSERT_LE(taken.size(), 32u);
    EXPECT_EQ(m->CreateData(), nullptr);
    EXPECT_FALSE(m->CanCreateData());
    for (QuokkaData* d : taken) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(m->ReferenceCount(d), 1);
        EXPECT_NE(d->Core(), nullptr);
        EXPECT_NE(d->Undo(), nullptr);
        EXPECT_EQ(d->id, 0);
    }
    // Free one in the middle: the next document takes exactly that slot.
    const std::size_t mid = taken.size() / 2;
    int slot = -1;
    for (int i = 0; i < QuokkaManager::kSlots; ++i)
        if (m->dataSlots[i] == taken[mid]) slot = i;
    ASSERT_GE(slot, 0);
    m->FreeData(taken[mid]);
    EXPECT_TRUE(m->CanCreateData());
    EXPECT_EQ(m->dataSlots[slot], nullptr);
    taken[mid] = m->CreateData();
    ASSERT_NE(taken[mid], nullptr);
    EXPECT_EQ(m->dataSlots[slot], taken[mid]);
    // Every document is freed so the shared manager is empty again for the tests that follow.
    for (QuokkaData* d : taken) m->FreeData(d);
    EXPECT_TRUE(m->CanCreateData());
}

TEST_F(ManagerTest, ADocumentOfTwoViewsSurvivesTheFirstRelease) {
    QuokkaManager* m = AM();
    QuokkaData* d = m->CreateData();
    ASSERT_NE(d, nullptr);
    // ReferenceData returns the same pointer and adds a reference, as a second view of one
    // document would. The document dies only when the count reaches 0.
    EXPECT_EQ(m->ReferenceData(d), d);
    EXPECT_EQ(m->ReferenceCount(d), 2);
    m->FreeData(d);
    EXPECT_EQ(m->ReferenceCount(d), 1);
    EXPECT_NE(d->Core(), nullptr);  // still alive
    m->FreeData(d);
    EXPECT_EQ(m->ReferenceCount(d), 0);
    for (QuokkaData* s : m->dataSlots) EXPECT_NE(s, d);

    // Data in no slot: nothing happens.
    QuokkaData* stray = reinterpret_cast<QuokkaData*>(&m);
    EXPECT_EQ(m->ReferenceData(stray), nullptr);
    EXPECT_EQ(m->ReferenceData(nullptr), nullptr);
    EXPECT_EQ(m->ReferenceCount(nullptr), 0);
    m->FreeData(nullptr);
    m->FreeData(stray);
}

TEST_F(ManagerTest, ViewModesWriteTheDisplayFlags) {
    struct Case {
        int mode;
        bool margin, scrollCache, tileCache, rulers;
    };
    // In order: 2 after 0, 1 after 2, 5 leaves what 1 wrote, 0 again.
    const Case cases[] = {
        {2, false, false, true, false}, {1, false, false, false, false}, {5, false, false, false, false},
        {0, true, true, false, true},   {7, true, true, false, true},
    };
    CMangaSystem* s = AM()->System();
    AM()->SetViewMode(0);
    for (const Case& c : cases) {
        AM()->SetViewMode(c.mode);
        EXPECT_EQ(AM()->GetViewMode(), c.mode);
        EXPECT_EQ(s->viewFlag1, c.margin) << c.mode;
        EXPECT_EQ(s->viewFlag2, c.scrollCache) << c.mode;
        EXPECT_EQ(s->viewFlag3, c.tileCache) << c.mode;
        EXPECT_EQ(s->viewFlag4, c.rulers) << c.mode;
    }
}

TEST_F(ManagerTest, CreateCoreForms) {
    QuokkaManager* m = AM();
    {
        // A core built with no size has no layers but points at the manager's own align and system
        // objects.
        std::unique_ptr<CMangaEngine> bare(m->CreateCore());
        EXPECT_EQ(bare->layers.Count(), 0);
        EXPECT_EQ(bare->align, m->Align());
        EXPECT_EQ(bare->system, m->System());
    }
    {
        std::unique_ptr<CMangaEngine> sized(m->CreateCore(256, 128, LayerType8Bpp, 350));
        EXPECT_EQ(sized->width, 256);
        EXPECT_EQ(sized->height, 128);
        EXPECT_EQ(sized->Dpi(), 350);
        ASSERT_NE(sized->ActiveLayer(), nullptr);
        EXPECT_EQ(sized->ActiveLayer()->kind, LayerType8Bpp);
    }
    {
        // No image at all: an uninitialised document at the given resolution.
        std::unique_ptr<CMangaEngine> none(m->CreateCore(nullptr, nullptr, nullptr, nullptr, 144));
        EXPECT_EQ(none->layers.Count(), 0);
        EXPECT_EQ(none->Dpi(), 144);
        // The cast selects the overload that takes a CImage32 pointer.
        std::unique_ptr<CMangaEngine> none2(m->CreateCore(static_cast<const CImage32*>(nullptr), nullptr, nullptr, 72));
        EXPECT_EQ(none2->layers.Count(), 0);
        EXPECT_EQ(none2->Dpi(), 72);
    }
    {
        CImage32 image;
        ASSERT_TRUE(image.Resize(40, 30));
        image.Fill(TBpp32(0xFF112233u));
        std::unique_ptr<CMangaEngine> fromImage(m->CreateCore(&image, nullptr, nullptr, 300));
        EXPECT_EQ(fromImage->width, 40);
        EXPECT_EQ(fromImage->height, 30);
        EXPECT_EQ(fromImage->Dpi(), 300);
        EXPECT_GE(fromImage->layers.Count(), 1);
    }
}

TEST_F(ManagerTest, ApplyCmsConvertsOnlyWhenColourManagementIsOn) {
    std::unique_ptr<CMangaEngine> core(AM()->CreateCore(8, 8, LayerType32Bpp, 72));
    ASSERT_TRUE(core->cms);
    // A soft proof through a crude printer moves saturated blue.
    const std::vector<uint8_t> srgb = kvtest::SRGBProfile(), cmyk = kvtest::CMYKProfile();
    ASSERT_TRUE(core->cms->OpenProfileRGB(srgb.data(), uint32_t(srgb.size())));
    ASSERT_TRUE(core->cms->OpenProfileCMYK(cmyk.data(), uint32_t(cmyk.size())));
    core->cms->SetCMYKSoftProof(true);
    // The same core is tried with management off and then on, with RefreshTransform after each
    // toggle. Saturated blue must change only when management is on. The calls with a null core or
    // image must return without crashing.
    for (const bool on : {false, true}) {
        core->cms->SetEnabled(on);
        core->cms->RefreshTransform();
        CImage32 image;
        ASSERT_TRUE(image.Resize(4, 4));
        image.Fill(TBpp32(0xFF0000FFu));
        AM()->ApplyCMS(core.get(), &image);
        EXPECT_EQ(image.PixelGet(2, 2).value != 0xFF0000FFu, on) << on;
        AM()->ApplyCMS(nullptr, &image);
        AM()->ApplyCMS(core.get(), nullptr);
    }
}

TEST_F(ManagerTest, PresetsWriteTheirSettings) {
    struct Case {
        const char* name;
        void (QuokkaManager::*preset)();
        int mode;
        bool flagsOn, lowLatency;
    };
    const Case cases[] = {
        {"ostrel", &QuokkaManager::SetOstrelDefault, 2, true, false},
        {"ipad pro", &QuokkaManager::SetIPadProDefault, 1, false, true},
    };
    for (const Case& c : cases) {
        QuokkaManager* m = AM();
        CMangaSystem* s = m->System();
        // Each setting starts opposite to what the presets are expected to write, so every write
        // shows in the checks.
        m->SetViewMode(2);  // tile cache on, the rest off
        s->rulerShow = true;
        s->grid.SetEnabled(true);
        s->skipGrid = false;
        s->selectDisplay = 1;
        s->dragZoomReverse = true;
        s->viewRotDeg = 15;
        s->rightSpoit = false;
        s->dragZoomType = 0;
        m->Control()->lowLatencyBrush = false;
        (m->*c.preset)();
        EXPECT_EQ(m->GetViewMode(), c.mode) << c.name;
        EXPECT_EQ(s->viewFlag1, c.flagsOn) << c.name;
        EXPECT_EQ(s->viewFlag2, c.flagsOn) << c.name;
        // The first leaves the tile cache as mode 2 had it; the second turns every flag off.
        EXPECT_EQ(s->viewFlag3, c.flagsOn) << c.name;
        EXPECT_FALSE(s->viewFlag4) << c.name;
        EXPECT_FALSE(s->rulerShow) << c.name;
        EXPECT_FALSE(s->grid.Enabled()) << c.name;
        EXPECT_TRUE(s->skipGrid) << c.name;
        EXPECT_EQ(s->selectDisplay, 3) << c.name;
        EXPECT_FALSE(s->dragZoomReverse) << c.name;
        EXPECT_EQ(s->viewRotDeg, 30) << c.name;
        EXPECT_TRUE(s->rightSpoit) << c.name;
        EXPECT_EQ(s->dragZoomType, 1) << c.name;
        EXPECT_EQ(m->Control()->lowLatencyBrush, c.lowLatency) << c.name;
    }
}

}  // namespace
}  // namespace neet
