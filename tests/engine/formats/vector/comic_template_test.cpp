// The two page presets of the comic page template.
#include <gtest/gtest.h>

#include "engine/formats/vector/comic_template.h"

namespace neet {
namespace {

TEST(TComicTemplate, ThePresetsFillEveryField) {
    TComicTemplate t;
    t.open = true;
    // The Pro preset sets every size and also clears open, which was set true just before, and
    // openOffset.
    InitComicTemplatePro(&t);
    EXPECT_EQ(t.innerWidth, 18.0);
    EXPECT_EQ(t.innerHeight, 27.0);
    EXPECT_EQ(t.outerWidth, 22.0);
    EXPECT_EQ(t.outerHeight, 31.0);
    EXPECT_EQ(t.cutSize, 0.5);
    EXPECT_FALSE(t.open);
    EXPECT_EQ(t.openOffset, 0.0);
    // The Doujin preset over the same struct replaces the four sizes; cutSize is 0.5 in both
    // presets.
    InitComicTemplateDoujin(&t);
    EXPECT_EQ(t.innerWidth, 15.0);
    EXPECT_EQ(t.innerHeight, 22.0);
    EXPECT_EQ(t.outerWidth, 18.2);
    EXPECT_EQ(t.outerHeight, 25.7);
    EXPECT_EQ(t.cutSize, 0.5);
}

}  // namespace
}  // namespace neet
