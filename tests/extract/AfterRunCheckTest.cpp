// The listing that checks what an extraction wrote, once its tool has ended: it runs away from
// the window's thread with the busy window's words and Stop, its tool started on the window's
// thread (where a start may ask a question), and a Stop during it delivers nothing unchecked.
#include "extract/ExtractJob.h"
#include "extract/UnfinishedEntries.h"
#include "platform/ChildProcess.h"
#include "platform/StartQuestion.h"
#include "support/DamagedArchives.h"
#include "support/ExtractTools.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace after_run_check_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::Tool;

// The test's thread stands in for the window's: long work runs on a worker while this thread
// runs the steps the work hands back to it, as the window's thread does under the busy window.
// Its Stop is pressed once stopWhen holds.
class WindowThreadStandIn {
public:
    std::function<bool()> stopWhen;
    std::vector<std::string> said; // what each piece of long work said it was doing

    extract::WorkAwayFromWindow Hooks() {
        return {[this](const std::string& doing, std::atomic<bool>& stop,
                       const std::function<void()>& work) { Away(doing, stop, work); },
                [this](const std::function<void()>& step) { OnWindow(step); }};
    }

    bool OnWindowThread() const { return std::this_thread::get_id() == window_; }

private:
    void Away(const std::string& doing, std::atomic<bool>& stop,
              const std::function<void()>& work) {
        said.push_back(doing);
        bool done = false;
        std::thread worker([&] {
            work();
            const std::lock_guard<std::mutex> lock(mutex_);
            done = true;
            changed_.notify_all();
        });
        // Well inside the test's time: a listing that is never stopped is stopped then.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done) {
            while (!steps_.empty()) {
                const std::function<void()>* step = steps_.front();
                steps_.pop_front();
                lock.unlock();
                (*step)();
                lock.lock();
                ++ran_;
                changed_.notify_all();
            }
            if (!stop && ((stopWhen && stopWhen()) || std::chrono::steady_clock::now() > deadline))
                stop = true;
            changed_.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        worker.join();
    }

    void OnWindow(const std::function<void()>& step) {
        if (OnWindowThread()) {
            step();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        steps_.push_back(&step);
        const uint64_t ticket = ++posted_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return ran_ >= ticket; });
    }

    const std::thread::id window_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<const std::function<void()>*> steps_;
    uint64_t posted_ = 0, ran_ = 0;
};

// A folder of tools as the build's, but for one whose listing, once armed, stands still as it
// starts (as one that never ends would) after writing its process group to held.
struct StandInTools {
    std::string bin, armed, held;

    StandInTools(const std::string& folder, const std::string& tool, const std::string& listWord) {
        bin = folder + "bin/";
        armed = folder + "armed";
        held = folder + "held";
        const std::string built = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
        fs::create_directories(bin);
        for (const auto& item : fs::directory_iterator(built))
            if (item.path().filename() != tool)
                fs::create_symlink(item.path(), bin + item.path().filename().string());
        fs::create_directories(bin + tool);
        testing_support::WriteFakeProgram(
            bin + tool + "/" + tool,
            "real='" + built + tool + "/" + tool + "'\nif [ -e '" + armed + "' ] && [ \"$1\" = '" +
                listWord + "' ]; then\n  cut -d' ' -f5 /proc/$$/stat > '" + held + ".part'; mv '" +
                held + ".part' '" + held + "'; kill -STOP $$\nfi\nexec \"$real\" \"$@\"\n");
    }

    void Arm() const { std::ofstream(armed) << "armed"; }
    bool Held() const { return fs::exists(held); }

    // Whether every process of the held listing's group has ended (waiting for it); any left
    // is ended here.
    bool HeldGroupGone() const {
        const pid_t group = pid_t(std::stol(testing_support::WaitForFileText(held)));
        const auto gone = [group] {
            const std::vector<testing_support::ProcessStat> live = testing_support::LiveProcesses();
            return std::none_of(live.begin(), live.end(),
                                [group](const auto& process) { return process.group == group; });
        };
        if (testing_support::WaitUntil(gone)) return true;
        ::kill(-group, SIGKILL);
        return false;
    }
};

// Each start of a program whose second word is the listing's: on which thread, in which task.
struct ListingStart {
    bool onWindowThread;
    uint64_t task;
};

} // namespace

// Every road whose run is checked by a listing of its archive: zpaq and cabextract, listed after
// every run, since they end with 0 when a write fails; a compressed TAR read through a pipe, and
// a ZIP, listed after a failed run. Checked as it should be, the listing goes away from the
// window's thread under the words "Checking the entries of NAME", and its tool starts on the
// window's thread (a zpaq key's question sees the job's task). Stopped, it delivers nothing it
// did not check: each staged file is named, said not checked, the run does not end with 0, the
// stop is said, and the listing's process group is gone.
TEST(AfterRunCheck, ListsAwayFromTheWindowAndAStopDeliversNothingUnchecked) {
    testing_support::TempFolder tmp;
    tmp.Write("s/a.txt", "alpha\n");
    tmp.Write("s/b.txt", std::string(3000, 'b'));
    Tool({"zpaq", "a", tmp / "z.zpaq", "a.txt", "b.txt", "-key", "Key1"}, tmp / "s");
    Tool({"gcab", "-c", tmp / "c.cab", "a.txt", "b.txt"}, tmp / "s");
    // f1.bin whole, f2.bin cut short, f3.bin never reached.
    testing_support::MakeTruncatedTarGz(tmp / "t.tar.gz", 3, 20992 + 512 + 5000);
    // dir/f01.txt fails its CRC.
    testing_support::MakeZipWithDamagedMember(tmp / "d.zip", 3, 1, false);
    struct Case {
        const char* archive;
        const char* tool;     // the listing's tool folder
        const char* listWord; // its first word
        bool ranWell;
        const char* wholeAnyway; // a staged file the run wrote whole
    };
    const Case cases[] = {
        {"z.zpaq", "zpaq", "l", true, "a.txt"},
        {"c.cab", "cabextract", "-l", true, "a.txt"},
        {"t.tar.gz", "7z", "l", false, "f1.bin"},
        {"d.zip", "7z", "l", false, "dir/f00.txt"},
    };
    std::vector<ListingStart> starts;
    WindowThreadStandIn* window = nullptr;
    std::string listWord;
    platform::SetStartQuestion([&](const std::vector<std::string>& words) {
        if (window && words.size() > 1 && words[1] == listWord)
            starts.push_back({window->OnWindowThread(), platform::CurrentStartQuestionTask()});
        return true;
    });
    struct Reset {
        ~Reset() { platform::SetStartQuestion({}); }
    } reset;
    for (const Case& c : cases) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(c.archive) + (stopped ? ", stopped" : ", checked"));
            const std::string folder = tmp / (std::string(c.archive) + (stopped ? "-s/" : "-c/"));
            const StandInTools tools(folder, c.tool, c.listWord);
            extract::ExtractInputs in = testing_support::BuiltToolInputs();
            in.tools.BinFolder = tools.bin;
            if (std::string(c.tool) == "zpaq") in.password = "Key1";
            in.streamInnerTar = true;
            extract::ExtractJobOptions options;
            options.tools = in.tools;
            WindowThreadStandIn windowThread;
            if (stopped) windowThread.stopWhen = [&tools] { return tools.Held(); };
            extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
            std::string said;
            int ranExit = 0;
            uint64_t jobTask = 0;
            hooks.run = [&](const extract::ExtractResult& built, const extract::ToolRunView& view) {
                // The check before the run (zpaq's) is over: what lists from here on is the check
                // after it.
                if (stopped) tools.Arm();
                jobTask = platform::CurrentStartQuestionTask();
                window = &windowThread;
                listWord = c.listWord;
                const extract::ToolRun run = extract::RunBuiltCommandLeavingOut(
                    built, view.archive, in.tools, {}, windowThread.Hooks());
                window = nullptr;
                said = run.outputTail;
                ranExit = run.exitCode;
                return run;
            };
            starts.clear();
            const extract::ExtractJobResult result =
                extract::RunExtractJobItems({tmp / c.archive}, folder + "out", options, hooks);
            ASSERT_EQ(result.archives.size(), 1u);
            const extract::ArchiveOutcome& outcome = result.archives[0];
            EXPECT_EQ(windowThread.said, std::vector<std::string>{
                                             std::string("Checking the entries of ") + c.archive});
            ASSERT_FALSE(starts.empty());
            for (const ListingStart& start : starts) {
                EXPECT_TRUE(start.onWindowThread);
                EXPECT_EQ(start.task, jobTask);
                EXPECT_NE(start.task, 0u);
            }
            const std::vector<std::string>& named = outcome.failedEntries;
            const bool wholeNamed =
                std::find(named.begin(), named.end(), c.wholeAnyway) != named.end();
            if (!stopped) {
                EXPECT_EQ(outcome.succeeded, c.ranWell) << testing::PrintToString(named);
                EXPECT_FALSE(wholeNamed) << testing::PrintToString(named);
                EXPECT_EQ(said.find("not checked"), std::string::npos) << said;
                continue;
            }
            EXPECT_TRUE(tools.HeldGroupGone());
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_NE(ranExit, 0);
            EXPECT_TRUE(wholeNamed) << testing::PrintToString(named);
            EXPECT_NE(
                said.find(std::string(c.wholeAnyway) + ": not checked, its listing was stopped"),
                std::string::npos)
                << said;
            EXPECT_NE(said.find("The check of the extracted entries was stopped"),
                      std::string::npos)
                << said;
            for (const auto& [path, what] : testing_support::TreeSnapshot(folder + "out"))
                EXPECT_EQ(what, "folder") << path;
        }
    }
}

// A check made before its run watches the free room of the disk the run writes to from then
// until it checks. zpaq seeks past a run of zeros: the file it writes holds a hole. Where the
// disk kept room the file is whole and stays, also where another writer took more room than the
// hole for a while; where the disk had no room while the file was written (here: filled once
// zpaq wrote it, before zpaq gives it its time, as it does after its last write) the hole may be
// a write that failed: the file is left out for want of room.
TEST(AfterRunCheck, AHoleCountsAsAFailedWriteOnlyWhereTheDiskHadNoRoomWhileItWasWritten) {
    testing_support::TempFolder tmp;
    const std::string content = testing_support::RandomBytes(100000, 8) +
                                std::string(3000000, '\0') +
                                testing_support::RandomBytes(100000, 9);
    tmp.Write("s/z.bin", content);
    Tool({"zpaq", "a", tmp / "z.zpaq", "z.bin"}, tmp / "s");
    enum class Room {
        Kept,
        LessThanTheHole, // another writer left 2 MiB, less than the hole, during the run
        NoneWhileWritten,
    };
    for (const Room room : {Room::Kept, Room::LessThanTheHole, Room::NoneWhileWritten}) {
        SCOPED_TRACE(int(room));
        testing_support::SmallTmpfs disk("8m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        const std::string staging = disk.path() + ".qetmp-check/";
        fs::create_directories(staging);
        extract::ExtractResult run;
        run.Cmd = "zpaq x " + tmp / "z.zpaq" + " -to " + staging;
        run.OutDir = staging;
        run.ToolLabel = "unzpaq";
        if (room == Room::LessThanTheHole) disk.FillLeaving(2 * 1024 * 1024);
        const extract::LeaveOutCheck check = extract::MakeLeaveOutCheck(run, tmp / "z.zpaq", {});
        Tool({"zpaq", "x", tmp / "z.zpaq", "-to", staging}, tmp.path());
        struct stat written {};
        ASSERT_EQ(::stat((staging + "z.bin").c_str(), &written), 0);
        ASSERT_LT(uint64_t(written.st_blocks) * 512 + 2000000, content.size()); // a hole
        if (room == Room::LessThanTheHole) fs::remove(disk.path() + ".filler");
        if (room == Room::NoneWhileWritten) {
            disk.FillLeaving(0);
            ASSERT_EQ(::utimensat(AT_FDCWD, (staging + "z.bin").c_str(), nullptr, 0), 0);
        }

        int exitCode = 0;
        const extract::LeftOutEntries leftOut = check(exitCode, {});

        if (room != Room::NoneWhileWritten) {
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(leftOut.entries, std::vector<std::string>{});
            EXPECT_EQ(leftOut.reasons, std::vector<std::string>{});
            EXPECT_TRUE(testing_support::ReadWholeFile(staging + "z.bin") == content);
            continue;
        }
        EXPECT_EQ(exitCode, extract::kExitCutEntries);
        EXPECT_EQ(leftOut.entries, std::vector<std::string>{"z.bin"});
        EXPECT_EQ(leftOut.reasons, std::vector<std::string>{"z.bin: No space left on device"});
        EXPECT_FALSE(fs::exists(staging + "z.bin"));
    }
}

// The watch finds a spell without room only where the disk had none: from its last reading with
// room to its first with room again, and open where the disk is still full at its end. A disk
// that only had less room than a file's hole has none.
TEST(AfterRunCheck, NoRoomWatchFindsTheSpellsWithoutRoom) {
    enum class Disk {
        Roomy,
        TwoMegabytesLeft,
        FullThenFreed,
        FullToTheEnd,
    };
    for (const Disk state :
         {Disk::Roomy, Disk::TwoMegabytesLeft, Disk::FullThenFreed, Disk::FullToTheEnd}) {
        SCOPED_TRACE(int(state));
        testing_support::SmallTmpfs disk("8m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        if (state == Disk::TwoMegabytesLeft) disk.FillLeaving(2 * 1024 * 1024);
        if (state == Disk::FullThenFreed || state == Disk::FullToTheEnd) disk.FillLeaving(0);
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME, &before);
        extract::NoRoomWatch watch(disk.path());
        if (state == Disk::FullThenFreed) fs::remove(disk.path() + ".filler");
        const std::vector<extract::NoRoomSpell> spells = watch.Finish();
        timespec after{};
        ::clock_gettime(CLOCK_REALTIME, &after);

        if (state == Disk::Roomy || state == Disk::TwoMegabytesLeft) {
            EXPECT_TRUE(spells.empty());
            continue;
        }
        ASSERT_EQ(spells.size(), 1u);
        const auto within = [&](const timespec& time) {
            return std::make_pair(before.tv_sec, before.tv_nsec) <=
                       std::make_pair(time.tv_sec, time.tv_nsec) &&
                   std::make_pair(time.tv_sec, time.tv_nsec) <=
                       std::make_pair(after.tv_sec, after.tv_nsec);
        };
        EXPECT_TRUE(within(spells[0].from));
        EXPECT_EQ(spells[0].to.has_value(), state == Disk::FullThenFreed);
        if (spells[0].to) {
            EXPECT_TRUE(within(*spells[0].to));
        }
        EXPECT_EQ(watch.Finish().size(), 1u); // a later call gives the same
    }
}

// A file met a spell without room where its life, from its birth (when known) to its last
// change, reaches into it; the coarse clock of file times gets a little slack.
TEST(AfterRunCheck, AFileMetNoRoomWhereItsLifeReachesIntoASpell) {
    const auto at = [](int64_t milliseconds) {
        return timespec{time_t(1000 + milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    };
    const std::vector<extract::NoRoomSpell> spells = {{at(1000), at(2000)},
                                                      {at(5000), std::nullopt}};
    struct Case {
        std::optional<int64_t> born;
        int64_t changed;
        bool met;
    };
    const Case cases[] = {
        {0, 500, false},            // done before the first
        {0, 1500, true},            // changed during it
        {1500, 1600, true},         // all of it inside
        {0, 990, true},             // within the clock's slack
        {2500, 3000, false},        // between the two
        {2020, 3000, true},         // born within the slack of its end
        {std::nullopt, 3000, true}, // birth unknown: it may have been written in the first
        {3000, 6000, true},         // into the one that lasts to the end
        {4000, 4500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.born.value_or(-1)) + " " + std::to_string(c.changed));
        const std::optional<timespec> born =
            c.born ? std::optional<timespec>(at(*c.born)) : std::nullopt;
        EXPECT_EQ(extract::MetNoRoom(spells, born, at(c.changed)), c.met);
    }
}

} // namespace after_run_check_tests
