/*
 * Computes the numbers and texts a task window shows while a tool runs: percentage, bar widths,
 * sizes, speed, ratio and times. For 7-Zip family backends the percentage comes from the tool's
 * own text through ParseProgressPercent, which must run before EstimateOutputProgress uses it. For
 * other backends EstimateOutputProgress invents a percentage from a slowing counter and the
 * measured output size. ProgressState carries the counter, last percentage and remaining time
 * between calls, so ResetProgress is needed before a new run.
 */
#include "tasks/TaskProgress.h"

#include "platform/FileSystem.h"
#include "util/SizeFormatting.h"
#include "util/SplitVolumes.h"

#include <algorithm>
#include <sys/stat.h>

// Leaves labels, caption and bar widths as they are. LastPercent must return to 0, or the
// remaining time would not be recomputed until the new run passed the old percentage.
void ResetProgress(ProgressState& state) {
    state.ProgressPercent = 0;
    state.LastPercent = 0;
    state.RemainingMs = 0;
    state.PseudoProgress = 0;
    state.StepText.clear();
}

namespace {

// The up to three characters before a "%" as a number; leading blanks are allowed.
std::optional<int32_t> NumberBefore(const std::string& text, size_t percentAt) {
    size_t start = percentAt >= 3 ? percentAt - 3 : 0;
    size_t i = start;
    while (i < percentAt && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < percentAt && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == percentAt) return std::nullopt;
    int32_t value = 0;
    for (; i < percentAt; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// 7-Zip starts each rewrite of its progress line with a CR, or on Linux with backspaces.
bool IsLineRestart(char c) {
    return c == '\r' || c == '\b';
}

std::string DurationText(int64_t ms) {
    if (ms <= 0) return std::to_string(ms) + " ms";
    return FormatDuration(std::to_string(ms));
}

std::string SizeText(uint64_t bytes, int byteUnit) {
    return FormatByteSize(std::to_string(bytes), byteUnit);
}

// size × 1,000,000 ÷ divisor without overflow; saturates far above a full ratio.
uint64_t PartsPerMillion(unsigned __int128 size, uint64_t divisor) {
    unsigned __int128 value = size * kProgressFull / divisor;
    return value > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(value);
}

uint64_t CompressionPpm(const ProgressInputs& in, const ProgressState& state, uint64_t size) {
    if (in.backend == "UN7Z") return 0;
    if (in.backend == "7Z") {
        if (in.inputSize == 0 || state.ProgressPercent <= 0) return 0;
        // The 7Z output is still growing, so its final size is projected from the percentage: 30
        // MB at 25% projects to 120 MB, which against 200 MB of input is 600000 ppm. Other
        // backends compare the size so far, unprojected.
        unsigned __int128 projected = static_cast<unsigned __int128>(size) * 100 /
                                      static_cast<uint64_t>(state.ProgressPercent);
        return PartsPerMillion(projected, in.inputSize);
    }
    if (in.inputSize == 0) return 0;
    if (size > in.inputSize) return kProgressFull;
    return PartsPerMillion(size, in.inputSize);
}

// The size, ratio and speed texts; returns the ratio in parts per million.
uint64_t ShowMeasuredSize(const ProgressInputs& in, uint64_t size, int64_t divisorMs,
                          ProgressState& state) {
    state.LabelInfo2 = SizeText(size, in.byteUnit);
    uint64_t ratio = CompressionPpm(in, state, size);
    // A ratio of 0 means unknown, and one above full would make the subtraction below wrap around,
    // so neither is shown. For 600000 the label says 60% as ratio or 40% as compression.
    if (ratio > 0 && ratio <= kProgressFull) {
        state.LabelInfo3 = "| ";
        if (in.showRatio == 1)
            state.LabelInfo3 +=
                in.texts.CompressionRatio + " " + std::to_string(ratio / 10000) + "% ";
        else
            state.LabelInfo3 +=
                in.texts.Compression + " " + std::to_string((kProgressFull - ratio) / 10000) + "% ";
    }
    // divisorMs must be at least 1, which the caller ensures. Dividing first drops fractions:
    // 5,000,000 bytes in 2000 ms give 2,500,000 per second, while less than one byte per
    // millisecond gives 0 and no speed text.
    uint64_t speed = size / static_cast<uint64_t>(divisorMs) * 1000;
    if (speed > 0) state.LabelInfo2 += " @ " + SizeText(speed, in.byteUnit) + "/s";
    return ratio;
}

// The counter's growth per tick by how far it has come.
uint64_t PseudoIncrement(uint64_t progress, uint64_t step) {
    if (progress < 250000) return step / 2 + 1;
    if (progress < 500000) return step;
    if (progress < 700000) return step / 4 + 1;
    if (progress < 800000) return step / 16 + 1;
    if (progress < 900000) return step / 64 + 1;
    if (progress < 950000) return step / 256 + 1;
    if (progress < kProgressFull) return 1;
    return 0;
}

// The counter advances once per call, not by elapsed time, so the bar's pace depends on how often
// this is called.
void AdvanceEstimatedBar(const ProgressInputs& in, uint64_t size, uint64_t ratio,
                         ProgressState& state) {
    if (in.outputIsFile) ratio *= 2;
    ratio = std::min(ratio, kProgressFull);
    uint64_t average =
        in.inputSize == 0
            ? size
            : static_cast<uint64_t>((static_cast<unsigned __int128>(size) + in.inputSize) / 2);
    // Larger jobs get smaller steps: an average of 100,000,000 bytes gives 4000. The floor of 2
    // keeps huge jobs moving, and at 10,000,000 both sides meet at 40000.
    uint64_t step = average > 10000000 ? std::max<uint64_t>(400000000000ULL / average, 2) : 40000;
    if (!in.outputIsFile) {
        step *= 4;
        if (in.inputSize != 0 && size > in.inputSize) step *= 2;
    } else if (in.inputSize != 0 && in.inputSize / 2 < size) {
        step *= 2;
    }
    state.PseudoProgress += PseudoIncrement(state.PseudoProgress, step);
    // A known ratio pulls the bar towards it: counter 300000 and ratio 500000 show 400000, which
    // in a 600 pixel window is 240 pixels and 40%.
    uint64_t shown = ratio > 0 ? (state.PseudoProgress + ratio) / 2 : state.PseudoProgress;
    int64_t width = static_cast<int64_t>(in.windowWidth) * static_cast<int64_t>(shown) /
                    static_cast<int64_t>(kProgressFull);
    // The minimum of 3 pixels applies before the percentage is derived, so a 300 pixel window
    // starts at 1%.
    width = std::max<int64_t>(width, 3);
    state.BarWidth = static_cast<int>(width);
    if (in.windowWidth != 0 && width != 0)
        state.ProgressPercent = static_cast<int32_t>(width * 100 / in.windowWidth);
}

} // namespace

void ParseProgressPercent(const std::string& text, ProgressState& state,
                          const std::string& movingText) {
    int32_t fallback = state.ProgressPercent;
    size_t lowest = text.size() > kProgressTailChars ? text.size() - kProgressTailChars : 0;
    // Scans backwards, and an earlier match replaces a later one until a number below 100 stands
    // right after a line restart. In "\r 42% + 50%.txt" the 50 from the file name is read first,
    // then 42 replaces it and ends the scan.
    for (size_t i = text.size(); i-- > lowest;) {
        if (text[i] != '%') continue;
        std::optional<int32_t> number = NumberBefore(text, i);
        if (!number) continue;
        state.ProgressPercent = *number;
        state.StepText = (i + 2 < text.size() && text[i + 2] == ':') ? movingText + " " : "";
        if (i >= 4 && IsLineRestart(text[i - 4]) && *number < 100) break;
    }
    // An out-of-range result restores the percentage held on entry, but StepText is not restored.
    if (state.ProgressPercent < 0 || state.ProgressPercent > 100) state.ProgressPercent = fallback;
}

// In mode 0 with a file as output, the ".tmp" sibling is measured while it exists as a regular
// file; otherwise the output path itself is.
std::string ProgressFileToMeasure(const std::string& outputPath, int mode, bool outputIsFile) {
    if (mode == 0 && outputIsFile) {
        std::string temporary = outputPath + ".tmp";
        struct stat info {};
        if (::stat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return temporary;
    }
    return outputPath;
}

// Returns nullopt for an empty path, a missing file, a directory or a failed size query.
// EstimateOutputProgress treats that like a size of 0.
std::optional<uint64_t> MeasureOutputSize(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    uint64_t total = 0;
    if (GetArchiveSetSize(path, total) != 0) return std::nullopt;
    return total;
}

void EstimateOutputProgress(const ProgressInputs& in, std::optional<uint64_t> outputSize,
                            ProgressState& state) {
    // A clock that has not moved yet counts as one millisecond for the divisions.
    int64_t divisorMs = std::max<int64_t>(in.elapsedMs, 1);
    bool sevenZip = IsSevenZipFamily(in.backend);
    state.LabelInfo3.clear();

    if (sevenZip && in.windowWidth != 0 && state.ProgressPercent >= 1 &&
        state.ProgressPercent <= 99)
        state.BarWidth =
            static_cast<int>(static_cast<int64_t>(in.windowWidth) * state.ProgressPercent / 100);

    uint64_t size = outputSize.value_or(0);
    uint64_t ratio = 0;
    if (size > 0) ratio = ShowMeasuredSize(in, size, divisorMs, state);
    // Must come after the ratio is known and before the job-wide bar and caption, which read the
    // percentage it sets.
    if (!sevenZip) AdvanceEstimatedBar(in, size, ratio, state);

    // Places this item's progress inside its part of the job-wide bar: from 100 to 300 at 50%
    // gives 200.
    if (in.globalBarVisible)
        state.GlobalBarWidth =
            in.queueBarStart +
            static_cast<int>(static_cast<int64_t>(in.queueBarWidth - in.queueBarStart) *
                             state.ProgressPercent / 100);

    // At 0 the previous label and caption stay. A job-wide width of 200 in an 800 pixel window,
    // with position "2/5" and 50%, gives "25% 2/5 | 50% " before the title.
    if (state.ProgressPercent > 0) {
        state.LabelPerc = std::to_string(state.ProgressPercent) + "% ";
        std::string caption;
        if (!in.queuePosition.empty()) {
            if (in.windowWidth != 0 && in.globalBarVisible)
                caption = std::to_string(static_cast<int64_t>(state.GlobalBarWidth) * 100 /
                                         in.windowWidth) +
                          "% ";
            caption += in.queuePosition + " | ";
        }
        state.Caption = caption + state.LabelPerc + in.titleText;
    }

    std::string elapsed = DurationText(in.elapsedMs);
    if (!sevenZip) {
        state.l5 = state.LabelInfo3 + "| " + elapsed;
        return;
    }
    bool inRange = state.ProgressPercent >= 1 && state.ProgressPercent <= 99;
    // Recomputed when the percentage rises, so the estimate holds still between steps instead of
    // growing with the clock. At 25% after 30000 ms, 30000 * 75 / 25 leaves 90000 ms.
    if (inRange && state.ProgressPercent > state.LastPercent)
        state.RemainingMs = divisorMs * (100 - state.ProgressPercent) / state.ProgressPercent;
    state.l5 = state.LabelInfo3 + "| " + elapsed;
    if (state.RemainingMs > 0)
        state.l5 += ", " + in.texts.Remaining + " " + DurationText(state.RemainingMs);
    if (inRange) state.LastPercent = state.ProgressPercent;
}

// A priority outside 0 to 3 yields just the running or paused word.
std::string TaskStateLine(bool paused, int priority, const StateLineTexts& texts) {
    std::string line = paused ? texts.Paused : texts.Running;
    switch (priority) {
    case 0:
        return line + " " + texts.RealTime;
    case 1:
        return line + " " + texts.High;
    case 2:
        return line + " " + texts.Normal;
    case 3:
        return line + " " + texts.Idle;
    default:
        return line;
    }
}

std::string TaskSizesLine(const std::string& stepText, const std::string& inputSizeText,
                          const std::string& outputSizeText, const StateLineTexts& texts) {
    // No blank is added after stepText, because ParseProgressPercent already ends a non-empty one
    // with a blank.
    return stepText + texts.Input + " " + inputSizeText + " " + texts.Output + " " + outputSizeText;
}
