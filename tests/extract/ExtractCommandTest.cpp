/*
 * Builds command lines for many archive backends from plain settings and compares the words, the
 * exact text and the result fields with what is expected; nothing here runs a line. Each test
 * starts from ExampleInputs, changes the settings it is about and passes them to
 * BuildExtractCommand with a mode and a scope. A return of 0 means that the result holds a line to
 * run, and -1 that there is none, with a message through the hooks in some of the cases. The large
 * table goes through Cases, whose rows adjust the inputs and write the temporary folder as "@".
 * Several later tests reuse one set of inputs from step to step, so the order of their steps
 * matters.
 */
#include "extract/ExtractDispatch.h"
#include "extract/SevenZipExtract.h"
#include "platform/CommandWords.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace extract_command_tests {

namespace {

using extract::ExtractInputs;
using extract::ExtractResult;
using Words = std::vector<std::string>;

// The settings of the documented examples: console interface 2, no password, overwrite policy
// 1 (rename new files), quiet output, UTF-8 listings.
ExtractInputs ExampleInputs(const std::string& base) {
    ExtractInputs in;
    // Folders are given with a closing slash, and the expected lines join names straight onto
    // them: "t/res/bin/" gives "t/res/bin/7z/7z". The base therefore has to end in a slash too, as
    // "/" does.
    in.tools.BinFolder = base + "t/res/bin/";
    in.tools.ProgramFolder = base + "t/";
    in.outputFolder = base + "out/";
    in.consoleInterface = 2;
    in.overwritePolicy = 1;
    in.nonVerbose = true;
    in.listingEncoding = 0;
    in.integratedExtrac32 = true;
    return in;
}

// Comparing words leaves the quoting out of the expected lists. Tests that are about quotes or
// spacing compare out.Cmd itself instead.
Words Split(const std::string& cmd) {
    return platform::SplitCommandWords(cmd, false);
}

// One row of the table: key and archive are put into the inputs, mode and scope go to the builder
// as arguments, and expected holds the words of the line, the program first.
struct Case {
    const char* name;
    std::string key;
    std::string archive;
    std::string mode;
    std::string scope;
    // A plain function pointer, so the lambdas in the rows cannot capture anything. What they need
    // they read from the inputs, as the Kiv rows do with in.archive.
    void (*adjust)(ExtractInputs&);
    Words expected; // "@" stands for the base folder
};

void NewFolder(ExtractInputs& in) {
    in.newFolderPerArchive = true;
}
void Nothing(ExtractInputs&) {}

std::vector<Case> Cases() {
    return {
        {"7z extract page",
         "UN7Z",
         "in/photos.7z",
         "neutral",
         "all",
         NewFolder,
         {"@t/res/bin/7z/7z", "x", "-aou", "-o@out/photos", "-bb0", "-bse0", "-bsp2", "-sccUTF-8",
          "@in/photos.7z"}},
        {"7z test",
         "UN7Z",
         "in/photos.7z",
         "test",
         "all",
         Nothing,
         {"@t/res/bin/7z/7z", "t", "-bb1", "-bse1", "-bsp2", "-sccUTF-8", "@in/photos.7z"}},
        {"7z info",
         "UN7Z",
         "in/photos.7z",
         "info",
         "all",
         Nothing,
         {"@t/res/bin/7z/7z", "l", "-bb0", "-bse0", "-bsp2", "-sccUTF-8", "-slt", "@in/photos.7z"}},
        {"7z delete",
         "UN7Z",
         "in/photos.7z",
         "delete",
         "selected",
         [](ExtractInputs& in) {
             // This setting accounts for "-stl" on the line. The last field of a listing row marks
             // it as selected and the middle one says that it is a folder, so a/b.txt and c.txt
             // become "-i!" words in listing order and keep.txt is left out.
             in.archiveTimeFromNewest = true;
             in.listing = {
                 {"a/b.txt", false, true}, {"keep.txt", false, false}, {"c.txt", false, true}};
         },
         {"@t/res/bin/7z/7z", "d", "-ssc", "-spd", "-o@out", "-bb0", "-bse0", "-bsp2", "-stl",
          "-sccUTF-8", "@in/photos.7z", "-i!a/b.txt", "-i!c.txt"}},
        {"unrar extract",
         "UN7Z",
         "in/docs.rar",
         "neutral",
         "all",
         [](ExtractInputs& in) {
             // With this set, a .rar archive goes to unrar although the key is still UN7Z. The
             // output folder is then a plain last word with its closing slash, not an "-o" switch.
             in.rar5WithPlugin = true;
             in.newFolderPerArchive = true;
         },
         {"@t/res/bin/unrar/unrar", "x", "-or", "-p-", "@in/docs.rar", "@out/docs/"}},
        {"unrar list with details",
         "UN7Z",
         "in/docs.rar",
         "neutral",
         "all",
         [](ExtractInputs& in) {
             // Action 3 on the extract page turns the neutral mode into a listing: the command
             // word becomes "lt" and no output folder is given.
             in.rar5WithPlugin = true;
             in.extractAction = 3;
         },
         {"@t/res/bin/unrar/unrar", "lt", "-p-", "@in/docs.rar"}},
        {"ARC extract",
         "UNARC",
         "in/set.arc",
         "neutral",
         "all",
         NewFolder,
         {"@t/res/bin/arc/arc", "x", "-o+", "@in/set.arc", "-pnocrypt", "-dp@out/set"}},
        {"cabinet shortcut",
         "UN7Z",
         "in/drv.cab",
         "neutral",
         "all",
         NewFolder,
         {"@t/res/bin/cabextract/cabextract", "-d", "@out/drv/", "@in/drv.cab"}},
        {"cabinet list",
         "UN7Z",
         "in/drv.cab",
         "list",
         "all",
         Nothing,
         {"@t/res/bin/cabextract/cabextract", "-l", "@in/drv.cab"}},
        {"cabinet test on the extract page",
         "UN7Z",
         "in/drv.cab",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.extractAction = 4; },
         {"@t/res/bin/cabextract/cabextract", "-t", "@in/drv.cab"}},
        // One pattern reaches every entry chosen; the job keeps only those.
        {"cabinet selected",
         "UN7Z",
         "in/drv.cab",
         "neutral",
         "selected",
         [](ExtractInputs& in) {
             // The two marked entries, drv/sys/a.inf and drv/sub, share the text "drv/s", which
             // gives the pattern "drv/s*". The unmarked drv/b.inf falls outside it, but another
             // entry beginning with "drv/s" would be matched as well.
             in.listing = {{"drv/sys/a.inf", false, true},
                           {"drv/sub", true, true},
                           {"drv/b.inf", false, false}};
         },
         {"@t/res/bin/cabextract/cabextract", "-F", "drv/s*", "-d", "@out/", "@in/drv.cab"}},
        // Its pattern characters are taken as themselves.
        {"cabinet entry opened",
         "UN7Z",
         "in/drv.cab",
         "preview",
         "focused",
         [](ExtractInputs& in) {
             // The focused scope takes the entry from focusedRow, not from the selection marks.
             // Each of "[", "]", "*" and "?" in the name gets a backslash, and the one bare "*" at
             // the end is the pattern's own. The preview folder's name is added to the output
             // folder.
             in.previewFolderName = "prev";
             in.listing = {{"drv/[1]*?.inf", false, true}};
             in.focusedRow = 0;
         },
         {"@t/res/bin/cabextract/cabextract", "-F", "drv/\\[1\\]\\*\\?.inf*", "-d", "@out/prev/",
          "@in/drv.cab"}},
        {"ACE test",
         "UNACE",
         "in/old.ace",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.aceAction = 3; },
         {"@t/res/bin/unace/unace", "t", "@in/old.ace"}},
        {"BALZ",
         "UNQUAD",
         "in/data.balz",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/quad/balz", "d", "@in/data.balz", "@out/data"}},
        {"QUAD",
         "UNQUAD",
         "in/data.quad",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/quad/quad", "-d", "@in/data.quad", "@out/data"}},
        {"BCM",
         "UNQUAD",
         "in/data.tar.bcm",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/quad/bcm", "-d", "@in/data.tar.bcm", "@out/data.tar"}},
        {"PAQ",
         "UNPAQ",
         "in/data.paq8o",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/paq/paq8o", "-d", "@in/data.paq8o", "@out"}},
        {"LPAQ",
         "UNLPAQ",
         "in/data.lpaq1",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/lpaq/lpaq1", "d", "@in/data.lpaq1", "@out/data"}},
        {"ZPAQ extract",
         "UNZPAQ",
         "in/backup.zpaq",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/zpaq/zpaq", "x", "@in/backup.zpaq", "-key", "nocrypt", "-to",
          "@out/backup/"}},
        // Each entry picked is written where the whole archive puts it: "-to" pairs the names.
        {"ZPAQ selected",
         "UNZPAQ",
         "in/backup.zpaq",
         "neutral",
         "selected",
         [](ExtractInputs& in) {
             // The names follow the archive and their targets follow "-to" in the same order, so
             // the first name pairs with the first target. The leading slash of /home/u/a.txt is
             // dropped when it is put below "out/backup/"; the name itself keeps it, since it has
             // to match the entry in the archive.
             in.listing = {
                 {"/home/u/a.txt", false, true}, {"docs", true, true}, {"b.txt", false, false}};
         },
         {"@t/res/bin/zpaq/zpaq", "x", "@in/backup.zpaq", "/home/u/a.txt", "docs", "-key",
          "nocrypt", "-to", "@out/backup/home/u/a.txt", "@out/backup/docs"}},
        {"ZPAQ test",
         "UNZPAQ",
         "in/backup.zpaq",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.extractAction = 4; },
         {"@t/res/bin/zpaq/zpaq", "x", "@in/backup.zpaq", "-test", "-key", "nocrypt"}},
        {"ZPAQ every revision, overwriting",
         "UNZPAQ",
         "in/backup.zpaq",
         "neutral",
         "all",
         [](ExtractInputs& in) {
             // Each of the two settings adds its own switch: the revisions give "-all" and the
             // overwriting gives "-f".
             in.zpaqAllRevisions = true;
             in.overwriteSingleStream = true;
         },
         {"@t/res/bin/zpaq/zpaq", "x", "@in/backup.zpaq", "-all", "-f", "-key", "nocrypt", "-to",
          "@out/backup/"}},
        // Absolute names are written below the output folder (the staging folder, where they are
        // checked) and brought back to their paths from there: no folder of the archive's name.
        {"ZPAQ absolute paths",
         "UNZPAQ",
         "in/backup.zpaq",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.zpaqAbsolutePaths = true; },
         {"@t/res/bin/zpaq/zpaq", "x", "@in/backup.zpaq", "-key", "nocrypt", "-to", "@out/"}},
        {"Brotli overwriting",
         "UNBROTLI",
         "in/notes.txt.br",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.overwriteSingleStream = true; },
         {"@t/res/bin/brotli/brotli", "-d", "@in/notes.txt.br", "-o", "@out/notes.txt", "-f"}},
        {"Zstd overwriting",
         "UNZSTD",
         "in/notes.txt.zst",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.overwriteSingleStream = true; },
         {"@t/res/bin/zstd/zstd", "-d", "@in/notes.txt.zst", "-o", "@out/notes.txt", "-f",
          "--long=31"}},
        // The zpaq, brotli and zstd box does not name lzip.
        {"Lzip with the zpaq, brotli and zstd box",
         "UNLZIP",
         "in/notes.txt.lz",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.overwriteSingleStream = true; },
         {"@t/res/bin/lzip/lzip", "-d", "@in/notes.txt.lz", "-o", "@out/notes.txt"}},
        {"Brotli",
         "UNBROTLI",
         "in/notes.txt.br",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/brotli/brotli", "-d", "@in/notes.txt.br", "-o", "@out/notes.txt"}},
        {"Brotli preview",
         "UNBROTLI",
         "in/notes.txt.br",
         "preview",
         "single",
         [](ExtractInputs& in) { in.previewFolderName = "prev"; },
         {"@t/res/bin/brotli/brotli", "-d", "@in/notes.txt.br", "-o", "@out/prev/notes.txt", "-f"}},
        {"Zstd extract",
         "UNZSTD",
         "in/a.tar.zst",
         "neutral",
         "all",
         Nothing,
         {"@t/res/bin/zstd/zstd", "-d", "@in/a.tar.zst", "-o", "@out/a.tar", "--long=31"}},
        {"Zstd test",
         "UNZSTD",
         "in/a.tar.zst",
         "test",
         "all",
         [](ExtractInputs& in) { in.zstdKeepOnErrors = true; },
         {"@t/res/bin/zstd/zstd", "-t", "@in/a.tar.zst", "--long=31", "--no-check"}},
        {"Kiv",
         "UNKIV",
         "in/data.kiv",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.openArchive = in.archive; },
         {"@t/kiv", "UNKIV", "@in/data.kiv", "@out/data", "RESETDATE", "RESETATTR", "EXTRACT2DIR",
          "INTERACTIVE"}},
        {"Kiv split join",
         "RFJ",
         "in/set.000001.kiv",
         "neutral",
         "all",
         [](ExtractInputs& in) { in.openArchive = in.archive; },
         {"@t/kiv", "RFJ", "@in/set.000001.kiv", "BATCH", "@out/set"}},
    };
}

TEST(ExtractCommandTable, EveryBackendBuildsItsLine) {
    testing_support::TempFolder tmp;
    const std::string base = tmp.path();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Made anew for every row, so a setting changed by one row's adjust cannot reach the next.
        ExtractInputs in = ExampleInputs(base);
        in.backendKey = c.key;
        in.archive = base + c.archive;
        // Has to come after the key and the archive are set: the Kiv rows copy in.archive into
        // in.openArchive, and would copy an empty path if this ran earlier.
        c.adjust(in);
        ExtractResult out;
        ASSERT_EQ(extract::BuildExtractCommand(in, c.mode, c.scope, true, out), 0);
        Words expected;
        for (std::string word : c.expected) {
            // Just the first "@" of a word is replaced, which is enough because no word names the
            // base twice. "-o@out/photos" shows that it need not stand at the start. The loop
            // works on a copy of the word.
            size_t at = word.find('@');
            if (at != std::string::npos) word.replace(at, 1, base);
            expected.push_back(word);
        }
        EXPECT_EQ(Split(out.Cmd), expected) << out.Cmd;
        EXPECT_NE(out.JobId.find("_"), std::string::npos);
        // What the tool is told of existing files and of absolute names is what the job does.
        EXPECT_EQ(out.ReplacesExisting, in.overwriteSingleStream && in.backendKey != "UNLZIP");
        EXPECT_EQ(out.RestoresAbsolutePaths, in.zpaqAbsolutePaths);
    }
}

// Checks the text itself, because quoting is lost once the line is split. The "-o" switch is
// quoted together with its folder as one word, and the folder loses its closing slash there while
// OutDir keeps it.
TEST(ExtractCommandTable, SevenZipExampleKeepsItsExactText) {
    ExtractInputs in = ExampleInputs("/");
    in.archive = "/in/photos.7z";
    in.newFolderPerArchive = true;
    ExtractResult out;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd, "\"/t/res/bin/7z/7z\" x -aou \"-o/out/photos\" -bb0 -bse0 -bsp2 "
                       "-sccUTF-8 \"/in/photos.7z\"");
    // With no password set, a placeholder is still handed over on standard input.
    EXPECT_EQ(out.ArchiverStdinText, "nocrypt");
    EXPECT_EQ(out.OperationWord, "extract");
    EXPECT_EQ(out.ToolLabel, "un7z");
    EXPECT_EQ(out.OutDir, "/out/photos/");
    // The front of the id changes from run to run, so only its length and its ending are compared.
    // The sample has 26 characters: 8 for the day, 12 for the time, 5 for "_UN7Z" and one "_"
    // between day and time.
    EXPECT_EQ(out.JobId.size(), std::string("20240131_14.05.09.123_UN7Z").size());
    EXPECT_EQ(out.JobId.substr(out.JobId.size() - 5), "_UN7Z");
}

TEST(ExtractCommandTable, CustomExtractorInEveryArgumentOrder) {
    // The position in this list is the customSyntax value: all six orders of the parameters, the
    // archive and the output folder. Value 4, for example, puts the folder first, then the
    // parameters, then the archive.
    const std::vector<Words> orders = {
        {"-q", "/in/a.xyz", "/out/a/"}, {"-q", "/out/a/", "/in/a.xyz"},
        {"/in/a.xyz", "-q", "/out/a/"}, {"/in/a.xyz", "/out/a/", "-q"},
        {"/out/a/", "-q", "/in/a.xyz"}, {"/out/a/", "/in/a.xyz", "-q"},
    };
    for (int syntax = 0; syntax < 6; ++syntax) {
        SCOPED_TRACE(syntax);
        ExtractInputs in = ExampleInputs("/");
        in.backendKey = "UNCUSTOM";
        in.archive = "/in/a.xyz";
        in.newFolderPerArchive = true;
        in.customExecutable = "/usr/bin/myx";
        in.customParameters = "-q";
        in.customSyntax = syntax;
        ExtractResult out;
        ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
        Words expected = {"/usr/bin/myx"};
        expected.insert(expected.end(), orders[syntax].begin(), orders[syntax].end());
        EXPECT_EQ(Split(out.Cmd), expected);
    }
    // Empty parameters still keep their place.
    ExtractInputs in = ExampleInputs("/");
    in.backendKey = "UNCUSTOM";
    in.archive = "/in/a.xyz";
    in.newFolderPerArchive = true;
    in.customExecutable = "/usr/bin/myx";
    // Order 4 has the parameters in the middle, so leaving customParameters empty shows as two
    // spaces between the folder and the archive. The exact text is compared, since a list of words
    // need not show such a gap.
    in.customSyntax = 4;
    ExtractResult out;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd, "\"/usr/bin/myx\" \"/out/a/\"  \"/in/a.xyz\"");
}

// One set of inputs is changed step by step, and out is reused too. Each step has to undo what
// would make it fail for an earlier reason, and the warnings are emptied before the steps that
// count them.
TEST(ExtractCommandRefusals, NothingToRunGivesMinusOne) {
    std::vector<std::string> warnings;
    ExtractInputs in = ExampleInputs("/");
    in.hooks.showWarning = [&](const std::string& text) { warnings.push_back(text); };

    // Compliance 2 refuses RAR archives.
    in.archive = "/in/docs.rar";
    in.compliance = 2;
    ExtractResult out;
    EXPECT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), -1);
    EXPECT_TRUE(out.Cmd.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Free Software"), std::string::npos);

    // A selected name holding a wildcard goes as itself under "-spd"; one that no argument can
    // carry is refused.
    warnings.clear();
    // Lifts the compliance limit again, so that the results from here on depend on the listing,
    // the key and the mode.
    in.compliance = 0;
    in.archive = "/in/photos.7z";
    in.listing = {{"st*r", false, true}};
    ASSERT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, out), 0);
    EXPECT_NE(out.Cmd.find(" -spd "), std::string::npos) << out.Cmd;
    EXPECT_NE(out.Cmd.find(" \"-i!st*r\""), std::string::npos) << out.Cmd;
    EXPECT_TRUE(warnings.empty());
    // The length 4 has to be given: built from the literal alone, the string would end at the zero
    // byte and hold just "st". A command argument ends at such a byte, so the full name cannot be
    // passed on.
    in.listing = {{std::string("st\0r", 4), false, true}};
    EXPECT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, out), -1);
    ASSERT_EQ(warnings.size(), 1u);
    // The bytes E2 90 80 are UTF-8 for U+2400, the visible symbol for a null character. The
    // message shows it in place of the zero byte, so the text is not cut short there.
    EXPECT_EQ(warnings[0], "Operation stopped, invalid file name detected: st\xE2\x90\x80r");

    // Nothing marked: no message.
    warnings.clear();
    in.listing = {{"a.txt", false, false}};
    EXPECT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, out), -1);
    EXPECT_TRUE(warnings.empty());

    // A key that names no builder.
    in.backendKey = "NOSUCH";
    EXPECT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), -1);

    // unrar cannot delete.
    in.backendKey = "UN7Z";
    // The key is put back to a known one and the row below is marked, so neither the unknown key
    // nor an empty selection can be the reason for this -1.
    in.rar5WithPlugin = true;
    in.archive = "/in/docs.rar";
    in.listing = {{"a.txt", false, true}};
    EXPECT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, out), -1);
}

TEST(ExtractCommandRefusals, AskPolicyDropsSwitchAndRestoresConsoleOnFailure) {
    ExtractInputs in = ExampleInputs("/");
    in.archive = "/in/photos.7z";
    // Policy 4 leaves every "-ao" switch off the line, and the result's console interface becomes
    // 0 instead of the 2 that was asked for.
    in.overwritePolicy = 4;
    ExtractResult out;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("-ao"), std::string::npos);
    EXPECT_EQ(out.consoleInterface, 0);

    in.listing = {{std::string("a\0b", 3), false, true}};
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "selected", true, out), -1);
    // out still holds 0 from the call before, so finding 2 here shows that a failed build writes
    // the requested value back.
    EXPECT_EQ(out.consoleInterface, 2);
}

TEST(ExtractCommandOptions, SwitchesFollowTheSettings) {
    ExtractInputs in = ExampleInputs("/");
    ExtractResult out;
    // ZIP code page 3 without a code page gives no switch.
    in.archive = "/in/a.zip";
    // Value 3 takes the code page from zipCodePage. While that text is empty the switch is left
    // out altogether, rather than written as "-mcp=" with nothing after it; "866" then gives
    // "-mcp=866".
    in.zipEncoding = 3;
    ASSERT_EQ(extract::BuildExtractCommand(in, "list", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("-mcp"), std::string::npos);
    in.zipCodePage = "866";
    ASSERT_EQ(extract::BuildExtractCommand(in, "list", "all", true, out), 0);
    EXPECT_NE(out.Cmd.find(" -mcp=866"), std::string::npos);

    // WIM streams off gives -sns-; a 7z archive never gets either.
    in.archive = "/in/img.WIM";
    // The extension is in capitals on purpose: the archive type has to be recognised whatever the
    // case of its name.
    ASSERT_EQ(extract::BuildExtractCommand(in, "list", "all", true, out), 0);
    EXPECT_NE(out.Cmd.find(" -sns-"), std::string::npos);
    in.archive = "/in/a.7z";
    ASSERT_EQ(extract::BuildExtractCommand(in, "list", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("-sns"), std::string::npos);

    // List with details adds -slt and the placeholder; plain list neither (console 0).
    in.consoleInterface = 0;
    // Action 2 is the plain list and action 3 the list with details. Searching for the bare "-p"
    // works here because no other part of this line contains those two characters.
    in.extractAction = 2;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("-slt"), std::string::npos);
    EXPECT_EQ(out.Cmd.find("-p"), std::string::npos);
    EXPECT_EQ(out.ArchiverStdinText, "");
    in.extractAction = 3;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_NE(out.Cmd.find(" -slt"), std::string::npos);
    EXPECT_EQ(out.ArchiverStdinText, "nocrypt"); // on standard input, not on the line

    // Ignoring paths for displayed items: one folder row keeps "x".
    in.consoleInterface = 2;
    // Back to extracting, with console 2 again, so that the second word of the line is the extract
    // command: "e" drops the folders of the entries and "x" keeps them.
    in.extractAction = 0;
    in.ignorePathsDisplayed = true;
    in.listing = {{"a.txt", false, false}};
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "displayed", true, out), 0);
    EXPECT_EQ(Split(out.Cmd)[1], "e");
    in.listing.push_back({"dir", true, false});
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "displayed", true, out), 0);
    EXPECT_EQ(Split(out.Cmd)[1], "x");
    // The folder row is taken out again, so the "x" that follows can only come from the flat view.
    in.listing.pop_back();
    in.flatView = true;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "displayed", true, out), 0);
    EXPECT_EQ(Split(out.Cmd)[1], "x");
}

TEST(ExtractCommandOptions, PasswordTravelsOnStandardInputOnly) {
    ExtractInputs in = ExampleInputs("/");
    in.archive = "/in/a.7z";
    in.password = "Secret";
    ExtractResult out;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.ArchiverStdinText, "Secret");
    EXPECT_EQ(out.Cmd.find("Secret"), std::string::npos);
    // Console 0 too: the password never stands on the line.
    in.consoleInterface = 0;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("Secret"), std::string::npos);
    // A written script carries the switch alone: 7z asks on the terminal that runs it.
    in.scriptPageShown = true;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, out), 0);
    EXPECT_EQ(out.Cmd.find("Secret"), std::string::npos);
    // The spaces on both sides matter: they show that the switch stands alone, with nothing joined
    // to it.
    EXPECT_NE(out.Cmd.find(" -p "), std::string::npos) << out.Cmd;
}

// 7z reads "*" in "-o" as the archive's name. A run reaches such a folder as its working folder;
// a line kept as text (script, console job) carries no working folder and is refused, naming the
// folder; "?" is read as itself and stays on the line.
TEST(ExtractCommandOptions, OutputFolderHoldingAStar) {
    // One row sets where the line will be used, the output folder and the archive, and says what
    // is expected. With ownFolder the star comes from the archive's name: "/in/q*.7z" below
    // "/out/" gives the folder "/out/q*".
    struct FolderCase {
        const char* what;
        bool script;
        bool console;
        const char* output;
        bool ownFolder;
        const char* archive;
        const char* expectedSwitch;  // "" when refused
        const char* expectedWorking; // the working folder of a run
    };
    // For a run, a star moves the whole folder into WorkingFolder and leaves "-o." on the line:
    // "/o*t/" becomes "/o*t" without its closing slash. A folder without a star stays in the
    // switch, and WorkingFolder is empty.
    const FolderCase cases[] = {
        {"run, star", false, false, "/o*t/", false, "/in/a.7z", "-o.", "/o*t"},
        {"run, star in the new folder", false, false, "/out/", true, "/in/q*.7z", "-o.", "/out/q*"},
        {"run, mark", false, false, "/o?t/", false, "/in/a.7z", "-o/o?t", ""},
        {"script, star", true, false, "/o*t/", false, "/in/a.7z", "", ""},
        {"script, star in the new folder", true, false, "/out/", true, "/in/q*.7z", "", ""},
        {"console job, star", false, true, "/o*t/", false, "/in/a.7z", "", ""},
        {"script, mark", true, false, "/o?t/", false, "/in/a.7z", "-o/o?t", ""},
        {"console job, plain", false, true, "/out/", false, "/in/a.7z", "-o/out", ""},
    };
    for (const FolderCase& c : cases) {
        ExtractInputs in = ExampleInputs("/");
        in.archive = c.archive;
        in.outputFolder = c.output;
        in.newFolderPerArchive = c.ownFolder;
        in.scriptPageShown = c.script;
        in.consolePageShown = c.console;
        std::vector<std::string> errors;
        in.hooks.showError = [&errors](const std::string& text) { errors.push_back(text); };
        ExtractResult out;
        const int built = extract::BuildExtractCommand(in, "neutral", "all", true, out);
        // An empty expected switch stands for a refusal: -1 and exactly one error that names the
        // folder. The line is not looked at in that case.
        if (std::string(c.expectedSwitch).empty()) {
            EXPECT_EQ(built, -1) << c.what;
            ASSERT_EQ(errors.size(), 1u) << c.what;
            const std::string folder = c.ownFolder ? "/out/q*" : "/o*t";
            EXPECT_NE(errors[0].find(folder), std::string::npos) << c.what << ": " << errors[0];
            continue;
        }
        ASSERT_EQ(built, 0) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what;
        const Words words = Split(out.Cmd);
        // Searches by the beginning of the word, so the check does not depend on the place of the
        // switch. The overwrite switch begins with "-ao" and is not mistaken for it.
        const auto output = std::find_if(words.begin(), words.end(), [](const std::string& word) {
            return word.rfind("-o", 0) == 0;
        });
        ASSERT_NE(output, words.end()) << c.what << ": " << out.Cmd;
        EXPECT_EQ(*output, c.expectedSwitch) << c.what << ": " << out.Cmd;
        EXPECT_EQ(out.WorkingFolder, c.expectedWorking) << c.what;
    }
}

TEST(ExtractCommandOptions, EntryPathsStayAsWritten) {
    // ":" and a trailing dot are name characters here: the item to run keeps them.
    ExtractInputs in = ExampleInputs("/");
    in.archive = "/in/a.7z";
    in.listing = {{"dir/a:b.", false, false}};
    // The row is not marked as selected; the path to run comes from the focused row although the
    // scope is "all".
    in.focusedRow = 0;
    in.extractAllForRun = true;
    in.workTempFolder = "/nonexistent-work/";
    ExtractResult out;
    ASSERT_EQ(extract::BuildExtractCommand(in, "ext", "all", true, out), 0);
    EXPECT_EQ(out.ExtractAllItemPath, "dir/a:b.");

    // Absolute means a leading slash of either kind, or a drive letter with its colon even when
    // nothing follows. "C" without the colon and the empty text are relative.
    EXPECT_TRUE(extract::IsAbsolutePath("/x"));
    EXPECT_TRUE(extract::IsAbsolutePath("\\x"));
    EXPECT_TRUE(extract::IsAbsolutePath("C:"));
    EXPECT_FALSE(extract::IsAbsolutePath(""));
    EXPECT_FALSE(extract::IsAbsolutePath("C"));
    EXPECT_FALSE(extract::IsAbsolutePath("dir/x"));
}

// zpaq ends its options nowhere: a previewed entry whose name begins with "-" never becomes one.
TEST(ExtractCommandTable, ZpaqPreviewNeverTakesAnEntryNameForAnOption) {
    testing_support::TempFolder tmp;
    const std::string base = tmp.path();
    struct NameCase {
        const char* entry;
        bool built;
    };
    // What counts is the first character of the whole path. "-test" is refused, while "./-test"
    // and "docs/-all" begin with another character and go onto the line unchanged.
    for (const NameCase& c :
         {NameCase{"-all", false}, NameCase{"-not", false}, NameCase{"-test", false},
          NameCase{"./-test", true}, NameCase{"docs/-all", true}}) {
        SCOPED_TRACE(c.entry);
        ExtractInputs in = ExampleInputs(base);
        in.backendKey = "UNZPAQ";
        in.archive = base + "in/backup.zpaq";
        in.previewFolderName = "prev";
        in.listing.push_back({c.entry, false, false});
        in.focusedRow = 0;
        std::vector<std::string> errors;
        in.hooks.showError = [&errors](const std::string& text) { errors.push_back(text); };
        ExtractResult out;
        const int result = extract::BuildExtractCommand(in, "preview", "single", true, out);
        // Split before the result is looked at, because the last loop checks the words of refused
        // and built lines alike.
        const Words words = Split(out.Cmd);
        if (!c.built) {
            EXPECT_EQ(result, -1);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.entry), std::string::npos) << errors[0];
        } else {
            ASSERT_EQ(result, 0);
            EXPECT_TRUE(errors.empty());
            // Guards the index below: the program, "x" and the archive come first, so the entry is
            // the fourth word, words[3].
            ASSERT_GE(words.size(), 4u) << out.Cmd;
            EXPECT_EQ(words[3], c.entry) << out.Cmd;
        }
        // Lists the words beginning with "-" that may appear. An entry name taken over as an
        // option would be a further one and fail here, wherever it stood on the line.
        for (const std::string& word : words)
            EXPECT_TRUE(word.rfind('-', 0) != 0 || word == "-key" || word == "-to" || word == "-f")
                << out.Cmd;
    }
}

} // namespace

} // namespace extract_command_tests
