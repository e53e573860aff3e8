#include "create/ArchiveJob.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace archive_job_tests {

namespace {

using create::ArchiveJobHooks;
using create::ArchiveJobOptions;

// A job whose runs end with the given exit codes (-1: the builder refused), with deletion on.
struct JobRecord {
    std::vector<std::string> scopes;
    std::vector<std::string> tested;
    int wipes = 0;
    int keptMessages = 0;
    int questions = 0;
};

ArchiveJobHooks Hooks(JobRecord& record, const std::vector<int>& codes, bool stopBefore2 = false) {
    ArchiveJobHooks hooks;
    hooks.buildAndRun = [&record, codes](const std::string& scope, std::string& out, int& code) {
        record.scopes.push_back(scope);
        const size_t i = record.scopes.size() - 1;
        const int result = i < codes.size() ? codes[i] : 0;
        if (result < 0) return -1;
        out = "/o/" + scope + ".7z";
        code = result;
        return 0;
    };
    hooks.testArchive = [&record](const std::string& archive) {
        record.tested.push_back(archive);
        return 0;
    };
    hooks.takeStopAllMarker = [&record, stopBefore2] {
        return stopBefore2 && record.scopes.size() == 1;
    };
    hooks.inputSummary = [](int& count) {
        count = 3;
        return std::string("a\r\nb\r\nc");
    };
    hooks.askYesNo = [&record](const std::string&) {
        ++record.questions;
        return true;
    };
    hooks.wipeInputs = [&record](int) { ++record.wipes; };
    hooks.showOriginalsKept = [&record] { ++record.keptMessages; };
    return hooks;
}

ArchiveJobOptions Separate(int rows) {
    ArchiveJobOptions options;
    options.separate = true;
    options.deleteInputs = true;
    options.autoTest = true;
    options.dataRows = rows;
    return options;
}

TEST(ArchiveJob, InputsAreDeletedOnlyWhenEveryArchiveWasMade) {
    struct Case {
        const char* label;
        std::vector<int> codes;
        bool stop;
        int runs;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"all made", {0, 0, 0}, false, 3, true},
        {"second tool failed", {0, 2, 0}, false, 3, false},
        {"second builder refused", {0, -1, 0}, false, 3, false},
        {"stopped before the second", {0, 0, 0}, true, 1, false},
    };
    for (const Case& c : cases) {
        JobRecord record;
        const create::ArchiveJobResult result =
            create::RunArchiveJob(Separate(3), Hooks(record, c.codes, c.stop));
        EXPECT_EQ(int(record.scopes.size()), c.runs) << c.label;
        EXPECT_EQ(result.inputsDeleted, c.deleted) << c.label;
        EXPECT_EQ(record.wipes, c.deleted ? 1 : 0) << c.label;
        EXPECT_EQ(record.keptMessages, c.deleted ? 0 : 1) << c.label;
        EXPECT_EQ(record.questions, c.deleted ? 1 : 0) << c.label;
    }
}

TEST(ArchiveJob, OneArchiveForAllAndTheWaitRule) {
    JobRecord record;
    ArchiveJobOptions all;
    all.dataRows = 4;
    all.autoTest = true;
    const create::ArchiveJobResult result = create::RunArchiveJob(all, Hooks(record, {0}));
    EXPECT_EQ(record.scopes, std::vector<std::string>({"all"}));
    EXPECT_EQ(record.tested, std::vector<std::string>({"/o/all.7z"}));
    EXPECT_FALSE(result.waitForEachTask);
    EXPECT_EQ(result.CreationBuildResult, 0);

    ArchiveJobOptions one = Separate(1);
    one.deleteInputs = false;
    JobRecord second;
    EXPECT_FALSE(create::RunArchiveJob(one, Hooks(second, {0})).waitForEachTask);
    one.deleteInputs = true;
    JobRecord third;
    EXPECT_TRUE(create::RunArchiveJob(one, Hooks(third, {0})).waitForEachTask);

    // A failed test counts as a failure too.
    JobRecord failedTest;
    ArchiveJobHooks hooks = Hooks(failedTest, {0, 0});
    hooks.testArchive = [](const std::string&) { return 2; };
    const create::ArchiveJobResult tested = create::RunArchiveJob(Separate(2), hooks);
    EXPECT_TRUE(tested.failed);
    EXPECT_FALSE(tested.inputsDeleted);
    EXPECT_EQ(tested.lastExitCode, 2);
}

} // namespace

namespace {

// "TAR before": the TAR stage, then the format on the TAR; the TAR is removed unless it is the
// only copy left of deleted inputs.
TEST(ArchiveJob, TarStageFailureEndsTheJobAndTheTarFollowsTheResult) {
    struct Case {
        int tarCode;
        int compressCode;
        bool deleteInputs;
        bool compressed, failed, removed, keptMessage;
    };
    const std::vector<Case> cases = {
        {0, 0, true, true, false, true, false},  // all good: the TAR goes
        {2, 0, true, false, true, false, false}, // TAR failed: nothing compressed, nothing kept
        {0, 1, true, true, true, false, true},   // inputs gone, compression failed: TAR kept
        {0, 1, false, true, true, true, false},  // inputs still there: the TAR goes
    };
    for (const Case& test : cases) {
        JobRecord record;
        ArchiveJobHooks hooks = Hooks(record, {test.compressCode});
        std::vector<std::string> removed, errors;
        hooks.runTarPrepass = [&](std::string& tar) {
            tar = "/o/data.tar";
            return test.tarCode;
        };
        hooks.removeFile = [&](const std::string& path) { removed.push_back(path); };
        hooks.showError = [&](const std::string& text) { errors.push_back(text); };
        ArchiveJobOptions options;
        options.tarBefore = true;
        options.deleteInputs = test.deleteInputs;
        options.dataRows = 1;
        const create::ArchiveJobResult result = create::RunArchiveJob(options, hooks);
        const std::string label = std::to_string(test.tarCode) + "/" +
                                  std::to_string(test.compressCode) + "/" +
                                  std::to_string(test.deleteInputs);
        EXPECT_EQ(!record.scopes.empty(), test.compressed) << label;
        EXPECT_EQ(result.failed, test.failed) << label;
        EXPECT_EQ(!removed.empty(), test.removed) << label;
        EXPECT_EQ(errors.size(), test.keptMessage ? 1u : 0u) << label;
        if (test.keptMessage) {
            EXPECT_NE(errors[0].find("/o/data.tar"), std::string::npos);
        }
        EXPECT_EQ(record.wipes, 0) << label; // the TAR stage deletes, never the job
        if (test.tarCode != 0) {
            EXPECT_EQ(result.lastExitCode, test.tarCode);
        }
    }
}

} // namespace

} // namespace archive_job_tests
