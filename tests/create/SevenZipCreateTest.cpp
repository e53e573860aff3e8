/*
 * Checks how the 7-Zip command for a new archive is put together from a page's choices, and that
 * the real 7-Zip makes the right archive from it. A test fills a Page with inputs, a format and an
 * output name, turns it into CreateInputs and hands these to Build7zArchiveCommand, or to
 * BuildAndRunArchiveCommand with hooks. The CreateCommand that comes back holds the command twice,
 * as text to show and as separate words to run. RunWords starts the words, and Tool calls 7zz to
 * list, test or unpack the result. Files a test makes lie in its own temporary folder, but a real
 * run also needs the built program tree and a 7zz that starts by name.
 */
#include "create/SevenZipCreate.h"

#include "CreateHarness.h"
#include "create/CreateDispatch.h"
#include "create/SfxModule.h"
#include "platform/ChildProcess.h"
#include "support/ProcFiles.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "util/ProcessLaunch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace seven_zip_create_tests {

namespace {

namespace fs = std::filesystem;
using create::CreateCommand;
using create_test::Page;

// Passed to Page::Inputs by the tests that really start 7z. Tests that compare text or look at
// refusals call Inputs without it. The closing slash is part of the value.
std::string Bin() {
    return std::string(TESSARO_BUILD_DIR) + "/res/bin/";
}

// One case of the exact command texts: the format, the page changes, the command's tail after
// the program's path.
struct TextCase {
    // Shown when a case fails, and for the password case also compared in the loop below, so that
    // label cannot be reworded in one place alone.
    const char* label;
    const char* format;
    // Called after the input, the format and the output name are set, so what it picks is laid
    // over the defaults of the chosen format.
    std::function<void(Page&)> setUp;
    // The temporary folder stands as T/ here, because its real path differs from run to run. The
    // blank at the end belongs to the compared text.
    const char* expected;
};

TEST(SevenZipCreate, CommandTextsOfTheFormatsAndTheirEdgeCases) {
    testing_support::TempFolder tmp;
    const std::string in = tmp.Write("in/a.txt", "a");
    const std::string out = tmp.path() + "out/";
    fs::create_directories(out);
    // A first volume that already exists makes the split case move on to the name "x - 1.7z". The
    // 7Z cases without a split keep x.7z although this file is there.
    std::ofstream(out + "x.7z.001") << "taken";
    const std::vector<TextCase> cases = {
        {"7Z LZMA2 Ultra", "7Z", [](Page& p) { p.Pick("ComboBox7zLevel", "Ultra"); },
         "a -t7z -m0=LZMA2 -mmt=on -mx9 -md=256m -mfb=64 -ms=16g -sccUTF-8 -bb0 -bse1 -bsp2 "
         "\"-wT/out\" -snl -mtc=on -mta=on \"T/out/x.7z\" \"T/in/a.txt\" "},
        {"7Z PPMd", "7Z", [](Page& p) { p.Pick("ComboBox7zMethod", "PPMd"); },
         "a -t7z -m0=PPMd -mmt=off -mx3 -mmem=4m -mo=4 -ms=512m -sccUTF-8 -bb0 -bse1 -bsp2 "
         "\"-wT/out\" -snl -mtc=on -mta=on \"T/out/x.7z\" \"T/in/a.txt\" "},
        {"7Z Store", "7Z", [](Page& p) { p.Pick("ComboBox7zLevel", "Store"); },
         "a -t7z -m0=Copy -mmt=off -mx0 -ms=off -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" -snl "
         "-mtc=on -mta=on \"T/out/x.7z\" \"T/in/a.txt\" "},
        {"ZIP LZMA zipx", "ZIP",
         [](Page& p) {
             // With this setting and the LZMA method the expected output name ends in .zipx, while
             // the ZIP Store case keeps .zip.
             p.settings.ZipxExtension = 1;
             p.Pick("ComboBox7zMethod", "LZMA");
         },
         "a -tzip -mtp=0 -mm=LZMA -mmt=on -mx3 -md=4m -mfb=32 -sccUTF-8 -mcu=on -bb0 "
         "-bse1 -bsp2 \"-wT/out\" -snl -mtc=on -mta=on \"T/out/x.zipx\" \"T/in/a.txt\" "},
        {"ZIP Store", "ZIP", [](Page& p) { p.Pick("ComboBox7zLevel", "Store"); },
         "a -tzip -mtp=0 -mm=Copy -mmt=off -mx0 -sccUTF-8 -mcu=on -bb0 -bse1 -bsp2 "
         "\"-wT/out\" -snl -mtc=on -mta=on \"T/out/x.zip\" \"T/in/a.txt\" "},
        {"XZ", "XZ", [](Page&) {},
         "a -txz -mmt=on -mx5 -md=16m -mfb=32 -ms=4g -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" -snl "
         "\"T/out/x.xz\" \"T/in/a.txt\" "},
        {"GZip", "GZip", [](Page&) {},
         "a -tgzip -mx5 -mfb=32 -mpass=1 -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" -snl "
         "\"T/out/x.gz\" \"T/in/a.txt\" "},
        {"WIM", "WIM", [](Page&) {},
         "a -twim -mx0 -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" -sns -snl \"T/out/x.wim\" "
         "\"T/in/a.txt\" "},
        {"TAR pax Linux (1 ns)", "TAR",
         [](Page& p) {
             p.Pick("ComboBoxTAR", "pax");
             p.Pick("ComboBoxTARTS", "Linux (1 ns)");
         },
         "a -ttar -mm=pax -mtp=3 -mx0 -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" -snl -mtc=on -mta=on "
         "\"T/out/x.tar\" \"T/in/a.txt\" "},
        {"syntax 16.02 XZ", "XZ", [](Page& p) { p.settings.SevenZipSyntaxLevel = 4; },
         "a -txz -mmt=on -mx5 -md=16m -mfb=32 -sccUTF-8 -bb0 -bse1 -bsp2 \"-wT/out\" "
         "\"T/out/x.xz\" \"T/in/a.txt\" "},
        {"syntax 16.02 ZIP all timestamps", "ZIP",
         [](Page& p) {
             // At this level the expected text has neither -mtp=0 nor -snl, and the XZ case above
             // also loses its -ms=4g.
             p.settings.SevenZipSyntaxLevel = 4;
             // The box brings -mtc=on alone: -mta=on, which the other ZIP cases have beside it, is
             // not expected at this syntax level.
             p.c().SetChecked("cbtimecreated", true);
         },
         "a -tzip -mm=Deflate -mmt=on -mx3 -mfb=32 -mpass=1 -sccUTF-8 -mcu=on -bb0 "
         "-bse1 -bsp2 \"-wT/out\" -mtc=on \"T/out/x.zip\" \"T/in/a.txt\" "},
        {"split with x.7z.001 present", "7Z", [](Page& p) { p.c().SetIndex("cbSplit", 3); },
         "a -t7z -m0=LZMA2 -mmt=on -mx3 -md=4m -mfb=32 -ms=1g -sccUTF-8 -bb0 -bse1 -bsp2 "
         "-v10485760 \"-wT/out\" -snl -mtc=on -mta=on \"T/out/x - 1.7z\" \"T/in/a.txt\" "},
        {"password and names encrypted", "7Z", [](Page&) {},
         "a -t7z -m0=LZMA2 -mmt=on -mx3 -md=4m -mfb=32 -ms=1g -sccUTF-8 -p -mhe=on -bb0 -bse1 "
         "-bsp2 \"-wT/out\" -snl -mtc=on -mta=on \"T/out/x.7z\" \"T/in/a.txt\" "},
    };
    for (const TextCase& test : cases) {
        // A new page for each case keeps the picks of one case out of the next.
        Page page;
        page.Add(in);
        page.Choose(test.format);
        page.Output(out, "x");
        test.setUp(page);
        create::CreateInputs inputs = page.Inputs();
        // The password and the encryption of names are set on the inputs, not through the page, so
        // setUp, which is given only the page, cannot do it.
        if (std::string(test.label) == "password and names encrypted") {
            inputs.password = "pässwörd";
            inputs.encryptNames = true;
        }
        CreateCommand built;
        ASSERT_EQ(create::Build7zArchiveCommand(inputs, "all", built), 0) << test.label;
        // Cuts off the quoted program path and the blank after it by length. The path is the one
        // Inputs gives when it is called without a folder, and the expected texts start right
        // behind it.
        std::string text = built.Cmd.substr(std::string("\"/b/7z/7z\" ").size());
        // Replaces every occurrence, as the folder stands in the -w switch, the output and the
        // input. The path ends in a slash, so "-w<folder>out" becomes "-wT/out". The loop ends
        // because T/ does not hold the path again.
        for (size_t at; (at = text.find(tmp.path())) != std::string::npos;)
            text.replace(at, tmp.path().size(), "T/");
        EXPECT_EQ(text, test.expected) << test.label;
    }
}

// Runs built words as the task window does: no shell, the password written to standard input.
// sample, when given, is called every 10 ms with the child's process id while it runs.
int RunWords(const CreateCommand& cmd, std::string* output = nullptr,
             const std::function<void(pid_t)>& sample = {}) {
    // 7z asks for the password and its confirmation.
    std::vector<std::string> lines;
    // Without a password the list stays empty and the child is given no lines.
    if (!cmd.StdinText.empty()) lines = {cmd.StdinText, cmd.StdinText};
    // Uses Words, not Cmd: each word reaches the child as one argument, so blanks and quotes in
    // names need no escaping here.
    return create_test::RunChild(cmd.Words, lines, output, sample);
}

// Runs a program to its end and returns its exit code. The text in output is replaced, not added
// to, so a test can use one string for several calls. The input is passed on as given, without a
// line break of its own.
int Tool(const std::vector<std::string>& arguments, std::string* output = nullptr,
         const std::string& input = {}) {
    platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, input);
    if (output) *output = outcome.output;
    return outcome.exitCode;
}

// A tree of names that must reach 7z whole: switches, list-file markers, quotes, blanks, line
// breaks, invalid UTF-8, patterns, device names and Windows-illegal endings.
std::string AwkwardTree(const testing_support::TempFolder& tmp) {
    const std::vector<std::string> names = {
        "-dash.txt",       "@at.txt",          "quo\"te.txt", "bl ank s.txt", "new\nline.txt",
        "bad\xff\xfe.txt", "st*ar.txt",        "q?mark.txt",  "con.txt",      "ends.",
        "endsblank ",      "sub/deeper/x.bin", " lead blank"};
    // The counter gives each file its own content, so two names that were swapped or merged on the
    // way would show up in the comparison of the trees.
    int n = 0;
    for (const std::string& name : names)
        tmp.Write("data/" + name, "content " + std::to_string(++n));
    // Has no slash at the end. The caller adds one to mark a folder and later expects this bare
    // form as the last word of the command.
    return tmp.path() + "data";
}

TEST(SevenZipCreate, AwkwardNamesReachSevenZipWholeAndComeBackBitExact) {
    testing_support::TempFolder tmp;
    const std::string data = AwkwardTree(tmp);
    for (const std::string& format : {std::string("7Z"), std::string("ZIP")}) {
        Page page;
        page.Add(data + "/");
        page.Choose(format);
        page.Output(tmp.path(), "data");
        CreateCommand cmd;
        create::CreateInputs in = page.Inputs(Bin());
        ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
        // The text shows the folder; the words carry it as bytes.
        EXPECT_EQ(cmd.Words.back(), data);
        std::string output;
        ASSERT_EQ(RunWords(cmd, &output), 0) << output;
        const std::string archive = cmd.OutPath;
        ASSERT_EQ(Tool({"7zz", "t", archive}, &output), 0) << output;
        // Each format unpacks into its own folder, x-7Z or x-ZIP, so files left by the first round
        // cannot stand in for files the second one lost.
        const std::string out = tmp.path() + "x-" + format;
        ASSERT_EQ(Tool({"7zz", "x", "-y", "-o" + out, archive}, &output), 0) << output;
        // The input was the folder itself, so the archive's entries begin with data/ and the
        // unpacked tree lies one level below the target folder.
        EXPECT_EQ(testing_support::TreeSnapshot(out + "/data"), testing_support::TreeSnapshot(data))
            << format;
    }
    // A single input whose own name holds a pattern character is matched as a name (-spd).
    const std::string star = tmp.Write("solo/st*ar.txt", "star");
    // This name fits st*ar.txt when that is read as a pattern. If 7z matched patterns here, the
    // file would get into the archive and the last check would fail.
    tmp.Write("solo/stXar.txt", "other");
    Page page;
    AddFileToJobList(page.lists.add, star); // the page refuses such a name; a list may hold it
    // The entry went into the list without the page, so the list is recounted before the inputs
    // are taken from it.
    RecountAddList(page.lists.add, true);
    page.Choose("7Z");
    page.Output(tmp.path() + "solo/", "star");
    CreateCommand cmd;
    create::CreateInputs in = page.Inputs(Bin());
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
    // The text is searched with blanks around the switch and the opening quote of the next word,
    // so -spd must stand alone and before a quoted path.
    EXPECT_NE(cmd.Cmd.find(" -spd \""), std::string::npos);
    ASSERT_EQ(RunWords(cmd), 0);
    std::string listing;
    // With -ba 7-Zip leaves out its headers. The archive's own path is then not part of the text,
    // and a name that is found belongs to an entry.
    Tool({"7zz", "l", "-ba", cmd.OutPath}, &listing);
    EXPECT_NE(listing.find("st*ar.txt"), std::string::npos);
    EXPECT_EQ(listing.find("stXar.txt"), std::string::npos);
}

TEST(SevenZipCreate, NamedPipesBelowAFolderAreLeftOut) {
    testing_support::TempFolder tmp;
    tmp.Write("p/keep.txt", "keep");
    // Opening a pipe for reading waits until somebody writes to it. Nobody does here, so a pipe
    // that was read like a file could hold up the run without end.
    ASSERT_EQ(::mkfifo((tmp.path() + "p/fifo").c_str(), 0600), 0);
    Page page;
    page.Add(tmp.path() + "p/");
    page.Choose("7Z");
    page.Output(tmp.path(), "p");
    CreateCommand cmd;
    create::CreateInputs in = page.Inputs(Bin());
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
    // The exclusion names the pipe as it would stand in the archive, from the input folder's own
    // name on: p/fifo, not the full path. It follows the input as the last word.
    EXPECT_EQ(cmd.Words.back(), "-x!p/fifo");
    ASSERT_EQ(RunWords(cmd), 0);
    std::string listing;
    Tool({"7zz", "l", "-ba", cmd.OutPath}, &listing);
    EXPECT_NE(listing.find("p/keep.txt"), std::string::npos);
    EXPECT_EQ(listing.find("fifo"), std::string::npos);
}

// Pipes and sockets deep below a folder are found without a stat of each file, in every
// branch of the tree; files, folders and links beside them stay in.
TEST(SevenZipCreate, PipesAndSocketsDeepBelowAFolderAreLeftOut) {
    testing_support::TempFolder tmp;
    tmp.Write("q/keep.txt", "keep");
    tmp.Write("q/a/b/c/deep.txt", "deep");
    tmp.Write("q/d/e/other.txt", "other");
    ASSERT_EQ(::mkfifo((tmp.path() + "q/a/b/c/fifo").c_str(), 0600), 0);
    // This pipe has a name without "fifo" in it and lies in another branch, so a walk that stopped
    // after the first find would be noticed.
    ASSERT_EQ(::mkfifo((tmp.path() + "q/d/e/second").c_str(), 0600), 0);
    // The link sits beside the pipes to show that only special files are dropped: q/link has to
    // turn up in the listing below.
    ASSERT_EQ(::symlink("keep.txt", (tmp.path() + "q/link").c_str()), 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tmp.path() + "q/a/sock";
    // The path must be shorter than the field. The structure was zeroed above, so the byte after
    // the copied path is then the terminating zero that the copy itself does not write.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder. The entry outlives the descriptor,
    // so closing the socket after the build leaves the tree as it was for the run.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    Page page;
    page.Add(tmp.path() + "q/");
    page.Choose("7Z");
    page.Output(tmp.path(), "q");
    CreateCommand cmd;
    create::CreateInputs in = page.Inputs(Bin());
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
    ::close(socketFd);
    std::vector<std::string> excluded;
    // A search backwards from position 0 can match only at the start of the word, so this picks
    // the words that begin with the exclusion switch.
    for (const std::string& word : cmd.Words)
        if (word.rfind("-x!", 0) == 0) excluded.push_back(word);
    // The order in which the folders are walked is not part of what is tested, so both sides are
    // compared in sorted order.
    std::sort(excluded.begin(), excluded.end());
    EXPECT_EQ(excluded,
              (std::vector<std::string>{"-x!q/a/b/c/fifo", "-x!q/a/sock", "-x!q/d/e/second"}))
        << cmd.Cmd;
    ASSERT_EQ(RunWords(cmd), 0);
    std::string listing;
    Tool({"7zz", "l", "-ba", cmd.OutPath}, &listing);
    for (const char* kept : {"q/keep.txt", "q/a/b/c/deep.txt", "q/d/e/other.txt", "q/link"})
        EXPECT_NE(listing.find(kept), std::string::npos) << kept << "\n" << listing;
    // None of these strings occurs in the names that are kept, so a hit would mean that a pipe or
    // the socket was stored.
    for (const char* left : {"fifo", "sock", "second"})
        EXPECT_EQ(listing.find(left), std::string::npos) << left << "\n" << listing;
}

TEST(SevenZipCreate, AdvancedFiltersIncludeExcludeAndIncludeAlso) {
    testing_support::TempFolder tmp;
    tmp.Write("f/keep.txt", "k");
    tmp.Write("f/sub/deep.txt", "d");
    tmp.Write("f/skip.bin", "s");
    tmp.Write("f/sub/note.log", "n");
    tmp.Write("f/sub/drop-me.txt", "x");
    // Lies outside the folder and fits none of the patterns below. It is an input of its own,
    // which is why it still has to be in the archive.
    const std::string lone = tmp.Write("lone.bin", "l");
    Page page;
    page.Add(tmp.path() + "f/");
    page.Add(lone);
    page.Choose("7Z");
    page.Output(tmp.path(), "filtered");
    create::CreateInputs in = page.Inputs(Bin());
    in.filters.active = true;
    // The second pattern is just a blank. With it in the list the command must still run to exit
    // code 0, and skip.bin must still stay out.
    in.filters.include = {"*.txt", " "};
    in.filters.recurseInclude = true;
    // 7z reads an inclusion beside the inputs from its working folder: a full path here.
    in.filters.includeAlso = {tmp.path() + "f/sub/*.log"};
    in.filters.recurseIncludeAlso = true;
    // Fits f/sub/drop-me.txt, which the inclusion of *.txt would take in. The exclusion has to
    // win.
    in.filters.exclude = {"drop-*"};
    in.filters.recurseExclude = true;
    CreateCommand cmd;
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
    const std::string folder = tmp.path() + "f";
    // The folder item gives way to its inclusion switch; the file item stays.
    EXPECT_NE(std::find(cmd.Words.begin(), cmd.Words.end(), "-ir0!" + folder + "/*.txt"),
              cmd.Words.end());
    // Both spellings of the folder are looked for, with and without the slash. As a word of its
    // own it would bring in the whole folder, skip.bin too.
    EXPECT_EQ(std::find(cmd.Words.begin(), cmd.Words.end(), folder), cmd.Words.end());
    EXPECT_EQ(std::find(cmd.Words.begin(), cmd.Words.end(), folder + "/"), cmd.Words.end());
    EXPECT_NE(std::find(cmd.Words.begin(), cmd.Words.end(), lone), cmd.Words.end());
    // The text puts quotes around the switch and its path, while the words checked above hold the
    // same switch without quotes.
    EXPECT_NE(cmd.Cmd.find(" \"-ir0!" + folder + "/*.txt\" "), std::string::npos) << cmd.Cmd;
    EXPECT_NE(cmd.Cmd.find(" \"-xr0!drop-*\" "), std::string::npos) << cmd.Cmd;
    EXPECT_NE(cmd.Cmd.find(" \"-ir0!" + folder + "/sub/*.log\" "), std::string::npos) << cmd.Cmd;
    ASSERT_EQ(RunWords(cmd), 0);
    std::string listing;
    Tool({"7zz", "l", "-ba", cmd.OutPath}, &listing);
    // keep.txt and sub/deep.txt come in through *.txt, the second because the inclusion looks into
    // subfolders. note.log comes only from the additional inclusion, and lone.bin from being an
    // input itself.
    for (const char* kept : {"keep.txt", "sub/deep.txt", "lone.bin", "note.log"})
        EXPECT_NE(listing.find(kept), std::string::npos) << kept << "\n" << listing;
    for (const char* left : {"skip.bin", "drop-me.txt"})
        EXPECT_EQ(listing.find(left), std::string::npos) << left << "\n" << listing;

    // Off: the same inputs, all of them.
    in.filters.active = false;
    CreateCommand plain;
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", plain), 0);
    EXPECT_EQ(plain.Cmd.find("-ir0!"), std::string::npos);
}

TEST(SevenZipCreate, ManyNamesGoThroughAListFileRemovedAfterTheRun) {
    testing_support::TempFolder tmp;
    Page page;
    // Far more than the limit below can hold: even the shortest name, file-0.txt, has 10
    // characters, so 1500 names alone need over 15000 bytes against 4096.
    const int files = 1500;
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i)
        paths.push_back(tmp.Write("many/file-" + std::to_string(i) + ".txt", std::to_string(i)));
    EventPump pump;
    AddPathsToAddList(page.lists.add, paths, false, pump);
    // Names a list line cannot carry whole stay words of their own.
    AddFileToJobList(page.lists.add, tmp.Write("many/trailing blank ", "t"));
    AddFileToJobList(page.lists.add, tmp.Write("many/line\nbreak", "l"));
    RecountAddList(page.lists.add, true);
    page.Choose("7Z");
    page.Output(tmp.path(), "many");
    create::CreateInputs in = page.Inputs(Bin());
    in.commandLimit = 4096;
    // Puts the list file into the test's own folder.
    in.listFileFolder = tmp.path();
    std::string listFile;
    create::DispatchHooks hooks;
    // The list file exists only around the run, so everything about it is checked inside this
    // hook. The function returns a number, so EXPECT is used throughout: ASSERT works only in
    // functions that return nothing.
    hooks.run = [&](const CreateCommand& cmd) {
        // Kept for the checks after the call, when the command is no longer at hand.
        listFile = cmd.ListFile;
        EXPECT_TRUE(fs::exists(listFile));
        // The switch tells 7z the character set of the list file, and the @ in front of the quoted
        // path marks it as a list rather than an input.
        EXPECT_NE(cmd.Cmd.find(" -scsUTF-8 \"@"), std::string::npos);
        // The two lists run side by side, one flag for each word, so a word added without its flag
        // would shift all that follow.
        EXPECT_EQ(cmd.Words.size(), cmd.WordIsPath.size());
        size_t bytes = 0;
        // Counts one byte more than each word's length for the zero that ends an argument when a
        // program is started.
        for (const std::string& word : cmd.Words)
            bytes += word.size() + 1;
        EXPECT_LT(bytes, 4096u);
        return RunWords(cmd);
    };
    std::string out;
    // The call has two results: its return value says whether the command was built and handled,
    // and code takes what the run hook returned. Starting at -1 shows that a 0 was really written.
    int code = -1;
    ASSERT_EQ(create::BuildAndRunArchiveCommand(in, "7Z", "all", out, code, hooks), 0);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(listFile.empty());
    EXPECT_FALSE(fs::exists(listFile));
    std::string listing;
    ASSERT_EQ(Tool({"7zz", "l", "-ba", out}, &listing), 0);
    // One line for each entry: the 1500 numbered files and the two odd names make 1502. The break
    // inside "line\nbreak" must not be printed as one, or the count would be 1503.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), files + 2);
    // The line break right behind the blank proves that the blank at the end of the name was kept.
    EXPECT_NE(listing.find("trailing blank \n"), std::string::npos);
}

TEST(SevenZipCreate, PasswordGoesOnStandardInputOnly) {
    testing_support::TempFolder tmp;
    tmp.Write("secret/a.txt", "hidden");
    // Has letters outside ASCII, so the way through standard input is also tried with characters
    // of more than one byte.
    const std::string password = "pässwörd";
    Page page;
    page.Add(tmp.path() + "secret/");
    page.Choose("7Z");
    page.Output(tmp.path(), "secret");
    create::CreateInputs in = page.Inputs(Bin());
    in.password = password;
    in.encryptNames = true;
    CreateCommand cmd;
    ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
    // A bare -p makes 7z ask for the password, so the command itself need not contain it.
    EXPECT_NE(cmd.Cmd.find(" -p -mhe=on "), std::string::npos);
    EXPECT_EQ(cmd.Cmd.find(password), std::string::npos);
    EXPECT_EQ(cmd.StdinText, password);
    bool leaked = false;
    int samples = 0;
    // Looks at the child while it works, in the two places where other processes could read a
    // password: its arguments and its environment. Once a leak is seen the flag stays set.
    const auto sample = [&](pid_t pid) {
        for (const char* file : {"cmdline", "environ"}) {
            const std::string text = testing_support::ReadProcFile(pid, file);
            // An empty text may mean that the process has already ended, so just the reads that
            // gave something count as samples.
            if (!text.empty()) ++samples;
            leaked = leaked || text.find(password) != std::string::npos;
        }
    };
    ASSERT_EQ(RunWords(cmd, nullptr, sample), 0);
    EXPECT_FALSE(leaked);
    // Without a single successful read the check for a leak would pass while proving nothing.
    EXPECT_GT(samples, 0);
    std::string output;
    // Opening an archive asks for the password once, unlike making one, and Tool adds no line
    // break, so it is given here.
    EXPECT_EQ(Tool({"7zz", "t", cmd.OutPath}, &output, password + "\n"), 0) << output;
    // Answers the question with an empty line. The names are encrypted as well, so even a listing
    // has to fail without the password.
    EXPECT_NE(Tool({"7zz", "l", "-p", cmd.OutPath}, &output, "\n"), 0);
    // Tool has replaced the text of the earlier test run, so this looks just at the failed
    // listing: it must not give away the name.
    EXPECT_EQ(output.find("a.txt"), std::string::npos);
}

// The ZIP cipher switch goes with a password only: without one the archive is plain, with one
// 7z encrypts with AES-256.
TEST(SevenZipCreate, ZipCipherSwitchOnlyWithAPassword) {
    testing_support::TempFolder tmp;
    tmp.Write("in/a.txt", "plain text");
    const struct {
        const char* name;
        const char* password;
        bool cipherSwitch;
        const char* listed; // what 7z lists for the entry
    } cases[] = {
        {"no password", "", false, "Encrypted = -"},
        {"password", "zipsecret", true, "Method = AES-256 "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Page page;
        page.Add(tmp.path() + "in/a.txt");
        page.Choose("ZIP");
        // Two output names, so the second round makes a new archive and does not add to the plain
        // one.
        page.Output(tmp.path(), test.cipherSwitch ? "enc" : "plain");
        create::CreateInputs in = page.Inputs(Bin());
        in.password = test.password;
        CreateCommand cmd;
        ASSERT_EQ(create::Build7zArchiveCommand(in, "all", cmd), 0);
        // Checks both directions at once: the switch has to be there with a password and must be
        // absent without one.
        EXPECT_EQ(cmd.Cmd.find(" -mem=AES256 ") != std::string::npos, test.cipherSwitch) << cmd.Cmd;
        ASSERT_EQ(RunWords(cmd), 0);
        std::string listing;
        // The -slt listing shows the properties of an entry as "name = value" lines, which is the
        // form of the expected strings.
        ASSERT_EQ(
            Tool({"7zz", "l", "-slt", "-p" + std::string(test.password), cmd.OutPath}, &listing),
            0);
        EXPECT_NE(listing.find(test.listed), std::string::npos) << listing;
    }
}

TEST(SevenZipCreate, RefusalsAndTheDispatcherTable) {
    testing_support::TempFolder tmp;
    Page page;
    page.Choose("7Z");
    CreateCommand cmd;
    create::CreateInputs empty = page.Inputs();
    std::vector<std::string> messages;
    // Warnings are collected in one list for both refusals, so the first one must leave it empty
    // for the later count of 1 to hold.
    empty.hooks.showWarning = [&](const std::string& m) { messages.push_back(m); };
    EXPECT_EQ(create::Build7zArchiveCommand(empty, "all", cmd), -1); // silent
    EXPECT_TRUE(messages.empty());

    // A folder is given to a format that takes a single file, which is what makes the build refuse
    // with a message.
    page.Add(tmp.path());
    page.Choose("GZip");
    page.Output(tmp.path(), "g");
    create::CreateInputs gz = page.Inputs();
    gz.hooks.showWarning = [&](const std::string& m) { messages.push_back(m); };
    EXPECT_EQ(create::Build7zArchiveCommand(gz, "all", cmd), -1);
    ASSERT_EQ(messages.size(), 1u);
    // Compares only the beginning of the message, so the words after the semicolon can change
    // without breaking the test.
    EXPECT_EQ(messages[0].rfind("gz format allows a single file as input;", 0), 0u);

    // The page still stands at GZip, but the lookups below follow the format name that is handed
    // over.
    create::CreateInputs in = page.Inputs();
    // What follows the slash does not matter for the choice: "Custom/RAR" and plain "Custom" lead
    // to the same entry.
    EXPECT_EQ(create::FindCreateBuilder(in, "Custom/RAR").key, "custom");
    EXPECT_EQ(create::FindCreateBuilder(in, "Custom").key, "custom");
    EXPECT_EQ(create::FindCreateBuilder(in, "Self-extracting ARC").key, "arcsfx");
    EXPECT_EQ(create::FindCreateBuilder(in, "ARC").backendKey, "ARC");
    EXPECT_EQ(create::FindCreateBuilder(in, "WIM").backendKey, "7Z");
    // Every format has its builder; a refused UPX still counts as done.
    for (const create::CreateBuilderEntry& entry : create::CreateBuilders())
        EXPECT_TRUE(entry.build) << entry.key;
    EXPECT_TRUE(create::SevenZipFamilyBuilder().build);
    create::DispatchHooks hooks;
    std::string out;
    // Any value that no step would write serves here. It is still 7 after the call, so no exit
    // code was stored although the call returned 0.
    int code = 7;
    EXPECT_EQ(create::BuildAndRunArchiveCommand(in, "UPX", "all", out, code, hooks), 0);
    EXPECT_EQ(code, 7);
}

TEST(SevenZipCreate, LevelSwitches) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"LZMA2", "Ultra", "-mx9"},
        {"PPMd", "Normal", "-mx5"},
        {"Zstd", "Maximum", "-mx11"},
        {"Brotli", "Fastest", "-mx0"},
        {"Lizard_LIZv1+Huffman", "Normal", "-mx44"},
        {"LZ5", "Ultra", "-mx15"},
    };
    for (const auto& [method, level, expected] : cases) {
        // Filled in beforehand because the function changes its argument in place. A pair it did
        // not know would leave this word and fail the comparison.
        std::string text = "unchanged";
        // The same level name stands for different numbers in different methods: Ultra gives 9 for
        // LZMA2 but 15 for LZ5, and Normal gives 5 for PPMd but 44 for this Lizard method.
        create::Map7zLevelSwitch(text, method, level);
        EXPECT_EQ(text, expected) << method << " " << level;
    }
    std::string text = "unchanged";
    // Quick is no level the mapping knows. It then leaves the text alone and puts in no default.
    create::Map7zLevelSwitch(text, "LZMA2", "Quick");
    EXPECT_EQ(text, "unchanged");
}

} // namespace

} // namespace seven_zip_create_tests

namespace seven_zip_create_tests {

namespace {

// A file of four bytes that starts as a program of this system does, or as a Windows module.
void WriteModule(const std::string& path, bool elf) {
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF is one.
    testing_support::WriteScratchFile(path, elf ? std::string("\x7f"
                                                              "ELF")
                                                : "MZ..");
}

} // namespace

// Each interface has its module: the console ones take the system's console module first, then
// the module beside the program's own 7z; the GUI one only the latter; what is missing is named
// with every place looked in.
TEST(SevenZipCreate, SelfExtractingModulesAreFoundWhereTheSystemAndTheProgramKeepThem) {
    testing_support::TempFolder tmp;
    const std::string system = tmp.path() + "system/";
    const std::string bin = tmp.path() + "bin/";
    ToolLocations tools;
    tools.BinFolder = bin;
    WriteModule(bin + "7z/7zCon.linux.sfx", true);
    WriteModule(bin + "7z/7z.sfx", false);
    // The folder exists but is empty at first, which is the state the first three cases need.
    fs::create_directories(system);

    const struct {
        // The chosen interface: 0 is the default console, 1 the other console choice, 2 the GUI.
        int index;
        bool systemModule;
        std::string found;
        // Follows from the first bytes of the module: true for the ELF files, false for the one
        // starting with MZ, and false when nothing was found.
        bool runsHere;
    } cases[] = {
        {0, false, "", false},
        {1, false, bin + "7z/7zCon.linux.sfx", true},
        {2, false, bin + "7z/7z.sfx", false},
        {0, true, system + "7zCon.sfx", true},
        {1, true, system + "7zCon.sfx", true},
        {2, true, bin + "7z/7z.sfx", false},
    };
    // The order of the cases matters. The system's module is written by the first case that wants
    // it and stays there, so the cases without it must come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.systemModule ? " with" : " without"));
        if (c.systemModule) WriteModule(system + "7zCon.sfx", true);
        // With no system module, choice 0 finds nothing while choice 1 falls back to
        // 7zCon.linux.sfx: the default looks only for the name 7zCon.sfx.
        const create::SfxModule module = create::FindSfxModule(tools, c.index, {system});
        EXPECT_EQ(module.path, c.found);
        EXPECT_EQ(module.runsHere, c.runsHere);
    }
    // Without the system's module the console module placed beside the program's 7z serves
    // both console choices, the default one too.
    ToolLocations consoleOnly;
    consoleOnly.BinFolder = tmp.path() + "console/";
    WriteModule(consoleOnly.BinFolder + "7z/7zCon.sfx", true);
    fs::create_directories(tmp.path() + "none/");
    for (int index : {0, 1}) {
        const create::SfxModule module =
            create::FindSfxModule(consoleOnly, index, {tmp.path() + "none/"});
        EXPECT_EQ(module.path, consoleOnly.BinFolder + "7z/7zCon.sfx") << index;
        EXPECT_TRUE(module.runsHere) << index;
    }
    // The GUI choice does not fall back to a console module. The path stays empty even though
    // 7zCon.sfx lies in the folder that is searched.
    EXPECT_EQ(create::FindSfxModule(consoleOnly, 2, {tmp.path() + "none/"}).path, "");

    // The cases above left this module in place. It has to go before a search can fail again.
    fs::remove(system + "7zCon.sfx");
    const create::SfxModule missing = create::FindSfxModule(tools, 0, {system});
    // The places are kept in the order they were tried, the system's folder first, and the message
    // below lists them the same way.
    EXPECT_EQ(missing.searched,
              (std::vector<std::string>{system + "7zCon.sfx", bin + "7z/7zCon.sfx"}));
    const std::string said = create::SfxModuleMissingText(missing);
    EXPECT_NE(said.find("7zCon.sfx, which is not found (looked for " + system + "7zCon.sfx nor " +
                        bin + "7z/7zCon.sfx"),
              std::string::npos)
        << said;
}

// Self-extracting 7Z with the real 7-Zip and the console module of this system: the archive is
// made executable and, run in an empty folder, gives back the folder it was made of. The GUI
// module, which the system has not, refuses the build with the reason, before anything runs.
TEST(SevenZipCreate, SelfExtractingArchiveRunsAndGivesBackItsFolder) {
    testing_support::TempFolder tmp;
    tmp.Write("d/a.txt", "alpha\n");
    // The 5002 bytes include two control characters, so a change made to the content as if it were
    // text would show in the comparison.
    tmp.Write("d/sub/b.bin", std::string(5000, 'b') + "\x01\x02");
    Page page;
    page.Add(tmp.path() + "d/");
    page.Choose("Self-extracting 7Z");
    page.Output(tmp.path(), "d");
    // Nothing but the format was chosen, so the box and the console module must have been set by
    // that choice.
    ASSERT_TRUE(page.c().Checked("CheckBox7zSFX"));
    EXPECT_EQ(page.c().Index("RadioGroup7zSFX"), 1);

    create::CreateInputs in = page.Inputs(Bin());
    create::DispatchHooks hooks;
    std::string output;
    hooks.run = [&output](const CreateCommand& cmd) { return RunWords(cmd, &output); };
    std::string made;
    int code = -1;
    CreateCommand built;
    ASSERT_EQ(create::BuildAndRunArchiveCommand(in, "Self-extracting 7Z", "all", made, code, hooks,
                                                &built),
              0);
    ASSERT_EQ(code, 0) << output;
    // The name given was d; the ending .exe comes from the build, on this system too.
    EXPECT_EQ(made, tmp.path() + "d.exe");
    // The module has to be the system's own, at this fixed path, so the test needs it installed
    // there.
    EXPECT_NE(built.Cmd.find(" \"-sfx/usr/lib/p7zip/7zCon.sfx\" "), std::string::npos) << built.Cmd;
    EXPECT_EQ(::access(made.c_str(), X_OK), 0) << "not executable";

    const std::string out = tmp.path() + "out/";
    fs::create_directories(out);
    // Starts the archive itself as a program, with the empty folder as its working folder, and -y
    // answers its questions.
    const platform::ProcessOutcome ran = platform::RunAndCapture({made, "-y"}, {}, out);
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(testing_support::TreeSnapshot(out + "d"),
              testing_support::TreeSnapshot(tmp.path() + "d"));

    page.c().SetIndex("RadioGroup7zSFX", 2);
    // The inputs are taken anew after the switch to the GUI module, since the earlier ones were
    // made with the console choice.
    create::CreateInputs gui = page.Inputs(Bin());
    std::vector<std::string> errors;
    gui.hooks.showError = [&errors](const std::string& m) { errors.push_back(m); };
    bool ran7z = false;
    // Takes the place of the hook that runs 7z. It only notes that it was called, so a refusal
    // that came too late would be seen.
    hooks.run = [&ran7z](const CreateCommand&) {
        ran7z = true;
        return 0;
    };
    EXPECT_EQ(
        create::BuildAndRunArchiveCommand(gui, "Self-extracting 7Z", "all", made, code, hooks), -1);
    EXPECT_FALSE(ran7z);
    // The reason must arrive once and as an error, through showError.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("7z.sfx, which is not found"), std::string::npos) << errors[0];
}

// The module of this system writes a stored symbolic link as an empty file: a tree with links
// is named and asked about before anything runs; No makes nothing, Yes makes the archive as
// before. A tree without links, or links stored as their targets, asks nothing.
TEST(SevenZipCreate, SelfExtractingArchiveOfLinksAsksFirst) {
    testing_support::TempFolder tmp;
    tmp.Write("d/a.txt", "alpha\n");
    tmp.Write("d/sub/b.txt", "beta\n");
    fs::create_symlink("a.txt", tmp.path() + "d/link");
    fs::create_symlink("../a.txt", tmp.path() + "d/sub/up");
    tmp.Write("plain/a.txt", "alpha\n");
    // Lies outside the folder d and is given as an input itself, so the search for links has to
    // look at the inputs too, not only below folders.
    fs::create_symlink(tmp.path() + "d/a.txt", tmp.path() + "alone");

    const struct {
        const char* label;
        std::string input;
        bool storeLinks;
        bool answer;
        std::vector<std::string> named; // the count, then each link; empty: not asked
    } cases[] = {
        {"links, No", tmp.path() + "d/", true, false, {"2 symbolic link(s)", "d/link", "d/sub/up"}},
        {"links, Yes", tmp.path() + "d/", true, true, {"2 symbolic link(s)", "d/link", "d/sub/up"}},
        {"a link as the input", tmp.path() + "alone", true, false, {"1 symbolic link(s) (alone)"}},
        {"no links", tmp.path() + "plain/", true, true, {}},
        {"links stored as targets", tmp.path() + "d/", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Page page;
        page.Add(c.input);
        page.Choose("Self-extracting 7Z");
        // Set explicitly for each case and after the format is chosen, so no case rests on the
        // format's default.
        page.c().SetChecked("CheckBoxsnl", c.storeLinks);
        // The distance from the start of the array is the number of the case, giving out0 to out4.
        // It works because c is a reference into the array; a copy would have an unrelated
        // address.
        const std::string name = std::string("out") + std::to_string(&c - cases);
        page.Output(tmp.path(), name);
        create::CreateInputs in = page.Inputs(Bin());
        create::DispatchHooks hooks;
        std::vector<std::string> asked;
        // Records the question and gives the answer of the case. Where no question is expected the
        // answer plays no part.
        hooks.askYesNo = [&asked, &c](const std::string& question) {
            asked.push_back(question);
            return c.answer;
        };
        bool ran = false;
        hooks.run = [&ran](const CreateCommand& cmd) {
            ran = true;
            return RunWords(cmd, nullptr);
        };
        std::string made;
        int code = -1;
        const int built =
            create::BuildAndRunArchiveCommand(in, "Self-extracting 7Z", "all", made, code, hooks);
        if (c.named.empty()) {
            // The text after the check is worked out only when the check fails, and then the list
            // has a first element.
            EXPECT_TRUE(asked.empty()) << asked.front();
        } else {
            ASSERT_EQ(asked.size(), 1u);
            // The count and each link must be in the one question, with the links named from the
            // input folder on, such as d/sub/up.
            for (const std::string& named : c.named)
                EXPECT_NE(asked[0].find(named), std::string::npos) << asked[0];
            EXPECT_NE(asked[0].find("empty file"), std::string::npos) << asked[0];
        }
        // The build goes on when nothing had to be asked or the answer was Yes. The return value,
        // the run and the finished file must all agree with this.
        const bool goesOn = c.named.empty() || c.answer;
        EXPECT_EQ(built, goesOn ? 0 : -1);
        EXPECT_EQ(ran, goesOn);
        EXPECT_EQ(fs::exists(tmp.path() + name + ".exe"), goesOn);
        // After a No the run hook was not called, so there is no exit code to compare.
        if (goesOn) {
            EXPECT_EQ(code, 0);
        }
    }
}

} // namespace seven_zip_create_tests
