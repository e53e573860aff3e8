#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How far a task has come: the percentage read from 7-Zip's progress output, or an estimate from
// the size of the growing output file and a counter that slows down towards the end. Progress is
// kept in parts per million and shown as whole percent.

inline constexpr uint64_t kProgressFull = 1000000;
// Only this tail of a long progress output is searched for the newest percentage.
inline constexpr size_t kProgressTailChars = 16000;

// The values a run keeps between ticks, and the texts and widths the window shows.
struct ProgressState {
    int32_t ProgressPercent = 0;
    int32_t LastPercent = 0;
    int64_t RemainingMs = 0;
    uint64_t PseudoProgress = 0; // parts per million
    std::string StepText;        // "" or the "(Moving)" text and a blank

    // Shown texts.
    std::string LabelPerc;
    std::string LabelInfo2; // output size and speed
    std::string LabelInfo3; // compression text
    std::string l5;         // ratio and times
    std::string Caption;    // window caption, tray hint and the tray's restore item
    // Widths in pixels; -1 leaves a bar as it is.
    int BarWidth = -1;
    int GlobalBarWidth = -1;
};

// Resets what a run starts from.
void ResetProgress(ProgressState& state);

// Texts the progress shows, by their English defaults.
struct ProgressTexts {
    std::string Moving = "(Moving)";
    std::string CompressionRatio = "Compression Ratio";
    std::string Compression = "Compression";
    std::string Remaining = "remaining";
};

// Reads the newest percentage from a chunk of 7-Zip's progress output (7-Zip rewrites its line
// in place, after a CR or, on Linux, after backspaces). A value outside 0..100 keeps the old one.
void ParseProgressPercent(const std::string& text, ProgressState& state,
                          const std::string& movingText = "(Moving)");

// What one tick of the estimate reads.
struct ProgressInputs {
    int64_t elapsedMs = 0; // since the tool was started
    std::string backend;   // "7Z" and "UN7Z" report their own percentage
    uint64_t inputSize = 0;
    bool outputIsFile = false;
    int showRatio = 0;
    int byteUnit = 0;
    int windowWidth = 0;
    bool globalBarVisible = false;
    int queueBarStart = 0;
    int queueBarWidth = 0;
    std::string queuePosition;
    std::string titleText;
    ProgressTexts texts;
};

inline bool IsSevenZipFamily(const std::string& backend) {
    return backend == "7Z" || backend == "UN7Z";
}

// The file whose size shows the progress: the output path, or in mode 0 for a file output the
// ".tmp" file beside it while the archiver writes there.
std::string ProgressFileToMeasure(const std::string& outputPath, int mode, bool outputIsFile);
// The size of that file or of its whole volume set; nothing for a folder, a missing or an
// unreadable file.
std::optional<uint64_t> MeasureOutputSize(const std::string& path);

// One tick of the estimate with the measured size (nothing when it could not be measured).
void EstimateOutputProgress(const ProgressInputs& in, std::optional<uint64_t> outputSize,
                            ProgressState& state);

// The state line ("Running, normal priority") and the input and output line.
struct StateLineTexts {
    std::string Running = "Running,";
    std::string Paused = "Paused,";
    std::string RealTime = "real time priority";
    std::string High = "high priority";
    std::string Normal = "normal priority";
    std::string Idle = "idle priority";
    std::string Input = "Input:";
    std::string Output = "Output:";
};
std::string TaskStateLine(bool paused, int priority, const StateLineTexts& texts);
std::string TaskSizesLine(const std::string& stepText, const std::string& inputSizeText,
                          const std::string& outputSizeText, const StateLineTexts& texts);
