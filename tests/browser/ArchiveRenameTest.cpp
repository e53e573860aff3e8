/*
 * Pins the exact command lines that BuildArchiveRename writes into a plan, once for the 7z program
 * and once for rar, and the choice between the two. A case fills ArchiveRenameInputs, passes the
 * old name, the new name and a replace flag, and compares the delete and rename text character by
 * character. The plan also says how the password travels: inside the command, as standard input
 * text, or by the console flag.
 */
#include "browser/ArchiveRename.h"

#include <gtest/gtest.h>

namespace archive_rename_tests {

using namespace browser;

namespace {

ArchiveRenameInputs SevenZip() {
    ArchiveRenameInputs in;
    in.archive = "/data/a.7z";
    in.tools.BinFolder = "/opt/t/res/bin/";
    return in;
}

} // namespace

TEST(ArchiveRename, ReplaceDeletesTheNewNameFirst) {
    ArchiveRenamePlan plan;
    BuildArchiveRename(SevenZip(), "docs/Report.TXT", "docs/report.txt", true, plan);
    EXPECT_EQ(plan.deleteCmd, "\"/opt/t/res/bin/7z/7z\" d -y -ssc -spd -- \"/data/a.7z\" "
                              "\"docs/report.txt\"");
    EXPECT_EQ(plan.renameCmd, "\"/opt/t/res/bin/7z/7z\" rn -- \"/data/a.7z\" "
                              "\"docs/Report.TXT\" \"docs/report.txt\"");
    // The same plan is filled again: a build without replace has to clear the delete command left
    // by the one before.
    BuildArchiveRename(SevenZip(), "a", "b", false, plan);
    EXPECT_TRUE(plan.deleteCmd.empty());
}

TEST(ArchiveRename, PasswordGoesToStandardInput) {
    ArchiveRenameInputs in = SevenZip();
    in.secret = "se\"cret";
    in.encryptNames = true;
    in.archiveFormat = "7z";
    in.archiveTimeFromNewest = true;
    in.keepAccessTime = true;
    ArchiveRenamePlan plan;
    BuildArchiveRename(in, "a", "b", false, plan);
    EXPECT_EQ(plan.renameCmd,
              "\"/opt/t/res/bin/7z/7z\" rn -stl -ssp -p -mhe=on -- \"/data/a.7z\" \"a\" \"b\"");
    EXPECT_EQ(plan.stdinText, "se\"cret");
    EXPECT_FALSE(plan.consolePassword);
    // keepAccessTime is still set, yet with this syntaxTag the -ssp switch is left out.
    in.syntaxTag = "17";
    BuildArchiveRename(in, "a", "b", false, plan);
    EXPECT_EQ(plan.renameCmd.find("-ssp"), std::string::npos);
}

TEST(ArchiveRename, RarPathSkipsDeleteForCaseOnlyRenames) {
    ArchiveRenameInputs in;
    in.archive = "/data/a.rar";
    in.rarPath = true;
    in.rarProgram = "/usr/local/bin/rar";
    in.rarLastModTime = 2;
    in.secret = "pw";
    ArchiveRenamePlan plan;
    // The names differ only in case, so no delete is planned despite the replace flag; a.txt to
    // b.txt below does get one.
    BuildArchiveRename(in, "Report.TXT", "report.txt", true, plan);
    EXPECT_TRUE(plan.deleteCmd.empty());
    EXPECT_EQ(plan.renameCmd, "\"/usr/local/bin/rar\" rn -tl \"-ppw\" -- \"/data/a.rar\" "
                              "\"Report.TXT\" \"report.txt\"");
    BuildArchiveRename(in, "a.txt", "b.txt", true, plan);
    EXPECT_EQ(plan.deleteCmd,
              "\"/usr/local/bin/rar\" d -y -tl \"-ppw\" -- \"/data/a.rar\" \"b.txt\"");
    // A quote in the secret keeps it out of the quoted switch: a bare -hp stands there,
    // consolePassword is set and stdinText stays empty, unlike the 7z case.
    in.secret = "p\"w";
    in.encryptNames = true;
    BuildArchiveRename(in, "a.txt", "b.txt", false, plan);
    EXPECT_TRUE(plan.consolePassword);
    EXPECT_EQ(plan.renameCmd,
              "\"/usr/local/bin/rar\" rn -tl -hp -- \"/data/a.rar\" \"a.txt\" \"b.txt\"");
    EXPECT_TRUE(plan.stdinText.empty());
}

TEST(ArchiveRename, NameWithoutExtensionAndRarChoice) {
    ArchiveRenameInputs in = SevenZip();
    in.archive = "/data/noext";
    in.editNonCanonical = true;
    ArchiveRenamePlan plan;
    BuildArchiveRename(in, "a", "b", false, plan);
    EXPECT_NE(plan.renameCmd.find("\"/data/noext.\""), std::string::npos);
    EXPECT_TRUE(UsesRarForRename("/x/A.RAR", true, true));
    EXPECT_FALSE(UsesRarForRename("/x/a.rar", false, true));
    EXPECT_FALSE(UsesRarForRename("/x/a.rar", true, false));
    // Only the ending of the last path part counts, so a folder named x.rar does not choose rar.
    EXPECT_FALSE(UsesRarForRename("/x.rar/a.7z", true, true));
}

} // namespace archive_rename_tests
