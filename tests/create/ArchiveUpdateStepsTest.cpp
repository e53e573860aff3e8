#include "create/ArchiveUpdate.h"
#include "platform/ChildProcess.h"
#include "platform/RunJournal.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace archive_update_steps_tests {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStaging = "abc123.qtmpdir";

// One change to the archive, made with 7-Zip as the update's steps or the user make it.
struct Change {
    std::string verb; // "rn": a to b; "add": the file a with the text b; "d": a deleted
    std::string a, b;
};

class ArchiveUpdateSteps : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.path();
        archive = dir + "t.7z";
    }

    void Run(const std::vector<std::string>& words, const std::string& in) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, in);
        ASSERT_EQ(run.exitCode, 0) << words[1] << " " << run.output;
    }

    void Apply(const Change& change) {
        if (change.verb == "rn") {
            Run({"7zz", "rn", "-bd", archive, change.a, change.b}, dir);
            return;
        }
        if (change.verb == "d") {
            Run({"7zz", "d", "-bd", archive, change.a}, dir);
            return;
        }
        const std::string source = dir + "add" + std::to_string(++adds) + "/";
        testing_support::WriteScratchFile(source + change.a, change.b);
        Run({"7zz", "a", "-bd", archive, change.a}, source);
    }

    // The root a.txt and docs/b.txt, as the user's archive holds them before the update.
    void MakeArchive() {
        fs::remove(archive);
        Apply({"add", "a.txt", "old root\n"});
        Apply({"add", "docs/b.txt", "bee\n"});
    }

    // The archive's paths with their contents ("" for folders), read back by 7-Zip.
    std::map<std::string, std::string> Contents() {
        const std::string out = dir + "x" + std::to_string(++extractions) + "/";
        Run({"7zz", "x", "-bd", "-o" + out, archive}, dir);
        std::map<std::string, std::string> items;
        for (auto it = fs::recursive_directory_iterator(out); it != fs::end(it); ++it) {
            std::ifstream file(it->path(), std::ios::binary);
            items[it->path().string().substr(out.size())] =
                it->is_directory() ? "" : std::string(std::istreambuf_iterator<char>(file), {});
        }
        return items;
    }

    testing_support::TempFolder folder;
    std::string dir, archive;
    int adds = 0, extractions = 0;
};

} // namespace

// An update of docs/ killed at each of its steps, the step under way done or not (the record is
// written after each step): a start puts the archive right from the recorded step, redoing what
// is missing and nothing that was done; an archive written by anyone else since is left as it is.
TEST_F(ArchiveUpdateSteps, AKilledUpdateIsPutRightFromItsLastRecordedStep) {
    const std::string staged = std::string(kStaging) + "/a.txt";
    const std::map<std::string, std::string> untouched = {
        {"a.txt", "old root\n"}, {"docs", ""}, {"docs/b.txt", "bee\n"}};
    const std::map<std::string, std::string> added = {{"a.txt", "old root\n"},
                                                      {"docs", ""},
                                                      {"docs/a.txt", "new content\n"},
                                                      {"docs/b.txt", "bee\n"}};
    // The user's own a.txt stays, and what the killed update had moved aside stays where it is.
    const std::map<std::string, std::string> usersKept = {{"a.txt", "the user's\n"},
                                                          {kStaging, ""},
                                                          {staged, "old root\n"},
                                                          {"docs", ""},
                                                          {"docs/b.txt", "bee\n"}};
    struct Case {
        const char* name;
        std::vector<Change> recorded; // the steps done and recorded before the kill
        const char* phase;
        std::vector<Change> since; // the step under way, or the user's change after the kill
        std::map<std::string, std::string> expected;
        bool changed = false;
        // What the start knows of the files the killed runs' 7-Zip wrote the archive through.
        enum {
            Unknown,
            NotTheArchive,
            TheArchive
        } ownWrites = Unknown;
    };
    const Change aside{"rn", "a.txt", staged};
    const Change add{"add", "a.txt", "new content\n"};
    const std::vector<Case> cases = {
        {"moving aside, before the move", {}, create::kPhaseAside, {}, untouched},
        {"moving aside, the move done", {}, create::kPhaseAside, {aside}, untouched},
        {"adding, before the add", {aside}, create::kPhaseAdding, {}, untouched},
        {"adding, the add done", {aside}, create::kPhaseAdding, {add}, added},
        {"adding over a docs/a.txt",
         {{"add", "docs/a.txt", "older\n"}, aside},
         create::kPhaseAdding,
         {add},
         added},
        {"placing, the rename done",
         {aside, add},
         create::kPhasePlacing,
         {{"rn", "a.txt", "docs/a.txt"}},
         added},
        {"placing, the rename not done, the user's a.txt added since",
         {aside, add},
         create::kPhasePlacing,
         {{"add", "a.txt", "the user's\n"}},
         usersKept,
         true},
        {"placing over a docs/a.txt, the older one deleted",
         {{"add", "docs/a.txt", "older\n"}, aside, add},
         create::kPhaseClearing,
         {{"d", "docs/a.txt", ""}},
         added},
        {"placing over a docs/a.txt, the rename done",
         {{"add", "docs/a.txt", "older\n"}, aside, add},
         create::kPhaseClearing,
         {{"d", "docs/a.txt", ""}, {"rn", "a.txt", "docs/a.txt"}},
         added},
        {"adding, the add done, its file known",
         {aside},
         create::kPhaseAdding,
         {add},
         added,
         false,
         Case::TheArchive},
        {"adding, the user's a.txt added since a killed add",
         {aside},
         create::kPhaseAdding,
         {{"add", "a.txt", "the user's\n"}},
         usersKept,
         true,
         Case::NotTheArchive},
        {"putting back, the rename done",
         {aside},
         create::kPhaseBack,
         {{"rn", staged, "a.txt"}},
         untouched},
        {"putting back, the user's a.txt added since",
         {aside},
         create::kPhaseBack,
         {{"add", "a.txt", "the user's\n"}},
         usersKept,
         true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        MakeArchive();
        for (const Change& change : item.recorded)
            Apply(change);
        create::StagingRecord killed;
        killed.archive = archive;
        killed.stagingName = kStaging;
        killed.folder = "docs/";
        killed.phase = item.phase;
        killed.inputs = {"a.txt"};
        killed.staged = {"a.txt"};
        killed.stamp = create::StampOf(archive);
        // Read back as a start reads it.
        create::StagingRecord record;
        ASSERT_TRUE(create::ParseStagingRecord(create::kArchiveUpdateRecord,
                                               create::StagingRecordFields(killed), record));
        EXPECT_EQ(record.stamp, killed.stamp);
        for (const Change& change : item.since)
            Apply(change);

        // A file the killed add made, kept so that no later file takes its identity.
        std::ofstream(dir + "killed-add") << "killed";
        std::vector<platform::FileIdentity> ownWrites;
        if (item.ownWrites == Case::NotTheArchive)
            ownWrites.push_back(platform::IdentityOf(dir + "killed-add"));
        if (item.ownWrites == Case::TheArchive) ownWrites.push_back(platform::IdentityOf(archive));

        std::vector<create::StagingRecord> written;
        const create::UndoOutcome outcome = create::UndoArchiveStaging(
            "7zz", record,
            [&](const create::StagingRecord& step) {
                written.push_back(step);
                return true;
            },
            ownWrites);
        fs::remove(dir + "killed-add");
        EXPECT_FALSE(outcome.unreadable);
        EXPECT_EQ(outcome.changed, item.changed);
        EXPECT_EQ(outcome.steps.left, "");
        EXPECT_EQ(Contents(), item.expected);
        if (item.changed) {
            EXPECT_TRUE(written.empty());
        } else {
            // Each step was recorded with the archive as it left it.
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(written.back().phase, create::kPhaseBack);
            EXPECT_EQ(written.back().done, 1u);
            EXPECT_EQ(written.back().stamp, create::StampOf(archive));
        }
    }
}

// A record of an earlier build, which wrote no steps: its "run" phase puts the added entries into
// the folder and the staged ones back, as that build did.
TEST_F(ArchiveUpdateSteps, ARecordOfAnEarlierBuildIsStillPutRight) {
    MakeArchive();
    const std::string staged = std::string(kStaging) + "/a.txt";
    Apply({"rn", "a.txt", staged});
    Apply({"add", "a.txt", "new content\n"});
    create::StagingRecord record;
    ASSERT_TRUE(create::ParseStagingRecord(
        create::kArchiveStagingRecord, {archive, kStaging, "docs/", "run", "1", "a.txt", "a.txt"},
        record));
    const create::UndoOutcome outcome = create::UndoArchiveStaging(
        "7zz", record, [](const create::StagingRecord&) { return true; });
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.txt", "old root\n"},
                                                              {"docs", ""},
                                                              {"docs/a.txt", "new content\n"},
                                                              {"docs/b.txt", "bee\n"}}));
}

} // namespace archive_update_steps_tests
