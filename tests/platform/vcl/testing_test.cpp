/*
 * Checks the harness's scripted message boxes: each ExpectBox queues a text fragment and an
 * answer, and MessageBoxW uses them in order when the shown text contains that fragment. Faults
 * redirects the harness's fault report into a list while it lives, and on destruction it restores
 * a report that fails the test.
 */
#include "platform/vcl/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/message_box.h"

namespace vcl {
namespace {

// Collects the faults test mode reports, instead of failing the test.
class Faults {
public:
    Faults() {
        testing::Enable([this](const std::string& f) { seen.push_back(f); });
    }
    ~Faults() {
        testing::Enable([](const std::string& f) { ADD_FAILURE() << f; });
    }
    std::vector<std::string> seen;
};

TEST(Testing, BoxesTakeTheirScriptedAnswersInOrder) {
    testing::ExpectBox(L"Save before closing?", win::IDNO);
    testing::ExpectBox(L"locked", win::IDOK);
    EXPECT_EQ(win::MessageBoxW(0, L"Save before closing?\n\n/tmp/a.kvp", L"kovrin+", win::MB_YESNOCANCEL), win::IDNO);
    EXPECT_EQ(win::MessageBoxW(0, L"The file is locked by other user.", L"kovrin+", win::MB_OKCANCEL), win::IDOK);
}

TEST(Testing, UnscriptedUnexpectedAndUnusedAnswersAreFaults) {
    Faults faults;
    // A box with no script is a fault and answers IDCANCEL.
    EXPECT_EQ(win::MessageBoxW(0, L"File does not exist", L"kovrin+", win::MB_OK), win::IDCANCEL);
    testing::ExpectBox(L"Apply Transform?", win::IDYES);
    // The queued answer expects "Apply Transform?", so this different text is also a fault
    // answering IDCANCEL, and the queued answer stays unused.
    EXPECT_EQ(win::MessageBoxW(0, L"Failed to save", L"kovrin+", win::MB_OK), win::IDCANCEL);
    // TearDown reports the unused answer as the third fault.
    testing::TearDown();
    ASSERT_EQ(faults.seen.size(), 3u);
    EXPECT_NE(faults.seen[0].find("File does not exist"), std::string::npos);
    EXPECT_NE(faults.seen[1].find("Failed to save"), std::string::npos);
    EXPECT_NE(faults.seen[2].find("Apply Transform?"), std::string::npos);
}

}  // namespace
}  // namespace vcl
