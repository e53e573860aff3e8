/*
 * Checks how the state of a create form becomes a command line, for ARC archives and for a tool
 * that the user names, with RAR as a special case of the latter. A page stands in for the form;
 * its inputs go to a builder, which returns 0 and fills a command, or returns -1 after a warning.
 * The command carries the same call as quoted text and as separate words, and the tests that start
 * a program pass the words. Those tests need tar, diff, cabextract, gcab and whatever the cabinet
 * preset calls to be installed. The last test covers the naming rules for updating an existing
 * archive.
 */
#include "CreateHarness.h"
#include "create/ArcCreate.h"
#include "create/ArchiveUpdate.h"
#include "create/CreateDispatch.h"
#include "create/CustomCreate.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace arc_custom_create_tests {

namespace {

namespace fs = std::filesystem;
using create::CreateCommand;
using create_test::Page;

JobListRow InputRow(const std::string& path, bool isFolder) {
    JobListRow row;
    row.path = path;
    row.isFolder = isFolder;
    return row;
}

// A page with two inputs below /d/, output /d/out, no work-folder switch.
struct ArcPage : Page {
    ArcPage() {
        settings.WorkingDirectoryMode = 4;
        lists.add.Append(InputRow("/d/src", true));
        // A name that starts with a dash would be taken for a switch if it stood bare on the
        // command line, so this input shows whether the builder guards against that.
        lists.add.Append(InputRow("/d/-x", false));
        Output("/d/", "out");
        options.FormatWord = "arc";
    }
};

TEST(ArcCreateTest, NewArchiveWithLevelSolidAndRecoveryRecords) {
    ArcPage page;
    page.c().SetIndex("ComboBoxARCLevel", 4);
    page.c().SetIndex("ComboBoxArcSolid", 1);
    page.c().SetChecked("CheckBoxARCrr", true);
    // With the algorithm box hidden and no password given, the expected command has no -ae switch;
    // the next test selects an algorithm and gets one.
    page.c().SetHidden("ComboBoxARCalgo", true);
    create::CreateInputs in = page.Inputs();
    CreateCommand out;
    ASSERT_EQ(create::BuildArcArchiveCommand(in, "all", out), 0);
    // "-dp/d" names the folder that the inputs are relative to, so "/d/src" shrinks to "src" and
    // "/d/-x" to "-x". The "--" before them ends the switches, without which "-x" would be read as
    // one.
    EXPECT_EQ(out.Cmd, "\"/b/arc/arc\" a -m4 -s -rr \"-dp/d\" -- \"/d/out.arc\" \"src\" \"-x\"");
    EXPECT_EQ(out.Words, (std::vector<std::string>{"/b/arc/arc", "a", "-m4", "-s", "-rr", "-dp/d",
                                                   "--", "/d/out.arc", "src", "-x"}));
    EXPECT_EQ(out.BackendKey, "ARC");
    EXPECT_EQ(out.OutPath, "/d/out.arc");
}

TEST(ArcCreateTest, EdgeCasesOfPathsPasswordsFiltersAndTheProgram) {
    ArcPage page;
    page.c().SetIndex("ComboBoxArcSolid", 0);
    page.c().SetChecked("CheckBoxARCrr", false);
    // With absolute paths the "-dp" switch goes away and the inputs keep their full names,
    // "/d/src" and "/d/-x".
    page.c().SetChecked("CheckBoxARCabs", true);
    page.c().SetIndex("ComboBoxARCalgo", 1);
    // The function box picks the arc command: index 2 gives "u" where the test above has "a".
    page.c().SetIndex("ComboBoxARCFun", 2);
    create::CreateInputs in = page.Inputs();
    in.password = "pw";
    // Encrypting the names changes the switch to "-hp", and the password follows it without a
    // space: "-hp" and "pw" make "-hppw".
    in.encryptNames = true;
    in.filters.active = true;
    in.filters.exclude = {"*.tmp"};
    in.filters.includeAlso = {"*.keep"};
    // Even "all programs from the system" never reaches a system arc: that is another archiver.
    in.tools.UseSystem7z = 2;
    CreateCommand out;
    ASSERT_EQ(create::BuildArcArchiveCommand(in, "all", out), 0);
    EXPECT_EQ(out.Cmd, "\"/b/arc/arc\" u -m4 \"-hppw\" -ae=serpent \"-x*.tmp\" -- \"/d/out.arc\" "
                       "\"/d/src\" \"/d/-x\"");
    // The extra include filter has no counterpart in the command: it is dropped without an error,
    // while the exclude filter becomes "-x*.tmp".
    EXPECT_EQ(out.Cmd.find("keep"), std::string::npos);
    EXPECT_EQ(out.Words.front(), "/b/arc/arc");

    // A password that holds a double quote is not put on the command line. The switch stays bare
    // and the command is marked as interactive, so the password has to be typed when arc asks for
    // it.
    in.password = "p\"w";
    ASSERT_EQ(create::BuildArcArchiveCommand(in, "all", out), 0);
    EXPECT_TRUE(out.InteractivePassword);
    EXPECT_NE(out.Cmd.find(" -hp "), std::string::npos);
    EXPECT_EQ(out.Cmd.find("p\"w"), std::string::npos);
}

TEST(ArcCreateTest, TheDispatcherRunsTheBuilderAndNeverASystemArc) {
    testing_support::TempFolder tmp;
    // A fake "arc" first on the path would leave a mark if anything started it.
    const std::string fake = tmp.Write("path/arc", "#!/bin/sh\ntouch \"" + tmp.path() + "ran\"\n");
    // The fake must be executable, or a search of the path would pass over it and the missing mark
    // would prove nothing.
    fs::permissions(fake, fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", (tmp.path() + "path:" + oldPath).c_str(), 1);
    ArcPage page;
    page.Choose("ARC");
    page.options.FormatWord = "arc";
    // Nothing is created below this "bin/" folder, so the bundled arc cannot be started and only a
    // fallback to the path could run one.
    create::CreateInputs in = page.Inputs(tmp.path() + "bin/");
    in.tools.UseSystem7z = 2;
    create::DispatchHooks hooks;
    hooks.run = [](const CreateCommand& command) { return create_test::RunChild(command.Words); };
    std::string outPath;
    int exitCode = 0;
    CreateCommand last;
    // The return value and the exit code say different things: 0 here means that the command was
    // built and handed to the hook, while the failed start shows up in exitCode as 127.
    ASSERT_EQ(create::BuildAndRunArchiveCommand(in, "ARC", "all", outPath, exitCode, hooks, &last),
              0);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(exitCode, 127) << "the bundled arc is absent here: cannot be started";
    EXPECT_EQ(last.Words.front(), tmp.path() + "bin/arc/arc");
    EXPECT_FALSE(fs::exists(tmp.path() + "ran"));
}

// The custom panel: a tool, its options, extension and order.
struct CustomPage : Page {
    CustomPage() {
        settings.WorkingDirectoryMode = 4;
        // The space in the name makes missing quotes visible in the expected commands.
        lists.add.Append(InputRow("/d/a b", false));
        Output("/d/", "out");
        c().SetText("EditNameCustom", "/usr/bin/tool");
        c().SetText("EditExtensionCustom", "zip");
    }
};

// The order box only moves three parts around behind the program: the options, the inputs and the
// archive. Order 0 is options, inputs, archive; order 4 is archive, options, inputs.
TEST(CustomCreateTest, OrdersOfTheGenericTool) {
    const struct {
        int order;
        const char* cmd;
    } cases[] = {
        {0, "\"/usr/bin/tool\" -x \"/d/a b\" \"/d/out.zip\""},
        {1, "\"/usr/bin/tool\" -x \"/d/out.zip\" \"/d/a b\""},
        {2, "\"/usr/bin/tool\" \"/d/a b\" -x \"/d/out.zip\""},
        {3, "\"/usr/bin/tool\" \"/d/a b\" \"/d/out.zip\" -x"},
        {4, "\"/usr/bin/tool\" \"/d/out.zip\" -x \"/d/a b\""},
        {5, "\"/usr/bin/tool\" \"/d/out.zip\" \"/d/a b\" -x"},
    };
    for (const auto& test : cases) {
        CustomPage page;
        page.c().SetText("EditOPcustom", "-x");
        page.c().SetIndex("ComboBoxArchiveCustom", test.order);
        create::CreateInputs in = page.Inputs();
        // A generic tool has no known password switch, so the password must turn up neither in the
        // command, which is compared as a whole, nor on standard input.
        in.password = "never used";
        CreateCommand out;
        ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
        EXPECT_EQ(out.Cmd, test.cmd) << test.order;
        EXPECT_TRUE(out.StdinText.empty());
    }
}

TEST(CustomCreateTest, NameRulesAndRefusals) {
    CustomPage page;
    // The output name already ends in the extension of the panel, so appending it again would give
    // "/d/out.zip.zip".
    page.Output("/d/", "out.zip");
    CreateCommand out;
    create::CreateInputs in = page.Inputs();
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    EXPECT_EQ(out.OutPath, "/d/out.zip") << "no second extension";

    // The inputs were taken before this change and are not taken again, yet the next build sees
    // it: they refer to the controls of the page and do not hold a copy of the text.
    page.c().SetText("EditOPcustom", "-c \"two words\"");
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    // The options field is split the way a shell would do it: the quotes keep "two words" together
    // and are then removed. Words[0] is the program.
    EXPECT_EQ(out.Words[1], "-c");
    EXPECT_EQ(out.Words[2], "two words");

    std::string warning;
    // The lambda writes into the local variable by reference, so each warning replaces the one
    // before it.
    in.hooks.showWarning = [&warning](const std::string& text) { warning = text; };
    page.c().SetChecked("cbRAR", false);
    // A name made of blanks counts as no name, so the build stops with a warning and does not try
    // to run " ".
    page.c().SetText("EditNameCustom", " ");
    EXPECT_EQ(create::BuildCustomArchiveCommand(in, "all", out), -1);
    EXPECT_EQ(warning, "Please provide the custom executable's name");

    // RAR asked for (the RAR preset) where no rar was found: that is said too.
    page.c().SetText("EditNameCustom", "");
    page.c().SetChecked("cbRAR", true);
    in.tools.BinFolder = "/opt/tessaro/res/bin/";
    EXPECT_EQ(create::BuildCustomArchiveCommand(in, "all", out), -1);
    EXPECT_EQ(warning, "Please provide the custom executable's name: rar cannot be found (RAR "
                       "archives need a compatible rar program in /opt/tessaro/res/bin/rar/)");
}

// The RAR panel with RAR5, dictionary 32, level "normal" and no extras.
struct RarPage : CustomPage {
    RarPage() {
        c().SetText("EditNameCustom", "/opt/rar");
        c().SetText("EditExtensionCustom", "rar");
        c().SetChecked("cbRAR", true);
        c().SetChecked("cbRAR5", true);
        c().SetItems("cbLevel", {"store", "fastest", "fast", "normal", "good", "ultra"});
        c().SetIndex("cbLevel", 3);
        Pick("comboRARdict", "32");
        c().SetChecked("cbRARsavestreams", false);
        c().SetChecked("cbtimecreated", false);
        // The base constructor has already added "/d/a b"; without this it would show up in every
        // expected RAR command.
        lists.add.Clear();
        lists.add.Append(InputRow("/d/conv/*", true));
    }
};

TEST(CustomCreateTest, RarCommandAndItsOptionsField) {
    RarPage page;
    create::CreateInputs in = page.Inputs();
    in.rarAvailable = true;
    CreateCommand out;
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    // The field holds the command letter and the switches, but not "-r", "--" or the paths. These
    // are added to the command line only, so the field can be put back into the form and built
    // again.
    EXPECT_EQ(out.CustomOptionsField, "a -ep1 -m3 -ma5 -md32m -htc");
    EXPECT_EQ(out.Cmd,
              "\"/opt/rar\" a -ep1 -m3 -ma5 -md32m -htc -r -- \"/d/out.rar\" \"/d/conv/*\"");

    // Without a rar found the same panel builds the generic command.
    in.rarAvailable = false;
    // Empties the options field so that the generic command shows only what the builder adds by
    // itself, which is the "-r" for the folder given as a wildcard.
    page.c().SetText("EditOPcustom", "");
    CreateCommand generic;
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", generic), 0);
    EXPECT_TRUE(generic.CustomOptionsField.empty());
    EXPECT_EQ(generic.Cmd, "\"/opt/rar\" -r \"/d/out.rar\" \"/d/conv/*\"");
}

TEST(CustomCreateTest, RarPasswordGoesOnStandardInputOnlyAndNoSecondRecursion) {
    RarPage page;
    create::CreateInputs in = page.Inputs();
    in.rarAvailable = true;
    in.password = "s3cret";
    CreateCommand out;
    // The second build starts from the options that the first one produced. It must recognise them
    // as its own, or switches such as "-r" would pile up with each build.
    for (int build = 0; build < 2; ++build) {
        ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
        // What the window does with the field after each build.
        page.c().SetText("EditOPcustom", out.CustomOptionsField);
    }
    // The bare "-p" makes rar ask for the password, which is then supplied as StdinText. The form
    // and the command line therefore show that there is a password but not what it is.
    EXPECT_EQ(out.CustomOptionsField, "a -ep1 -m3 -p -ma5 -md32m -htc");
    EXPECT_EQ(page.c().Text("EditOPcustom").find("s3cret"), std::string::npos);
    EXPECT_EQ(out.Cmd.find("s3cret"), std::string::npos);
    EXPECT_EQ(out.Cmd.find(" -r -r"), std::string::npos);
    EXPECT_EQ(out.StdinText, "s3cret");
    EXPECT_TRUE(out.StdinOnce);

    in.encryptNames = true;
    in.scriptPageShown = true; // a script: the bare switch, typed by the user
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    EXPECT_NE(out.Cmd.find(" -hp "), std::string::npos);
    EXPECT_TRUE(out.StdinText.empty());
    EXPECT_TRUE(out.InteractivePassword);
}

TEST(CustomCreateTest, SystemTarAsCustomToolMakesAnArchiveThatExtractsBitExact) {
    testing_support::TempFolder tmp;
    tmp.Write("data/one.txt", "first\n");
    tmp.Write("data/sub/two.bin", std::string(3000, '\x01'));
    Page page;
    page.Add(tmp.path() + "data/");
    page.Output(tmp.path(), "data");
    page.c().SetText("EditNameCustom", "tar");
    page.c().SetText("EditOPcustom", "-cf");
    page.c().SetText("EditExtensionCustom", "tar");
    // Order 1 puts the archive right after the options, as "-cf" needs: tar takes the next word as
    // the archive's name. In order 0 that word would be the input folder.
    page.c().SetIndex("ComboBoxArchiveCustom", 1);
    create::CreateInputs in = page.Inputs();
    CreateCommand out;
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    ASSERT_EQ(create_test::RunChild(out.Words), 0) << out.Cmd;
    // tar does not create the folder given to "-C", so it has to exist before the extraction.
    fs::create_directories(tmp.path() + "x");
    ASSERT_EQ(create_test::RunChild({"tar", "-xf", out.OutPath, "-C", tmp.path() + "x"}), 0);
    std::string diff;
    // The input went in with its absolute path and tar drops the leading slash, so the copy lies
    // below "x" under the whole old path: "/tmp/q/data" comes out as "/tmp/q/x/tmp/q/data". diff
    // ends with 0 only if both trees are equal.
    EXPECT_EQ(
        create_test::RunChild(
            {"diff", "-r", tmp.path() + "data", tmp.path() + "x" + tmp.path() + "data"}, {}, &diff),
        0)
        << diff;
}

TEST(CustomCreateTest, CabPresetMakesACabinetThatCabextractAccepts) {
    testing_support::TempFolder tmp;
    tmp.Write("a.txt", "alpha\n");
    tmp.Write("b.txt", "beta\n");
    Page page;
    page.Add(tmp.path() + "a.txt");
    page.Add(tmp.path() + "b.txt");
    page.Output(tmp.path(), "pack");
    OptionsContext context = page.Context();
    // Runs the handler of the preset button, which fills in the custom panel; the test itself sets
    // no program, options or extension.
    pcustmakecabClick(context);
    create::CreateInputs in = page.Inputs();
    CreateCommand out;
    ASSERT_EQ(create::BuildCustomArchiveCommand(in, "all", out), 0);
    ASSERT_EQ(create_test::RunChild(out.Words), 0) << out.Cmd;
    std::string report;
    EXPECT_EQ(create_test::RunChild({"cabextract", "-t", tmp.path() + "pack.cab"}, {}, &report), 0)
        << report;
    EXPECT_NE(report.find("All done, no errors"), std::string::npos) << report;
    // The entries hold the bare names, not the folders the inputs came from.
    std::string listed;
    ASSERT_EQ(create_test::RunChild({"gcab", "-t", tmp.path() + "pack.cab"}, {}, &listed), 0);
    std::vector<std::string> names;
    for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(listed.substr(at, end - at));
    // Only the names matter here, so sorting keeps the order of the entries in the cabinet out of
    // the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"})) << listed;
}

// The format follows from the extension, whatever its case: ".EXE" counts as ".exe". The number
// matters for an extension that is not known, as with ".iso", where 2 gives TAR and 0 gives ZIP.
// The two words are labels that end up in the result, as in "Custom/RAR".
TEST(ArchiveUpdateRulesTest, FormatsStagingAndSameNames) {
    EXPECT_EQ(create::UpdateFormatOf("/a/x.7z", 0, "Self-extracting", "Custom"), "7Z");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.EXE", 0, "Self-extracting", "Custom"),
              "Self-extracting 7Z");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.rar", 0, "Self-extracting", "Custom"), "Custom/RAR");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.zipx", 0, "Self-extracting", "Custom"), "ZIP");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.zpaq", 0, "Self-extracting", "Custom"), "*PAQ");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.iso", 2, "Self-extracting", "Custom"), "TAR");
    EXPECT_EQ(create::UpdateFormatOf("/a/x.iso", 0, "Self-extracting", "Custom"), "ZIP");

    EXPECT_TRUE(create::TakesStaging("/a/x.7z", false));
    // For a zpaq archive the second argument decides about staging; a 7z archive takes it even
    // when that argument is false.
    EXPECT_FALSE(create::TakesStaging("/a/x.zpaq", false));
    EXPECT_TRUE(create::TakesStaging("/a/x.zpaq", true));

    const std::vector<std::string> entries = {"a.txt", "docs", "docs/b.txt"};
    // Names are compared within the given folder only: "b.txt" clashes with "docs/b.txt", while
    // the "a.txt" at the root is no clash for "docs/".
    EXPECT_TRUE(create::SameNameInFolder(entries, "docs/", {"b.txt"}));
    EXPECT_FALSE(create::SameNameInFolder(entries, "docs/", {"a.txt"}));
    // "b.txt" exists only below "docs", so it is left out of the result.
    EXPECT_EQ(create::RootEntriesNamed(entries, {"a.txt", "b.txt"}),
              std::vector<std::string>{"a.txt"});
    const std::string staging = create::MakeStagingName();
    // Six characters that may vary and the eight of ".qtmpdir" make fourteen.
    EXPECT_EQ(staging.size(), 14u);
    EXPECT_EQ(staging.substr(6), ".qtmpdir");
}

} // namespace

} // namespace arc_custom_create_tests
