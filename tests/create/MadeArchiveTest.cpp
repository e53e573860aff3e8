// What a creation run makes is whole before it takes its name: the real tools run on files made
// here, full disks are small tmpfs mounts and the data is random, so compression hides nothing.
#include "create/MadeArchive.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryVolumes.h"
#include "support/RandomBytes.h"
#include "support/RefusedSyscalls.h"
#include "support/ScopedVariable.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace made_archive_tests {

namespace fs = std::filesystem;
using create::CreateCommand;
using create::MadeArchive;

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

CreateCommand Command(const std::string& backend, const std::vector<std::string>& words,
                      const std::string& archive) {
    CreateCommand command;
    command.BackendKey = backend;
    command.Words = words;
    command.OutPath = archive;
    return command;
}

int RunTool(const std::vector<std::string>& words, std::string& output) {
    const platform::ProcessOutcome run = platform::RunAndCapture(words);
    output = run.output;
    return run.exitCode;
}

// The checks read the tool's standard output only.
const create::ProgramRunner kList = [](const std::vector<std::string>& words,
                                       const std::string& input, std::string& output) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    child.inputPipe = !input.empty();
    if (!child.Start()) return 127;
    if (child.inputPipe) {
        child.WriteInput(input);
        child.CloseInput();
    }
    std::string errors;
    return child.WaitForExit(&output, &errors);
};

class MadeArchiveRun : public ::testing::Test {
protected:
    testing_support::TempFolder home_;
    testing_support::ScopedVariable state_{"XDG_STATE_HOME", home_.path() + "state"};
};

// zpaq ends with 0 on a full disk with an archive that lists no file: the check of its listing
// against the inputs fails the run, with the reason, and nothing stands under the new name. An
// archive that existed is given back its former length: it holds what it held.
TEST_F(MadeArchiveRun, ZpaqThatFellShortOnAFullDiskLeavesNoArchiveAndKeepsAnOldOne) {
    testing_support::SmallTmpfs disk("3m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::TempFolder inputs;
    const std::string big = inputs.Write("big.bin", testing_support::RandomBytes(4000000, 3));
    const std::string small = inputs.Write("small.txt", "small\n");

    const std::string archive = disk / "new.zpaq";
    std::vector<std::string> words = {"zpaq", "-method", "1", "a", archive, big};
    MadeArchive made(Command("PAQ", words, archive), words);
    ASSERT_EQ(made.Refusal(), "");
    EXPECT_NE(words[4], archive);
    EXPECT_EQ(words[4], made.Written());
    std::string output;
    const int code = RunTool(words, output);
    const MadeArchive::Outcome& outcome = made.End(code, -1, kList);
    EXPECT_EQ(outcome.exitCode, 2);
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_EQ(outcome.lines[0].rfind(archive + " was not made: ", 0), 0u) << outcome.lines[0];
    EXPECT_EQ(Names(disk.path()), std::vector<std::string>{});

    // An archive of the small file that exists, then the big one added to it.
    ASSERT_EQ(RunTool({"zpaq", "a", archive, small}, output), 0) << output;
    const std::string before = platform::ReadRegularFile(archive).value();
    std::vector<std::string> update = {"zpaq", "-method", "1", "a", archive, big};
    MadeArchive updated(Command("PAQ", update, archive), update);
    EXPECT_EQ(update[4], archive);
    const MadeArchive::Outcome& kept = updated.End(RunTool(update, output), -1, kList);
    EXPECT_EQ(kept.exitCode, 2);
    ASSERT_EQ(kept.lines.size(), 1u);
    EXPECT_EQ(kept.lines[0].rfind(archive + " is kept as it was before the update: ", 0), 0u)
        << kept.lines[0];
    EXPECT_TRUE(platform::ReadRegularFile(archive) == before);
    EXPECT_EQ(Names(disk.path()), std::vector<std::string>{"new.zpaq"});
}

// zpaq's inputs are taken before it runs. A file that changed while zpaq read it (here: once it
// ran, before the check) and one removed before zpaq reached it are no fault of the archive: each
// is named, the run ends with 1, the archive takes its name, and an update is kept, not cut back.
// A file that came meanwhile is no input zpaq was given.
TEST_F(MadeArchiveRun, ZpaqInputsThatChangedWhileAddedAreNamedAndTheArchiveKept) {
    testing_support::TempFolder folder;
    const std::string in = folder.path() + "in";
    const std::string log = folder.Write("in/app.log", "line 1\n");
    const std::string gone = folder.Write("in/gone.txt", "gone");
    folder.Write("in/stays.bin", testing_support::RandomBytes(200000, 6));
    const std::string archive = folder / "new.zpaq";
    struct Step {
        const char* name;
        bool existed;
    };
    for (const Step& step : {Step{"made", false}, Step{"updated", true}}) {
        SCOPED_TRACE(step.name);
        std::vector<std::string> words = {"zpaq", "a", archive, in};
        MadeArchive made(Command("PAQ", words, archive), words);
        ASSERT_EQ(made.Refusal(), "");
        EXPECT_EQ(words[2] == archive, step.existed);
        if (!step.existed) fs::remove(gone);
        std::string output;
        const int code = RunTool(words, output);
        ASSERT_EQ(code, 0) << output;
        const uint64_t written = fs::file_size(made.Written());
        std::ofstream(log, std::ios::app) << "line " << step.name << "\n";
        folder.Write("in/" + std::string(step.name) + ".txt", "came meanwhile");

        const MadeArchive::Outcome& outcome = made.End(code, -1, kList);

        EXPECT_EQ(outcome.exitCode, 1);
        std::vector<std::string> said = {
            archive +
            " holds files that changed while they were added, each as zpaq read it: " + log};
        if (!step.existed)
            said.push_back(archive + " lacks files removed while they were added: " + gone);
        EXPECT_EQ(outcome.lines, said);
        EXPECT_EQ(fs::file_size(archive), written);
        EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"in", "new.zpaq"}));
    }
}

// Inputs zpaq could not read, or that are not what was stored, are a shortfall too; links,
// which zpaq skips, are not.
TEST(ZpaqListingCheck, ComparesEveryPlainFileWithWhatTheListingHolds) {
    testing_support::TempFolder folder;
    const std::string root = folder.path() + "in";
    folder.Write("in/a.txt", "alpha");
    folder.Write("in/sub/b line\nbreak", "bravo!");
    fs::create_symlink("a.txt", root + "/link");
    create::ExpectedInputs inputs = create::ExpectedZpaqInputs({root + "/"});
    ASSERT_EQ(inputs.files.size(), 2u);
    EXPECT_EQ(inputs.linkCount, 1u);
    EXPECT_EQ(inputs.links, std::vector<std::string>{"in/link"});
    // Read once the run has ended: nothing changed since a start that is yet to come.
    const create::ChangedInputs since = create::ReadInputsNow(inputs, {INT64_MAX, 0});
    EXPECT_TRUE(since.changed.empty() && since.gone.empty());
    const std::string listing = "zpaq v7.15 journaling archiver\n"
                                "x.zpaq: 1 versions, 3 files, 2 fragments, 0.001 MB\n\n"
                                "- 2026-01-01 10:00:00            0 d0755 " +
                                root +
                                "/\n"
                                "- 2026-01-01 10:00:00            5  0644 " +
                                root +
                                "/a.txt\n"
                                "- 2026-01-01 10:00:00            4  0644 " +
                                root +
                                "/sub/b line\nbreak\n\n0.000 MB of 0.000 MB (3 files) shown\n";
    const create::Shortfall other = create::CompareZpaqListing(listing, inputs);
    EXPECT_FALSE(other.Empty());
    EXPECT_EQ(other.otherSize, std::vector<std::string>{root + "/sub/b line\nbreak"});
    EXPECT_EQ(create::ShortfallText(other),
              "it holds 1 of the 2 input files whole; of another size than on disk: " + root +
                  "/sub/b line\nbreak");
    std::string whole = listing;
    const std::string cut = "            4  0644";
    whole.replace(whole.find(cut), cut.size(), "            6  0644");
    EXPECT_TRUE(create::CompareZpaqListing(whole, inputs).Empty());
    EXPECT_FALSE(create::CompareZpaqListing("not a listing", inputs).listed);

    // A file of another size that changed while it was read is no shortfall, one that did not
    // change is; a file missing that went is none either, one still there is.
    create::Shortfall shortfall;
    shortfall.listed = true;
    shortfall.expected = 5;
    shortfall.missing = {"/went", "/there"};
    shortfall.otherSize = {"/grew", "/same"};
    const create::ChangedInputs named =
        create::ExcuseChangedInputs(shortfall, {{"/grew", "/touched"}, {"/went", "/read"}});
    EXPECT_EQ(shortfall.missing, std::vector<std::string>{"/there"});
    EXPECT_EQ(shortfall.otherSize, std::vector<std::string>{"/same"});
    EXPECT_EQ(create::ShortfallText(shortfall), "it holds 1 of the 3 input files whole; missing: "
                                                "/there; of another size than on disk: /same");
    EXPECT_EQ(named.changed, (std::vector<std::string>{"/grew", "/touched", "/read"}));
    EXPECT_EQ(named.gone, std::vector<std::string>{"/went"});
}

// zpaq's inputs are taken in one walk that stats no file: the plain files below the inputs, in
// and below folders, an input file itself, the links counted and named below their input's own
// name (zpaq leaves them out), a pipe passed by, a missing input named as not readable, and
// each file's stored name where the inputs are stored under others. Once the
// run has ended each file is looked at: one changed right after the run's start (within the same
// millisecond) is changed, one removed is gone, one untouched is neither.
TEST(ZpaqInputs, TakenInOneWalkAndLookedAtOnceTheRunHasEnded) {
    testing_support::TempFolder folder;
    const std::string in = folder.path() + "in";
    const std::string kept = folder.Write("in/kept.txt", "kept");
    const std::string grows = folder.Write("in/sub/grows.log", "line 1\n");
    const std::string goes = folder.Write("in/sub/deeper/goes.txt", "goes");
    const std::string single = folder.Write("single.bin", "single");
    fs::create_symlink("kept.txt", in + "/link");
    fs::create_symlink("../kept.txt", in + "/sub/inner link");
    fs::create_symlink("single.bin", folder.path() + "top link");
    ASSERT_EQ(::mkfifo((in + "/pipe").c_str(), 0600), 0);

    create::ExpectedInputs inputs = create::ExpectedZpaqInputs(
        {in + "/", single, folder.path() + "top link", folder.path() + "missing"});

    std::vector<std::string> names;
    for (const create::ExpectedFile& file : inputs.files)
        names.push_back(file.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kept, goes, grows, single}));
    EXPECT_EQ(inputs.unreadable, std::vector<std::string>{folder.path() + "missing"});
    EXPECT_EQ(inputs.linkCount, 3u);
    std::vector<std::string> links = inputs.links;
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"in/link", "in/sub/inner link", "top link"}));

    // Stored under other names ("-to"): each file below its input's stored name.
    const create::ExpectedInputs renamed =
        create::ExpectedZpaqInputs({in + "/", single}, {"Tree/", single});
    std::vector<std::string> stored;
    for (const create::ExpectedFile& file : renamed.files)
        stored.push_back(file.StoredName());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{single, "Tree/kept.txt", "Tree/sub/deeper/goes.txt",
                                                "Tree/sub/grows.log"}));

    const create::FileClockTime started = create::ChangeTimeBoundary();
    std::ofstream(grows, std::ios::app) << "line 2\n";
    fs::remove(goes);
    const create::ChangedInputs since = create::ReadInputsNow(inputs, started);
    EXPECT_EQ(since.changed, std::vector<std::string>{grows});
    EXPECT_EQ(since.gone, std::vector<std::string>{goes});
    for (const create::ExpectedFile& file : inputs.files) {
        if (file.name == grows) {
            EXPECT_EQ(file.size, 14u);
        }
    }
}

// A change the kernel stamps with its fine clock (the file's time was looked at just before) is
// ahead of the coarse clock: made right before the run's start it is still no change since then,
// and one right after it is, round after round.
TEST(ZpaqInputs, ChangesRightBeforeAndAfterTheStartArePartedRoundAfterRound) {
    testing_support::TempFolder folder;
    const std::string file = folder.Write("in.txt", "in");
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        create::ExpectedInputs inputs;
        inputs.files.push_back({file, 0, 0, 0, {}});
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        ASSERT_EQ(::chmod(file.c_str(), round % 2 ? 0644 : 0640), 0);
        const create::FileClockTime started = create::ChangeTimeBoundary();
        EXPECT_TRUE(create::ReadInputsNow(inputs, started).changed.empty());
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(create::ReadInputsNow(inputs, started).changed, std::vector<std::string>{file});
    }
}

// The streamed tools write the new archive under a temporary of one short length: an archive
// name as long as the folder allows works, a failed stage removes what was written, and a name
// that leaves no room is refused before the run with the reason.
TEST_F(MadeArchiveRun, StreamedArchivesGoThroughATemporaryOfOneShortLength) {
    testing_support::TempFolder folder;
    const std::string input = folder.Write("in.bin", testing_support::RandomBytes(100000, 5));
    const std::string longest = folder.path() + std::string(251, 'z') + ".zst";
    std::vector<std::string> words = {"zstd", "-q", input, "-o", longest};
    MadeArchive made(Command("ZSTD", words, longest), words);
    ASSERT_EQ(made.Refusal(), "");
    std::string output;
    const MadeArchive::Outcome& done = made.End(RunTool(words, output), -1, kList);
    EXPECT_EQ(done.exitCode, 0) << output;
    EXPECT_TRUE(done.lines.empty());
    EXPECT_EQ(RunTool({"zstd", "-t", longest}, output), 0) << output;

    // A first stage that failed (7-Zip's exit code 2): nothing under the name, nothing beside.
    const std::string fed = folder.path() + "fed.tar.zst";
    std::vector<std::string> stream = {"zstd", "-q", "-o", fed};
    MadeArchive streamed(Command("ZSTD", stream, fed), stream);
    ASSERT_EQ(RunTool({"sh", "-c", "echo cut | zstd -q -o '" + stream.back() + "'"}, output), 0);
    const MadeArchive::Outcome& failed = streamed.End(0, 2, kList);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.lines,
              std::vector<std::string>{
                  fed + " was not made: the stage that fed it ended with exit code 2"});
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"in.bin", NameOf(longest)}));

    // 7-Zip writes an archive it updates through "<name>.tmp": a name of 252 bytes leaves no room.
    const std::string old = folder.Write(std::string(249, 'o') + ".7z", "old");
    std::vector<std::string> add = {"7zz", "a", old, input};
    MadeArchive refused(Command("7Z", add, old), add);
    EXPECT_EQ(
        refused.Refusal().rfind(old + " cannot be updated: 7-Zip writes the new archive as ", 0),
        0u)
        << refused.Refusal();
}

// The rename of a finished archive that fails for a reason other than a taken name keeps the
// archive under its temporary and names it; a taken name is never replaced.
TEST_F(MadeArchiveRun, AFailedRenameKeepsTheFinishedArchiveAndNamesIt) {
    testing_support::TempFolder folder;
    const std::string input = folder.Write("in.bin", "data");
    const struct {
        const char* name;
        std::vector<testing_support::RefusedCall> refused;
        bool taken;
        std::string said;
    } cases[] = {
        {"rename refused", {{SYS_renameat2, EIO}}, false, " could not be given its name ("},
        {"name taken", {}, true, " appeared while the archive was made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = folder.path() + "out.br";
        fs::remove(archive);
        std::vector<std::string> words = {"brotli", input, "-o", archive};
        MadeArchive made(Command("BROTLI", words, archive), words);
        // Taken after the name was found free, as by another program meanwhile.
        if (c.taken) folder.Write("out.br", "the user's");
        const std::string temporary = made.Written();
        std::string output;
        ASSERT_EQ(RunTool(words, output), 0) << output;
        const std::string said = testing_support::RunWithRefusedCalls(c.refused, [&] {
            const MadeArchive::Outcome& outcome = made.End(0, -1, kList);
            return std::to_string(outcome.exitCode) + " " +
                   (outcome.lines.empty() ? "" : outcome.lines[0]);
        });
        EXPECT_EQ(said.rfind("2 " + archive + c.said, 0), 0u) << said;
        EXPECT_NE(said.find(temporary), std::string::npos) << said;
        EXPECT_EQ(RunTool({"brotli", "-t", temporary}, output), 0) << output;
        EXPECT_EQ(platform::ReadRegularFile(archive).value_or(""), c.taken ? "the user's" : "");
        fs::remove(temporary);
    }
}

// An archive 7-Zip splits into volumes is written as a set under one temporary base and takes
// its names only once 7-Zip's own test finds the set whole, whatever 7-Zip's exit code: a set cut
// after a run that ended with 0, one missing a volume, or one a full disk stopped leaves no
// volume under the archive's name nor beside it and says why in the tool's words; a name of the
// set taken meanwhile is never replaced; a whole set, encrypted with its names too, extracts.
TEST_F(MadeArchiveRun, SevenZipVolumesTakeTheirNamesOnlyWhenTestedWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> switches; // besides the volume size
        std::string password;
        bool fullDisk;
        // Done to the folder after 7-Zip's run, before its end is looked at.
        std::function<void(testing_support::TempFolder& folder, const std::string& written)> after;
        std::string said; // the start of the outcome's line after the folder's path; "" for none
    };
    const auto volume = [](const std::string& first, const char* number) {
        return first.substr(0, first.size() - 3) + number;
    };
    const std::string failedTest = "a.7z.001 was not made: 7-Zip's test of its volumes failed "
                                   "(exit code 2): Open ERROR: Cannot open the file as [7z] "
                                   "archive; Unexpected end of archive";
    const std::vector<Case> cases = {
        {"whole", {}, "", false, {}, ""},
        {"whole, encrypted with its names", {"-p", "-mhe=on"}, "pass word", false, {}, ""},
        {"cut after 7-Zip ended with 0",
         {},
         "",
         false,
         [&volume](testing_support::TempFolder&, const std::string& written) {
             fs::resize_file(volume(written, "007"), 1000);
         },
         failedTest},
        {"a volume missing",
         {},
         "",
         false,
         [&volume](testing_support::TempFolder&, const std::string& written) {
             fs::remove(volume(written, "003"));
         },
         failedTest},
        {"a full disk", {}, "", true, {}, "a.7z.001 was not made: 7zz ended with exit code 2"},
        {"a name of the set taken meanwhile",
         {},
         "",
         false,
         [](testing_support::TempFolder& folder, const std::string&) {
             folder.Write("a.7z.003", "the user's");
         },
         "a.7z.003 appeared while the archive was made and was left as it is; the new "
         "archive is "},
    };
    testing_support::TempFolder inputs;
    const std::string content = testing_support::RandomBytes(650000, 11);
    const std::string input = inputs.Write("in.bin", content);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder disk;
        std::optional<testing_support::SmallTmpfs> small;
        if (c.fullDisk) {
            small.emplace("400k");
            if (!small->Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        const std::string folder = small ? small->path() : disk.path();
        const std::string base = folder + "a.7z";
        std::vector<std::string> words = {"7zz", "a", "-bd", "-bse1", "-v100k"};
        words.insert(words.end(), c.switches.begin(), c.switches.end());
        words.insert(words.end(), {base, input});
        CreateCommand command = Command("7Z", words, base + ".001");
        command.StdinText = c.password;
        MadeArchive made(command, words);
        ASSERT_EQ(made.Refusal(), "");
        EXPECT_EQ(std::find(words.begin(), words.end(), base), words.end());
        const std::string written = made.Written();
        EXPECT_EQ(NameOf(written).rfind(".tsr", 0), 0u) << written;
        const std::string typed = c.password.empty() ? "" : c.password + "\n" + c.password + "\n";
        const platform::ProcessOutcome run = platform::RunAndCapture(words, typed);
        if (c.after) c.after(disk, written);
        const MadeArchive::Outcome& outcome = made.End(run.exitCode, -1, kList);
        std::vector<std::string> names = Names(folder);
        if (c.said.empty()) {
            EXPECT_EQ(outcome.exitCode, 0) << run.output;
            EXPECT_TRUE(outcome.lines.empty()) << testing::PrintToString(outcome.lines);
            EXPECT_EQ(names,
                      (std::vector<std::string>{"a.7z.001", "a.7z.002", "a.7z.003", "a.7z.004",
                                                "a.7z.005", "a.7z.006", "a.7z.007"}));
            testing_support::TempFolder out;
            const platform::ProcessOutcome extracted = platform::RunAndCapture(
                {"7zz", "x", "-bd", "-o" + out.path(), "--", base + ".001"}, c.password + "\n");
            EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
            EXPECT_TRUE(platform::ReadRegularFile(out / "in.bin") == content);
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 2);
        ASSERT_EQ(outcome.lines.size(), 1u);
        EXPECT_EQ(outcome.lines[0].rfind(folder + c.said, 0), 0u) << outcome.lines[0];
        if (c.said.find("appeared") != std::string::npos) {
            // The set stays whole under its temporary base, which the line names.
            EXPECT_NE(outcome.lines[0].find(written), std::string::npos) << outcome.lines[0];
            EXPECT_EQ(platform::ReadRegularFile(base + ".003"), "the user's");
            EXPECT_EQ(platform::NumberedVolumes(written.substr(0, written.size() - 4)).size(), 7u);
            std::erase_if(names,
                          [](const std::string& name) { return name.rfind(".tsr", 0) == 0; });
            EXPECT_EQ(names, std::vector<std::string>{"a.7z.003"});
            continue;
        }
        EXPECT_EQ(names, std::vector<std::string>{});
    }
}

} // namespace made_archive_tests
