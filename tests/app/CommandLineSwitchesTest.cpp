// The one-shot switch table, the item paths and the list and test commands by archive class.
#include "app/start/CommandLineSwitches.h"

#include "platform/CommandWords.h"
#include "util/ArchiveTypes.h"

#include <gtest/gtest.h>
#include <iterator>

namespace command_line_switches_tests {

namespace {

// One expected row of the extraction switches. The three rules are compared by content with
// EXPECT_STREQ, which tells a null pointer from "", so a rule that does not apply has to be an
// empty string in the switch table, not null.
struct ExtractionRow {
    const char* word;
    const char* destination;
    const char* folderRule;
    // "complete" or "ignore". In these rows a word ending in "i" expects "ignore" and the others
    // "complete".
    const char* deleteAfterRule;
};

// Checks the table from both sides: the number of its Extract rows, then each word through the
// lookup. The words with "folder" and with "smart" expect the same rule "smart"; "newfolder" has
// its own. For example "-ext2tonewfolderi" expects "askto", "newfolder" and "ignore".
TEST(OneShotSwitches, TheTwentyFourExtractionRowsWithTheirThreeWords) {
    const ExtractionRow rows[] = {
        {"-ext2here_", "", "", "complete"},
        {"-ext2folder_", "", "smart", "complete"},
        {"-ext2smart_", "", "smart", "complete"},
        {"-ext2newfolder_", "", "newfolder", "complete"},
        {"-ext2herei", "", "", "ignore"},
        {"-ext2folderi", "", "smart", "ignore"},
        {"-ext2smarti", "", "smart", "ignore"},
        {"-ext2newfolderi", "", "newfolder", "ignore"},
        {"-ext2simple", "simple", "", "complete"},
        {"-ext2simplesmart", "simple", "smart", "complete"},
        {"-ext2simplefolder", "simple", "smart", "complete"},
        {"-ext2simplenewfolder", "simple", "newfolder", "complete"},
        {"-ext2to", "askto", "", "complete"},
        {"-ext2tosmart", "askto", "smart", "complete"},
        {"-ext2tofolder", "askto", "smart", "complete"},
        {"-ext2tonewfolder", "askto", "newfolder", "complete"},
        {"-ext2simplei", "simple", "", "ignore"},
        {"-ext2simplefolderi", "simple", "smart", "ignore"},
        {"-ext2simplesmarti", "simple", "smart", "ignore"},
        {"-ext2simplenewfolderi", "simple", "newfolder", "ignore"},
        {"-ext2toi", "askto", "", "ignore"},
        {"-ext2tofolderi", "askto", "smart", "ignore"},
        {"-ext2tosmarti", "askto", "smart", "ignore"},
        {"-ext2tonewfolderi", "askto", "newfolder", "ignore"},
    };
    // The lookups further down prove that the expected words exist, but would not notice an extra
    // extraction row in the table. Counting the rows by kind does, so a new extraction switch
    // needs a row here too.
    size_t extractionRows = 0;
    for (const OneShotSwitch& row : OneShotSwitches())
        extractionRows += row.kind == OneShotKind::Extract;
    EXPECT_EQ(extractionRows, std::size(rows));
    for (const ExtractionRow& expected : rows) {
        const auto found = FindOneShotSwitch(expected.word);
        // ASSERT, because the lines below dereference the result. It ends the whole test at the
        // first missing word, so later rows are then not checked.
        ASSERT_TRUE(found) << expected.word;
        EXPECT_EQ(found->kind, OneShotKind::Extract) << expected.word;
        EXPECT_STREQ(found->destination, expected.destination) << expected.word;
        EXPECT_STREQ(found->folderRule, expected.folderRule) << expected.word;
        EXPECT_STREQ(found->deleteAfterRule, expected.deleteAfterRule) << expected.word;
    }
}

// The lookup takes a whole argument and ignores the case of ASCII letters, so the refused rows sit
// close to accepted ones: "-ext2here_" is a switch, while "-ext2here" without the underscore, with
// an "x" added or with a space in front is not.
TEST(OneShotSwitches, WholeWordsInAsciiLowerCase) {
    const struct {
        const char* argument;
        bool oneShot;
        // Compared for accepted rows alone; the {} of the refused rows is a filler.
        OneShotKind kind;
    } cases[] = {
        {"-EXT2HERE_", true, OneShotKind::Extract},
        {"-Ext2Test", true, OneShotKind::Test},
        {"-ext2list", true, OneShotKind::List},
        {"-ADD2WIPE", true, OneShotKind::Wipe},
        {"-add2compare", true, OneShotKind::Compare},
        {"-ext2browse", true, OneShotKind::Browse},
        {"-ext2browseasarchive", true, OneShotKind::BrowseAsArchive},
        {"-ext2browsepath", true, OneShotKind::BrowsePath},
        {"-ext2commandprompt", true, OneShotKind::CommandPrompt},
        {"-SetCommentF", true, OneShotKind::Comment},
        {"-tessarolanguage", true, OneShotKind::Language},
        {"-tessaroreset", true, OneShotKind::Reset},
        {"-tessarototalreset", true, OneShotKind::TotalReset},
        // Interactive starts, prefixes, longer words and paths are no one-shot switches.
        {"-ext2here", false, {}},
        {"-EXT2OPEN", false, {}},
        {"-ext2here_x", false, {}},
        {"-ext2", false, {}},
        {" -ext2here_", false, {}},
        {"/tmp/-ext2here_", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto found = FindOneShotSwitch(c.argument);
        EXPECT_EQ(found.has_value(), c.oneShot) << c.argument;
        // Both conditions are needed: an empty result must not be dereferenced, and a refused row
        // has no meaningful kind. A mismatch between the two has already failed on the line above.
        if (found && c.oneShot) {
            EXPECT_EQ(found->kind, c.kind) << c.argument;
        }
    }
    // Non-ASCII letters are not folded: only A..Z are.
    EXPECT_FALSE(FindOneShotSwitch("-ext2here\xC3\x9F"));
    // Two spellings are accepted, with one or two final "p", in either case; a third "p" is
    // refused.
    EXPECT_TRUE(IsDropExtractionSwitch("-QDROPP"));
    EXPECT_TRUE(IsDropExtractionSwitch("-qdrop"));
    EXPECT_FALSE(IsDropExtractionSwitch("-qdroppp"));
    // The language and comment switches leave the main window visible, while a wipe hides it.
    EXPECT_FALSE(HidesMainWindow(OneShotKind::Language));
    EXPECT_FALSE(HidesMainWindow(OneShotKind::Comment));
    EXPECT_TRUE(HidesMainWindow(OneShotKind::Wipe));
}

// An item that looks like a switch gets the working folder in front, so it starts with "/" and can
// no longer be read as one. "t/../s.7z" loses its dot parts, a backslash stays an ordinary
// character of the name, a trailing slash is kept, an absolute path is left alone, and an empty
// item stays empty instead of turning into the folder itself.
TEST(OneShotSwitches, ItemsBecomeFullPathsThatCannotBeSwitches) {
    const struct {
        const char* item;
        const char* expected;
    } cases[] = {
        {"a.7z", "/work/dir/a.7z"},
        {"-ext2here_", "/work/dir/-ext2here_"},
        {"t/../s.7z", "/work/dir/s.7z"},
        {"./x\\y.zip", "/work/dir/x\\y.zip"},
        {"/abs/b.zip", "/abs/b.zip"},
        {"sub/", "/work/dir/sub/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandItemPath(c.item, "/work/dir"), c.expected) << c.item;
}

// The common input of the tests below: mode "t" tests and "l" lists; what is not set here keeps
// the defaults of ListOrTestRequest.
ListOrTestRequest Request(uint16_t archiveClass, const std::string& mode = "t") {
    ListOrTestRequest in;
    // The space in the name makes missing quotes show up in the expected commands.
    in.archive = "/a/arc file";
    in.mode = mode;
    in.archiveClass = archiveClass;
    in.tools.BinFolder = "/p/bin/";
    in.tools.ProgramFolder = "/p/";
    in.tools.SevenZipAlias = "7z";
    // Set for every class, so that each expected row shows where the password goes: to standard
    // input for 7z, onto the line for zpaq and arc, nowhere for brotli, zstd and ace.
    in.password = "pw";
    return in;
}

// The operation word can differ from the mode asked for: brotli asked to list ("l") yields "test"
// and the -t command. Split volumes and folders get the same command as a 7z archive.
TEST(ListOrTestCommands, CommandsByClass) {
    const struct {
        const char* name;
        ListOrTestRequest in;
        const char* backend;
        const char* operation;
        const char* command;
        const char* stdinText;
    } cases[] = {
        {"7z list", Request(kClassSevenZip, "l"), "UN7Z", "list",
         "\"/p/bin/7z/7z\" l -bb0 -bse0 -bsp2 \"/a/arc file\"", "pw"},
        {"brotli list tests", Request(kClassBrotli, "l"), "UNBROTLI", "test",
         "\"/p/bin/brotli/brotli\" -t \"/a/arc file\"", ""},
        {"zstd", Request(kClassZstd), "UNZSTD", "test", "\"/p/bin/zstd/zstd\" -t \"/a/arc file\"",
         ""},
        {"zpaq list", Request(kClassZpaq, "l"), "UNZPAQ", "list",
         "\"/p/bin/zpaq/zpaq\" l \"/a/arc file\" -key \"pw\"", ""},
        {"zpaq test", Request(kClassZpaq), "UNZPAQ", "test",
         "\"/p/bin/zpaq/zpaq\" x \"/a/arc file\" -test -key \"pw\"", ""},
        {"ace", Request(kClassAce), "UNACE", "test", "\"/p/bin/unace/unace\" t \"/a/arc file\"",
         ""},
        {"arc", Request(kClassArc, "l"), "UNARC", "list",
         "\"/p/bin/arc/arc\" l \"/a/arc file\" \"-ppw\"", ""},
        {"split volumes take 7z", Request(kClassSplit), "UN7Z", "test",
         "\"/p/bin/7z/7z\" t -bb0 -bse1 -bsp2 \"/a/arc file\"", "pw"},
        {"folders take 7z", Request(kClassFolder), "UN7Z", "test",
         "\"/p/bin/7z/7z\" t -bb0 -bse1 -bsp2 \"/a/arc file\"", "pw"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a field the builder leaves unset cannot pass with the value of
        // the row before.
        ListOrTestCommand out;
        ASSERT_EQ(BuildListOrTestCommand(c.in, out), 0) << c.name;
        EXPECT_EQ(out.backendKey, c.backend) << c.name;
        EXPECT_EQ(out.operationWord, c.operation) << c.name;
        EXPECT_EQ(out.command, c.command) << c.name;
        EXPECT_EQ(out.stdinText, c.stdinText) << c.name;
        EXPECT_FALSE(out.ownConsole) << c.name;
    }
}

// The request is changed step by step, so a setting stays in force until the next Request()
// replaces it. Keep the order of the steps when adding one.
TEST(ListOrTestCommands, SettingsChangeTheRows) {
    ListOrTestCommand out;

    // The alias and the system path; a password never stands on 7z's line.
    ListOrTestRequest in = Request(kClassSevenZip);
    // The alias replaces the file name alone; the folder stays "7z", giving "/p/bin/7z/7zz".
    in.tools.SevenZipAlias = "7zz";
    // Zero gives -bb1, where the default request gives -bb0.
    in.nonVerbose7zLog = 0;
    in.excludeEmptyFolders = 1;
    in.sevenZipSyntaxTag = "last";
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "\"/p/bin/7z/7zz\" t -bb1 -bse1 -bsp2 -xtd \"/a/arc file\"");
    // The program becomes the bare alias without folder or quotes. With this and the tag "16",
    // -xtd is gone from the line although excludeEmptyFolders is still 1.
    in.tools.UseSystem7z = 1;
    in.sevenZipSyntaxTag = "16";
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "7zz t -bb1 -bse1 -bsp2 \"/a/arc file\"");
    EXPECT_EQ(out.command.find("pw"), std::string::npos);
    EXPECT_EQ(out.stdinText, "pw");

    // Bare names from the path only above 1, and never for the tools whose system programs speak
    // another syntax.
    in = Request(kClassZstd);
    // The value 1 that was enough for 7z leaves zstd on the program's own copy.
    in.tools.UseSystem7z = 1;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "\"/p/bin/zstd/zstd\" -t \"/a/arc file\"");
    in.tools.UseSystem7z = 2;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "zstd -t \"/a/arc file\"");
    in = Request(kClassArc);
    in.tools.UseSystem7z = 2;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "\"/p/bin/arc/arc\" t \"/a/arc file\" \"-ppw\"");

    // A plain zpaq archive takes no key; the console setting asks in the tool's own console.
    in = Request(kClassZpaq);
    // The request still holds "pw", yet both -key and the password are left off.
    in.plainZpaq = true;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "\"/p/bin/zpaq/zpaq\" x \"/a/arc file\" -test");
    in.plainZpaq = false;
    // Now -key stands last with no value after it, and the "pw" of the request is not used.
    in.forceConsolePassword = 1;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.command, "\"/p/bin/zpaq/zpaq\" x \"/a/arc file\" -test -key");
    EXPECT_TRUE(out.ownConsole);
    in = Request(kClassSevenZip);
    // 7z gets no password on standard input in this case, as it is asked for in the console.
    in.forceConsolePassword = 1;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_TRUE(out.ownConsole);
    EXPECT_TRUE(out.stdinText.empty());

    // RAR5 with the unrar plug-in.
    in = Request(kClassSevenZip, "l");
    // The backend key stays "UN7Z" although the command runs unrar, so the key alone does not tell
    // which program starts. Unlike 7z, unrar takes the password on its line.
    in.rar5WithPlugin = true;
    ASSERT_EQ(BuildListOrTestCommand(in, out), 0);
    EXPECT_EQ(out.backendKey, "UN7Z");
    EXPECT_EQ(out.command, "\"/p/bin/unrar/unrar\" lb \"-ppw\" \"/a/arc file\"");
}

// The tools that take a password on their line get it as one exact argument, whatever it holds.
TEST(ListOrTestCommands, APasswordOnTheLineIsOneArgument) {
    // A space, a double quote and a leading dash each test another way for a password to break out
    // of its argument. The command is split back into words and compared, so the test does not
    // depend on how the quoting is written.
    for (const std::string password : {"my pass word", "a\"b", "-dash"}) {
        ListOrTestRequest in = Request(kClassZpaq);
        in.password = password;
        ListOrTestCommand out;
        ASSERT_EQ(BuildListOrTestCommand(in, out), 0) << password;
        std::vector<std::string> words = platform::SplitCommandWords(out.command, false);
        // Without two words, size() - 2 would wrap around and index far outside the vector.
        ASSERT_GE(words.size(), 2u) << out.command;
        EXPECT_EQ(words[words.size() - 2], "-key") << out.command;
        EXPECT_EQ(words.back(), password) << out.command;
        in = Request(kClassArc);
        in.password = password;
        ASSERT_EQ(BuildListOrTestCommand(in, out), 0) << password;
        words = platform::SplitCommandWords(out.command, false);
        // The switch and the password form one word, as in "-pmy pass word".
        EXPECT_EQ(words.back(), "-p" + password) << out.command;
        in = Request(kClassSevenZip);
        in.rar5WithPlugin = true;
        in.password = password;
        ASSERT_EQ(BuildListOrTestCommand(in, out), 0) << password;
        words = platform::SplitCommandWords(out.command, false);
        // The program, "lb", the password switch and the archive. If "my pass word" came apart
        // there would be six words.
        ASSERT_EQ(words.size(), 4u) << out.command;
        EXPECT_EQ(words[2], "-p" + password) << out.command;
    }
}

// A class without a list or test command returns -1 and leaves the command empty, so a caller has
// to look at the result before running anything.
TEST(ListOrTestCommands, ClassesThatCannotBeListedOrTested) {
    for (uint16_t archiveClass :
         {kClassNone, kClassKiv, kClassPaq, kClassQuadBalzBcm, kClassLpaq}) {
        ListOrTestCommand out;
        EXPECT_EQ(BuildListOrTestCommand(Request(archiveClass), out), -1) << archiveClass;
        EXPECT_TRUE(out.command.empty());
    }
    EXPECT_EQ(GetArchiveClass("/d/x.paq8o", true), kClassPaq);
    // The extension is put in upper case before the given text. In the next check the dot belongs
    // to the folder "/d.x", so the file has no extension and just the space and the text remain.
    EXPECT_EQ(NotImplementedWarning("/d/x.paq8o", "sorry"), ".PAQ8O sorry");
    EXPECT_EQ(NotImplementedWarning("/d.x/noext", "sorry"), " sorry");
}

// The program and the path are quoted even when they hold no space, while the switch between them
// stays bare.
TEST(ListOrTestCommands, InstanceCommandsAreQuotedAndGuarded) {
    EXPECT_EQ(InstanceCommandText("/opt/t/tessaro", "-ext2open", "/d/a b.7z"),
              "\"/opt/t/tessaro\" -ext2open \"/d/a b.7z\"");
    // A double quote in a name is doubled inside the quotes; the words read back are exact.
    EXPECT_EQ(InstanceCommandText("/opt/t/tessaro", "-ext2open", "/d/a\"b"),
              "\"/opt/t/tessaro\" -ext2open \"/d/a\"\"b\"");
    // A missing path still gives the sentinel, which the check refuses.
    EXPECT_NE(InstanceCommandText("/opt/t/tessaro", "-ext2open", "").find("*rejected"),
              std::string::npos);
}

} // namespace

} // namespace command_line_switches_tests
