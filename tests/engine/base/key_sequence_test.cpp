/*
 * Tests the key history: presses and releases are recorded only when they change a key's state.
 * Events are kept in a 64-event ring indexed back from the newest. The history is then queried for
 * held keys, exact held sets and press-to-release times. The last test checks the real-time query
 * against key states set through the platform's test keyboard rather than the history.
 */
#include "engine/base/key_sequence.h"

#include <gtest/gtest.h>

#include "platform/win/keyboard.h"
#include "platform/win/testing.h"

namespace neet {
namespace {

constexpr uint16_t kA = 'A', kB = 'B', kShift = 16;

TEST(KeySequence, RepeatedPressesAndUnknownReleasesLeaveNoTrace) {
    CKeySequence k;
    EXPECT_TRUE(k.OnKeyDown(kA));
    EXPECT_FALSE(k.OnKeyDown(kA));  // auto-repeat
    EXPECT_FALSE(k.OnKeyUp(kB));    // never pressed
    EXPECT_TRUE(k.OnKeyUp(kA));
    uint16_t key = 0;
    bool down = true;
    uint64_t upTime = 0, downTime = 0;
    // Index 0 is the newest event, the release, and index 1 is the press before it; their times
    // give the hold length.
    k.GetKey(&key, &down, &upTime, 0);
    EXPECT_EQ(key, kA);
    EXPECT_FALSE(down);
    k.GetKey(&key, &down, &downTime, 1);
    EXPECT_EQ(key, kA);
    EXPECT_TRUE(down);
    uint64_t held = 99999;
    ASSERT_TRUE(k.UniqueDownUp(kA, &held));
    EXPECT_EQ(held, upTime - downTime);
    EXPECT_TRUE(k.NoKeydown());
}

TEST(KeySequence, HeldKeysAnswerExactly) {
    CKeySequence k;
    k.OnKeyDown(kA);
    k.OnKeyDown(kB);
    k.OnKeyUp(kB);
    uint64_t ms = 0;
    EXPECT_TRUE(k.UniqueDownUp(kB, &ms));
    EXPECT_FALSE(k.UniqueDownUp(kA, &ms));
    // JustKeydown is true only when the held set equals the keys given, so A alone matches but A
    // with the released B does not.
    EXPECT_TRUE(k.JustKeydown(kA));
    EXPECT_FALSE(k.JustKeydown({kA, kB}));
    EXPECT_FALSE(k.NoKeydown());
    k.OnKeyDown(kShift);
    EXPECT_TRUE(k.JustKeydown({kShift, kA}));
    EXPECT_FALSE(k.JustKeydown(kA));
    // String lists held keys as decimal codes, each followed by a comma, here Shift then A.
    EXPECT_EQ(k.String(), "16,65,");
    // Only the low 8 bits name the key.
    EXPECT_FALSE(k.OnKeyDown(0x100 | kA));
}

TEST(KeySequence, SixtyFifthEventOverwritesTheOldest) {
    CKeySequence k;
    // The 32 press-release pairs fill all 64 slots: Index(0) is the newest slot, 63, and Index(63)
    // is the oldest, 0.
    for (int i = 0; i < 32; ++i) {
        k.OnKeyDown(static_cast<uint16_t>('A' + i % 26));
        k.OnKeyUp(static_cast<uint16_t>('A' + i % 26));
    }
    EXPECT_EQ(k.Index(0), 63);
    EXPECT_EQ(k.Index(63), 0);
    k.OnKeyDown(kShift);  // the 65th
    // The 65th event wraps into slot 0, over the first press of A.
    EXPECT_EQ(k.Index(0), 0);
    uint16_t key = 0;
    bool down = false;
    k.GetKey(&key, &down, nullptr, 0);
    EXPECT_EQ(key, kShift);
    EXPECT_TRUE(down);
    // 63 steps back is now the second event ever recorded: the release of A.
    k.GetKey(&key, &down, nullptr, 63);
    EXPECT_EQ(key, kA);
    EXPECT_FALSE(down);
    EXPECT_TRUE(k.JustKeydown(kShift));
    k.Clear();
    EXPECT_TRUE(k.NoKeydown());
    EXPECT_EQ(k.String(), "");
}

// Asked of the keyboard now, not of the history.
TEST(KeySequence, NoKeydownRTAsksTheKeyboard) {
    CKeySequence k;
    struct Case {
        int vk;
        bool polled;
    } const cases[] = {
        {'A', true},           {'Z', true},          {'0', true},           {win::VK_SPACE, true},
        {win::VK_SHIFT, true}, {win::VK_DOWN, true}, {win::VK_ADD, true},   {win::VK_F1 + 9, true},
        {win::VK_F1 + 10, false}, {win::VK_OEM_2, false}, {win::VK_HOME, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_TRUE(k.NoKeydownRT());
        ASSERT_TRUE(win::testing::KeyDown(c.vk));
        // In these cases the letters, digits, space, shift, arrows, numpad add and F1 to F10 are
        // polled; F11, OEM_2 and HOME are not.
        EXPECT_EQ(k.NoKeydownRT(), !c.polled);
        EXPECT_TRUE(k.NoKeydown());  // nothing was recorded
        win::testing::KeyUp(c.vk);
    }
    EXPECT_TRUE(k.NoKeydownRT());
}

}  // namespace
}  // namespace neet
