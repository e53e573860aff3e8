/*
 * Builds extract and delete commands with BuildExtractCommand, runs them with real archivers, and
 * checks the files or the archive that result. A test makes its archive with Tool, takes the
 * common settings from RunInputs, adds the archive and whatever else it needs, and passes the
 * ExtractResult to RunBuilt, which starts the command, feeds its standard input and waits. The
 * tests share no state, because each works in its own TempFolder. The archivers have to be present
 * on the machine, and TESSARO_BUILD_DIR has to be defined at compile time.
 */
#include "extract/ExtractDispatch.h"
#include "listing/ListingRunner.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "util/ListFile.h"
#include "util/ProcessLaunch.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace extract_run_tests {

// Commands built here, run with the real archivers on archives made in the test.
namespace {

using extract::ExtractInputs;
using extract::ExtractResult;

using testing_support::ReadWholeFile;

// With newFolderPerArchive on, pw.7z is expected to unpack into out/pw/. "out/" is appended
// without a separator, so tmp.path() has to end in a slash.
ExtractInputs RunInputs(const testing_support::TempFolder& tmp) {
    ExtractInputs in;
    in.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
    in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
    in.outputFolder = tmp.path() + "out/";
    in.newFolderPerArchive = true;
    return in;
}

// Runs a tool to its end in a folder.
int Tool(const std::vector<std::string>& arguments, const std::string& folder,
         std::string* output = nullptr) {
    platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
    if (output) *output = outcome.output;
    return outcome.exitCode;
}

// Runs a built command the way the task runner does: checked line, no shell, the pending
// standard input written and closed.
struct BuiltRun {
    // Stays -1 when the launch fails, so a caller's check for 0 catches a tool that never started
    // as well as one that failed.
    int exitCode = -1;
    std::vector<std::string> arguments;
    ProcessOptions options;
};

BuiltRun RunBuilt(const ExtractResult& built) {
    BuiltRun run;
    run.options.logFlag = 1;
    platform::ChildProcess child;
    // The pipe has to be asked for before the launch, or there is nothing for WriteInput to write
    // to.
    child.inputPipe = true;
    child.workingFolder = built.WorkingFolder;
    if (LaunchProcess(child, built.Cmd, run.options) != 0) return run;
    run.arguments = child.Arguments();
    child.WriteInput(listing::StdinPayload({built.ArchiverStdinText, false}));
    // Closed before the wait: a tool that reads to the end of its input would otherwise wait for
    // more while this side waits for it to exit.
    child.CloseInput();
    std::string output;
    run.exitCode = child.WaitForExit(&output);
    // EXPECT, not ASSERT: the gtest ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_EQ(run.exitCode, 0) << built.Cmd << "\n" << output;
    return run;
}

TEST(ExtractRun, PasswordArchiveExtractsWithTheBuiltCommand) {
    testing_support::TempFolder tmp;
    tmp.Write("src/a.txt", "alpha\n");
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty: three control bytes plus "beta" make 7.
    tmp.Write("src/sub/b.bin", std::string("\0\1\2beta", 7));
    // -mhe=on encrypts the names too, so the archive cannot even be listed without the password.
    // Running in src with "." keeps "src/" out of the entry names.
    ASSERT_EQ(Tool({"7zz", "a", "-pSecret", "-mhe=on", "../pw.7z", "."}, tmp / "src"), 0);

    ExtractInputs in = RunInputs(tmp);
    in.archive = tmp / "pw.7z";
    in.password = "Secret";
    in.consoleInterface = 2;
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    EXPECT_EQ(built.ArchiverStdinText, "Secret");
    EXPECT_EQ(listing::StdinPayload({built.ArchiverStdinText, false}), "Secret\nSecret\n");

    BuiltRun run = RunBuilt(built);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadWholeFile(tmp / "out/pw/a.txt"), "alpha\n");
    EXPECT_EQ(ReadWholeFile(tmp / "out/pw/sub/b.bin"), std::string("\0\1\2beta", 7));
    for (const std::string& argument : run.arguments)
        EXPECT_EQ(argument.find("Secret"), std::string::npos) << argument;
    // Without this check an empty log would let the loop below pass without looking at anything.
    ASSERT_FALSE(run.options.commandLog.empty());
    for (const std::string& line : run.options.commandLog)
        EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
}

TEST(ExtractRun, DeletingHiddenEntryDeletesOnlyThatEntry) {
    testing_support::TempFolder tmp;
    tmp.Write("src/.hidden", "h");
    tmp.Write("src/xhidden", "x");
    tmp.Write("src/st*r", "s");
    ASSERT_EQ(Tool({"7zz", "a", "../t.7z", ".hidden", "xhidden", "st*r"}, tmp / "src"), 0);

    ExtractInputs in = RunInputs(tmp);
    in.archive = tmp / "t.7z";
    // The last value marks an entry as selected, here .hidden alone. The others catch a name used
    // as a pattern: xhidden would go too if the leading dot were replaced by a one-character
    // wildcard.
    in.listing = {{".hidden", false, true}, {"xhidden", false, false}, {"st*r", false, false}};
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, built), 0);
    ASSERT_EQ(RunBuilt(built).exitCode, 0);

    std::string listing;
    ASSERT_EQ(Tool({"7zz", "l", "-ba", tmp / "t.7z"}, tmp.path(), &listing), 0);
    EXPECT_EQ(listing.find(".hidden"), std::string::npos) << listing;
    EXPECT_NE(listing.find("xhidden"), std::string::npos) << listing;
    EXPECT_NE(listing.find("st*r"), std::string::npos) << listing;
}

// A selection too long for one command line reaches 7z through a list file, names as written.
TEST(ExtractRun, ManyMarkedEntriesAreDeletedThroughAListFile) {
    testing_support::TempFolder tmp;
    ExtractInputs in = RunInputs(tmp);
    constexpr int kMarked = 20000;
    for (int i = 0; i < kMarked; ++i) {
        // Every thousandth name, such as "f1000 -x.txt", holds a space and a dash, so it would
        // break if it were split at the space or read as a switch. All the names together come to
        // about 189,000 characters.
        const std::string name = "f" + std::to_string(i) + (i % 1000 == 0 ? " -x.txt" : ".txt");
        tmp.Write("src/" + name, "");
        in.listing.push_back({name, false, true});
    }
    tmp.Write("src/keep.txt", "k");
    in.listing.push_back({"keep.txt", false, false});
    ASSERT_EQ(Tool({"7zz", "a", "-mx0", "../many.7z", "."}, tmp / "src"), 0);

    in.archive = tmp / "many.7z";
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "delete", "selected", true, built), 0);
    EXPECT_LT(built.Cmd.size(), 1000u) << "the names travel in the list file";
    ASSERT_FALSE(built.ListFile.empty());
    const std::string names = ReadWholeFile(built.ListFile);
    // One line for each marked name, the last one ended as well; keep.txt must not be among them.
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), kMarked);
    ASSERT_EQ(RunBuilt(built).exitCode, 0);
    // Removed only after the run, since 7z reads the names from it while it works.
    RemoveListFile(built.ListFile);

    std::string listing;
    ASSERT_EQ(Tool({"7zz", "l", "-ba", "-slt", tmp / "many.7z"}, tmp.path(), &listing), 0);
    EXPECT_EQ(listing.find("Path = f"), std::string::npos);
    EXPECT_NE(listing.find("Path = keep.txt"), std::string::npos) << listing;
}

// A cabinet with one folder of stored (uncompressed) files.
std::string MakeCabinet(const std::vector<std::pair<std::string, std::string>>& files) {
    // Cabinet numbers are little-endian: 97 written by u32 becomes the bytes 61 00 00 00 in hex.
    auto u16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, static_cast<uint16_t>(v & 0xFFFF));
        u16(s, static_cast<uint16_t>(v >> 16));
    };
    std::string entries, data;
    for (const auto& [name, content] : files) {
        u32(entries, static_cast<uint32_t>(content.size()));
        // Where this file starts within the joined contents, so it is taken before its own content
        // is appended: 0 for the first file, 9 for the second in the example.
        u32(entries, static_cast<uint32_t>(data.size()));
        u16(entries, 0);      // folder
        u16(entries, 0x5A21); // date
        u16(entries, 0);      // time
        u16(entries, 0x20);   // attributes
        entries += name + '\0';
        data += content;
    }
    const uint32_t headerSize = 36, folderSize = 8;
    uint32_t dataStart = headerSize + folderSize + static_cast<uint32_t>(entries.size());
    uint32_t total = dataStart + 8 + static_cast<uint32_t>(data.size());
    std::string cab = "MSCF";
    u32(cab, 0);
    u32(cab, total);
    u32(cab, 0);
    u32(cab, headerSize + folderSize);
    u32(cab, 0);
    cab += '\3';
    cab += '\1';
    u16(cab, 1);
    u16(cab, static_cast<uint16_t>(files.size()));
    u16(cab, 0);
    u16(cab, 0);
    u16(cab, 0);
    u32(cab, dataStart);
    u16(cab, 1);
    u16(cab, 0); // stored
    cab += entries;
    u32(cab, 0); // no checksum
    // Packed and unpacked size, equal because the data is stored.
    u16(cab, static_cast<uint16_t>(data.size()));
    u16(cab, static_cast<uint16_t>(data.size()));
    cab += data;
    return cab;
}

TEST(ExtractRun, CabinetShortcutExtractsWithCabextract) {
    testing_support::TempFolder tmp;
    tmp.Write("drv.cab", MakeCabinet({{"readme.txt", "cab text\n"}, {"setup.inf", "[v]\n"}}));
    ExtractInputs in = RunInputs(tmp);
    in.archive = tmp / "drv.cab";
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    // No backendKey was set in the inputs, so this one was chosen by the builder.
    EXPECT_EQ(built.backendKey, "UNCUSTOM");
    ASSERT_EQ(RunBuilt(built).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(tmp / "out/drv/readme.txt"), "cab text\n");
    EXPECT_EQ(ReadWholeFile(tmp / "out/drv/setup.inf"), "[v]\n");
}

TEST(ExtractRun, ZpaqArchiveExtractsWithTheZpaqLine) {
    testing_support::TempFolder tmp;
    tmp.Write("src/one.txt", "one\n");
    tmp.Write("src/dir/two.txt", "two\n");
    ASSERT_EQ(Tool({"zpaq", "a", "../backup.zpaq", "one.txt", "dir"}, tmp / "src"), 0);
    ExtractInputs in = RunInputs(tmp);
    in.backendKey = "UNZPAQ";
    in.archive = tmp / "backup.zpaq";
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    // zpaq takes a password through -key; none was given, so the switch must be absent.
    EXPECT_EQ(built.Cmd.find("-key"), std::string::npos) << built.Cmd;
    ASSERT_EQ(RunBuilt(built).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(tmp / "out/backup/one.txt"), "one\n");
    EXPECT_EQ(ReadWholeFile(tmp / "out/backup/dir/two.txt"), "two\n");
}

TEST(ExtractRun, SingleStreamToolsGiveTheInnerFile) {
    testing_support::TempFolder tmp;
    tmp.Write("src/f.txt", "tar content\n");
    ASSERT_EQ(Tool({"tar", "cf", "../a.tar", "f.txt"}, tmp / "src"), 0);
    std::string tarBytes = ReadWholeFile(tmp / "a.tar");
    // By default zstd refuses to unpack windows above 128 MiB, so the built command has to carry
    // --long=31 as well.
    ASSERT_EQ(Tool({"zstd", "-q", "--long=31", "a.tar", "-o", "a.tar.zst"}, tmp.path()), 0);
    ASSERT_EQ(Tool({"brotli", "a.tar", "-o", "b.tar.br"}, tmp.path()), 0);

    ExtractInputs in = RunInputs(tmp);
    // The result is expected directly in out/. These tools undo one layer only, so a.tar.zst gives
    // a.tar and not f.txt.
    in.newFolderPerArchive = false;
    in.backendKey = "UNZSTD";
    in.archive = tmp / "a.tar.zst";
    ExtractResult built;
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    EXPECT_NE(built.Cmd.find(" --long=31"), std::string::npos);
    ASSERT_EQ(RunBuilt(built).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(tmp / "out/a.tar"), tarBytes);

    in.backendKey = "UNBROTLI";
    in.archive = tmp / "b.tar.br";
    // The same result object is filled again, so nothing of the zstd command may remain in it.
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    ASSERT_EQ(RunBuilt(built).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(tmp / "out/b.tar"), tarBytes);
}

TEST(ExtractRun, AbsentToolCannotBeStarted) {
    testing_support::TempFolder tmp;
    tmp.Write("data.balz", "x");
    ExtractInputs in = RunInputs(tmp);
    in.backendKey = "UNQUAD";
    in.archive = tmp / "data.balz";
    ExtractResult built;
    // Building succeeds although the program is absent; the failure shows only at the launch.
    // RunBuilt is not used here because it keeps its child to itself, and the child's exit code is
    // what tells "cannot start" apart.
    ASSERT_EQ(extract::BuildExtractCommand(in, "neutral", "all", true, built), 0);
    ProcessOptions options;
    platform::ChildProcess child;
    EXPECT_EQ(LaunchProcess(child, built.Cmd, options), -1);
    EXPECT_EQ(child.ExitCode(), platform::kExitCannotStart);
}

} // namespace

} // namespace extract_run_tests
