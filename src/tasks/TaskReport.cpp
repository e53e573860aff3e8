/*
 * Turns what a run leaves behind, its exit code, report rows and error text, into the status
 * words, hints, log and definition texts and listing message shown to the user, and builds the
 * command that deletes an input. The functions keep no state between calls: each works from its
 * arguments and returns new text. For a failed tool, ToolFailureStatus looks for damage first and
 * for a wrong password second. For a listing, ReadQuietListing cuts out the property block, takes
 * the comment from it and adds the sizes from the summary row. The small token helpers serve both
 * the listing and the benchmark rows.
 */
#include "tasks/TaskReport.h"

#include "i18n/LanguageTexts.h"
#include "tasks/TaskModes.h"
#include "tasks/TaskOutput.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"
#include "util/ToolErrorLines.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {
// Looked up without the caller's LauncherTexts, so this phrase does not change with the texts
// passed in.
constexpr int kTextEndedAbnormally = 1279;
} // namespace

std::string GetExitCodeText(int32_t code, bool stopRequested, const std::string& commandLine,
                            const LauncherTexts& texts) {
    // A stop by the user comes before every code, because a halted tool may end with a number that
    // would otherwise read as a failure of its own.
    if (stopRequested) return texts.Text(LtTaskHalted);
    switch (code) {
    case 0:
        return texts.Text(LtTaskCompleted);
    case 1:
        return texts.Text(LtExitWarning);
    case 2:
        return texts.Text(LtExitFatal);
    case 7:
        return texts.Text(LtExitCommandLine) + " " + commandLine;
    case 8:
        return texts.Text(LtExitMemory);
    case 127:
        return texts.Text(LtExitCannotExecute);
    case 255:
        return texts.Text(LtExitHalted);
    // 127 and 255 have been answered above, so only codes without a text of their own get here.
    // Code 139, for example, is 128 + 11 and is reported as signal 11; code 9 falls through to the
    // unknown error text.
    default:
        break;
    }
    // A tool a signal ended (a crash) ends with 128 and the signal's number: said with the
    // system's name of that signal.
    if (code > 128 && code < 128 + NSIG)
        return std::to_string(code) + ": " + std::string(DefaultEnglishText(kTextEndedAbnormally)) +
               " " + ::strsignal(code - 128) + " (signal " + std::to_string(code - 128) + ")";
    return std::to_string(code) + texts.Text(LtUnknownError);
}

// With "/opt/p/res/bin/quad/bcm" and a reason that begins with "program not found", name is "bcm",
// the folder between the slashes is "quad", and the sentence ends with "(/opt/p/res/bin/quad/)". A
// program lying directly in res/bin has no further slash, so it gets the general sentence, as does
// any other reason.
std::string CannotStartText(const std::string& program, const std::string& reason) {
    static const std::string kToolFolders = "/res/bin/";
    const size_t at = program.rfind(kToolFolders);
    const bool missing = reason.rfind("program not found", 0) == 0;
    std::string name = NameAfterDelimiter(program);
    // A path that yields no name is shown whole, so the sentence never starts with a blank
    // subject.
    if (name.empty()) name = program;
    if (at != std::string::npos && missing) {
        const size_t start = at + kToolFolders.size();
        const size_t end = program.find('/', start);
        if (end != std::string::npos && end > start)
            return name +
                   " cannot be started until a compatible program is placed in its res/bin/" +
                   program.substr(start, end - start) + "/ folder (" + program.substr(0, end + 1) +
                   ")";
    }
    return name + " cannot be started" + (reason.empty() ? std::string() : ": " + reason);
}

namespace {

std::string TimeStampPrefix(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // The prefix takes 18 characters, as in "20240131_09.05.07_", so it fits with its terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H.%M.%S_", &local);
    return text;
}

std::string TrimLeft(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Removes the first blank-separated word from text and returns it. The rest keeps its leading
// blank, which SummaryOf relies on when it searches the remainder. An empty result means that no
// word is left, and loops may end on it.
std::string TakeToken(std::string& text) {
    text = TrimLeft(text);
    size_t blank = text.find(' ');
    std::string token = text.substr(0, blank);
    text = blank == std::string::npos ? std::string() : text.substr(blank);
    return token;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string ProposedJobLogName(std::time_t now) {
    return TimeStampPrefix(now) + "job_log.txt";
}

std::string ProposedJobDefinitionName(std::time_t now) {
    return TimeStampPrefix(now) + "job_definition.txt";
}

// Rows and captions go through DisplayText one by one and the line ends are added afterwards, so
// the LF written here stays the separator. The benchmark lines follow only when the captions say
// that the run was a benchmark.
std::string ComposeJobLog(const std::vector<std::string>& reportRows, const JobLogCaptions& c,
                          const LauncherTexts& texts) {
    std::string log = kUtf8Bom;
    for (const std::string& row : reportRows)
        log += DisplayText(row) + "\n";
    log += "\n";
    for (const std::string* line : {&c.action, &c.sentence})
        log += DisplayText(*line) + "\n";
    log += texts.Text(LtInput) + " " + DisplayText(c.input) + "\n";
    log += texts.Text(LtOutput) + " " + DisplayText(c.output) + "\n";
    log += DisplayText(c.state) + "\n";
    if (c.benchmark) {
        log += "\n";
        for (const std::string& line : c.benchLines)
            log += DisplayText(line) + "\n";
    }
    return log;
}

std::string ComposeJobDefinition(const std::string& commandLine) {
    return std::string(kUtf8Bom) + DisplayText(commandLine) + "\n";
}

namespace {

// 7-Zip's and kiv's words, and zpaq's ("zpaq error: password incorrect").
bool SaysWrongPassword(const std::string& text) {
    const std::string folded = AsciiLowerCase(text);
    return folded.find("wrong password") != std::string::npos ||
           folded.find("password incorrect") != std::string::npos;
}

// The part of a line that says the password is wrong; empty when it does not.
std::string WrongPasswordPart(std::string line) {
    // Progress output overwrites its line with CR or backspaces, so only what follows the last of
    // them is the message proper.
    const size_t erased = line.find_last_of("\r\b");
    if (erased != std::string::npos) line.erase(0, erased + 1);
    if (!SaysWrongPassword(line)) return {};
    // "ERROR: message : entry" or "ERROR: archive : message": the part that says it.
    size_t start = 0;
    // Walks through the parts between " : " separators and returns the first that names the
    // password. "ERROR: Wrong password : a.txt" gives "Wrong password", since the 7 characters of
    // "ERROR: " are cut off; in "ERROR: a.7z : Wrong password?" the first part does not match and
    // the second is returned.
    for (;;) {
        const size_t end = line.find(" : ", start);
        std::string part = line.substr(start, end == std::string::npos ? end : end - start);
        if (SaysWrongPassword(part)) {
            if (part.rfind("ERROR: ", 0) == 0) part.erase(0, 7);
            return TrimLeft(part);
        }
        if (end == std::string::npos) return {};
        start = end + 3;
    }
}

} // namespace

// The output lines are searched before the error text, and the first match ends the search.
std::string WrongPasswordWords(const TaskOutput& output, std::string_view errors) {
    for (size_t i = 0; i < output.LineCount(); ++i)
        if (std::string part = WrongPasswordPart(std::string(output.Line(i))); !part.empty())
            return part;
    for (const std::string& line : SplitOutputLines(errors))
        if (std::string part = WrongPasswordPart(line); !part.empty()) return part;
    return {};
}

std::string WrongPasswordStatus(const TaskOutput& output, bool passwordGiven,
                                const LauncherTexts& texts, std::string_view errors) {
    std::string words = WrongPasswordWords(output, errors);
    // The hint is only a guess at the cause, so it needs a password that was given and never
    // replaces the tool's own words.
    if (words.empty() && passwordGiven) words = texts.Text(LtOtherPassword);
    return words;
}

// Codes 3 to 127 become 2 whatever the tool, while 1 does so only for a tool reading an archive. 0
// and 2 stay, and so do codes from 128 up, which lets GetExitCodeText still name the signal in
// 139.
int ExitCodeOfDiskFailure(int32_t exitCode, bool readsArchive) {
    return (exitCode == 1 && readsArchive) || (exitCode > 2 && exitCode < 128) ? 2 : exitCode;
}

std::string OutputTailOf(const TaskOutput& output) {
    constexpr size_t kTailBytes = 16384;
    // Counts back from the end until the limit is reached; first is then the oldest line to keep.
    // Each line counts one more for its LF, so lines of 1023 characters give 16 lines. The line
    // that crosses the limit is kept whole, so the tail can exceed it by part of that line.
    size_t first = output.LineCount();
    for (size_t bytes = 0; first > 0 && bytes < kTailBytes; --first)
        bytes += output.Line(first - 1).size() + 1;
    std::string tail;
    for (size_t i = first; i < output.LineCount(); ++i) {
        tail += output.Line(i);
        tail += '\n';
    }
    return tail;
}

int ExitCodeAfterDamageWords(int32_t exitCode, const std::string& backend, const TaskOutput& output,
                             std::string_view errors) {
    const DamageWordsTool tool =
        backend == "UN7Z"     ? DamageWordsTool::SevenZip
        : backend == "UNZPAQ" ? DamageWordsTool::Zpaq
        : (backend == "UNZSTD" || backend == "UNBROTLI" || backend == "UNLZIP")
            ? DamageWordsTool::Stream
            : DamageWordsTool::Other;
    // For the 7-Zip and zpaq readers only a reported success is checked against the words; a
    // failure code already stands. The stream tools are checked with any code, because their 1 may
    // have to become 2.
    if (tool == DamageWordsTool::Other || (exitCode != 0 && tool != DamageWordsTool::Stream))
        return exitCode;
    std::vector<std::string_view> lines;
    lines.reserve(output.LineCount());
    for (size_t i = 0; i < output.LineCount(); ++i)
        lines.push_back(output.Line(i));
    // The views in lines point into these strings, so this vector must live until
    // ExitCodeWithDamageWords has returned.
    const std::vector<std::string> errorLines = SplitOutputLines(errors);
    for (const std::string& line : errorLines)
        lines.push_back(line);
    return ExitCodeWithDamageWords(exitCode, tool, lines);
}

std::string DamagedArchiveStatus(const TaskOutput& output, std::string_view errors,
                                 int32_t exitCode, const std::string& archive) {
    // One output line that asks for a password rules out the damage verdict, since a wrong
    // password can also make data look corrupt. ToolFailureStatus then goes on to the password
    // words.
    for (size_t i = 0; i < output.LineCount(); ++i)
        if (ClassifyToolFailure(output.Line(i), archive) == ToolFailure::Password) return {};
    // The error text has precedence; the output lines are read only while no words have been
    // found, so the earliest matching line is the one quoted.
    std::string words = DamageLines(errors, 1, archive);
    for (size_t i = 0; i < output.LineCount() && words.empty(); ++i)
        words = DamageLines(output.Line(i), 1, archive);
    if (words.empty()) return {};
    return std::to_string(exitCode) + ": " + kArchiveDamagedWords + ": " + words;
}

std::string ToolFailureStatus(const TaskOutput& output, std::string_view errors, int32_t exitCode,
                              const std::string& archive) {
    std::string status = DamagedArchiveStatus(output, errors, exitCode, archive);
    if (!status.empty()) return status;
    const std::string wrong = WrongPasswordWords(output, errors);
    return wrong.empty() ? "" : std::to_string(exitCode) + ": " + wrong;
}

// Each matching line overwrites the one before, so the last reason wins. A bare head with nothing
// after it is skipped and does not erase an earlier reason.
std::string EngineRefusalWords(std::string_view errors) {
    constexpr std::string_view kHead = "kiv: ";
    std::string words;
    for (const std::string& line : SplitOutputLines(errors))
        if (line.rfind(kHead, 0) == 0 && line.size() > kHead.size())
            words = line.substr(kHead.size());
    return words;
}

std::string EngineRefusalStatus(std::string_view backend, int32_t exitCode,
                                std::string_view errors) {
    if (backend != "UNKIV") return "";
    const std::string words = EngineRefusalWords(errors);
    return words.empty() ? "" : std::to_string(exitCode) + ": " + words;
}

// After a stop by the user the list of causes is left out, as nothing failed by itself. The
// password hint is added for the test and listing modes, and for other modes when the output has
// no file name.
std::string ErrorHintsText(int mode, bool outputHasFileName, bool stopRequested,
                           const LauncherTexts& texts) {
    const std::string more = "\n\n" + texts.Text(LtMoreDetails);
    if (stopRequested) return texts.Text(LtTaskHaltedInspect) + more;
    bool listing = mode == kModeTest || mode == kModeQuietListing || mode == kModeListing;
    std::string text = texts.Text(LtErrorCauses);
    if (listing || !outputHasFileName) text += "\n" + texts.Text(LtOtherPassword);
    return text + more;
}

namespace {

// The property block of 7-Zip's listing: the rows after the first "--" row up to the column
// ruler, without the column header and the empty row before it. Found by content, since the
// banner's height differs between builds.
bool PropertyBlock(const std::vector<std::string>& rows, std::string& block) {
    // Compared with whole rows, so it must match the listing's column widths exactly; without a
    // match the block runs to the last row.
    static const std::string kRuler =
        "------------------- ----- ------------ ------------  ------------------------";
    auto first = std::find(rows.begin(), rows.end(), "--");
    if (first == rows.end()) return false;
    std::vector<std::string> taken;
    for (auto it = first + 1; it != rows.end() && *it != kRuler; ++it)
        taken.push_back(*it);
    // The header lies directly above the ruler and the empty row above the header, so they are
    // removed from the end in this order.
    if (!taken.empty() && TrimLeft(taken.back()).rfind("Date", 0) == 0) taken.pop_back();
    if (!taken.empty() && taken.back().empty()) taken.pop_back();
    // Every row ends with CR, including the last; CommentOf and the path replacement in
    // ReadQuietListing count on that.
    for (const std::string& row : taken)
        block += row + "\r";
    return true;
}

// Takes everything from the key to the end of the block, less the final CR. A comment of several
// lines arrives as CR, "{", CR, the lines, CR, "}": 3 characters are dropped in front and 2
// behind, so the 14 characters around "one" and "three" leave the 9 of "one", CR and "three".
std::string CommentOf(const std::string& block) {
    static const std::string kKey = "Comment = ";
    size_t at = block.find(kKey);
    if (at == std::string::npos) return "";
    std::string comment = block.substr(at + kKey.size());
    if (!comment.empty()) comment.pop_back();
    if (comment.size() > 4 && comment[0] == '\r' && comment[1] == '{')
        comment = comment.size() >= 5 ? comment.substr(3, comment.size() - 5) : "";
    return comment;
}

// "Original size", "Packed size" and the file and folder counts from 7-Zip's summary row.
bool SummaryOf(const std::string& row, int byteUnit, const LauncherTexts& texts,
               std::optional<uint64_t> heldPacked, std::string& summary) {
    // The first 21 characters cover the date column, 19 wide in the ruler; cutting them keeps a
    // date from being read as the unpacked size. Shorter rows cannot be a summary.
    if (row.size() <= 21) return false;
    std::string rest = row.substr(21);
    std::string unpacked = TakeToken(rest);
    std::string packed = TakeToken(rest);
    std::string files = TakeToken(rest);
    auto unpackedSize = ParseUnsigned64(unpacked);
    auto packedSize = ParseUnsigned64(packed);
    if (!unpackedSize || !packedSize || files.empty()) return false;
    // Both the number for the percentage and the text for the size are replaced, so the two shown
    // values agree.
    if (heldPacked) {
        packedSize = heldPacked;
        packed = std::to_string(*heldPacked);
    }
    summary = texts.Text(LtOriginalSize) + " " + FormatByteSize(unpacked, byteUnit) + "\n";
    summary += texts.Text(LtPackedSize) + " " + FormatByteSize(packed, byteUnit);
    // An empty archive gets no percentage, which avoids a division by zero. Otherwise it is
    // rounded down: 2 of 3 bytes shows 66%.
    if (*unpackedSize != 0)
        summary += " (" + std::to_string(*packedSize * 100 / *unpackedSize) + "%)";
    summary += "\n" + files + " " + texts.Text(LtFiles);
    // With " files, 2 folders" left over, comma is 6 and folder is 10, so the two characters from
    // 8 are "2 " and the trailing blank is trimmed. Without a folder part, only the files are
    // shown.
    size_t folder = rest.find("folder", 1);
    size_t comma = rest.find(", ");
    if (folder != std::string::npos && comma != std::string::npos && comma < folder) {
        std::string count = rest.substr(comma + 2, folder - comma - 2);
        while (!count.empty() && count.back() == ' ')
            count.pop_back();
        summary += ", " + count + " " + texts.Text(LtFolders);
    }
    summary += "\n";
    return true;
}

} // namespace

QuietListingResult ReadQuietListing(const std::vector<std::string>& reportRows,
                                    const std::string& inputPath, bool commentQuery, int byteUnit,
                                    const LauncherTexts& texts, const std::string& inputCopy,
                                    std::optional<uint64_t> heldPacked) {
    QuietListingResult result;
    std::string block;
    std::string summary;
    bool read = PropertyBlock(reportRows, block);
    if (read) result.comment = CommentOf(block);
    // A comment query needs no summary row; it ends here with an empty message, and readable tells
    // whether a property block was found.
    if (commentQuery) {
        if (!read) result.comment.clear();
        result.readable = read;
        return result;
    }
    // The summary is expected in the next-to-last row; the size test comes first so that the index
    // cannot wrap below zero. When the block or summary is missing, the last four rows stand in
    // for the details, as the tool's error is likely to be there.
    if (!read || reportRows.size() < 2 ||
        !SummaryOf(reportRows[reportRows.size() - 2], byteUnit, texts, heldPacked, summary)) {
        result.readable = false;
        summary.clear();
        block.clear();
        if (reportRows.size() > 4)
            for (size_t i = reportRows.size() - 4; i < reportRows.size(); ++i)
                block += reportRows[i] + (i + 1 < reportRows.size() ? "\n" : "");
    }
    // The CR in the search makes the whole row match, not a longer path that begins alike, so this
    // must run before the CRs become LFs. The 7 skips "Path = ".
    if (!inputCopy.empty())
        if (const size_t at = block.find("Path = " + inputCopy + "\r"); at != std::string::npos)
            block.replace(at + 7, inputCopy.size(), inputPath);
    std::replace(block.begin(), block.end(), '\r', '\n');
    result.message = NameAfterDelimiter(inputPath) + "\n\n" + summary + "\n" +
                     texts.Text(LtDetails) + "\n------\n" + DisplayText(block);
    return result;
}

std::string WipeWord(WipeKind kind, int wipeLevel) {
    switch (kind) {
    case WipeKind::Recycle:
        return "RECYCLE";
    case WipeKind::Quick:
        return "QUICK";
    case WipeKind::Zero:
        return "ZERO";
    case WipeKind::Secure:
        break;
    }
    // Only the secure kind gets here. A level outside 0..4 is moved to the nearest end: -1 gives
    // VERY_FAST and 9 gives VERY_SLOW.
    static const char* kLevels[] = {"VERY_FAST", "FAST", "MEDIUM", "SLOW", "VERY_SLOW"};
    return kLevels[std::clamp(wipeLevel, 0, 4)];
}

std::vector<std::string> WipeCommand(const std::string& programFolder, const std::string& input,
                                     WipeKind kind, int wipeLevel) {
    if (input.empty() || input.back() == '/') return {};
    const unsigned char desktopKind = 1;
    // A path that the name rules would alter is refused, not corrected, because the altered name
    // could belong to another file and the deletion would hit that one.
    if (GuardFileName(input, desktopKind) != input ||
        GuardFileName(programFolder, desktopKind) != programFolder)
        return {};
    // The program name is appended directly, so programFolder must end with "/". The input is an
    // element of its own and stays one argument even with blanks in it.
    return {programFolder + "kiv", "WIPE", WipeWord(kind, wipeLevel), input};
}

// Returns four entries in a fixed order, with an empty one for each row not found. If a label
// occurs more than once, its last row counts.
std::vector<std::string> BenchmarkLines(const std::vector<std::string>& reportRows) {
    std::string cpu, compiler, total;
    for (size_t i = 0; i < reportRows.size(); ++i) {
        const std::string& row = reportRows[i];
        if (StartsWith(row, "Compiler:"))
            compiler = row;
        else if (StartsWith(row, "Tot:"))
            total = row;
        else if (StartsWith(row, "PageSize") && i + 1 < reportRows.size())
            cpu = reportRows[i + 1]; // the processor's name follows the memory page line
    }
    std::string rating;
    if (!total.empty()) {
        // Skips "Tot:" and keeps the last word, so "Tot: 790 4900 38700" gives "Rating: 38700".
        std::string rest = total.substr(4);
        std::string last;
        for (std::string token = TakeToken(rest); !token.empty(); token = TakeToken(rest))
            last = token;
        rating = "Rating: " + last;
    }
    return {cpu, compiler, total, rating};
}
