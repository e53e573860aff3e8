#pragma once

#include "util/ProcessLaunch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The quiet listing that tells whether an archive is encrypted before it is browsed, tested or
// extracted, and the rules that judge its output.
namespace platform {
class ChildProcess;
}

namespace listing {

// ".7z", ".rar", ".zip", ".zipx", ".kiv", ".zpaq", ".arc" (a final ".001" is not counted).
bool IsEncryptionFormat(const std::string& path);
// The formats whose table of contents can be encrypted: ".7z", ".rar", ".arc", ".zpaq".
bool IsHeaderEncryptionFormat(const std::string& path);
// A ".zpaq" file that does not begin with zpaq's signature: an encrypted zpaq archive begins
// with the random salt of its key, a plain one with "7kS".
bool IsEncryptedZpaq(const std::string& path);
// A Kiv archive whose header says its payload is encrypted (flag bit 0 after the magic "KIVARC",
// 0x1A, 0x00, the header size and the version); the first volume of a set holds the header.
bool IsEncryptedKiv(const std::string& path);
// An ".exe" file: a self-extracting archive is a program with the archive after it, which 7-Zip
// opens as the archive; its payload may be an encrypted 7z.
bool IsSelfExtractingCandidate(const std::string& path);
// True when the whole volume set is smaller than the smallest non-empty archive of its type
// (".7z" 33 bytes, ".rar" 25, ".zip" and ".zipx" 23); other types are never empty.
bool IsEmptyArchiveFile(const std::string& path);

struct ProbeHooks {
    std::function<void()> processEvents;
    std::function<bool()> stopRequested; // the busy state's stop
    // True when the output so far answers the question: the tool is ended there.
    std::function<bool(const std::string& output)> answered;
};

struct ProbeOutcome {
    int exitCode = 127;
    bool started = false;  // the tool could be started at all
    std::string output;    // standard output as it came
    bool capped = false;   // the output cap ended the tool
    bool stopped = false;  // the user's stop ended it
    bool answered = false; // ended once the output answered the question (ProbeHooks::answered)

    // The output one line a line (LF or CR LF), as views into it.
    std::vector<std::string_view> Lines() const;
};

// Runs a checked command with its standard output kept in memory (at most cap bytes, 0 no cap)
// and its standard error read and thrown away, so a tool that writes much there never blocks.
// stdinPayload, when not empty, is written to its standard input, which is then closed.
ProbeOutcome RunProbeListing(const std::string& commandLine, const std::string& stdinPayload,
                             uint64_t cap, ProcessOptions& processOptions, const ProbeHooks& hooks);

// The same in two steps, for a probe that runs while other work is done: the start (false when
// the tool cannot be started), then the reading of what it says to the end.
bool StartProbeListing(platform::ChildProcess& child, const std::string& commandLine,
                       const std::string& stdinPayload, ProcessOptions& processOptions);
ProbeOutcome FinishProbeListing(platform::ChildProcess& child, uint64_t cap,
                                const ProbeHooks& hooks);

// A 7z archive's own block of a technical listing ("Type = 7z", up to the line of dashes before
// the first entry) names every method its blocks use, a cipher too: no entry is needed after it.
bool SevenZipArchiveBlockAnswers(const std::string& output);

// The decision on a probe's outcome: Encrypted when the listing shows a cipher, Unreadable when
// the listing failed or held nothing for a format whose table of contents can be encrypted (an
// encrypted table, or a damaged archive: the tool's words tell which), else Clear. toolLabel
// "unrar5" reads the unrar technical listing, else the 7z one. A tool that could not be started
// says nothing about the archive: Clear.
enum class ProbeVerdict {
    Clear,
    Encrypted,
    Unreadable
};
ProbeVerdict JudgeProbe(const std::string& backendKey, const std::string& archive,
                        const ProbeOutcome& outcome, const std::string& toolLabel);
// True when JudgeProbe says Encrypted or Unreadable.
bool JudgeProbeListing(const std::string& backendKey, const std::string& archive,
                       const ProbeOutcome& outcome, const std::string& toolLabel);

} // namespace listing
