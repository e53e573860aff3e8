/*
 * Tests how a changed settings control is stored and what else it sets off, then checks the plain
 * functions behind the settings screens. In the fixture tests, Read passes a control name and a
 * number to ReadGeneralControl, together with the fixture's settings and two recording hook
 * objects. The tests then look at the stored settings, the process and runtime state, and what the
 * hooks recorded. The remaining tests call functions for extension lists, code pages, tab bars,
 * schedules and extract summaries directly, with no shared state.
 */
#include "options/GeneralSettings.h"

#include "appearance/Scaling.h"
#include "config/SettingsControls.h"
#include "options/CodePages.h"
#include "options/ExtractSummary.h"
#include "options/OptionsModel.h"
#include "options/ScheduleLayout.h"
#include "util/PathTextHelpers.h"

#include <gtest/gtest.h>
#include <map>

namespace general_settings_tests {

namespace {

// Appends each hook call to one list, so a single comparison covers which hooks ran, how often and
// in what order.
class RecordingConf : public ConfHooks {
public:
    void MarkVolatileOptions(int32_t value) override {
        calls.push_back("volatile " + std::to_string(value));
    }
    void SetCodePageMenus() override { calls.push_back("codepages"); }
    void SetVirtualModeDefaultCaption() override { calls.push_back("virtual default"); }
    void ApplyLogMenuState(uint8_t value) override {
        // to_string promotes the uint8_t to int, so 1 is recorded as the digit "1" and not as a
        // control character.
        calls.push_back("log " + std::to_string(value));
    }
    std::vector<std::string> calls;
};

// Keeps only the last value set for each control name. Tests read the maps with at(), which throws
// for a name that was never set, so a missing hook call fails the test instead of passing as false
// or empty.
class RecordingControls : public GeneralControlHooks {
public:
    void SetEnabled(const std::string& name, bool on) override { enabled[name] = on; }
    void SetVisible(const std::string& name, bool on) override { visible[name] = on; }
    void SetChecked(const std::string& name, bool on) override { checked[name] = on; }
    void SetText(const std::string& name, const std::string& text) override { texts[name] = text; }
    void SetIndex(const std::string& name, int index) override { indexes[name] = index; }
    // An empty folderAnswer plays a cancelled dialog: the caller's folder is overwritten with an
    // empty string and false is returned.
    bool ChooseFolder(std::string& folder) override {
        ++folderDialogs;
        folder = folderAnswer;
        return !folderAnswer.empty();
    }
    std::map<std::string, bool> enabled, visible, checked;
    std::map<std::string, std::string> texts;
    std::map<std::string, int> indexes;
    std::string folderAnswer;
    int folderDialogs = 0;
};

class GeneralSettingsTest : public testing::Test {
protected:
    // The context is rebuilt on each call but works on the fixture's members, so effects of
    // successive calls add up within a test. GoogleTest creates a new fixture for each test, so
    // nothing carries over between tests.
    void Read(const std::string& control, int64_t number) {
        GeneralContext context{settings, process, general, &options, conf, controls};
        ReadGeneralControl(context, control, number);
    }

    Settings settings;
    ProcessOptions process;
    GeneralOptionsState general;
    OptionsState options;
    RecordingConf conf;
    RecordingControls controls;
};

TEST_F(GeneralSettingsTest, EveryReaderStoresItsControlAndTheSnapshotReadsItBack) {
    for (const GeneralReader& reader : GeneralReaders()) {
        const int64_t before = reader.get(settings);
        // Picks a number that differs from the stored one, so a reader that stores nothing is
        // caught. A check box flips between 0 and 1; other kinds get 1, or 2 when 1 is already
        // stored.
        const int64_t other = reader.kind == GeneralControlKind::Check ? (before != 0 ? 0 : 1)
                                                                       : (before == 1 ? 2 : 1);
        if (std::string(reader.control) == "ComboBoxSD") continue; // asks for a folder
        Read(reader.control, other);
        EXPECT_EQ(reader.get(settings), other) << reader.control;
        // at() also fails the test when a reader's control has no entry in the snapshot.
        EXPECT_EQ(TakeGeneralSnapshot(settings).numbers.at(reader.control), other)
            << reader.control;
    }
}

TEST_F(GeneralSettingsTest, ReadersApplyTheirEffects) {
    Read("CheckBoxShowVolatile", 1);
    Read("CheckBoxLog", 1);
    Read("cbEncoding", 3);
    // The whole list is compared before the next encoding change, so an extra or reordered hook
    // call fails here.
    EXPECT_EQ(conf.calls, (std::vector<std::string>{"volatile 1", "log 1", "codepages"}));
    EXPECT_EQ(process.logFlag, 1);
    EXPECT_TRUE(controls.visible.at("EditEncoding"));
    Read("cbEncoding", 1);
    EXPECT_FALSE(controls.visible.at("EditEncoding"));

    Read("cbExtEvForWhen", 0);
    EXPECT_FALSE(controls.enabled.at("cbExtEvForHow"));
    EXPECT_FALSE(controls.enabled.at("editExtEvForWhat"));
    Read("cbExtEvForWhen", 1);
    EXPECT_TRUE(controls.enabled.at("editExtEvForWhat"));
    Read("cbHash", 4);
    EXPECT_FALSE(controls.enabled.at("Editcommonalgo"));
    Read("CheckBoxForceEdit", 1);
    EXPECT_TRUE(controls.enabled.at("cbforcetype"));
    Read("cbshowhidden", 0);
    EXPECT_FALSE(settings.ShowHiddenItems);
    EXPECT_FALSE(controls.checked.at("mshowhidden"));
    Read("CheckBoxParams", 1);
    Read("CheckBoxMetacharacters", 1);
    EXPECT_EQ(process.startMode, 1);
    EXPECT_EQ(process.metacharacterMode, 1);

    // Starts from a value other than -1 so that the reset is visible.
    options.CurrentFormatIndex = 5;
    Read("cbDefaultFormat", 3);
    EXPECT_EQ(options.CurrentFormatIndex, -1);

    settings.LayoutFileAtStart = "work.lay";
    Read("CheckBoxForceLayout", 0);
    EXPECT_EQ(settings.LayoutFileAtStart, "");
    EXPECT_EQ(controls.texts.at("LabelForceLayout"), "");

    // The browser's algorithms are numbered from 1.
    Read("cbBrowserHash", 7);
    EXPECT_EQ(settings.BrowserHashAlgorithm, 8);
}

TEST_F(GeneralSettingsTest, EveryArgumentLengthChoiceKeepsTheLimit) {
    for (int choice = 0; choice < 8; ++choice) {
        // Reset on each pass so that every choice must set the limit itself; otherwise the 32768
        // left by the previous choice would hide one that does nothing.
        process.commandLengthLimit = 1000;
        Read("ComboBoxMaxArg", choice);
        EXPECT_EQ(settings.ArgumentLengthOption, choice);
        EXPECT_EQ(process.commandLengthLimit, 32768);
    }
}

TEST_F(GeneralSettingsTest, BrowserSpeedLevelsGiveTheTreeRowLimits) {
    const std::pair<int, size_t> cases[] = {{0, 4096}, {1, 4096}, {2, 3072},
                                            {3, 2048}, {4, 2048}, {5, 2048}};
    for (auto [level, limit] : cases) {
        Read("ComboBoxBrowser", level);
        EXPECT_EQ(general.runtime.ArchiveTreeRowLimit, limit) << level;
    }
    // Level 9 lies outside the levels tried above, and the limit passed in comes back.
    EXPECT_EQ(BrowserLevelRowLimit(9, 3072), 3072u);
}

TEST_F(GeneralSettingsTest, VirtualListChoices) {
    // Choices 1 and 5 both store threshold 0, so only the on flag tells them apart. Choice 0 gives
    // the same result as choice 3.
    const struct {
        int choice;
        bool on;
        int threshold;
    } cases[] = {{1, true, 0},  {2, true, 4},  {3, true, 8},
                 {4, true, 16}, {5, false, 0}, {0, true, 8}};
    for (const auto& c : cases) {
        Read("ComboBoxVirtual", c.choice);
        EXPECT_EQ(settings.VirtualModeOn, c.on) << c.choice;
        EXPECT_EQ(settings.VirtualModeThreshold, c.threshold) << c.choice;
    }
    // Of the six choices, only 0 refreshes the default caption.
    EXPECT_EQ(conf.calls, std::vector<std::string>{"virtual default"});
    EXPECT_EQ(VirtualModeDefaultCaption("Default", "items"), "Default (> 8 K items)");
}

TEST_F(GeneralSettingsTest, CustomStartFolderFallsBackWhenTheDialogIsCancelled) {
    controls.folderAnswer = "/srv/data/";
    Read("ComboBoxSD", 4);
    EXPECT_EQ(settings.StartFolderMode, 4);
    EXPECT_EQ(settings.StartFolderCustom, "/srv/data/");
    EXPECT_EQ(controls.texts.at("LabelcbSDcustom"), "/srv/data/");

    // The folder chosen above is still stored, so this also checks that cancelling clears the old
    // path and label and returns the list to entry 0.
    controls.folderAnswer.clear();
    Read("ComboBoxSD", 4);
    EXPECT_EQ(settings.StartFolderMode, 0);
    EXPECT_EQ(controls.indexes.at("ComboBoxSD"), 0);
    EXPECT_EQ(settings.StartFolderCustom, "");
    EXPECT_EQ(controls.texts.at("LabelcbSDcustom"), "");
    EXPECT_EQ(controls.folderDialogs, 2);
}

TEST(ExtensionLists, WordsBecomeDottedEntriesKeepingCase) {
    // The double space yields no empty entry, and a word that already has a dot gets no second
    // one.
    EXPECT_EQ(ParseExtensionList("exe  .BAT"), (std::vector<std::string>{".exe", ".BAT"}));
    EXPECT_TRUE(ParseExtensionList("").empty());
    EXPECT_EQ(ParseExtensionList("a a\tb"), (std::vector<std::string>{".a", ".a", ".b"}));
    std::string words;
    for (int i = 0; i < 300; ++i)
        words += "x" + std::to_string(i) + " ";
    const std::vector<std::string> list = ParseExtensionList(words);
    // Only the first 256 of the 300 words are kept, so the last is x255. ASSERT stops the test
    // here because back() on an empty vector is undefined.
    ASSERT_EQ(list.size(), 256u);
    EXPECT_EQ(list.back(), ".x255");
}

TEST(CodePages, TheTickedItemFollowsTheChoice) {
    // The number is ignored for choice 0 and selects the item for choice 3, where one without an
    // item gives an empty name.
    EXPECT_EQ(CodePageItemToTick(0, "1250"), "zenclocalutf8");
    EXPECT_EQ(CodePageItemToTick(1, ""), "zencutf8");
    EXPECT_EQ(CodePageItemToTick(2, ""), "zenclocal");
    EXPECT_EQ(CodePageItemToTick(3, "1250"), "zenc1250");
    EXPECT_EQ(CodePageItemToTick(3, "1200"), "");
    // 25 code-page choices and the item that opens the settings page.
    ASSERT_EQ(CodePageItems().size(), 26u);
    for (const CodePageItem& item : CodePageItems())
        if (item.choice == 3) {
            // rfind with position 0 can match only at the start, so this checks that the caption
            // begins with the number.
            EXPECT_EQ(std::string(item.caption).rfind(item.number, 0), 0u);
        }
}

TEST(TabBars, HeightFollowsTitleStyleAndScale) {
    // The second argument acts as a percentage: styles 5 and 2 come from a base of 30 (30 at 150
    // gives 45), styles 1 and 0 from 24 (24 at 175 gives 42).
    EXPECT_EQ(TabBarHeight(5, 150), 45);
    EXPECT_EQ(TabBarHeight(2, 100), 30);
    EXPECT_EQ(TabBarHeight(1, 125), 30);
    EXPECT_EQ(TabBarHeight(0, 175), 42);
}

TEST(ScheduleLayouts, KindsShowTheirPanels) {
    const ScheduleKindLayout hourly = LayoutForScheduleKind(0);
    EXPECT_TRUE(hourly.repeatPanel);
    EXPECT_EQ(hourly.repeatMaximum, 24);
    const ScheduleKindLayout daily = LayoutForScheduleKind(1);
    EXPECT_EQ(daily.repeatMaximum, 365);
    EXPECT_EQ(daily.unitText, kScheduleDaysText);
    const ScheduleKindLayout weekly = LayoutForScheduleKind(2);
    EXPECT_TRUE(weekly.weekPanel && weekly.needsTickedDay);
    EXPECT_TRUE(LayoutForScheduleKind(3).monthPanel);
    EXPECT_TRUE(LayoutForScheduleKind(4).startTime);
    for (int kind : {5, 6, -1})
        EXPECT_FALSE(LayoutForScheduleKind(kind).startTime) << kind;
    // Dates are year-month-day integers, so numeric order is date order, and the later of the two
    // is expected in both calls.
    EXPECT_EQ(EndDateNotBeforeStart(20270301, 20270201), 20270301);
    EXPECT_EQ(EndDateNotBeforeStart(20270101, 20270201), 20270201);
}

} // namespace

// The work folder fields are filled from the start, so their absence from the first text shows
// that the flag alone decides.
TEST(ExtractSummary, NamesTheWorkFolderOnlyWhenMovingAfterwards) {
    ExtractSummaryInputs in;
    in.windowCaption = "Extract";
    in.moveCaption = "Extract then move to destination";
    in.inputDetails = "0 dir(s), 2 file(s), 3 KB";
    in.outputFolder = "/out/";
    in.outputFree = "free on /out/";
    in.workCaption = "Working directory Temp|work";
    in.workFree = "free on /run/work/";
    EXPECT_EQ(BuildExtractSummaryText(in), "Extract\r\n\r\nInput 0 dir(s), 2 file(s), 3 KB\r\n\r\n"
                                           "Output /out/\r\nfree on /out/\r\n");
    in.moveAfterExtraction = true;
    // The bar in "Temp|work" comes out as a slash. With the work folder the text ends without a
    // line break, while the shorter form ends with one.
    EXPECT_EQ(BuildExtractSummaryText(in),
              "Extract\r\nExtract then move to destination\r\n\r\nInput 0 dir(s), 2 file(s), 3 "
              "KB\r\n\r\nOutput /out/\r\nfree on /out/\r\n\r\nWorking directory Temp/work\r\n"
              "free on /run/work/");
}

} // namespace general_settings_tests
