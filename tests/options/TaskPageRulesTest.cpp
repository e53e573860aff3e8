/*
 * Checks how the controls of the task pages react to one another: a test changes a control as a
 * user would, the installed handlers run, and the test then reads back texts, ticks, locks,
 * visibility and stored settings. Some rules are also called directly with a context. Handlers and
 * tests work on the same settings, controls and services held by the fixture, so what a handler
 * changes shows up in the test's next check. Order matters within a test, since later steps often
 * start from the state that earlier ones left.
 */
#include "options/TaskPageRules.h"

#include "options/FormatChoice.h"
#include "options/OptionReaders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace task_page_rules_tests {

namespace {

// Stands in for the services behind the rules. The three void calls are noted in order, so a test
// can ask which came last; the two naming calls return fixed answers and leave no note, so they
// never disturb calls.back().
class NotingServices : public OptionsServices {
public:
    std::vector<std::string> calls;
    void DetectRar() override { calls.push_back("DetectRar"); }
    void UpdateSeparateArchiveControls() override { calls.push_back("UpdateSeparate"); }
    void EnableExtractOutputField(bool on) override {
        calls.push_back(std::string("OutputField ") + (on ? "1" : "0"));
    }
    // With folder "/out/" and name "input", the fixed suffix gives the full name "/out/input.7z"
    // that the tests expect.
    std::string ComposeArchiveName(const std::string& name) override { return name + ".7z"; }
    // The argument is ignored, so "input" in the name field shows that the default was put there
    // and not something typed earlier.
    std::string DefaultArchiveFileName(const std::string&) override { return "input"; }
};

// Gives every test fresh settings and controls with both sets of handlers already installed.
class TaskPageRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handlers get a maker of contexts instead of one context. It captures this, so the
        // handlers may run only while the fixture lives; they are kept in the fixture's own
        // controls.
        auto make = [this] { return Context(); };
        InstallOptionHandlers(options.controls, make);
        InstallTaskPageHandlers(options.controls, make);
    }
    OptionsContext Context() { return OptionsContext{settings, options, services, language}; }
    OptionControls& c() { return options.controls; }

    Settings settings;
    OptionsState options;
    NotingServices services;
    LanguageState language;
};

TEST_F(TaskPageRulesTest, TypedOutputNameSplitsIntoFolderAndName) {
    // The text is cut after the last "/", and a known archive ending is dropped from the rest
    // whatever its case: "name.tar.gz" loses both parts, "Name.7Z" becomes "Name", while
    // "name.txt" stays whole. A backslash or a colon does not divide folders, and without any "/"
    // the folder is empty.
    const struct {
        const char* typed;
        const char* folder;
        const char* name;
    } cases[] = {{"/data/out/name.tar.gz", "/data/out/", "name"},
                 {"/data/out/name.txt", "/data/out/", "name.txt"},
                 {"/data/out/Name.7Z", "/data/out/", "Name"},
                 {"/data/a\\b:c.zip", "/data/", "a\\b:c"},
                 {"plain.zst", "", "plain"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.typed);
        c().UserSetText("EditAddName", test.typed);
        EXPECT_EQ(c().Text("EditAddFilepath"), test.folder);
        EXPECT_EQ(c().Text("EditAddFilename"), test.name);
        EXPECT_TRUE(c().Hidden("LabelStatusAr"));
    }
}

TEST_F(TaskPageRulesTest, TarBeforeLocksTheThreeBoxesAndClearingFreesThemUnchecked) {
    c().UserSetChecked("CheckBoxConvert", true);
    c().UserSetChecked("CheckBoxSameArc", true);
    // Ticking the original path ticked the separate archives as well and locked the output name.
    // The rest of the test has to undo exactly this state, so it stops here if the state was not
    // reached.
    ASSERT_TRUE(c().Checked("CheckBoxSeparate"));
    ASSERT_FALSE(c().Enabled("EditAddName"));

    c().UserSetChecked("CheckBoxTarBefore", true);
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(c().Checked(name));
        EXPECT_FALSE(c().Enabled(name));
    }
    // Clearing the original path gave the output name and its buttons back on the way.
    for (const char* name : {"EditAddName", "ButtonOutAdd", "ButtonEditNameAdd"})
        EXPECT_TRUE(c().Enabled(name)) << name;
    EXPECT_TRUE(c().Hidden("EditAddSame"));
    EXPECT_TRUE(c().Hidden("CheckBoxConvertPW"));
    EXPECT_EQ(options.ConversionRequested, 0);
    EXPECT_EQ(c().Text("LabelTitleAdd1"), "      Archive      ");

    // Clearing the box only unlocks the three; the ticks they had before are not brought back.
    c().UserSetChecked("CheckBoxTarBefore", false);
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        EXPECT_TRUE(c().Enabled(name)) << name;
        EXPECT_FALSE(c().Checked(name)) << name;
    }
}

TEST_F(TaskPageRulesTest, TarBeforeWithSeparateArchivesComposesOneName) {
    c().SetText("EditAddFilepath", "/out/");
    c().UserSetChecked("CheckBoxSeparate", true);
    // This unticks the separate archives, which brings back a single output name: the default
    // "input" joined to the folder "/out/" set above.
    c().UserSetChecked("CheckBoxTarBefore", true);
    EXPECT_EQ(c().Text("EditAddFilename"), "input");
    EXPECT_EQ(c().Text("EditAddName"), "/out/input.7z");
}

TEST_F(TaskPageRulesTest, SeparateArchivesLockTheNameAndClearingComposesItAgain) {
    c().SetText("EditAddFilepath", "/out/");
    // Differs from the default "input", so the checks can tell a name that was kept from one
    // composed anew.
    c().SetText("EditAddFilename", "typed");
    c().UserSetChecked("CheckBoxSeparate", true);
    EXPECT_FALSE(c().Enabled("EditAddFilename"));
    EXPECT_EQ(c().Text("EditAddFilename"), "typed"); // the job names each archive

    c().UserSetChecked("CheckBoxSeparate", false);
    EXPECT_TRUE(c().Enabled("EditAddFilename"));
    // The typed name is not restored: unticking the box replaces it with the default.
    EXPECT_EQ(c().Text("EditAddFilename"), "input");
    EXPECT_EQ(c().Text("EditAddName"), "/out/input.7z");
}

TEST_F(TaskPageRulesTest, OriginalPathLocksSeparateArchivesAndShowsPlaceholder) {
    c().UserSetChecked("CheckBoxSameArc", true);
    EXPECT_TRUE(c().Checked("CheckBoxSeparate"));
    EXPECT_FALSE(c().Enabled("CheckBoxSeparate"));
    EXPECT_FALSE(c().Hidden("EditAddSame"));
    for (const char* name : {"EditAddName", "ButtonOutAdd", "ButtonEditNameAdd"})
        EXPECT_FALSE(c().Enabled(name)) << name;
    EXPECT_FALSE(services.calls.empty());
    // Other noted calls may come first, but the refresh of the separate archive controls has to be
    // the last.
    EXPECT_EQ(services.calls.back(), "UpdateSeparate");

    c().UserSetChecked("CheckBoxSameArc", false);
    // The tick that came with the original path goes with it, and the box is free again.
    EXPECT_FALSE(c().Checked("CheckBoxSeparate"));
    EXPECT_TRUE(c().Enabled("CheckBoxSeparate"));
    EXPECT_TRUE(c().Hidden("EditAddSame"));
}

TEST_F(TaskPageRulesTest, ConvertRenamesFirstTabAndShowsItsBoxes) {
    c().UserSetChecked("CheckBoxConvert", true);
    // The spaces around the title are part of the text and are compared too.
    EXPECT_EQ(c().Text("LabelTitleAdd1"), "      Convert      ");
    EXPECT_FALSE(c().Hidden("CheckBoxConvertPW"));
    EXPECT_FALSE(c().Hidden("CheckBoxConvertVerbose"));
    EXPECT_EQ(options.ConversionRequested, 1);
    c().UserSetChecked("CheckBoxConvert", false);
    EXPECT_EQ(c().Text("LabelTitleAdd1"), "      Archive      ");
    EXPECT_TRUE(c().Hidden("CheckBoxConvertPW"));
    EXPECT_EQ(options.ConversionRequested, 0);
}

TEST_F(TaskPageRulesTest, ActionListsShowOneValue) {
    // Each list takes its turn as the one the user changes, so the value must travel in every
    // direction.
    for (const char* list : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"}) {
        SCOPED_TRACE(list);
        c().UserSetIndex(list, 3);
        for (const char* other : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"})
            EXPECT_EQ(c().Index(other), 3) << other;
        // Puts the lists back to 0; otherwise the 3 left from this round would satisfy the next
        // one even if nothing were passed on.
        c().UserSetIndex(list, 0);
    }
}

TEST_F(TaskPageRulesTest, ChosenArchiveNameDropsTarAndKeepsFolderWithSlash) {
    OptionsContext context = Context();
    // The ".tar" is dropped before the name is composed, so the result is "backup.7z" and not
    // "backup.tar.7z".
    ApplyChosenArchiveName(context, "/home/u/backup.tar");
    EXPECT_EQ(c().Text("EditAddFilepath"), "/home/u/");
    EXPECT_EQ(c().Text("EditAddFilename"), "backup");
    EXPECT_EQ(c().Text("EditAddName"), "/home/u/backup.7z");

    // With separate archives a chosen file gives only its folder: "/srv/other.7z" changes the
    // folder to "/srv/", and the name stays "backup".
    c().SetChecked("CheckBoxSeparate", true);
    ApplyChosenArchiveName(context, "/srv/other.7z");
    EXPECT_EQ(c().Text("EditAddFilepath"), "/srv/");
    EXPECT_EQ(c().Text("EditAddFilename"), "backup");
}

TEST_F(TaskPageRulesTest, RarPanelFollowsTheRarBoxAndRar5) {
    // The first recent program fills the custom panel once the RAR box is cleared; the extension
    // field gets the last part of its path, "mytool".
    settings.RecentCustomExecutables[0] = "/usr/bin/mytool";
    c().UserSetChecked("cbRAR", false);
    EXPECT_FALSE(c().Hidden("CompressionCustom"));
    EXPECT_TRUE(c().Hidden("PanelRar"));
    EXPECT_EQ(settings.RarAsCustom, 0);
    EXPECT_EQ(c().Text("EditNameCustom"), "/usr/bin/mytool");
    EXPECT_EQ(c().Text("EditExtensionCustom"), "mytool");

    c().UserSetChecked("cbRAR", true);
    EXPECT_TRUE(c().Hidden("CompressionCustom"));
    EXPECT_FALSE(c().Hidden("PanelRar"));
    EXPECT_EQ(settings.RarAsCustom, 1);
    EXPECT_EQ(services.calls.back(), "DetectRar");

    // The dictionary list and the BLAKE2 box are usable only with RAR5 on, so clearing it locks
    // both and stores 0.
    c().UserSetChecked("cbRAR5", false);
    EXPECT_EQ(settings.RarFormat5, 0);
    EXPECT_FALSE(c().Enabled("comboRARdict"));
    EXPECT_FALSE(c().Enabled("cbRARBLAKE2"));
    c().UserSetChecked("cbRAR5", true);
    EXPECT_TRUE(c().Enabled("comboRARdict"));
}

TEST_F(TaskPageRulesTest, ZpaqPathOptionsExcludeEachOther) {
    c().UserSetChecked("CheckBoxzpaqabsolute", true);
    // Slot 2 holds the absolute paths, slot 1 "all" and slot 3 "force"; full paths have a setting
    // of their own, ZpaqFullPaths.
    EXPECT_EQ(settings.ZpaqExtractOption[2], 1);
    EXPECT_FALSE(c().Enabled("CheckBoxzpaqall"));
    EXPECT_FALSE(c().Enabled("CheckBoxzpaqfull"));
    c().UserSetChecked("CheckBoxzpaqabsolute", false);
    EXPECT_TRUE(c().Enabled("CheckBoxzpaqall"));
    EXPECT_TRUE(c().Enabled("CheckBoxzpaqfull"));

    c().UserSetChecked("CheckBoxzpaqall", true);
    c().UserSetChecked("CheckBoxzpaqfull", true);
    EXPECT_EQ(settings.ZpaqExtractOption[1], 1);
    EXPECT_EQ(settings.ZpaqFullPaths, 1);
    // The exclusion works both ways: absolute paths lock the other two, and these lock absolute
    // paths.
    EXPECT_FALSE(c().Enabled("CheckBoxzpaqabsolute"));
    // Clearing one of the two frees "Absolute paths" though the other is still on.
    c().UserSetChecked("CheckBoxzpaqfull", false);
    EXPECT_TRUE(c().Enabled("CheckBoxzpaqabsolute"));
    c().UserSetChecked("CheckBoxzpaqforce", true);
    EXPECT_EQ(settings.ZpaqExtractOption[3], 1);
}

TEST_F(TaskPageRulesTest, ExtractOriginalPathAndFolderChoice) {
    c().UserSetChecked("CheckBoxSameExt", true);
    for (const char* name : {"ButtonOutExtract", "ButtonEditNameOutExtract"})
        EXPECT_FALSE(c().Enabled(name)) << name;
    EXPECT_FALSE(c().Hidden("EditOutExtractSame"));
    // The output field is switched through the services and not directly on the control, so the
    // noted call is what shows its state.
    EXPECT_EQ(services.calls.back(), "OutputField 0");
    c().UserSetChecked("CheckBoxSameExt", false);
    EXPECT_TRUE(c().Enabled("ButtonOutExtract"));
    EXPECT_TRUE(c().Hidden("EditOutExtractSame"));
    EXPECT_EQ(services.calls.back(), "OutputField 1");

    // A slash is added only where one is lacking. An empty choice stays empty, as a slash added to
    // it would name the root folder.
    EXPECT_EQ(ChosenExtractFolder("/tmp/out"), "/tmp/out/");
    EXPECT_EQ(ChosenExtractFolder("/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(ChosenExtractFolder(""), "");
}

TEST_F(TaskPageRulesTest, ExtractTabsSetTheMoveBox) {
    // Made once, before the settings below change; the later calls still see the new values,
    // because the context refers to the fixture's settings and does not copy them.
    OptionsContext context = Context();
    ApplyFirstExtractTab(context, 5);
    EXPECT_FALSE(c().Enabled("CheckBoxrelative"));
    ApplyFirstExtractTab(context, 1);
    EXPECT_TRUE(c().Enabled("CheckBoxrelative"));
    settings.ScriptIgnoreInteractive = 0;
    ApplyConsoleExtractTab(context);
    EXPECT_TRUE(c().Enabled("CheckBoxrelative"));
    // On the console tab this setting decides about the box: 0 leaves it usable, 1 locks it.
    settings.ScriptIgnoreInteractive = 1;
    ApplyConsoleExtractTab(context);
    EXPECT_FALSE(c().Enabled("CheckBoxrelative"));
}

} // namespace

} // namespace task_page_rules_tests
