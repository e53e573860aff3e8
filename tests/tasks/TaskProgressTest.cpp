/*
 * Checks how progress is read from a tool's output or estimated from the size of what it writes,
 * and how it is worded for the task window. ParseProgressPercent puts a percentage and step text
 * into a ProgressState, and EstimateOutputProgress then derives bar widths, labels, caption and
 * remaining time from that state, the inputs and an optional measured size. The state carries
 * values from one tick to the next, so several tests call the estimator repeatedly on the same
 * object. Some tests work on real files in a temporary folder, and one runs the bundled 7z.
 */
#include "tasks/TaskProgress.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>

namespace task_progress_tests {

namespace {

using testing_support::ReadWholeFile;

// The last percentage below 100 of a text, found independently of the parser.
int LastPercentIn(const std::string& text) {
    // -1 means that no percentage was found; the caller asserts on it. Each match overwrites the
    // one before, so the last wins, not the largest.
    int last = -1;
    std::regex percent("([0-9]{1,3})%");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), percent);
         it != std::sregex_iterator(); ++it)
        if (std::stoi((*it)[1]) < 100) last = std::stoi((*it)[1]);
    return last;
}

TEST(ParseProgressPercent, CapturedSevenZipChunkGivesNewestPercentage) {
    std::string chunk = ReadWholeFile(TESSARO_TEST_FIXTURES "/tasks/7zz-a-bsp2-stderr.bin");
    // An empty chunk would leave the state unchanged and fail further down as a wrong percentage,
    // which hides the cause.
    ASSERT_FALSE(chunk.empty());
    ProgressState state;
    ParseProgressPercent(chunk, state);
    EXPECT_EQ(state.ProgressPercent, 63);
    EXPECT_EQ(state.StepText, "");
}

TEST(ParseProgressPercent, LiveSevenZipRunGivesItsLastPercentage) {
    testing_support::TempFolder folder;
    // The input must keep 7z busy long enough to print at least one percentage below 100, or the
    // ASSERT_GE below fails.
    std::string data(6 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    folder.Write("in.bin", data);
    // -bsp2 sends the progress to the error stream, which is caught in err.txt while normal output
    // is dropped. The cd makes the relative names land in the temporary folder.
    std::string command = "cd '" + folder.path() + "' && " + TESSARO_BUILD_DIR +
                          "/res/bin/7z/7z a -mx1 -bsp2 a.7z in.bin >/dev/null 2>err.txt";
    int status = std::system(command.c_str());
    // std::system returns a wait status, so WEXITSTATUS has a meaning only after WIFEXITED has
    // held.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string chunk = ReadWholeFile(folder / "err.txt");
    int expected = LastPercentIn(chunk);
    ASSERT_GE(expected, 0) << chunk;
    ProgressState state;
    ParseProgressPercent(chunk, state);
    EXPECT_EQ(state.ProgressPercent, expected);
}

TEST(ParseProgressPercent, CarriageReturnCases) {
    struct Case {
        std::string text;
        int32_t before;
        int32_t expected;
        std::string step;
    };
    // The trailing blank belongs to the step text, because TaskSizesLine puts it directly in front
    // of "Input:".
    const std::string moving = "(Moving) ";
    // The newest usable percentage wins: 47 over 5, but 99 over a later 100, since 100 itself is
    // not taken. A backspace before the number serves as well as a carriage return.
    const Case cases[] = {
        {"\r  5% 1 + a\r 47% 3 + b", 0, 47, ""},
        {"\r 99% 9 + a\r100% 9 + a", 0, 99, ""},
        {"\r 12% 1 + x abc%", 0, 12, ""},   // three letters before "%" are skipped
        {"nothing here", 33, 33, ""},       // no percentage keeps the value
        {"\r 40% : moving", 0, 40, moving}, // ":" two places after "%"
        {"\b 63% + r.bin\b\b\b", 0, 63, ""},
        {"\r999% x", 7, 7, ""}, // out of range keeps the old value
    };
    for (const Case& c : cases) {
        ProgressState state;
        // The starting value tells "kept" from "set": 33 and 7 survive only if the parser leaves
        // the state alone.
        state.ProgressPercent = c.before;
        ParseProgressPercent(c.text, state);
        EXPECT_EQ(state.ProgressPercent, c.expected) << c.text;
        EXPECT_EQ(state.StepText, c.step) << c.text;
    }
}

TEST(ParseProgressPercent, LooksOnlyAtTheTail) {
    // The filler alone is as long as the tail, so "25%" lies wholly outside it and the old 3
    // stays.
    std::string text = "\r 25% a" + std::string(kProgressTailChars, 'x');
    ProgressState state;
    state.ProgressPercent = 3;
    ParseProgressPercent(text, state);
    EXPECT_EQ(state.ProgressPercent, 3);
    // The five characters replace the last five, so the length stays the same and the new
    // percentage ends the text.
    text.replace(text.size() - 5, 5, "\r  9%");
    ParseProgressPercent(text, state);
    EXPECT_EQ(state.ProgressPercent, 9);
}

TEST(EstimateOutputProgress, FolderOutputOfSmallArchiveSlowsDownByBand) {
    ProgressInputs in;
    in.backend = "UNZSTD";
    in.inputSize = 4000;
    in.windowWidth = 600;
    in.elapsedMs = 500;
    ProgressState state;
    std::vector<uint64_t> increments;
    uint64_t last = 0;
    // The measured size stays at 1000 throughout, so growth comes from repeated calls on one
    // state. The limit of 400 ends the loop even if the counter never gets full.
    for (int tick = 0; tick < 400 && state.PseudoProgress < kProgressFull; ++tick) {
        EstimateOutputProgress(in, uint64_t{1000}, state);
        increments.push_back(state.PseudoProgress - last);
        last = state.PseudoProgress;
    }
    // The distinct increments in order of appearance.
    std::vector<uint64_t> steps;
    // Only neighbouring repeats are merged, so a step size that came back later would appear a
    // second time.
    for (uint64_t step : increments)
        if (steps.empty() || steps.back() != step) steps.push_back(step);
    // The ratio (1000 of 4000 bytes) halves into the shown progress; the counter alone moves
    // by band.
    EXPECT_EQ(steps, (std::vector<uint64_t>{80001, 160000, 40001, 10001, 2501, 626, 1}));
    EXPECT_EQ(increments[0], 80001u);
    EXPECT_LE(state.PseudoProgress, kProgressFull);
}

TEST(EstimateOutputProgress, ModeZeroMeasuresTheTemporaryFileWhileItExists) {
    testing_support::TempFolder folder;
    std::string output = folder / "new.7z";
    // With no temporary file on disk the output path itself is returned; the ".tmp" file is chosen
    // once it exists, and then just for mode 0 with the flag set.
    EXPECT_EQ(ProgressFileToMeasure(output, 0, true), output);
    folder.Write("new.7z.tmp", std::string(5000, 'a'));
    EXPECT_EQ(ProgressFileToMeasure(output, 0, true), output + ".tmp");
    EXPECT_EQ(MeasureOutputSize(ProgressFileToMeasure(output, 0, true)), 5000u);
    EXPECT_EQ(ProgressFileToMeasure(output, 1, true), output);
    EXPECT_EQ(ProgressFileToMeasure(output, 0, false), output);
    // new.7z was never created. A missing file and a folder both give no size at all, which is
    // different from a size of 0.
    EXPECT_EQ(MeasureOutputSize(output), std::nullopt);
    EXPECT_EQ(MeasureOutputSize(folder.path()), std::nullopt);
}

TEST(EstimateOutputProgress, GrowingOutputFileShowsSizeSpeedAndRatio) {
    testing_support::TempFolder folder;
    std::string output = folder.Write("out.zst", std::string(1000, 'z'));
    ProgressInputs in;
    in.backend = "ZSTD";
    in.inputSize = 10000;
    in.outputIsFile = true;
    in.windowWidth = 500;
    in.elapsedMs = 1000;
    in.byteUnit = 0;
    ProgressState state;
    EstimateOutputProgress(in, MeasureOutputSize(output), state);
    // 1000 bytes in one second give 1000 B/s, and 1000 of 10000 bytes leave 90% saved.
    EXPECT_EQ(state.LabelInfo2, "1000 B @ 1000 B/s");
    EXPECT_EQ(state.LabelInfo3, "| Compression 90% ");
    // The temporary stream closes at the end of this statement, so the added bytes are in the file
    // before it is measured again.
    std::ofstream(output, std::ios::app) << std::string(3000, 'z');
    in.elapsedMs = 2000;
    in.showRatio = 1;
    EstimateOutputProgress(in, MeasureOutputSize(output), state);
    // 4000 bytes are 3.9 KB, and 4000 bytes in 2 s are 1.95 KB/s, shown as 1.9 because the digit
    // is cut, not rounded. With showRatio set the figure is the output's share, 4000 / 10000 =
    // 40%, instead of the saving.
    EXPECT_EQ(state.LabelInfo2, "3.9 KB @ 1.9 KB/s");
    EXPECT_EQ(state.LabelInfo3, "| Compression Ratio 40% ");
    EXPECT_EQ(state.l5, "| Compression Ratio 40% | 2.0 s");
}

TEST(EstimateOutputProgress, ZeroWidthWindowGivesThreePixelBarAndKeepsPercentage) {
    ProgressInputs in;
    in.backend = "UNARC";
    in.windowWidth = 0;
    in.elapsedMs = 100;
    ProgressState state;
    state.ProgressPercent = 17;
    EstimateOutputProgress(in, std::nullopt, state);
    // The bar never shrinks to nothing here: 17% of a zero width is 0, yet 3 pixels are expected.
    EXPECT_EQ(state.BarWidth, 3);
    EXPECT_EQ(state.ProgressPercent, 17);
}

TEST(EstimateOutputProgress, SevenZipRemainingTime) {
    ProgressInputs in;
    in.backend = "7Z";
    in.windowWidth = 400;
    in.elapsedMs = 10000;
    in.titleText = "Create a.7z";
    ProgressState state;
    state.ProgressPercent = 50;
    EstimateOutputProgress(in, std::nullopt, state);
    // Remaining time is elapsed * (100 - percent) / percent, here 10000 * 50 / 50.
    EXPECT_EQ(state.RemainingMs, 10000);
    EXPECT_EQ(state.l5, "| 10.0 s, remaining 10.0 s");
    EXPECT_EQ(state.BarWidth, 200);
    EXPECT_EQ(state.LabelPerc, "50% ");
    EXPECT_EQ(state.Caption, "50% Create a.7z");
    EXPECT_EQ(state.LastPercent, 50);
    // A percentage that did not grow keeps the last estimate.
    in.elapsedMs = 20000;
    // Computed afresh, 50% after 20 s would give 20000. The old 10000 stays because the percentage
    // has not passed LastPercent, so every tick needs the same state object.
    EstimateOutputProgress(in, std::nullopt, state);
    EXPECT_EQ(state.RemainingMs, 10000);
}

TEST(EstimateOutputProgress, JobCaptionAndGlobalBar) {
    ProgressInputs in;
    in.backend = "UN7Z";
    in.windowWidth = 400;
    in.elapsedMs = 1000;
    in.globalBarVisible = true;
    in.queueBarStart = 100;
    in.queueBarWidth = 300;
    in.queuePosition = "2/4";
    in.titleText = "Extract a.7z";
    ProgressState state;
    state.ProgressPercent = 50;
    EstimateOutputProgress(in, std::nullopt, state);
    // 200 lies halfway between 100 and 300, in line with the item's 50%, and is half of the 400
    // wide window. The caption puts the job's percentage and position before the item's own.
    EXPECT_EQ(state.GlobalBarWidth, 200);
    EXPECT_EQ(state.Caption, "50% 2/4 | 50% Extract a.7z");
}

TEST(EstimateOutputProgress, ZeroElapsedIsNoHundredSeconds) {
    ProgressInputs in;
    in.backend = "7Z";
    in.inputSize = 1000;
    in.windowWidth = 100;
    in.elapsedMs = 0;
    ProgressState state;
    state.ProgressPercent = 10;
    EstimateOutputProgress(in, uint64_t{50}, state);
    EXPECT_EQ(state.l5.substr(0, 2), "| ");
    EXPECT_NE(state.l5.find("0 ms"), std::string::npos) << state.l5;
    EXPECT_EQ(state.l5.find("100"), std::string::npos) << state.l5;
    // Zero elapsed time is counted as 1 ms, which avoids a division by zero: 50 bytes per ms are
    // 50000 B/s, or 48.8 KB/s.
    EXPECT_EQ(state.LabelInfo2, "50 B @ 48.8 KB/s");
}

TEST(EstimateOutputProgress, FastSpeedsAndLongRunsAreShown) {
    ProgressInputs in;
    in.backend = "ZSTD";
    in.elapsedMs = 1000;
    in.windowWidth = 100;
    ProgressState state;
    EstimateOutputProgress(in, uint64_t{8} << 30, state);
    // Above 2 GiB/s, which a 32-bit speed could not hold.
    EXPECT_NE(state.LabelInfo2.find(" @ "), std::string::npos) << state.LabelInfo2;
    EXPECT_EQ(state.LabelInfo2.substr(state.LabelInfo2.size() - 4), "GB/s") << state.LabelInfo2;
    // The product, 2592000000, does not fit in 32 bits, hence the int64_t on the first factor.
    // Thirty days are 43200 minutes, which are not turned into hours or days.
    in.elapsedMs = int64_t{30} * 24 * 3600 * 1000;
    EstimateOutputProgress(in, uint64_t{1} << 20, state);
    EXPECT_EQ(state.l5, "| 43200 m 0 s");
}

TEST(TaskStateLine, PriorityAndSizes) {
    StateLineTexts texts;
    EXPECT_EQ(TaskStateLine(false, 2, texts), "Running, normal priority");
    EXPECT_EQ(TaskStateLine(true, 3, texts), "Paused, idle priority");
    EXPECT_EQ(TaskStateLine(false, 0, texts), "Running, real time priority");
    // A priority outside the known ones adds no words, but the comma after the state remains.
    EXPECT_EQ(TaskStateLine(false, 7, texts), "Running,");
    EXPECT_EQ(TaskSizesLine("(Moving) ", "1 KB", "2 KB", texts),
              "(Moving) Input: 1 KB Output: 2 KB");
}

} // namespace

} // namespace task_progress_tests
