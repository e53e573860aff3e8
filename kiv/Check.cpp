/*
 * Carries out the CHECK command: it digests files and shows, saves or looks up the results, or
 * describes items without digesting them. ParseCheckRequest turns the words into a CheckRequest,
 * and RunCheck picks the action by its mode. The actions that need digests get them from
 * DigestPaths, which keeps them in the order of request.algorithms; the readers index them by that
 * position. CoreutilsLine and ParseCoreutilsLine write and read the lines of a checksum list.
 */
#include "Check.h"

#include "ItemInfo.h"
#include "Report.h"
#include "platform/FileSystem.h"
#include "util/FileSignatures.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kiv {

namespace {

// The extension is appended to the whole name: SHA256SAVE on a.txt gives a.txt.sha256.
struct SaveMode {
    const char* word;
    Algorithm algorithm;
    const char* extension;
};

// CRC32SAVE uses Algorithm::Cksum, not the Algorithm::Crc32 of the preview. RunSave recognises it
// by that value and writes another line format for it.
constexpr SaveMode kSaveModes[] = {
    {"SHA256SAVE", Algorithm::Sha256, ".sha256"}, {"SHA1SAVE", Algorithm::Sha1, ".sha1"},
    {"MD5SAVE", Algorithm::Md5, ".md5"},          {"BLAKE2BSAVE", Algorithm::Blake2b, ".b2"},
    {"CRC32SAVE", Algorithm::Cksum, ".cksum"},
};

// Only the digest leaves the machine: the address is fixed, the digest appended.
struct LookUp {
    const char* word;
    const char* prefix;
};

constexpr LookUp kLookUps[] = {
    {"SHA256G", "https://www.google.com/search?q="},
    {"SHA256V", "https://www.virustotal.com/gui/file/"},
    {"SHA256J", "https://virusscan.jotti.org/en-US/search/hash/"},
};

// An unknown word leaves format as it was. ParseCheckRequest then keeps the default and reads the
// word as the first of the algorithm words.
bool ParseFormatWord(const std::string& word, DigestFormat& format) {
    if (word == "HEX")
        format = DigestFormat::Hex;
    else if (word == "BASE64")
        format = DigestFormat::Base64;
    else if (word == "LSBHEX")
        format = DigestFormat::LsbHex;
    else
        return false;
    return true;
}

// The mode words stand alone before "ON".
bool ParseModeWord(const std::string& word, CheckRequest& request) {
    if (word == "LIST") {
        request.mode = CheckMode::List;
        return true;
    }
    if (word == "PREVIEW") {
        request.mode = CheckMode::Preview;
        // RunPreview reads the values by position, CRC32 at 0 and SHA256 at 1, so this order must
        // stay.
        request.algorithms = {Algorithm::Crc32, Algorithm::Sha256};
        return true;
    }
    for (const SaveMode& save : kSaveModes) {
        if (word == save.word) {
            request.mode = CheckMode::Save;
            // Overrides a format word given in front, since the lists hold hex digests or are
            // built from the raw value.
            request.format = DigestFormat::Hex;
            request.algorithms = {save.algorithm};
            request.saveExtension = save.extension;
            return true;
        }
    }
    for (const LookUp& lookUp : kLookUps) {
        if (word == lookUp.word) {
            request.mode = CheckMode::LookUp;
            request.format = DigestFormat::Hex;
            request.algorithms = {Algorithm::Sha256};
            request.lookUpPrefix = lookUp.prefix;
            return true;
        }
    }
    return false;
}

bool ParseAlgorithmWords(const std::vector<std::string>& words, CheckRequest& request,
                         std::string& error) {
    // A mode word counts only when it stands alone. Next to other words it is taken for an
    // algorithm name and refused if it is none.
    if (words.size() == 1 && ParseModeWord(words[0], request)) return true;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // ALL replaces what was collected so far and ends the parsing, so the words after it are
        // not checked.
        if (UpperAscii(word) == "ALL") {
            request.algorithms = AllCheckAlgorithms();
            return true;
        }
        // "SHA-3" takes its size from the next word.
        if (UpperAscii(word) == "SHA-3" && i + 1 < words.size()) word += " " + words[++i];
        Algorithm algorithm;
        if (!ParseAlgorithm(word, algorithm)) {
            error = "unknown algorithm " + word;
            return false;
        }
        // A repeated algorithm is dropped and the first position kept, so it is computed and shown
        // once.
        bool known = false;
        for (Algorithm taken : request.algorithms)
            known = known || taken == algorithm;
        if (!known) request.algorithms.push_back(algorithm);
    }
    if (request.algorithms.empty()) {
        error = "no algorithm before ON";
        return false;
    }
    return true;
}

// The name of file as seen from folder (both full paths); the full path when it lies elsewhere.
std::string NameInFolder(const std::string& file, const std::string& folder) {
    // A plain comparison of the beginning, so folder must end with its slash: /a/ turns /a/b/c
    // into b/c, but /a would also match /ab/c.
    if (file.compare(0, folder.size(), folder) == 0) return file.substr(folder.size());
    return file;
}

// Creates a new file with content, never replacing one: a taken name gives "stem - N.ext".
// The path written, or empty.
std::string WriteNewFile(const std::string& wanted, const std::string& content) {
    // Another process can take the free name before the open. O_EXCL then fails with EEXIST and a
    // new name is asked for, up to 1000 times.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string path = FreeNumberedName(wanted);
        platform::ScopedFd fd(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return {};
        }
        // A file that could not be written in full is deleted, so no partial list stays behind
        // under a valid name.
        if (!platform::WriteAll(fd.get(), content.data(), content.size()) ||
            ::fsync(fd.get()) != 0) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

// values[i] belongs to request.algorithms[i].
struct FileDigests {
    std::string path;
    uint64_t size = 0;
    std::vector<std::vector<uint8_t>> values;
};

// The digests of every regular file of the request's paths (folders walked). Failures are named
// on err; false when any path failed.
bool DigestPaths(const CheckRequest& request, std::vector<FileDigests>& results, Streams& streams) {
    bool allRead = true;
    for (const std::string& path : request.paths) {
        std::vector<std::string> files, skipped;
        if (!CollectRegularFiles(path, files, &skipped)) {
            streams.err << "kiv: cannot read " << path << "\n";
            allRead = false;
            continue;
        }
        for (const std::string& item : skipped)
            streams.err << "kiv: skipped " << item << " (no regular file)\n";
        for (const std::string& file : files) {
            // A stop also returns false, with the results so far still in place. The callers test
            // StopRequested before they use them.
            if (StopRequested()) return false;
            FileDigests result;
            result.path = file;
            if (!DigestFile(file, request.algorithms, result.values, &result.size)) {
                // DigestFile may have failed because of a stop; that must not be reported as an
                // unreadable file.
                if (StopRequested()) return false;
                streams.err << "kiv: cannot read " << file << "\n";
                allRead = false;
                continue;
            }
            results.push_back(std::move(result));
        }
    }
    return allRead;
}

const char* FormatName(DigestFormat format) {
    switch (format) {
    case DigestFormat::Base64:
        return "BASE64";
    case DigestFormat::LsbHex:
        return "LSBHEX";
    default:
        return "HEX";
    }
}

int RunDigestReport(const CheckRequest& request, Streams& streams) {
    std::vector<FileDigests> results;
    bool allRead = DigestPaths(request, results, streams);
    // After a stop the partial results are dropped and no report is shown.
    if (StopRequested()) return kExitStopped;
    std::string text = std::string("kiv CHECK (") + FormatName(request.format) + ")\n";
    for (const FileDigests& file : results) {
        text += "\n" + file.path + "\n  size: " + std::to_string(file.size) + " bytes\n";
        for (size_t i = 0; i < request.algorithms.size(); ++i)
            text += "  " + AlgorithmName(request.algorithms[i]) + ": " +
                    FormatDigest(file.values[i], request.format) + "\n";
    }
    const int shown = ShowReport("check", text, streams);
    // The files that could be read are still shown, but one failed path makes the exit code
    // kExitFatal whatever ShowReport returned.
    return allRead ? shown : kExitFatal;
}

int RunPreview(const CheckRequest& request, Streams& streams) {
    std::vector<FileDigests> results;
    bool allRead = DigestPaths(request, results, streams);
    if (StopRequested()) return kExitStopped;
    std::string text = "kiv CHECK PREVIEW\n";
    for (const FileDigests& file : results) {
        std::string type = DetectTypeBySignature(file.path);
        size_t slash = type.find('/');
        text += "\n" + file.path + "\n  size: " + std::to_string(file.size) + " bytes\n";
        // Keeps the part after the slash: image/png has it at 5, so substr(6) gives png. A type
        // without a slash is shown as unknown.
        text +=
            "  type: " + (slash == std::string::npos ? "unknown" : type.substr(slash + 1)) + "\n";
        text += "  CRC32: " + FormatDigest(file.values[0], request.format) + "\n";
        text += "  SHA256: " + FormatDigest(file.values[1], request.format) + "\n";
    }
    const int shown = ShowReport("preview", text, streams);
    return allRead ? shown : kExitFatal;
}

int RunList(const CheckRequest& request, Streams& streams) {
    std::string text = "kiv CHECK LIST\n";
    bool allFound = true;
    for (const std::string& path : request.paths) {
        bool ok = false;
        // A path that could not be described still adds its text to the report; ok only affects
        // the exit code.
        text += "\n" + DescribeItemText(path, ok);
        allFound = allFound && ok;
    }
    const int shown = ShowReport("list", text, streams);
    return allFound ? shown : kExitFatal;
}

int RunSave(const CheckRequest& request, Streams& streams) {
    std::vector<FileDigests> results;
    bool allRead = DigestPaths(request, results, streams);
    if (StopRequested()) return kExitStopped;
    // The first path decides two things: the names in the list are relative to its folder, and the
    // list is called after it. For /d/a the file /d/a/x is listed as a/x.
    const std::string first = platform::LexicalFullPath(TrimSeparators(request.paths.front()));
    const std::string folder = FolderOf(first);
    const bool cksum = request.algorithms.front() == Algorithm::Cksum;
    std::string content;
    bool leftOut = false;
    for (const FileDigests& file : results) {
        std::string name = NameInFolder(platform::LexicalFullPath(file.path), folder);
        if (cksum) {
            // cksum writes names as they are: a line break in one would break the file.
            if (name.find_first_of("\r\n") != std::string::npos) {
                streams.err << "kiv: left out of the list (line break in the name): " << name
                            << "\n";
                leftOut = true;
                continue;
            }
            // Joins the digest bytes, most significant first, into the decimal number that cksum
            // prints: 00 00 01 02 gives 258.
            uint32_t crc = 0;
            for (uint8_t b : file.values[0])
                crc = (crc << 8) | b;
            content += std::to_string(crc) + " " + std::to_string(file.size) + " " + name + "\n";
        } else {
            content += CoreutilsLine(HexText(file.values[0]), name);
        }
    }
    // Without any digest no list is created, so a failed run leaves no empty file.
    if (results.empty()) {
        streams.err << "kiv: no file to list\n";
        return kExitFatal;
    }
    // Beside the first path by default, or in saveFolder under the same last name: /d/a with
    // SHA256SAVE gives /d/a.sha256, and with TO /out it gives /out/a.sha256. The names inside the
    // list stay relative to /d/ in both cases.
    const std::string wanted =
        (request.saveFolder.empty() ? first : request.saveFolder + "/" + NameOf(first)) +
        request.saveExtension;
    std::string written = WriteNewFile(wanted, content);
    if (written.empty()) {
        streams.err << "kiv: cannot write " << wanted << ": " << std::strerror(errno) << "\n";
        return kExitFatal;
    }
    streams.out << content << "kiv: written " << written << "\n";
    // The list has been written by now with the files that could be read; the exit code tells that
    // it is incomplete.
    if (!allRead) return kExitFatal;
    return leftOut ? kExitWarning : kExitOk;
}

int RunLookUp(const CheckRequest& request, Streams& streams) {
    std::vector<FileDigests> results;
    bool allRead = DigestPaths(request, results, streams);
    if (StopRequested()) return kExitStopped;
    bool allOpened = true;
    for (const FileDigests& file : results) {
        std::string hex = HexText(file.values[0]);
        streams.out << hex << "  " << file.path << "\n";
        // OpenAddress stands on the left of && so that it is called for each file. The other way
        // round, one failure would skip the addresses after it.
        allOpened = OpenAddress(request.lookUpPrefix + hex, streams) && allOpened;
    }
    if (!allRead) return kExitFatal;
    return allOpened ? kExitOk : kExitWarning;
}

} // namespace

bool ParseCheckRequest(const Args& args, CheckRequest& request, std::string& error) {
    size_t at = 0;
    // A format word is recognised in first place only; further on it would be read as an algorithm
    // name.
    if (at < args.size() && ParseFormatWord(args[at], request.format)) ++at;
    std::vector<std::string> words;
    // The first ON ends the words, so a later ON is taken as a path.
    while (at < args.size() && args[at] != "ON")
        words.push_back(args[at++]);
    if (at == args.size()) {
        error = "CHECK needs ON before the paths";
        return false;
    }
    // "TO folder" after a save mode: the check file goes there (the files checked may be
    // copies in a work folder of their own).
    std::string saveFolder;
    // Matches exactly a mode word, TO and a folder. Cutting the list back to one word lets
    // ParseAlgorithmWords see the mode word standing alone, as it requires.
    if (words.size() == 3 && words[1] == "TO") {
        saveFolder = words[2];
        words.resize(1);
    }
    if (!ParseAlgorithmWords(words, request, error)) return false;
    if (!saveFolder.empty()) {
        // Tested only now, because the mode is not known until the words are parsed.
        if (request.mode != CheckMode::Save) {
            error = "TO only follows a save mode";
            return false;
        }
        request.saveFolder = TrimSeparators(saveFolder);
    }
    if (!ExpandPathList(args, at + 1, request.paths, error)) return false;
    if (request.paths.empty()) {
        error = "CHECK needs paths after ON";
        return false;
    }
    return true;
}

std::string FormatDigest(const std::vector<uint8_t>& value, DigestFormat format) {
    switch (format) {
    case DigestFormat::Base64:
        return Base64Text(value);
    case DigestFormat::LsbHex:
        return ReversedHexText(value);
    default:
        return HexText(value);
    }
}

std::string CoreutilsLine(const std::string& hex, const std::string& name) {
    // A name without backslash or line break is written as it is, which is the usual case.
    if (name.find_first_of("\\\n") == std::string::npos) return hex + "  " + name + "\n";
    std::string escaped;
    for (char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    // The leading backslash tells the reader that the name is escaped. Without it
    // ParseCoreutilsLine would take the doubled backslashes literally.
    return "\\" + hex + "  " + escaped + "\n";
}

// Reverses CoreutilsLine for one line given without its line feed. hex and name may already be
// changed when it returns false, so use them only after true.
bool ParseCoreutilsLine(const std::string& given, std::string& hex, std::string& name) {
    std::string line = given;
    // Lists with CR LF line ends leave a carriage return here, which would otherwise become part
    // of the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.erase(0, 1);
    size_t gap = line.find(' ');
    // The length test makes sure that line[gap + 1] exists. A line that starts with a space has no
    // digest and is refused.
    if (gap == std::string::npos || gap == 0 || gap + 2 > line.size()) return false;
    hex = line.substr(0, gap);
    // "  name" in text mode, " *name" in binary mode.
    if (line[gap + 1] != ' ' && line[gap + 1] != '*') return false;
    std::string raw = line.substr(gap + 2);
    if (!escaped) {
        name = raw;
    } else {
        name.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash and n give a line break; before another character the backslash is
            // dropped, so a doubled one gives one. A single backslash at the very end is kept.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char next = raw[++i];
                name += next == 'n' ? '\n' : next;
            } else {
                name += raw[i];
            }
        }
    }
    // Only the kind of characters is tested, not their number; matching the length to an algorithm
    // is left to the caller.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return !name.empty();
}

int RunCheck(const Args& args, Streams& streams) {
    CheckRequest request;
    std::string error;
    if (!ParseCheckRequest(args, request, error)) {
        streams.err << "kiv: " << error << "\n";
        return kExitUsage;
    }
    switch (request.mode) {
    case CheckMode::List:
        return RunList(request, streams);
    case CheckMode::Preview:
        return RunPreview(request, streams);
    case CheckMode::Save:
        return RunSave(request, streams);
    case CheckMode::LookUp:
        return RunLookUp(request, streams);
    // Plain algorithm words set no mode, so such a request keeps its default and ends in the
    // digest report.
    default:
        return RunDigestReport(request, streams);
    }
}

} // namespace kiv
