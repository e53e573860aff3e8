/*
 * Finds out whether an archive is encrypted, from its name and first bytes or from a trial listing
 * by the backend tool. StartProbeListing launches the tool and closes its input,
 * FinishProbeListing collects the output until the tool ends or a hook or the cap cuts it short,
 * and JudgeProbe turns the outcome into a verdict. RunProbeListing joins the first two for callers
 * that need nothing in between. The outcome carries the whole listing as one text, and the lines
 * handed out are views into it.
 */
#include "listing/EncryptionProbe.h"

#include "listing/LineSplitter.h"
#include "listing/ListingState.h"
#include "listing/RarTechListParser.h"
#include "listing/SevenZipListParsers.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "util/FileSignatures.h"
#include "util/SplitVolumes.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace listing {

namespace {

constexpr int kPollMs = 10;
constexpr size_t kReadChunk = 65536;
constexpr int kStopGraceMs = 100;

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A dot before the last slash belongs to a folder name, so "/a.b/c" has no extension.
std::string PlainExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot));
}

// The extension after a final ".001" is dropped.
std::string VolumeExtension(const std::string& path) {
    std::string name = path;
    if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".001")
        name.resize(name.size() - 4);
    return PlainExtension(name);
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

} // namespace

bool IsEncryptionFormat(const std::string& path) {
    return IsOneOf(VolumeExtension(path),
                   {".7z", ".rar", ".zip", ".zipx", ".kiv", ".zpaq", ".arc"});
}

// A narrower set than IsEncryptionFormat: for these formats JudgeProbe takes a failed listing as a
// sign of encryption, which it does not for zip or kiv.
bool IsHeaderEncryptionFormat(const std::string& path) {
    return IsOneOf(VolumeExtension(path), {".7z", ".rar", ".arc", ".zpaq"});
}

// Works by elimination: a ".zpaq" file without the ZPAQ signature is taken as encrypted. Missing,
// empty, unreadable and non-regular files are ruled out first, since they would lack the signature
// too.
bool IsEncryptedZpaq(const std::string& path) {
    struct stat info {};
    if (PlainExtension(path) != ".zpaq" || ::stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_size == 0 || ::access(path.c_str(), R_OK) != 0)
        return false;
    return DetectTypeBySignature(path) != ".zpaq/ZPAQ";
}

bool IsEncryptedKiv(const std::string& path) {
    if (PlainExtension(path) != ".kiv") return false;
    const std::optional<std::string> head = platform::ReadFileHead(path, 16);
    // The length is given because the magic ends in a zero byte, which would otherwise cut the
    // string to 7 characters.
    static const std::string kMagic("KIVARC\x1A\0", 8);
    if (!head || head->size() < 16 || head->compare(0, 8, kMagic) != 0) return false;
    // The flags are two bytes, low byte first; bit 0 marks encryption, so 01 00 means encrypted.
    const unsigned flags = unsigned(static_cast<unsigned char>((*head)[14])) |
                           unsigned(static_cast<unsigned char>((*head)[15])) << 8;
    return (flags & 1u) != 0;
}

bool IsSelfExtractingCandidate(const std::string& path) {
    return PlainExtension(path) == ".exe";
}

// Compares the size with the smallest one that can hold an entry. A zip of 22 bytes is just its
// end record and counts as empty; from 23 bytes on it does not. Other extensions are never
// reported as empty.
bool IsEmptyArchiveFile(const std::string& path) {
    const std::string extension = PlainExtension(path);
    uint64_t smallest = 0;
    if (extension == ".7z")
        smallest = 33;
    else if (extension == ".rar")
        smallest = 25;
    else if (extension == ".zip" || extension == ".zipx")
        smallest = 23;
    else
        return false;
    uint64_t size = 0;
    GetArchiveSetSize(path, size);
    return size < smallest;
}

ProbeOutcome RunProbeListing(const std::string& commandLine, const std::string& stdinPayload,
                             uint64_t cap, ProcessOptions& processOptions,
                             const ProbeHooks& hooks) {
    platform::ChildProcess child;
    // The result can be ignored, because FinishProbeListing checks for itself whether the child
    // started.
    StartProbeListing(child, commandLine, stdinPayload, processOptions);
    return FinishProbeListing(child, cap, hooks);
}

bool StartProbeListing(platform::ChildProcess& child, const std::string& commandLine,
                       const std::string& stdinPayload, ProcessOptions& processOptions) {
    // The output mode and the input pipe must be set before the launch. Errors are captured apart
    // so that they do not mix with the listing text.
    child.output = platform::OutputMode::CaptureSeparately;
    child.inputPipe = true;
    if (LaunchProcess(child, commandLine, processOptions) != 0) return false;
    if (!stdinPayload.empty()) child.WriteInput(stdinPayload);
    // Closed even when there is nothing to send, so a tool that asks for a password meets the end
    // of its input instead of waiting.
    child.CloseInput();
    return true;
}

// Each round checks for a stop and the cap, waits briefly, reads one block, offers the text to the
// answered hook and drains the errors. The short wait bounds how long a stop request goes
// unnoticed while the tool is silent.
ProbeOutcome FinishProbeListing(platform::ChildProcess& child, uint64_t cap,
                                const ProbeHooks& hooks) {
    ProbeOutcome outcome;
    if (!child.Started()) {
        outcome.exitCode = child.ExitCode();
        return outcome;
    }
    outcome.started = true;

    // Kept as one text and cut into lines once at the end: a listing of many entries gives
    // hundreds of thousands of lines, too many to copy one by one as they arrive.
    std::string errors;
    for (;;) {
        if (hooks.stopRequested && hooks.stopRequested()) {
            child.Terminate(kStopGraceMs);
            outcome.stopped = true;
            break;
        }
        // A cap of 0 means no limit. The test precedes the next read, so the text can exceed the
        // cap by the last block read.
        if (cap != 0 && outcome.output.size() > cap) {
            child.Terminate(kStopGraceMs);
            outcome.capped = true;
            break;
        }
        const bool ready = child.WaitForOutput(kPollMs);
        const size_t before = outcome.output.size();
        // A pipe at a time: a child writing faster than we read would otherwise be drained
        // whole before the hook sees the first block.
        child.ReadAvailable(outcome.output, kReadChunk);
        // The hook gets the whole text so far, not just the new block, and is asked only when
        // something was added.
        if (hooks.answered && outcome.output.size() != before && hooks.answered(outcome.output)) {
            if (child.Running()) child.Terminate(kStopGraceMs);
            outcome.answered = true;
            break;
        }
        errors.clear();
        child.ReadAvailableErrors(errors); // read only so that the pipe never fills
        if (hooks.processEvents) hooks.processEvents();
        // A child can close its output and still be running. It is then waited for in short steps,
        // so that the loop does not spin and stop requests are still heard.
        if (!child.OutputOpen()) {
            if (!child.Running()) break;
            if (!ready && child.WaitForEnd(kPollMs)) break;
        }
    }
    // Collects what is left after a normal end. A listing that was cut short on purpose needs no
    // more text.
    if (!outcome.stopped && !outcome.capped && !outcome.answered) {
        errors.clear();
        child.WaitForExit(&outcome.output, &errors);
    }
    outcome.exitCode = child.ExitCode();
    return outcome;
}

// The views point into output, so they hold only while this outcome exists and its text is
// unchanged.
std::vector<std::string_view> ProbeOutcome::Lines() const {
    return SplitLineViews(output);
}

// The line of dashes ends the archive's own block, and it must have arrived whole, with its line
// break. The block keeps the break before the dashes, so a Type line in last place is found too.
// Types other than 7z give no early answer.
bool SevenZipArchiveBlockAnswers(const std::string& output) {
    size_t end = output.find("\n----------");
    if (end == std::string::npos || output.find('\n', end + 1) == std::string::npos) return false;
    const std::string_view block(output.data(), end + 1);
    return block.find("\nType = 7z\n") != std::string_view::npos ||
           block.find("\nType = 7z\r\n") != std::string_view::npos;
}

ProbeVerdict JudgeProbe(const std::string& backendKey, const std::string& archive,
                        const ProbeOutcome& outcome, const std::string& toolLabel) {
    if (!outcome.started) return ProbeVerdict::Clear;
    // Judged before the exit code, which means nothing for a child that was stopped early. The
    // hook that set answered must have seen the dashes, because the block's length is taken from
    // their position.
    if (outcome.answered) {
        // The archive's own block: a cipher among the methods of its blocks.
        const std::string_view block(outcome.output.data(), outcome.output.find("\n----------"));
        for (const std::string_view line : SplitLineViews(block))
            if (SplitKeyEquals(line) == "Method" && line.find("AES") != std::string_view::npos)
                return ProbeVerdict::Encrypted;
        return ProbeVerdict::Clear;
    }
    const std::vector<std::string_view> lines = outcome.Lines();
    if (outcome.exitCode != 0 || lines.empty())
        // A failing zip or kiv listing is no sign; a self-extracting archive's failing listing
        // is judged by the tool's words, as a 7z's.
        return IsHeaderEncryptionFormat(archive) || IsSelfExtractingCandidate(archive)
                   ? ProbeVerdict::Unreadable
                   : ProbeVerdict::Clear;
    if (backendKey == "UN7Z") {
        ListingState state;
        const int found =
            toolLabel == "unrar5" ? FindRarHeaderEnd(lines, state) : FindSltHeaderEnd(lines, state);
        // A successful listing without a recognisable header cannot be judged, so it is not passed
        // off as clear.
        if (found != 1) return ProbeVerdict::Unreadable;
        // Starts two lines before the end of the header; the comparison keeps a small count from
        // going below 0.
        const size_t first = state.headerLineCount >= 2 ? size_t(state.headerLineCount - 2) : 0;
        for (size_t i = first; i + 1 < lines.size(); ++i) {
            const std::string_view line = lines[i];
            const std::string_view key = SplitKeyEquals(line);
            // One encrypted entry is enough: either its "Encrypted = +" line or a method that
            // names AES.
            if (key == "Encrypted" && !line.empty() && line.back() == '+')
                return ProbeVerdict::Encrypted;
            if (key == "Method" && line.find("AES") != std::string_view::npos)
                return ProbeVerdict::Encrypted;
        }
        return ProbeVerdict::Clear;
    }
    if (backendKey == "UNARC") {
        // A star anywhere after the first line counts as the mark of an encrypted entry.
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].find('*') != std::string_view::npos) return ProbeVerdict::Encrypted;
    }
    return ProbeVerdict::Clear;
}

// Folds the verdict to yes or no: an unreadable listing counts as encrypted here, so callers that
// must tell the two apart need JudgeProbe.
bool JudgeProbeListing(const std::string& backendKey, const std::string& archive,
                       const ProbeOutcome& outcome, const std::string& toolLabel) {
    return JudgeProbe(backendKey, archive, outcome, toolLabel) != ProbeVerdict::Clear;
}

} // namespace listing
