/*
 * Checks the command lines built for repairing, commenting and deleting in archives and for a
 * quiet listing, by comparing whole strings, so a changed switch, quote or space fails a test.
 * Each test starts from the shared inputs, changes a few fields and calls a builder, which returns
 * 0 and fills the result or returns -1 to refuse. One result object is reused across calls, so
 * each success must replace the previous command completely.
 */
#include "extract/RepairCommands.h"

#include <gtest/gtest.h>
#include <string>

namespace repair_commands_tests {

namespace {

using extract::ExtractInputs;
using extract::ExtractResult;
using extract::RarActionOptions;

// The space in the archive's folder makes every expected string also prove that paths are quoted.
ExtractInputs Inputs() {
    ExtractInputs in;
    in.tools.BinFolder = "/p/bin/";
    in.openArchive = "/d/x y/a.rar";
    in.backendKey = "UN7Z";
    return in;
}

RarActionOptions Rar() {
    RarActionOptions rar;
    rar.program = "/opt/rar";
    return rar;
}

TEST(RarActionCommandTest, ActionsAsExactStrings) {
    ExtractInputs in = Inputs();
    ExtractResult out;
    ASSERT_EQ(extract::BuildRarActionCommand(in, true, Rar(), "r", out), 0);
    // The repair ends with the archive's own folder, "/d/x y/", as its destination.
    EXPECT_EQ(out.Cmd, "\"/opt/rar\" r -y -- \"/d/x y/a.rar\" \"/d/x y/\"");

    RarActionOptions comment = Rar();
    comment.commentFile = "/run/t/rarcomment.txt";
    comment.lastModifiedTime = 2;
    ASSERT_EQ(extract::BuildRarActionCommand(in, true, comment, "c", out), 0);
    EXPECT_EQ(out.Cmd, "\"/opt/rar\" c -tl -z\"/run/t/rarcomment.txt\" -- \"/d/x y/a.rar\"");

    // Only the entry whose last flag is true reaches the command; its leading dash is harmless
    // because the name follows "--".
    in.listing = {{"keep.txt", false, false}, {"-gone.txt", false, true}};
    ASSERT_EQ(extract::BuildRarActionCommand(in, true, Rar(), "d", out), 0);
    EXPECT_EQ(out.Cmd, "\"/opt/rar\" d -- \"/d/x y/a.rar\" \"-gone.txt\"");

    std::string warning;
    in.hooks.showWarning = [&warning](const std::string& text) { warning = text; };
    // The asterisk in a selected name makes the builder refuse, and the warning has to name that
    // entry.
    in.listing = {{"bad*.txt", false, true}};
    EXPECT_EQ(extract::BuildRarActionCommand(in, true, Rar(), "d", out), -1);
    EXPECT_NE(warning.find("bad*.txt"), std::string::npos);
}

TEST(RarActionCommandTest, NoRarNoCommandAndThePasswordOnStandardInput) {
    ExtractInputs in = Inputs();
    ExtractResult out;
    EXPECT_EQ(extract::BuildRarActionCommand(in, false, Rar(), "r", out), -1);
    RarActionOptions off = Rar();
    off.rarOption = false;
    EXPECT_EQ(extract::BuildRarActionCommand(in, true, off, "r", out), -1);

    // A double quote is accepted here because the command carries only a bare -p and the password
    // travels on standard input.
    in.password = "pa\"ss";
    ASSERT_EQ(extract::BuildRarActionCommand(in, true, Rar(), "rr", out), 0);
    EXPECT_EQ(out.Cmd, "\"/opt/rar\" rr -p -- \"/d/x y/a.rar\"");
    EXPECT_EQ(out.ArchiverStdinText, "pa\"ss");
}

TEST(ArcRepairCommandTest, TheBundledArcWithItsSwitchesBeforeTheArchive) {
    ExtractInputs in = Inputs();
    in.openArchive = "/d/-a.arc";
    in.tools.UseSystem7z = 2;
    ExtractResult out;
    ASSERT_EQ(extract::BuildArcRepairCommand(in, "r", out), 0);
    EXPECT_EQ(out.Cmd, "\"/p/bin/arc/arc\" r -y -- \"/d/-a.arc\"");
    in.password = "pw";
    ASSERT_EQ(extract::BuildArcRepairCommand(in, "rr", out), 0);
    EXPECT_EQ(out.Cmd, "\"/p/bin/arc/arc\" rr \"-ppw\" -- \"/d/-a.arc\"");
    // Arc gets its password inside a quoted argument, "-ppw", so one containing a double quote is
    // refused.
    in.password = "p\"w";
    EXPECT_EQ(extract::BuildArcRepairCommand(in, "r", out), -1);
}

TEST(CommentListingCommandTest, QuietListingWithThePasswordOnStandardInput) {
    ExtractInputs in = Inputs();
    ExtractResult out;
    ASSERT_EQ(extract::BuildCommentListingCommand(in, "/d/x y/a.rar", out), 0);
    EXPECT_EQ(out.Cmd, "\"/p/bin/7z/7z\" l -bb0 -bse0 -bsp2 \"/d/x y/a.rar\"");
    EXPECT_EQ(out.OperationWord, "list");
    // No password: the placeholder makes an encrypted archive fail instead of waiting.
    EXPECT_EQ(out.ArchiverStdinText, "nocrypt");
    // The job id must end with the four characters of the backend key set in the inputs.
    EXPECT_EQ(out.JobId.substr(out.JobId.size() - 4), "UN7Z");

    in.nonVerbose = false;
    in.password = "secret";
    ASSERT_EQ(extract::BuildCommentListingCommand(in, "/d/a.rar", out), 0);
    EXPECT_EQ(out.Cmd, "\"/p/bin/7z/7z\" l -bb1 -bse1 -bsp2 \"/d/a.rar\"");
    EXPECT_EQ(out.Cmd.find("secret"), std::string::npos);
    EXPECT_EQ(out.ArchiverStdinText, "secret");

    // A password with a double quote stops silently; an unreadable keyfile with the message.
    std::string error;
    in.hooks.showError = [&error](const std::string& text) { error = text; };
    in.password = "pa\"ss";
    EXPECT_EQ(extract::BuildCommentListingCommand(in, "/d/a.rar", out), -1);
    EXPECT_TRUE(error.empty());
    // Cleared so that the next refusal comes from the keyfile and not from the quoted password.
    in.password.clear();
    in.keyfile = "/nowhere/key.bin";
    EXPECT_EQ(extract::BuildCommentListingCommand(in, "/d/a.rar", out), -1);
    EXPECT_NE(error.find("/nowhere/key.bin"), std::string::npos);
}

} // namespace

} // namespace repair_commands_tests
