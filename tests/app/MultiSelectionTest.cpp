// Many launches of one selection become one job: the list folder rules checked directly, and the
// built program started as a file manager starts it, one real process per selected item, with
// the archives it makes checked by 7zz and the trees it extracts compared.
#include "app/start/MultiSelection.h"

#include "AppTestSupport.h"
#include "config/CustomWorkFolder.h"
#include "config/ProgramFolders.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"
#include "util/ProcessLaunch.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace multi_selection_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

// Gives the local date as two digits each for year, month and day, so 5 January 2026 becomes
// "260105". The tests append it to a kind such as "add7z" to name the list folder the program uses
// that day, so program and test must see the same date.
std::string Today() {
    std::tm today{};
    const time_t now = std::time(nullptr);
    ::localtime_r(&now, &today);
    // Six digits and the terminating zero take seven of these eight bytes.
    char digits[8];
    std::strftime(digits, sizeof digits, "%y%m%d", &today);
    return digits;
}

// The folders the program derives from the scratch user's environment.
ProgramFolders Folders() {
    // InitTempFolders works from the environment, so a ScratchUser must already exist when this is
    // called. Otherwise the paths would not belong to the scratch user.
    ProgramFolders folders;
    InitTempFolders(folders);
    return folders;
}

// ---- the list folder rules ------------------------------------------------------------------

TEST(MultiSelectionRules, SecondStageCommandsByCollector) {
    // This folder is never created: the mapping from collector to arguments is checked on strings
    // alone.
    const std::string folder = "/w/add7z261214";
    // One row ties a collector to the arguments its second stage gets and to the kind, the word
    // that begins its list folder's name.
    struct Case {
        FirstStageCollector collector;
        std::vector<std::string> arguments;
        std::string kind;
    };
    // The second field of a collector is its extra word. An empty one is left out, so
    // "CollectAdd2Multi" yields two arguments, while "fastest" is put between the switch and the
    // folder. For "CollectExt2MultiTo" the extra word is itself the switch. The three extracting
    // collectors share the kind "neutral", because the list folder does not depend on how the
    // items are extracted.
    const Case cases[] = {
        {{"CollectAdd2Multi", ""}, {"-add2archivemulti", folder}, "add"},
        {{"CollectAdd2MultiConvert", ""}, {"-add2archivemulticonvert", folder}, "add"},
        {{"CollectAdd2MultiSeparate", ""}, {"-add2archivemultiseparate", folder}, "addseparate"},
        {{"CollectAdd2Multi7z", "fastest"}, {"-add2archivemulti7z", "fastest", folder}, "add7z"},
        {{"CollectAdd2MultiGeneric", "/RAR"},
         {"-add2archivemultigeneric", "/RAR", folder},
         "addarchive"},
        {{"CollectAdd2MultiZip", "mail"}, {"-add2archivemultizip", "mail", folder}, "addzip"},
        {{"CollectAdd2MultiSplit", ""}, {"-add2archivemultisplit", folder}, "addsplit"},
        {{"CollectAdd2MultiSfx", ""}, {"-add2archivemultisfx", folder}, "addsfx"},
        {{"CollectExt2MultiTest", ""}, {"-ext2archivemultitest", folder}, "neutral"},
        {{"CollectExt2Multi", ""}, {"-ext2archivemulti", folder}, "neutral"},
        {{"CollectExt2MultiTo", "-ext2archivemultibookmark3"},
         {"-ext2archivemultibookmark3", folder},
         "neutral"},
    };
    for (const Case& c : cases) {
        // The vectors are compared whole, so the order counts too: switch first, optional word
        // next, list folder last.
        EXPECT_EQ(SecondStageArguments(c.collector, folder), c.arguments) << c.collector.collector;
        EXPECT_EQ(MultiKindOfCollector(c.collector.collector), c.kind);
    }
    std::tm date{};
    // tm_year counts from 1900 and tm_mon from 0, so 126, 0 and 5 mean 5 January 2026. Month and
    // day must be padded with zeros to give 260105.
    date.tm_year = 126;
    date.tm_mon = 0;
    date.tm_mday = 5;
    EXPECT_EQ(MultiListFolderPath("/w/", "add7z", date), "/w/add7z260105");
}

TEST(MultiSelectionRules, UniqueNamesAndListFilesReadWithEitherLineEnd) {
    app_test::ScratchUser user;
    const ProgramFolders folders = Folders();
    const std::string list = folders.WorkFolder + "neutral" + Today();
    fs::create_directories(list);
    // MakeUniqueFileName changes its argument in place. Nothing has this name yet, so the first
    // call must leave it alone.
    std::string path = list + "/0112345";
    MakeUniqueFileName(path);
    EXPECT_EQ(path, list + "/0112345");
    // Creating the file takes the name, so the next call has to append a digit: 0112345 becomes
    // 01123451. The text also ends its first line with CR and LF and has a second line, which
    // checks that the CR is dropped and that only the first line counts as an item.
    std::ofstream(path, std::ios::binary) << "/data/a b.7z\r\nignored\n";
    MakeUniqueFileName(path);
    EXPECT_EQ(path, list + "/01123451");
    std::ofstream(path, std::ios::binary) << "/data/c.zip\n";
    // A folder among the list files must be neither read as a list nor removed.
    fs::create_directory(list + "/not-a-list-file");

    std::vector<std::string> items = TakeListedItems(folders, list);
    // The order in which a directory returns its entries is unspecified, so the items are sorted
    // before they are compared.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"/data/a b.7z", "/data/c.zip"}));
    // Read files are gone; anything else stays as it was.
    EXPECT_FALSE(fs::exists(list + "/0112345"));
    EXPECT_TRUE(fs::is_directory(list + "/not-a-list-file"));
}

TEST(MultiSelectionRules, OnlyTheCollectorsListFoldersAreReadOrDeleted) {
    app_test::ScratchUser user;
    const ProgramFolders folders = Folders();
    fs::create_directories(folders.WorkFolder);
    // The target lies in the scratch root, not in the work folder, so a read or a deletion there
    // would have left the permitted area.
    const std::string outside = user.root().path() + "documents";
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "precious";
    // Only the first of these four is a real list folder, a known kind followed by six digits.
    // "photos" is no known kind, "add7z26121" has five digits, and "add999999" has a fitting name
    // but is a symbolic link that leads outside.
    fs::create_directories(folders.WorkFolder + "add7z261214");
    fs::create_directories(folders.WorkFolder + "photos261214");
    fs::create_directories(folders.WorkFolder + "add7z26121");
    fs::create_directory_symlink(outside, folders.WorkFolder + "add999999");

    EXPECT_TRUE(IsMultiListFolder(folders, folders.WorkFolder + "add7z261214"));
    EXPECT_TRUE(IsMultiListFolder(folders, folders.WorkFolder + "add7z261214/"));
    // Besides the folders made above, a path that climbs through ".." and an empty path must be
    // refused. A fitting beginning is not enough.
    for (const std::string& refused :
         {outside, folders.WorkFolder + "photos261214", folders.WorkFolder + "add7z26121",
          folders.WorkFolder + "add999999", folders.WorkFolder + "add7z261214/../add7z261214x",
          std::string()})
        EXPECT_FALSE(IsMultiListFolder(folders, refused)) << refused;

    // Reading a list file also deletes it, so a refused folder has to give no items and keep its
    // file. The second call reaches the same folder through the link, and the text of keep.txt
    // proves that neither call touched it.
    EXPECT_TRUE(TakeListedItems(folders, outside).empty());
    EXPECT_TRUE(TakeListedItems(folders, folders.WorkFolder + "add999999").empty());
    EXPECT_EQ(ReadWholeFile(outside + "/keep.txt"), "precious");
}

TEST(MultiSelectionRules, ALaunchWhileAnotherCollectsOnlyRegistersAndLineBreaksAreLeftOut) {
    app_test::ScratchUser user;
    const ProgramFolders folders = Folders();
    // Holding the "getmulti" lock stands in for a running collector. It is held until the test
    // ends, so RunFirstStage below can only register its items.
    FileLock living;
    ASSERT_TRUE(living.TryTake(MultiLockPath(folders, "getmulti")));
    FirstStageRun run;
    // No program exists at this path. The run can still return 0, because a launch that is not the
    // collector starts no second stage.
    run.programPath = "/nonexistent/tessaro";
    // A list file holds its item on one line, so "/data/line\nbreak.txt" would be read back as
    // "/data/line", a different file. Such names have to be left out before they are written.
    run.items = {"/data/one.txt", "/data/line\nbreak.txt", "/data/cr\r.txt", "/data/two.txt"};
    std::vector<std::string> warnings;
    run.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
    // A launch this slow would make the collector wait 2 s for quiet at the least.
    run.launchMs = 2000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunFirstStage(folders, {"CollectAdd2Multi", ""}, run), 0);
    // No collector wait for a launch that is not the collector.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    // No collector took the items, so they still lie in the list folder of the kind "add". Taking
    // them here plays the collector's part and shows exactly what was registered.
    std::vector<std::string> items = TakeListedItems(folders, folders.WorkFolder + "add" + Today());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"/data/one.txt", "/data/two.txt"}));
    // Each name left out is said once, by its real name with the line break made visible.
    const std::string stopped = "Operation stopped, invalid file name detected: ";
    // U+240A and U+240D are the visible symbols for line feed and carriage return, which keep each
    // warning on one line. The warnings follow the order of the items.
    EXPECT_EQ(warnings, (std::vector<std::string>{stopped + "/data/line\u240Abreak.txt",
                                                  stopped + "/data/cr\u240D.txt"}));
}

TEST(MultiSelectionRules, LocksPlantedInASharedCustomWorkFolderStallNothing) {
    app_test::ScratchUser user;
    const std::string shared = user.root().path() + "shared/";
    fs::create_directories(shared);
    ProgramFolders folders = Folders();
    Settings settings;
    settings.WorkingDirectoryMode = 3;
    settings.CustomWorkFolder = shared;
    ProcessOptions options;
    // The custom folder must really be in force, or the checks below would pass without testing
    // anything.
    ASSERT_TRUE(SetCustomWorkFolder(folders, settings, options));
    // Another user's files in the shared folder: a held collector lock and a stop-all marker.
    FileLock planted;
    // If the program looked for its lock in the shared folder, it would take this one for a living
    // collector. It would then only register its item and never start the second stage, which the
    // last check would notice.
    ASSERT_TRUE(planted.TryTake(shared + ".multi-getmulti.lock"));
    std::ofstream(shared + ".qstopalltmp") << "";
    // The locks and markers stay in the private temporary folder, where every instance looks.
    for (const std::string& path :
         {MultiLockPath(folders, "getmulti"), StopAllMarkerPath(folders)}) {
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the path begins with the temporary folder.
        EXPECT_EQ(path.rfind(user.TempFolder(), 0), 0u) << path;
        struct stat info {};
        // lstat does not follow a symbolic link, so the mode is that of the entry itself. The mask
        // keeps the permission bits, and 0700 leaves access to the owner alone.
        ASSERT_EQ(::lstat(user.TempFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(StopAllMarkerExists(folders));

    // This launch is the collector and starts the second stage.
    const std::string second = user.root().path() + "second";
    const std::string started = user.root().path() + "started";
    testing_support::WriteFakeProgram(second, "echo \"$@\" > '" + started + "'\n");
    FirstStageRun run;
    run.programPath = second;
    run.items = {"/data/one.txt"};
    // No lock in the private folder is held, so this launch becomes the collector in spite of the
    // planted one.
    EXPECT_EQ(RunFirstStage(folders, {"CollectAdd2Multi", ""}, run), 0);
    EXPECT_TRUE(fs::exists(started));
}

TEST(MultiSelectionRules, TheCollectorWaitsForALaunchStillOnItsWayToRegister) {
    app_test::ScratchUser user;
    const ProgramFolders folders = Folders();
    FirstStageRun run;
    run.programPath = "/nonexistent/tessaro";
    run.items = {"/data/first.txt"};
    // Another launch has started and not yet written its list file.
    auto onItsWay = std::make_unique<FileLock>();
    // A shared hold on the "launching" lock marks a launch that has begun but not registered. The
    // pointer lets the test give up the hold at a chosen moment.
    ASSERT_TRUE(onItsWay->TakeShared(MultiLockPath(folders, "launching")));
    using Clock = std::chrono::steady_clock;
    // The collector thread writes this flag while the test thread reads it, so it must be atomic.
    std::atomic<bool> done{false};
    // The thread uses the test's locals by reference, so it must be joined before they go out of
    // scope. The checks up to the join are EXPECT, since an ASSERT would return early and destroy
    // a thread that is still joinable, which ends the whole process.
    std::thread collector([&] {
        RunFirstStage(folders, {"CollectAdd2Multi", ""}, run);
        done = true;
    });
    // The pause is several times longer than the roughly 150 ms of steady polls, so a collector
    // that ignored the launch would be done by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Not before the launch was through (steady polls alone end after about 150 ms) ...
    EXPECT_FALSE(done);
    // The time is taken before the lock is let go, so the measured span covers the whole rest of
    // the collector's wait.
    const auto released = Clock::now();
    onItsWay.reset();
    collector.join();
    // ... then after the usual steady polls, far inside the two minutes it would wait for a
    // launch that never registers.
    EXPECT_LT(Clock::now() - released, std::chrono::seconds(30));
}

// ---- the program, as a file manager starts it ------------------------------------------------

class MultiSelectionProgram : public ::testing::Test {
protected:
    // Runs before each test with a fresh scratch user. The path ends in a slash because file names
    // are appended to it directly, and the offscreen platform lets Qt run without a display in the
    // launches that inherit this environment.
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // Starts the built program and returns at once, so that several launches can overlap. The
    // caller keeps the returned object and hands it to WaitAll.
    std::unique_ptr<platform::ChildProcess> Launch(const std::vector<std::string>& arguments,
                                                   const std::string& steps = "") {
        auto child = std::make_unique<platform::ChildProcess>();
        child->executable = app_test::BuildProgramFolder() + "tessaro";
        child->parameters = arguments;
        child->workingFolder = dir;
        // Nobody reads the output here, and a pipe left unread could fill up and stall the launch.
        child->output = platform::OutputMode::Discard;
        // The variable is set only if there are steps. A plain launch runs without it, as it would
        // for a user.
        if (!steps.empty()) child->extraEnvironment.push_back({"TESSARO_TEST_STEPS", steps});
        EXPECT_TRUE(child->Start());
        return child;
    }

    // Every launch at once, as a file manager does; waits until all have ended.
    void LaunchTogether(const std::string& word, const std::vector<std::string>& items) {
        // The launches are started in one loop and waited for afterwards. Waiting inside the loop
        // would let each finish alone, and nothing would be gathered.
        std::vector<std::unique_ptr<platform::ChildProcess>> launches;
        for (const std::string& item : items)
            launches.push_back(Launch({word, item}));
        WaitAll(launches);
    }

    static void WaitAll(std::vector<std::unique_ptr<platform::ChildProcess>>& launches) {
        // The 90 seconds are one limit for the whole group, not for each launch. A launch still
        // running after that is terminated so that the test cannot hang. Each exit code has to be
        // 0, also for launches that merely registered an item.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (auto& launch : launches) {
            while (launch->Running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (launch->Running()) launch->Terminate();
            EXPECT_EQ(launch->ExitCode(), 0);
        }
    }

    // Creates numbered files in the working folder and returns their full paths: Files("f", 20)
    // makes f0.txt to f19.txt. Each file has its own content.
    std::vector<std::string> Files(const std::string& prefix, int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(dir + prefix + std::to_string(i) + ".txt");
            std::ofstream(files.back()) << prefix << " number " << i << "\n";
        }
        return files;
    }

    // Looks only at the top level of the working folder. The extension is compared with its dot,
    // as in ".7z".
    std::vector<std::string> Archives(const std::string& extension) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == extension) found.push_back(entry.path().string());
        return found;
    }

    // The entry paths of an archive, from its technical listing.
    std::vector<std::string> Entries(const std::string& archive) {
        // The listing names the archive itself in a "Path = " line before the row of dashes, so
        // paths count only after that row. The prefix is seven characters long, which is what
        // substr(7) removes. The result is sorted to match Names.
        platform::ProcessOutcome listing = platform::RunAndCapture({"7zz", "l", "-slt", archive});
        EXPECT_EQ(listing.exitCode, 0) << listing.output;
        std::vector<std::string> entries;
        std::istringstream lines(listing.output);
        std::string line;
        bool pastHeader = false;
        while (std::getline(lines, line)) {
            if (line == "----------") pastHeader = true;
            if (pastHeader && line.rfind("Path = ", 0) == 0) entries.push_back(line.substr(7));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    void ExpectArchiveTests(const std::string& archive) {
        // With "t", 7-Zip unpacks the content without writing it and compares the checksums, so
        // damaged data shows up as a non-zero exit code.
        platform::ProcessOutcome test = platform::RunAndCapture({"7zz", "t", archive});
        EXPECT_EQ(test.exitCode, 0) << test.output;
    }

    // Collects what is left in the work folder under a name starting with "add". The error code
    // overload makes a missing work folder count as empty instead of throwing.
    std::vector<std::string> ListFolders() {
        std::vector<std::string> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(user.WorkFolder(), ignored))
            if (entry.path().filename().string().rfind("add", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    // Reduces full paths to sorted file names, the form in which Entries reports files stored
    // without a folder.
    static std::vector<std::string> Names(const std::vector<std::string>& paths) {
        std::vector<std::string> names;
        for (const std::string& path : paths)
            names.push_back(fs::path(path).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    app_test::ScratchUser user;
    std::string dir;
};

TEST_F(MultiSelectionProgram, TwentyParallelLaunchesGiveOneArchiveAndKeepTheDefaultLevel) {
    const std::vector<std::string> files = Files("f", 20);
    // Twenty processes compete here: one becomes the collector and the others register with it.
    // Two collectors would give two archives, and a lost item would be missing from the entries.
    LaunchTogether("-add2multi7zfastest", files);

    const std::vector<std::string> archives = Archives(".7z");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(Entries(archives[0]), Names(files));
    ExpectArchiveTests(archives[0]);
    EXPECT_TRUE(ListFolders().empty());
    // The preset served the job; conf.txt keeps the configured default level.
    const std::string conf = ReadWholeFile(user.ConfFile());
    const size_t at = conf.find("[default 7z compression level]\n");
    ASSERT_NE(at, std::string::npos);
    // The header has 30 characters and its line break makes 31, so the value starts there.
    // Including the line break in the comparison rules out a longer number such as 20.
    EXPECT_EQ(conf.substr(at + 31, 2), "2\n");
}

TEST_F(MultiSelectionProgram, EachArchiveOfAnExtractHereSelectionGoesBesideItself) {
    // A selection lies in one folder; each archive holds its own top folder.
    std::vector<std::string> archives;
    for (const std::string name : {"a", "b", "c"}) {
        // Each source tree has a file at its top and one in a sub-folder, with names and content
        // that differ between the archives, so mixed-up targets would be noticed.
        const std::string source = dir + "src/" + name + "/";
        fs::create_directories(source + "inner");
        std::ofstream(source + "inner/" + name + ".txt") << "content of " << name;
        std::ofstream(source + "top-" + name + ".bin") << std::string(300, name[0]);
        archives.push_back(dir + name + ".7z");
        // 7zz runs inside src and gets a relative name, so the entries begin with "a/" and
        // extracting beside a.7z creates the folder a next to it.
        ASSERT_EQ(
            platform::RunAndCapture({"7zz", "a", "-bd", archives.back(), name}, {}, dir + "src")
                .exitCode,
            0);
    }
    LaunchTogether("-ext2multihere", archives);
    for (const std::string name : {"a", "b", "c"}) {
        EXPECT_EQ(testing_support::TreeSnapshot(dir + name),
                  testing_support::TreeSnapshot(dir + "src/" + name))
            << name;
        // diff compares the file contents independently of the snapshot helper.
        EXPECT_EQ(platform::RunAndCapture({"diff", "-r", dir + "src/" + name, dir + name}).exitCode,
                  0);
    }
    // Extracting selections use the kind "neutral", and their list folder must be gone once the
    // job has ended.
    EXPECT_FALSE(fs::exists(user.WorkFolder() + "neutral" + Today()));
}

TEST_F(MultiSelectionProgram, AKilledCollectorBlocksNothingAndItsItemDoesNotJoinLater) {
    const std::vector<std::string> early = Files("early", 1);
    auto collector = Launch({"-add2multi7z", early[0]});
    const std::string listFolder = user.WorkFolder() + "add7z" + Today();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The list folder is the first visible sign that the collector is at work, so the kill hits it
    // in the middle of collecting.
    while (!fs::exists(listFolder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(collector->Pid(), SIGKILL);
    // The next selection may start only after the process is really gone, or it could still meet a
    // living collector.
    while (collector->Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The collector died before its second stage made anything, so an archive found later belongs
    // to the next selection.
    EXPECT_TRUE(Archives(".7z").empty());

    const std::vector<std::string> files = Files("g", 3);
    LaunchTogether("-add2multi7z", files);
    const std::vector<std::string> archives = Archives(".7z");
    ASSERT_EQ(archives.size(), 1u);
    // The list is exactly g0.txt to g2.txt. An early0.txt among them would mean that the dead
    // collector's item had been taken over.
    EXPECT_EQ(Entries(archives[0]), Names(files));
    ExpectArchiveTests(archives[0]);
}

TEST_F(MultiSelectionProgram, AFolderOutsideTheWorkFolderIsNeitherCollectedNorEmptied) {
    const std::vector<std::string> files = Files("keep", 3);
    std::vector<std::unique_ptr<platform::ChildProcess>> run;
    // Starts the second stage directly with an ordinary folder in place of a list folder. The dump
    // is written one level up, so it does not mix with the files being guarded.
    run.push_back(Launch({"-add2archivemulti", dir}, "dump " + dir + "../dump.txt; close"));
    WaitAll(run);
    // Had the folder been accepted, its files would have been read as lists and deleted.
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(file)) << file;
    const std::string dump = ReadWholeFile(dir + "../dump.txt");
    EXPECT_NE(dump.find("PanelArchive\t1"), std::string::npos);
    EXPECT_EQ(dump.find("StringGridAdd[1]"), std::string::npos) << "nothing was collected";
}

TEST_F(MultiSelectionProgram, ACancelledEncryptedSelectionLeavesNothingForTheNextOne) {
    const std::vector<std::string> stale = Files("stale", 2);
    const std::string listFolder = user.WorkFolder() + "add7z" + Today();
    // The program refuses a temporary folder others can enter.
    fs::create_directories(user.TempFolder());
    ::chmod(user.TempFolder().c_str(), 0700);
    // Builds by hand what a first stage leaves behind, so that the second stage can be started
    // alone with known items.
    fs::create_directories(listFolder);
    std::ofstream(listFolder + "/0100001") << stale[0] << "\n";
    std::ofstream(listFolder + "/0100002") << stale[1] << "\n";
    std::vector<std::unique_ptr<platform::ChildProcess>> run;
    run.push_back(
        Launch({"-add2archivemulti7z", "7zencrypt", listFolder}, "click ButtonPanelPWCancel"));
    WaitAll(run);
    // The folder's name depends only on kind and date, so a later "add7z" selection on the same
    // day uses the same one. Left in place, it would add the two stale files to that archive.
    EXPECT_FALSE(fs::exists(listFolder));
    EXPECT_TRUE(Archives(".7z").empty());

    const std::vector<std::string> files = Files("next", 2);
    LaunchTogether("-add2multi7z", files);
    const std::vector<std::string> archives = Archives(".7z");
    ASSERT_EQ(archives.size(), 1u);
    // Only the two new files may appear, which proves that nothing of the cancelled job was
    // carried over.
    EXPECT_EQ(Entries(archives[0]), Names(files));
}

// Without a rar to run, a selection sent to RAR is refused with the reason, as "-add2rar" is:
// the page never shows the custom panel over another format, and the list is not left behind.
TEST_F(MultiSelectionProgram, ASelectionForRarWithoutRarIsRefused) {
    const std::vector<std::string> files = Files("r", 2);
    // "addarchive" is the kind that belongs to the generic collector, which passes on "/RAR" as
    // its extra word.
    const std::string listFolder = user.WorkFolder() + "addarchive" + Today();
    fs::create_directories(user.TempFolder());
    ::chmod(user.TempFolder().c_str(), 0700);
    fs::create_directories(listFolder);
    std::ofstream(listFolder + "/0100001") << files[0] << "\n" << files[1] << "\n";
    std::vector<std::unique_ptr<platform::ChildProcess>> run;
    // Only the error window's OK ends the run; a page left open would fail the step.
    run.push_back(Launch({"-add2archivemultigeneric", "/RAR", listFolder}, "click FormDlg/bok"));
    WaitAll(run);
    EXPECT_FALSE(fs::exists(listFolder));
    // The refusal must not fall back to another format either, so the usual extensions are checked
    // along with .rar.
    for (const char* extension : {".rar", ".7z", ".zip"})
        EXPECT_TRUE(Archives(extension).empty()) << extension;
}

// ---- the interactive starts ------------------------------------------------------------------

// The line after a header in conf.txt.
std::string ConfValue(const std::string& conf, const std::string& header) {
    const size_t at = conf.find(header + "\n");
    if (at == std::string::npos) return "<none>";
    const size_t start = at + header.size() + 1;
    return conf.substr(start, conf.find('\n', start) - start);
}

TEST_F(MultiSelectionProgram, AFormatSwitchWithItemsArchivesAloneAndWithoutThemPreparesThePage) {
    const std::vector<std::string> files = Files("z", 2);
    std::vector<std::unique_ptr<platform::ChildProcess>> run;
    // One process gets both files at once, so no collector and no list folder are involved.
    run.push_back(Launch({"-add2zip", files[0], files[1]}));
    WaitAll(run);
    const std::vector<std::string> archives = Archives(".zip");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(Entries(archives[0]), Names(files));
    ExpectArchiveTests(archives[0]);
    // Removed so that the last check of this test can speak for the second run alone.
    fs::remove(archives[0]);

    run.clear();
    run.push_back(Launch({"-add2zip"}, "dump " + dir + "../alone.txt; close"));
    WaitAll(run);
    const std::string dump = ReadWholeFile(dir + "../alone.txt");
    EXPECT_NE(dump.find("\nPanelArchive\t1\t"), std::string::npos);
    EXPECT_NE(dump.find("\nStringGridAdd\t1\t"), std::string::npos);
    EXPECT_EQ(dump.find("StringGridAdd[1]"), std::string::npos);
    EXPECT_TRUE(Archives(".zip").empty());
}

TEST_F(MultiSelectionProgram, ExtractStartsFillThePageOrExtractAndKeepTheFolderOptions) {
    fs::create_directories(dir + "src/top");
    std::ofstream(dir + "src/top/t.txt") << "tree";
    // Packed from inside src, so the archive holds top/t.txt and unpacks to a folder named top.
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-bd", dir + "s.7z", "top"}, {}, dir + "src").exitCode,
        0);
    std::vector<std::unique_ptr<platform::ChildProcess>> run;
    run.push_back(Launch({"-ext2main", dir + "s.7z"}, "dump " + dir + "../main.txt; close"));
    WaitAll(run);
    const std::string dump = ReadWholeFile(dir + "../main.txt");
    EXPECT_NE(dump.find("\nPanelExtract\t1\t"), std::string::npos);
    const size_t row = dump.find("StringGridExtract[1]");
    ASSERT_NE(row, std::string::npos);
    // Cuts out the single row up to its line break, so a mention of s.7z elsewhere in the dump
    // does not count.
    EXPECT_NE(dump.substr(row, dump.find('\n', row) - row).find("s.7z"), std::string::npos);
    // Filling the page must not extract anything yet.
    EXPECT_FALSE(fs::exists(dir + "top"));

    // Taken after the first start and before the extraction, so a difference can only come from
    // the run that follows.
    const std::string before = ReadWholeFile(user.ConfFile());
    run.clear();
    // The folder after "-o" applies to this run only. The tree goes to OUT/top, and the saved
    // folder options must not change with it.
    run.push_back(Launch({"-ext2here", "-o", dir + "OUT", dir + "s.7z"}));
    WaitAll(run);
    EXPECT_EQ(platform::RunAndCapture({"diff", "-r", dir + "src/top", dir + "OUT/top"}).exitCode,
              0);
    const std::string after = ReadWholeFile(user.ConfFile());
    for (const std::string header :
         {"[extract to new folder]",
          "[remove redundant intermediate directory (a single directory in output root) on "
          "\"Extract to new folder\" operations]"})
        EXPECT_EQ(ConfValue(after, header), ConfValue(before, header)) << header;
}

} // namespace

} // namespace multi_selection_tests
