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
    // Refused runs are listed too, because the hook stores the scope before it looks at the code.
    // The size therefore also serves as the run counter.
    std::vector<std::string> scopes;
    std::vector<std::string> tested;
    int wipes = 0;
    int keptMessages = 0;
    int questions = 0;
};

// The codes are copied into the lambda, so a caller may pass a braced temporary.
ArchiveJobHooks Hooks(JobRecord& record, const std::vector<int>& codes, bool stopBefore2 = false) {
    ArchiveJobHooks hooks;
    hooks.buildAndRun = [&record, codes](const std::string& scope, std::string& out, int& code) {
        record.scopes.push_back(scope);
        const size_t i = record.scopes.size() - 1;
        // Runs beyond the end of the list succeed: with {0}, the second and later runs also give
        // 0.
        const int result = i < codes.size() ? codes[i] : 0;
        // A refusal is the hook's own return value, and out and code stay untouched. A tool that
        // ran and failed returns 0 here and reports its result through code.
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
        // True only while exactly one scope is recorded, so a check made before the first run does
        // not stop the job.
        return stopBefore2 && record.scopes.size() == 1;
    };
    hooks.inputSummary = [](int& count) {
        count = 3;
        return std::string("a\r\nb\r\nc");
    };
    hooks.askYesNo = [&record](const std::string&) {
        // The answer is always yes, so a wipe that does not happen comes from the job's own rule
        // and not from a declined question.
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
    // A failure does not end the job: with {0, 2, 0} the third archive is still built, giving 3
    // runs. Its inputs stay, so there are no wipes, no question and one message. Only the stop
    // marker cuts the runs, to 1.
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
    // Four rows without separate still make a single run, under the scope "all".
    EXPECT_EQ(record.scopes, std::vector<std::string>({"all"}));
    EXPECT_EQ(record.tested, std::vector<std::string>({"/o/all.7z"}));
    EXPECT_FALSE(result.waitForEachTask);
    EXPECT_EQ(result.CreationBuildResult, 0);

    // With one row, only deleteInputs differs between the next two jobs, and it alone turns
    // waiting on.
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
    // Both builds give 0, so the 2 in lastExitCode can only come from the test hook.
    hooks.testArchive = [](const std::string&) { return 2; };
    const create::ArchiveJobResult tested = create::RunArchiveJob(Separate(2), hooks);
    EXPECT_TRUE(tested.failed);
    EXPECT_FALSE(tested.inputsDeleted);
    EXPECT_EQ(tested.lastExitCode, 2);
}

} // namespace

namespace {

// "TAR before": the TAR stage, then the format on the TAR. The TAR goes once it is compressed,
// and the inputs are deleted at the job's end, only when the archive made of the TAR is whole:
// never after the TAR alone.
TEST(ArchiveJob, TarStageFailureEndsTheJobAndInputsGoOnlyAfterTheArchive) {
    struct Case {
        int tarCode;
        int compressCode;
        bool deleteInputs;
        bool compressed, failed, removed, wiped;
        int keptMessages; // "original files will not be deleted" said by the job
    };
    const std::vector<Case> cases = {
        {0, 0, true, true, false, true, true, 0},   // all good: the TAR goes, then the inputs
        {2, 0, true, false, true, false, false, 0}, // TAR failed: its own error said it
        {0, 2, true, true, true, true, false, 1},   // compression failed: the inputs stay
        {0, 1, false, true, true, true, false, 0},  // no deletion asked: nothing said
    };
    for (const Case& test : cases) {
        JobRecord record;
        ArchiveJobHooks hooks = Hooks(record, {test.compressCode});
        std::vector<std::string> removed;
        // Starts true so that cases without a wipe pass the check; only the wipe hook can turn it
        // false.
        bool compressedBeforeWipe = true;
        hooks.runTarPrepass = [&](std::string& tar) {
            tar = "/o/data.tar";
            return test.tarCode;
        };
        hooks.removeFile = [&](const std::string& path) { removed.push_back(path); };
        // Replaces the counting hook, so it has to raise wipes itself. At the moment of the wipe,
        // the compression run and the removal of the TAR must both be on record.
        hooks.wipeInputs = [&](int) {
            compressedBeforeWipe = !record.scopes.empty() && !removed.empty();
            ++record.wipes;
        };
        ArchiveJobOptions options;
        options.tarBefore = true;
        options.deleteInputs = test.deleteInputs;
        options.noConfirm = true;
        options.dataRows = 1;
        const create::ArchiveJobResult result = create::RunArchiveJob(options, hooks);
        const std::string label = std::to_string(test.tarCode) + "/" +
                                  std::to_string(test.compressCode) + "/" +
                                  std::to_string(test.deleteInputs);
        EXPECT_EQ(!record.scopes.empty(), test.compressed) << label;
        EXPECT_EQ(result.failed, test.failed) << label;
        // The TAR goes even when its compression failed: 0/2/1 removes it but keeps the inputs.
        // After a failed TAR stage nothing is removed.
        EXPECT_EQ(removed, test.removed ? std::vector<std::string>{"/o/data.tar"}
                                        : std::vector<std::string>{})
            << label;
        EXPECT_EQ(result.inputsDeleted, test.wiped) << label;
        EXPECT_EQ(record.wipes, test.wiped ? 1 : 0) << label;
        EXPECT_TRUE(compressedBeforeWipe) << label;
        EXPECT_EQ(record.keptMessages, test.keptMessages) << label;
        // Compression never ran in this case, so the job's last code is that of the TAR stage, 2.
        if (test.tarCode != 0) {
            EXPECT_EQ(result.lastExitCode, test.tarCode);
        }
    }
}

} // namespace

} // namespace archive_job_tests
