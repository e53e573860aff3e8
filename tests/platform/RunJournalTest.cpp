#include "platform/RunJournal.h"

#include "platform/FileSystem.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace run_journal_tests {

namespace {

namespace fs = std::filesystem;

// A private runtime folder of the test's own, so the journal is the test's.
class RunJournal : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        saved_ = old ? old : "";
        ::chmod(runtime_.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }

    size_t RecordFiles() const {
        size_t count = 0;
        std::error_code ignored;
        for (const auto& item : fs::directory_iterator(platform::JournalFolder(), ignored)) {
            (void)item;
            ++count;
        }
        return count;
    }

    testing_support::TempFolder runtime_;
    std::string saved_;
};

} // namespace

TEST_F(RunJournal, ARecordOfALivingRunIsLeftAloneAndGoesWhenDone) {
    {
        platform::JournalEntry entry("kind", {"/a path/with\nline break", "100% sure", ""});
        ASSERT_TRUE(entry.Active());
        EXPECT_EQ(RecordFiles(), 1u);
        platform::EndedRuns ended;
        EXPECT_TRUE(ended.Records().empty()); // this process holds it
        struct stat info {};
        ASSERT_EQ(::stat(platform::JournalFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(RecordFiles(), 0u);
}

TEST_F(RunJournal, AKilledProcessLeavesItsRecordsForTheNextStart) {
    const std::string ready = runtime_.path() + "ready";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::JournalEntry first(platform::kTemporaryFileRecord, {"/x/conf.txt.Ab12Cd"});
        platform::JournalEntry second("stage", {"one"});
        second.Update("stage", {"two", "lines\nin it"});
        platform::WriteFileAtomically(ready, "");
        for (;;)
            ::pause();
    }
    ASSERT_TRUE(testing_support::WaitUntil([&] { return platform::Exists(ready); }));
    {
        platform::EndedRuns living;
        EXPECT_TRUE(living.Records().empty());
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    platform::EndedRuns ended;
    ASSERT_EQ(ended.Records().size(), 2u);
    std::map<std::string, std::vector<std::string>> byKind;
    for (const platform::JournalRecord& record : ended.Records())
        byKind[record.kind] = record.fields;
    EXPECT_EQ(byKind[platform::kTemporaryFileRecord],
              (std::vector<std::string>{"/x/conf.txt.Ab12Cd"}));
    EXPECT_EQ(byKind["stage"], (std::vector<std::string>{"two", "lines\nin it"}));
    // Another start meanwhile sees nothing: this one has taken them.
    {
        platform::EndedRuns other;
        EXPECT_TRUE(other.Records().empty());
    }
    for (const platform::JournalRecord& record : ended.Records())
        ended.Forget(record);
    EXPECT_EQ(RecordFiles(), 0u);
}

} // namespace run_journal_tests
