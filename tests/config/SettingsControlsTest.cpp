/*
 * Tests the list of control values that ComposeOptionsControls builds from settings and language
 * texts. An entry carries a control name, a kind, and a number or text; entries apply in order, so
 * the helpers look up the last match and one test checks positions. A finished list does not
 * follow later changes, so tests change settings_ and compose again. Clearing the recent lists is
 * a step of its own that has to come before composing.
 */
#include "config/SettingsControls.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace settings_controls_tests {

namespace {

// The last value the list gives a control of that kind (later entries win when applied).
std::optional<ControlValue> Last(const std::vector<ControlValue>& values, const std::string& name,
                                 ControlValueKind kind) {
    // The loop runs to the end without stopping at a match, so a later entry replaces an earlier
    // one. Name and kind are compared together because one control can have several entries, such
    // as a text and a check mark for "mdefaultextract".
    std::optional<ControlValue> found;
    for (const ControlValue& value : values)
        if (value.name == name && value.kind == kind) found = value;
    return found;
}

// A missing entry is reported and gives -99, so the test goes on without reading an empty
// optional. -1 would not do as the fallback, since it is an expected index for an empty selection.
int64_t Number(const std::vector<ControlValue>& values, const std::string& name,
               ControlValueKind kind) {
    auto value = Last(values, name, kind);
    EXPECT_TRUE(value.has_value()) << name;
    return value ? value->number : -99;
}

std::string Text(const std::vector<ControlValue>& values, const std::string& name) {
    auto value = Last(values, name, ControlValueKind::Text);
    EXPECT_TRUE(value.has_value()) << name;
    return value ? value->text : "<none>";
}

class SettingsControlsTest : public ::testing::Test {
protected:
    // Captions are built from the language texts, so these must be loaded before the first
    // Compose.
    void SetUp() override { SetDefaultTexts(language_); }
    std::vector<ControlValue> Compose() { return ComposeOptionsControls(settings_, language_); }

    Settings settings_;
    LanguageState language_;
};

} // namespace

TEST_F(SettingsControlsTest, ListIndexesFollowTheirSettings) {
    using K = ControlValueKind;
    struct Case {
        uint8_t browserStyle;
        int32_t browserHash;
        int expectedStyle, expectedHash;
    };
    // Styles 0 and 1 are their own index, and 2 and 7 both give 2, the last choice. The hash index
    // is the setting less one: 4 gives 3, 17 gives 16, and 0 gives -1, which selects nothing.
    for (const Case c :
         {Case{0, 4, 0, 3}, Case{1, 1, 1, 0}, Case{7, 0, 2, -1}, Case{2, 17, 2, 16}}) {
        settings_.ArchiveBrowserStyle = c.browserStyle;
        settings_.BrowserHashAlgorithm = c.browserHash;
        const auto values = Compose();
        EXPECT_EQ(Number(values, "RadioGroupBrowser", K::Index), c.expectedStyle);
        EXPECT_EQ(Number(values, "cbBrowserHash", K::Index), c.expectedHash);
    }
}

TEST_F(SettingsControlsTest, OverwritePolicyChecksOneMenuItemOrNone) {
    for (int policy : {0, 3, 4, 9}) {
        settings_.SevenZipOverwritePolicy = static_cast<uint8_t>(policy);
        const auto values = Compose();
        // All five items need an entry for each policy, the unchecked ones too, or an old check
        // mark would stay. Policy 3 checks "pmqen4", and policy 9 matches none of them.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Number(values, "pmqen" + std::to_string(i + 1), ControlValueKind::Checked),
                      i == policy ? 1 : 0)
                << policy;
    }
}

TEST_F(SettingsControlsTest, NotZeroRowsCheckForAnyValueOtherRowsOnlyForOne) {
    // The same two values, -1 and 2, go to both kinds of row. They check the boxes that accept
    // anything but zero and leave unchecked those that want exactly 1.
    settings_.TwoStepExtraction = -1;
    settings_.ConversionPassword = -1;
    settings_.ClipboardMode = 2;
    settings_.KeepMailedArchives = 2;
    const auto values = Compose();
    EXPECT_EQ(Number(values, "CheckBoxrelative", ControlValueKind::Checked), 1);
    EXPECT_EQ(Number(values, "CheckBoxClip", ControlValueKind::Checked), 1);
    EXPECT_EQ(Number(values, "CheckBoxConvertPW", ControlValueKind::Checked), 0);
    EXPECT_EQ(Number(values, "CheckBoxMailKeep", ControlValueKind::Checked), 0);
}

TEST_F(SettingsControlsTest, DefaultOutputCaptionsNameThePathOrOfferToSetOne) {
    // The default settings hold no output path, so the captions offer to set one and the check
    // mark is off.
    auto values = Compose();
    EXPECT_EQ(Text(values, "mdefaultextract"), "Extract > Set default output path");
    EXPECT_EQ(Number(values, "mdefaultextract", ControlValueKind::Checked), 0);
    EXPECT_EQ(Text(values, "pmusedefault"), "Extract > Set default output path");
    EXPECT_EQ(Text(values, "mdefaultarchive"), "Archive > Set default output path");

    // A path turns the offer into a caption that ends with the path, and switches the check mark
    // on.
    settings_.DefaultExtractOutput = "/out/";
    values = Compose();
    EXPECT_EQ(Text(values, "lsetdefaultout_ext"), "Extract > Always use default output path /out/");
    EXPECT_EQ(Number(values, "mdefaultextract", ControlValueKind::Checked), 1);
}

// The routines of other features run at their place: the TAR pipe boxes right after the encrypted
// extension box, the recent menu copies right after the last recent caption.
TEST_F(SettingsControlsTest, RoutinesRunRightAfterWhatTheyFollow) {
    const auto values = Compose();
    struct Case {
        ControlRoutine routine;
        const char* after;
        ControlValueKind afterKind;
    };
    for (const Case& c :
         {Case{ControlRoutine::TarPipeOptions, "cbEncExtension", ControlValueKind::Checked},
          Case{ControlRoutine::RecentArchiveMenus, "pmshist8", ControlValueKind::Visible}}) {
        // A routine entry is recognised by its kind and by the number that holds the routine, not
        // by a control name.
        const auto at = std::find_if(values.begin(), values.end(), [&c](const ControlValue& v) {
            return v.kind == ControlValueKind::Routine &&
                   v.number == static_cast<int64_t>(c.routine);
        });
        // Both checks must stop the test: std::prev below needs an entry before this one, and the
        // end of the list has nothing to read.
        ASSERT_NE(at, values.end()) << c.after;
        ASSERT_NE(at, values.begin()) << c.after;
        EXPECT_EQ(std::prev(at)->name, c.after);
        EXPECT_EQ(std::prev(at)->kind, c.afterKind) << c.after;
        // The search above stops at the first match, so a second run of the same routine would go
        // unnoticed without this count.
        EXPECT_EQ(std::count_if(values.begin(), values.end(),
                                [&c](const ControlValue& v) {
                                    return v.kind == ControlValueKind::Routine &&
                                           v.number == static_cast<int64_t>(c.routine);
                                }),
                  1)
            << c.after;
    }
}

TEST_F(SettingsControlsTest, RecentListsAreClearedWithoutHistoryAndEmptyItemsHidden) {
    settings_.RecentArchives[0] = "/a.7z";
    settings_.RecentFolders[1] = "/f/";
    settings_.RecentCustomExecutables[0] = "/bin/tool";
    settings_.KeepRecentHistory = 1;
    // With history kept this must change nothing, which the captions below confirm. Captions count
    // from 1, so RecentArchives[0] appears as "mRecent1", and the empty second entry is hidden.
    ClearRecentListsWithoutHistory(settings_);
    auto values = Compose();
    EXPECT_EQ(Text(values, "mRecent1"), "/a.7z");
    EXPECT_EQ(Number(values, "mRecent1", ControlValueKind::Visible), 1);
    EXPECT_EQ(Number(values, "mRecent2", ControlValueKind::Visible), 0);
    EXPECT_EQ(Number(values, "pcustom1", ControlValueKind::Visible), 1);
    EXPECT_EQ(Number(values, "pcustom2", ControlValueKind::Visible), 0);

    settings_.KeepRecentHistory = 0;
    // Without history both lists are emptied. The names ending in "f" are the folder captions, and
    // "/f/" from index 1 must be gone from them too.
    ClearRecentListsWithoutHistory(settings_);
    values = Compose();
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(Text(values, "mRecent" + std::to_string(i)), "");
        EXPECT_EQ(Text(values, "mRecent" + std::to_string(i) + "f"), "");
    }
    EXPECT_EQ(Text(values, "pcustom1"), "/bin/tool") << "not a recent-archive caption";
}

TEST_F(SettingsControlsTest, DependentStates) {
    settings_.ExtractUnsupportedTypes = 1;
    settings_.ForceExtractUnsupported = 1;
    settings_.RunConfirmMode = 3;
    settings_.ZipNameCharset = 3;
    settings_.NativeDragDrop = 0;
    auto values = Compose();
    EXPECT_EQ(Number(values, "CheckBoxExtUnsupportedTessaro", ControlValueKind::Enabled), 1);
    EXPECT_EQ(Number(values, "CompressionCustomExt", ControlValueKind::Enabled), 0);
    EXPECT_EQ(Number(values, "editExtEvForSec", ControlValueKind::Enabled), 0);
    EXPECT_EQ(Number(values, "EditEncoding", ControlValueKind::Visible), 1);
    EXPECT_EQ(Number(values, "ComboBoxDrag", ControlValueKind::Enabled), 0);

    // The box is disabled but stays checked. Enabled and Checked are separate entries, so
    // switching the box off does not lose the choice made in it.
    settings_.ExtractUnsupportedTypes = 0;
    values = Compose();
    EXPECT_EQ(Number(values, "CheckBoxExtUnsupportedTessaro", ControlValueKind::Enabled), 0);
    EXPECT_EQ(Number(values, "CheckBoxExtUnsupportedTessaro", ControlValueKind::Checked), 1);
}

} // namespace settings_controls_tests
