// The archive page's roads that write a script (its Console's "Launch task", a saved script, a
// schedule whose line runs under cron's bare environment) make the archive OK makes, checked
// from outside with the built program, real tools and real windows offscreen. Each road names
// the archive when it runs, by OK's rule: with the user's own file where the archive or its TAR
// goes, each road run twice leaves the user's file as it was and makes "D - 1" after "D", as OK
// does. With another run holding the archive's writer lock, every road is refused in OK's words
// and leaves the archive as it was; an archive reached through a link is changed at its target,
// the link staying a link.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"
#include "tasks/TaskSchedules.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace archive_script_roads_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using Tree = std::map<std::string, std::string>;

// The items of a folder but the writer locks a run leaves beside an archive.
Tree Items(const std::string& folder) {
    Tree items;
    for (const auto& [name, item] : testing_support::TreeSnapshot(folder))
        if (!platform::IsWriterLockName(name)) items[name] = item;
    return items;
}

// The roads that write a script, each into a folder of its own, and what they leave there.
enum class Road {
    Launch,
    Saved,
    Scheduled
};

const char* NameOf(Road road) {
    return road == Road::Launch ? "launched" : road == Road::Saved ? "saved" : "scheduled";
}

// The command cron runs for the schedule's script: the line's command, under cron's bare
// environment (no display, no XDG folders, cron's PATH).
platform::ProcessOutcome RunAsCronDoes(const std::string& script, const std::string& home,
                                       const std::string& folder) {
    ScheduleRequest daily;
    daily.kind = int(ScheduleKind::Daily);
    ScheduleStatus status = ScheduleStatus::Created;
    const std::string line = CronLine(daily, script, 0, status);
    std::string command = line;
    for (int field = 0; field < 5; ++field)
        command = command.substr(command.find(' ') + 1);
    return platform::RunAndCapture({"/usr/bin/env", "-i", "HOME=" + home, "LOGNAME=root",
                                    "SHELL=/bin/sh", "PATH=/usr/bin:/bin", "/bin/sh", "-c",
                                    command},
                                   {}, folder);
}

// A scratch user whose archive page holds the folder D, and the folder each road writes into.
class ArchivePageRoads {
public:
    ArchivePageRoads() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        testing_support::WriteScratchFile(dir + "D/a.txt", "alpha");
        testing_support::WriteScratchFile(dir + "D/sub/b.txt", "beta");
        for (Road road : {Road::Launch, Road::Saved, Road::Scheduled})
            fs::create_directories(Out(road));
    }
    std::string Out(Road road) const { return dir + NameOf(road) + "/"; }
    std::string Saved() const { return dir + "saved.sh"; }
    std::string Scheduled() const { return user.ConfFolder() + "Scheduled scripts/roads.sh"; }

    // The page set by pageSteps, then each road with its Output: the Launch task run launches
    // times (each answered by answer), the script saved, the schedule made ("On login", so that
    // no crontab is touched; cron runs its script as it runs any).
    app_test::ProgramEnd RunRoads(const std::string& pageSteps, const std::string& name,
                                  int launches, const std::string& answer = "") const {
        std::string steps = "waitfor StringGridAdd[1]; " + pageSteps +
                            "set EditAddName=" + Out(Road::Launch) + name +
                            "; click LabelTitleAdd3; ";
        for (int launch = 0; launch < launches; ++launch)
            steps += "click BtnPjLaunchAdd; " + answer;
        steps += "click LabelTitleAdd1; set EditAddName=" + Out(Road::Saved) + name +
                 "; click LabelTitleAdd3; file " + Saved() + "; click BtnPjSaveAdd; waitfor file " +
                 Saved() + "; click LabelTitleAdd1; set EditAddName=" + Out(Road::Scheduled) +
                 name +
                 "; click LabelTitleAdd4; set schedaddname=roads; set schedaddschedule=6; click "
                 "BSchedule; waitfor FormDlg/bok; click bok; close";
        return app_test::RunToEnd({.arguments = {"-add2archive", dir + "D/"},
                                   .folder = dir,
                                   .steps = steps,
                                   .limitSeconds = 240});
    }

    // The script a road saved, run as a user or cron runs it.
    platform::ProcessOutcome RunScript(Road road) const {
        if (road == Road::Scheduled) return RunAsCronDoes(Scheduled(), user.root().path(), dir);
        return platform::RunAndCapture({"sh", Saved()}, {}, dir);
    }

    app_test::ScratchUser user;
    std::string dir = user.root().path() + "w/";
};

// The names an archive holds, as its own tool lists them.
std::string Listing(const std::string& archive) {
    const bool zst = archive.ends_with(".zst");
    const bool gz = archive.ends_with(".gz");
    const std::string unpack = zst ? "zstd -dc" : gz ? "gzip -dc" : "";
    const std::vector<std::string> words =
        unpack.empty()
            ? std::vector<std::string>{"7zz", "l", "-ba", archive}
            : std::vector<std::string>{"sh", "-c", unpack + " \"$1\" | tar -t", "sh", archive};
    return platform::RunAndCapture(words).output;
}

struct NamingCase {
    const char* what;
    std::string pageSteps;         // the Type and "TAR before"
    std::string mine;              // the user's file the archive or its TAR would meet
    std::vector<std::string> made; // the archives two runs make
};

void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << c.what;
}

class ArchiveScriptNaming : public ::testing::TestWithParam<NamingCase> {};

} // namespace

// Each road run twice, the user's file in place: the file stays as it was, and the archives
// take OK's names, each holding the folder.
TEST_P(ArchiveScriptNaming, EachRoadRunTwiceLeavesTheUsersFileAndTakesOksNames) {
    const NamingCase& c = GetParam();
    const ArchivePageRoads roads;
    // The Launch task meets the user's file when it runs; the scripts meet it when they run,
    // after they were saved.
    testing_support::WriteScratchFile(roads.Out(Road::Launch) + c.mine, "the user's own");
    const app_test::ProgramEnd ended = roads.RunRoads(c.pageSteps, "D", 2);
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
    for (Road road : {Road::Saved, Road::Scheduled}) {
        SCOPED_TRACE(NameOf(road));
        testing_support::WriteScratchFile(roads.Out(road) + c.mine, "the user's own");
        for (int run = 0; run < 2; ++run) {
            const platform::ProcessOutcome ran = roads.RunScript(road);
            EXPECT_EQ(ran.exitCode, 0) << ran.output;
        }
    }
    for (Road road : {Road::Launch, Road::Saved, Road::Scheduled}) {
        SCOPED_TRACE(NameOf(road));
        const Tree items = Items(roads.Out(road));
        std::vector<std::string> names;
        for (const auto& [name, item] : items)
            names.push_back(name);
        std::vector<std::string> expected = c.made;
        expected.push_back(c.mine);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(items.count(c.mine) ? items.at(c.mine) : "", "file:the user's own");
        for (const std::string& made : c.made) {
            const std::string listed = Listing(roads.Out(road) + made);
            EXPECT_NE(listed.find("D/a.txt"), std::string::npos) << made << "\n" << listed;
            EXPECT_NE(listed.find("D/sub/b.txt"), std::string::npos) << made << "\n" << listed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    UsersFileInTheWay, ArchiveScriptNaming,
    ::testing::Values(NamingCase{"ZstdTarBefore",
                                 "set cbType=16; set CheckBoxTarBefore=1; ",
                                 "D.tar",
                                 {"D - 1.tar.zst", "D.tar.zst"}},
                      NamingCase{"GZipTarBefore",
                                 "set cbType=5; set CheckBoxTarBefore=1; ",
                                 "D.tar",
                                 {"D - 1.tar.gz", "D.tar.gz"}},
                      NamingCase{"SevenZip", "set cbType=0; ", "D.7z", {"D - 1.7z", "D - 2.7z"}}),
    [](const auto& info) { return std::string(info.param.what); });

// With "add (if archive exists)" the page adds to the archive of that name, as OK does; while
// another process holds the archive's writer lock, every road is refused with OK's words and
// code and the archive stays as it was; released, the saved and scheduled scripts add to it.
TEST(ArchiveScriptWriterLock, EveryRoadIsRefusedWhileAnotherRunWritesTheArchive) {
    const ArchivePageRoads roads;
    std::map<Road, std::string> before;
    for (Road road : {Road::Launch, Road::Saved, Road::Scheduled}) {
        testing_support::WriteScratchFile(roads.Out(road) + "old.txt", "old");
        ASSERT_EQ(
            platform::RunAndCapture({"7zz", "a", "-bd", "t.7z", "old.txt"}, {}, roads.Out(road))
                .exitCode,
            0);
        fs::remove(roads.Out(road) + "old.txt");
        before[road] = ReadWholeFile(roads.Out(road) + "t.7z");
    }
    const auto hold = [&roads] {
        std::vector<std::unique_ptr<platform::ArchiveWriter>> held;
        for (Road road : {Road::Launch, Road::Saved, Road::Scheduled})
            held.push_back(std::make_unique<platform::ArchiveWriter>(roads.Out(road) + "t.7z"));
        return held;
    };
    {
        const auto held = hold();
        for (const auto& writer : held)
            ASSERT_EQ(writer->Result(), platform::ArchiveWriter::State::Held);
        const app_test::ProgramEnd ended = roads.RunRoads(
            "set cbType=0; set ComboBox7zFun=1; ", "t", 1, "waitfor FormDlg/bok; click bok; ");
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        EXPECT_NE(ended.errors.find("dialog: Error: " + roads.Out(Road::Launch) +
                                    "t.7z is being rewritten by another run"),
                  std::string::npos)
            << ended.errors;
        for (Road road : {Road::Saved, Road::Scheduled}) {
            SCOPED_TRACE(NameOf(road));
            const platform::ProcessOutcome ran = roads.RunScript(road);
            EXPECT_EQ(ran.exitCode, 2) << ran.output;
            EXPECT_NE(ran.output.find(roads.Out(road) + "t.7z is being rewritten by another run"),
                      std::string::npos)
                << ran.output;
        }
        for (Road road : {Road::Launch, Road::Saved, Road::Scheduled})
            EXPECT_EQ(ReadWholeFile(roads.Out(road) + "t.7z"), before[road]) << NameOf(road);
    }
    for (Road road : {Road::Saved, Road::Scheduled}) {
        SCOPED_TRACE(NameOf(road));
        const platform::ProcessOutcome ran = roads.RunScript(road);
        EXPECT_EQ(ran.exitCode, 0) << ran.output;
        const std::string listed = Listing(roads.Out(road) + "t.7z");
        EXPECT_NE(listed.find("old.txt"), std::string::npos) << listed;
        EXPECT_NE(listed.find("D/a.txt"), std::string::npos) << listed;
        EXPECT_EQ(Items(roads.Out(road)).size(), 1u);
    }
}

// An archive reached through the user's own link: every road adds to the archive the link leads
// to, as OK does, and the link stays a link.
TEST(ArchiveScriptWriterLock, AnArchiveThroughALinkStaysALink) {
    const ArchivePageRoads roads;
    std::map<Road, std::string> real;
    for (Road road : {Road::Launch, Road::Saved, Road::Scheduled}) {
        real[road] = roads.dir + "real-" + NameOf(road) + "/";
        testing_support::WriteScratchFile(real[road] + "old.txt", "old");
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "t.7z", "old.txt"}, {}, real[road])
                      .exitCode,
                  0);
        fs::remove(real[road] + "old.txt");
        fs::create_symlink(real[road] + "t.7z", roads.Out(road) + "t.7z");
    }
    const app_test::ProgramEnd ended =
        roads.RunRoads("set cbType=0; set ComboBox7zFun=1; ", "t", 1);
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
    for (Road road : {Road::Saved, Road::Scheduled}) {
        SCOPED_TRACE(NameOf(road));
        const platform::ProcessOutcome ran = roads.RunScript(road);
        EXPECT_EQ(ran.exitCode, 0) << ran.output;
    }
    for (Road road : {Road::Launch, Road::Saved, Road::Scheduled}) {
        SCOPED_TRACE(NameOf(road));
        EXPECT_EQ(Items(roads.Out(road)), (Tree{{"t.7z", "link:" + real[road] + "t.7z"}}));
        const std::string listed = Listing(real[road] + "t.7z");
        EXPECT_NE(listed.find("old.txt"), std::string::npos) << listed;
        EXPECT_NE(listed.find("D/a.txt"), std::string::npos) << listed;
    }
}

} // namespace archive_script_roads_tests
