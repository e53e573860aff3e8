/*
 * Checks how launch inputs become a task request and how task modes, captions and the keep-open
 * decision are derived. The request tests build a TaskLaunchInputs, run FillTaskRequest and read
 * the text fields and flags it wrote; the other tests call the mode and caption functions
 * directly. Inputs and requests are local to each test, but several tests change one inputs object
 * step by step and reuse it, so their statements depend on their order.
 */
#include "tasks/TaskModes.h"

#include <gtest/gtest.h>

namespace task_modes_tests {

namespace {

// The stored row count is one more than the number of items: ExtractionOf(3, 3) stores 4, and the
// queue text expected from it is "3/3".
TaskLaunchInputs ExtractionOf(int rows, int current) {
    TaskLaunchInputs in;
    in.operation = "extract";
    in.backend = "UN7Z";
    in.extractRowCount = rows + 1;
    in.extractCurrentRow = current;
    in.extractCurrentRowPath = "/data/a.7z";
    in.extractCurrentRowSize = "1234";
    in.totalInputSize = 5000;
    in.outputPath = "/out/";
    return in;
}

TEST(TaskRequestRules, SingleItemHasNoQueueButIsFirst) {
    TaskRequest request;
    FillTaskRequest(ExtractionOf(1, 1), request);
    // One item makes no queue, so there is no "1/1". It counts as the first item but not as the
    // last.
    EXPECT_EQ(request.QueuePosition, "");
    EXPECT_EQ(request.QueueBarWidth, 0);
    EXPECT_TRUE(request.IsFirstItem);
    EXPECT_FALSE(request.IsLastItem);
    EXPECT_EQ(request.ItemSizeText, "1234");
    EXPECT_EQ(request.InputSizeText, "5000");
    EXPECT_EQ(request.InputPath, "/data/a.7z");
    EXPECT_EQ(request.ModeText, "0");
}

TEST(TaskRequestRules, ItemsOfAJobCarryPositionFlagsAndBarWidth) {
    TaskLaunchInputs in = ExtractionOf(3, 3);
    // The expected bar width of 320 equals 640 * 500 / 1000, the panel's share of the main window
    // applied to the task window.
    in.mainWindowWidth = 1000;
    in.jobPanelWidth = 500;
    in.taskWindowWidth = 640;
    in.selectedItemsSize = 77;
    TaskRequest request;
    FillTaskRequest(in, request);
    EXPECT_EQ(request.QueuePosition, "3/3");
    EXPECT_TRUE(request.IsLastItem);
    EXPECT_FALSE(request.IsFirstItem);
    EXPECT_EQ(request.QueueBarWidth, 320);
    // A selected size of 77 wins over the "1234" of the current row, which is used when no
    // selected size is set.
    EXPECT_EQ(request.ItemSizeText, "77");

    // The request is reused, so the second fill must overwrite the "3/3" and the last-item flag
    // left by the first.
    in.extractScope = "selected";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.QueuePosition, "");
    EXPECT_FALSE(request.IsLastItem);
}

TEST(TaskRequestRules, CommandLineTestIsMode1001AndBehavesAsTest) {
    TaskLaunchInputs in = ExtractionOf(1, 1);
    in.operation = "test";
    in.fromCommandLine = true;
    TaskRequest request;
    FillTaskRequest(in, request);
    EXPECT_EQ(request.ModeText, "1001");
    // Parsing splits "1001" into the plain test mode and the command line flag. Traits are looked
    // up with the parsed mode, not with the raw number.
    ParsedTaskMode parsed = ParseTaskMode(request.ModeText);
    EXPECT_EQ(parsed.mode, kModeTest);
    EXPECT_TRUE(parsed.fromCommandLine);
    EXPECT_EQ(TraitsOfMode(parsed.mode).idleWaitMs, 1);
    EXPECT_EQ(request.ActionCaption, "Test");
}

TEST(TaskRequestRules, BenchmarkHasNoInputSizeNorOutput) {
    TaskLaunchInputs in;
    in.operation = "bench";
    in.backend = "7Z";
    // Size and output path are filled in so that the "0" and "na" below show them being ignored
    // for a benchmark.
    in.totalInputSize = 99999;
    in.outputPath = "/somewhere/";
    TaskRequest request;
    FillTaskRequest(in, request);
    EXPECT_EQ(request.ModeText, "2");
    EXPECT_EQ(request.InputSizeText, "0");
    EXPECT_EQ(request.OutputPath, "na");
    EXPECT_EQ(request.QueuePosition, "");
    EXPECT_EQ(request.ActionCaption, "");
    EXPECT_EQ(request.ItemSizeText, "0");
}

TEST(TaskRequestRules, InputPathRules) {
    TaskLaunchInputs in = ExtractionOf(1, 1);
    TaskRequest request;
    in.callerTitle = "/x/title.zip";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.InputPath, "/x/title.zip");

    // The title is cleared first because it would otherwise be a candidate for the path as well.
    in.callerTitle.clear();
    in.openInText = "/y/open.7z";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.InputPath, "/y/open.7z");

    in.openInText = "<none>";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.InputPath, "/data/a.7z");

    in.backend = "ARC";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.InputPath, "na");

    // For an archive operation even a caller title does not become the input path.
    in.operation = "archive";
    in.backend = "7Z";
    in.callerTitle = "/x/title.zip";
    FillTaskRequest(in, request);
    EXPECT_EQ(request.InputPath, "na");
}

TEST(TaskModeRules, ModeChoiceOrder) {
    EXPECT_EQ(ChooseTaskMode("test", false, 0), kModeTest);
    EXPECT_EQ(ChooseTaskMode("list", false, 2), kModeQuietListing);
    EXPECT_EQ(ChooseTaskMode("list", true, 2), kModeListing);
    // The operation is decided before the console setting: the same true and 1 give an extraction
    // its own console.
    EXPECT_EQ(ChooseTaskMode("bench", true, 1), kModeBenchmark);
    EXPECT_EQ(ChooseTaskMode("extract", true, 1), kModeOwnConsole);
    EXPECT_EQ(ChooseTaskMode("archive", true, 2), kModeFullReport);
    // Text that is not a number gives 0, which is also the mode text of an ordinary extraction, so
    // a caller cannot tell the two apart by the mode.
    EXPECT_EQ(ParseTaskMode("abc").mode, 0);
    EXPECT_EQ(TraitsOfMode(kModeBenchmark).readSize, 32);
    EXPECT_EQ(TraitsOfMode(kModeOwnConsole).readSize, 0);
    EXPECT_FALSE(TraitsOfMode(kModeQuietListing).fullReport);
    EXPECT_EQ(PriorityCaption(0), "Real time");
    EXPECT_EQ(PriorityCaption(3), "Idle");
    EXPECT_EQ(PriorityCaption(4), "");
}

TEST(TaskModeRules, KeepOpenTable) {
    struct Case {
        int level;
        int32_t exitCode;
        int mode;
        bool keep;
    };
    // A case can stay open because of its exit code or its mode: at level 3, mode 1 closes after
    // code 0, while mode 0 stays open after code 1. Level 4 closes even after code 2. Level 9
    // gives the same answers as level 1 for modes 0 and 1.
    const Case cases[] = {
        {0, 0, 0, true},  {1, 0, 0, false}, {1, 0, 1, true}, {2, 0, 1, true},  {2, 0, 5, true},
        {2, 2, 0, true},  {3, 0, 1, false}, {3, 0, 5, true}, {3, 0, 2, true},  {3, 1, 0, true},
        {4, 2, 0, false}, {4, 0, 5, false}, {9, 0, 1, true}, {9, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskKeepsWindowOpen(c.level, c.exitCode, c.mode), c.keep)
            << "level " << c.level << " code " << c.exitCode << " mode " << c.mode;
}

TEST(TaskModeRules, ActionCaptions) {
    TaskLaunchInputs in;
    in.operation = "archive";
    in.archiveActionText = "Add (replace)";
    EXPECT_EQ(ComposeActionCaption(in), "Add (replace)");
    in.archiveActionText = "new archive";
    EXPECT_EQ(ComposeActionCaption(in), "");
    in.operation = "convert";
    EXPECT_EQ(ComposeActionCaption(in), "Extract");

    in.operation = "extract";
    in.overwriteText = "Overwrite existing files";
    EXPECT_EQ(ComposeActionCaption(in), "Overwrite existing files");
    // The flags are never reset, so each later one has to outrank those before it: move over the
    // overwrite text, quick folder over move, smart folder over quick.
    in.extractThenMove = true;
    EXPECT_EQ(ComposeActionCaption(in), "Extract");
    in.quickNewFolder = true;
    EXPECT_EQ(ComposeActionCaption(in), "Extract in new folder");
    in.smartNewFolder = true;
    EXPECT_EQ(ComposeActionCaption(in), "Smart new folder");
    in.operation = "list";
    EXPECT_EQ(ComposeActionCaption(in), "List");
    in.operation = "info";
    EXPECT_EQ(ComposeActionCaption(in), "");
}

} // namespace

} // namespace task_modes_tests
