/*
 * Checks the option controls, a label helper and the save dialog through the test harness, without
 * showing any window. The first test drives a check box and a track bar from code through a table
 * of steps whose click and change counts are running totals, so a step that changes nothing must
 * leave them as the step before left them. The label test sets a colour and reads it back. The
 * save-dialog test scripts the common dialog's answer with ExpectSaveFile, then checks how Execute
 * turns the typed name and the chosen filter into FileName and FilterIndex.
 */
#include "platform/vcl/option_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/testing.h"
#include "platform/win/common_dialogs.h"

namespace vcl {
namespace {

// Changes made in code fire what the component library fires, and only
// when the value changes.
TEST(OptionControls, ChangesInCodeFireTheirEventOnlyWhenTheValueChanges) {
    TForm form;
    auto* box = New<TCheckBox>(&form, "CheckBox", {0, 0, 100, 17});
    auto* bar = New<TTrackBar>(&form, "TrackBar", {0, 20, 100, 24});
    int clicks = 0, changes = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    bar->OnChange = [&](TObject*) { ++changes; };
    bar->SetRange(5, 95);
    changes = 0;  // the range moved the position inside it
    struct Step {
        const char* name;
        bool checked;
        int position;
        int clicks, changes;
        int positionAfter;
    };
    // Counts are cumulative: "the same again" keeps 1 and 1 because neither value changed;
    // position 1 is clamped up to 5 and 200 down to 95; the last step adds no click because the
    // box stays unchecked.
    const Step steps[] = {
        {"both change", true, 40, 1, 1, 40},
        {"the same again", true, 40, 1, 1, 40},
        {"below the range is kept inside", false, 1, 2, 2, 5},
        {"above the range", false, 200, 2, 3, 95},
    };
    for (const Step& s : steps) {
        box->SetChecked(s.checked);
        bar->SetPosition(s.position);
        EXPECT_EQ(box->Checked(), s.checked) << s.name;
        EXPECT_EQ(bar->Position(), s.positionAfter) << s.name;
        EXPECT_EQ(clicks, s.clicks) << s.name;
        EXPECT_EQ(changes, s.changes) << s.name;
    }
}

TEST(OptionControls, ALabelKeepsItsTextColour) {
    TForm form;
    auto* label = New<TLabel>(&form, "Label", {0, 0, 50, 13});
    // Besides two named colours, a plain value is included, so the round trip must keep arbitrary
    // colours and not only known constants.
    for (TColor c : {clRed, clWindowText, TColor(0x00804020)}) {
        SetLabelColor(label, c);
        EXPECT_EQ(LabelColor(label), c);
    }
}

TEST(SaveDialog, FiltersAndTheDefaultExtensionAsTheDialogGivesThem) {
    // As expected here, a description that already shows its pattern stays as it is, while
    // "Images" gets its semicolon-separated patterns added in parentheses, separated by spaces.
    EXPECT_EQ(win::NameFilters(L"kovrin+ (*.kvp)|*.kvp|Images|*.png;*.bmp"),
              (std::vector<std::wstring>{L"kovrin+ (*.kvp)", L"Images (*.png *.bmp)"}));
    struct Row {
        const char* name;
        std::wstring typed;
        std::wstring defaultExt;
        std::wstring chosen;
    };
    // The default extension is added only when the last name in the path has none; "kvp" and
    // ".kvp" both give ".kvp"; a leading dot does not make an extension; an empty default leaves
    // the name as typed.
    const Row rows[] = {
        {"no extension typed", L"/d/page", L".kvp", L"/d/page.kvp"},
        {"an extension typed", L"/d/page.png", L".kvp", L"/d/page.png"},
        {"a dot only in the folder", L"/d.x/page", L"kvp", L"/d.x/page.kvp"},
        {"a hidden name is no extension", L"/d/.page", L"kvp", L"/d/.page.kvp"},
        {"no default", L"/d/page", L"", L"/d/page"},
    };
    for (const Row& row : rows) {
        TSaveDialog dialog(nullptr);
        dialog.DefaultExt = row.defaultExt;
        dialog.FilterIndex = 2;
        // The script checks that the dialog received FilterIndex 2 and answers with 4, so the
        // checks below prove that Execute copies the chosen filter back.
        testing::ExpectSaveFile([&row](win::SaveFileRequest& r) {
            EXPECT_EQ(r.filterIndex, 2) << row.name;
            r.fileName = row.typed;
            r.filterIndex = 4;
            return true;
        });
        ASSERT_TRUE(dialog.Execute()) << row.name;
        EXPECT_EQ(dialog.FileName, row.chosen) << row.name;
        EXPECT_EQ(dialog.FilterIndex, 4) << row.name;
    }
    // A cancel changes nothing.
    TSaveDialog dialog(nullptr);
    dialog.FileName = L"kept";
    // A false answer is a cancel: Execute must return false and leave FileName unchanged, even
    // though the script filled in another name.
    testing::ExpectSaveFile([](win::SaveFileRequest& r) {
        r.fileName = L"/d/other";
        return false;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, L"kept");
}

}  // namespace
}  // namespace vcl
