/*
 * Decides which backend lists a path and in which 7z style, and reads the few header bytes that
 * the RAR rules depend on. GetBackendForPath settles special paths first, then maps the archive
 * class of the file to a key, recording the result in the state passed in. That state also carries
 * the forced-archive flag and the shown-once flag of the plug-in message from call to call. The
 * RAR functions test the extension before they open the file, because the byte checks alone do not
 * prove that a file is a RAR archive.
 */
#include "listing/BackendChoice.h"

#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"

#include <array>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace listing {

namespace {

bool IsDevicePathText(const std::string& path) {
    return path.size() >= 4 && path.compare(0, 4, "\\\\.\\") == 0;
}

// Works on the lower-cased extension and raises ASCII letters only, so the result does not depend
// on the locale.
std::string UpperCaseExtension(const std::string& path) {
    std::string ext = LowerCaseExtension(path);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext;
}

// Reads up to `count` bytes from the start of a regular file; fewer when it is shorter.
std::string ReadFileHead(const std::string& path, size_t count) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would block.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A link to a regular file is fine; only the final open must not hang on a device.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return {};
    }
    std::string head;
    struct stat info {};
    // The type is checked on the open descriptor, so it holds for the very file that is read.
    // Anything but a regular file gives an empty head.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.resize(count);
        size_t got = 0;
        while (got < count) {
            ssize_t n = read(fd, head.data() + got, count - got);
            // An error ends the reading just as the end of the file does, and the bytes read so
            // far are kept.
            if (n <= 0) break;
            got += size_t(n);
        }
        head.resize(got);
    }
    close(fd);
    return head;
}

// A RAR5 variable-length integer: 7 bits a byte, low bits first.
bool ReadVint(std::string_view bytes, size_t& at, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        unsigned char b = static_cast<unsigned char>(bytes[at++]);
        value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The archive flags of a RAR5 main header that follows the signature, when the header reads as
// one.
bool Rar5ArchiveFlags(std::string_view head, uint64_t& flags) {
    size_t at = 12; // signature (8) and header CRC (4)
    uint64_t size = 0, type = 0, headerFlags = 0, skipped = 0;
    if (!ReadVint(head, at, size) || !ReadVint(head, at, type) || type != 1) return false;
    if (!ReadVint(head, at, headerFlags)) return false;
    // The optional sizes must be read to get past them, as they move the archive flags. With
    // one-byte fields the size is at 12, the type at 13 and the header flags at 14; the archive
    // flags are then at 15, or at 16 behind an extra area size.
    if ((headerFlags & 0x01) && !ReadVint(head, at, skipped)) return false; // extra area size
    if ((headerFlags & 0x02) && !ReadVint(head, at, skipped)) return false; // data size
    return ReadVint(head, at, flags);
}

} // namespace

int32_t GetBackendForPath(const std::string& path, std::string& backendKey,
                          BackendChoiceState& state, const BackendChoiceTexts& texts) {
    int32_t code = 0;
    bool keepForced = false;
    // The computer view's name and device paths are recognised by their text alone, before
    // anything is looked up as a file.
    if (path == texts.computersRoot) {
        code = 1000;
        backendKey = backend::kFileBrowser;
        keepForced = true;
    } else if (IsDevicePathText(path)) {
        code = 3;
        backendKey = backend::kSevenZip;
        keepForced = true;
    } else {
        code = ArchiveClassOfFile(path, true);
        switch (code) {
        case 0:
            // Only a file of no known archive type is affected by the forced flag; a recognised
            // type keeps its own backend and the flag is cleared below.
            if (state.forcedAsArchive) {
                code = 3;
                backendKey = backend::kSevenZip;
                keepForced = true; // relisting the same file takes 7z again
            } else {
                backendKey = backend::kCustom;
            }
            break;
        case 1:
            backendKey = backend::kKiv;
            break;
        case 5:
            backendKey = backend::kPaq;
            break;
        case 6:
            backendKey = backend::kQuad;
            break;
        case 7:
            backendKey = backend::kAce;
            break;
        case 8:
            backendKey = backend::kLpaq;
            break;
        case 9:
            backendKey = backend::kArc;
            break;
        case 10:
            backendKey = backend::kZpaq;
            break;
        case 11:
            backendKey = backend::kBrotli;
            break;
        case 12:
            backendKey = backend::kZstd;
            break;
        case 13:
            backendKey = backend::kLzip;
            break;
        case 1000:
            backendKey = backend::kFileBrowser;
            break;
        default: // 3, 4: every other archive type and split volumes
            backendKey = backend::kSevenZip;
            break;
        }
    }
    // Runs for every class taken from the file, folders included, except the forced case. The
    // computer view and device paths leave the flag as it was.
    if (!keepForced) state.forcedAsArchive = false;
    state.lastDetectedBackend = backendKey;
    return code;
}

bool IsStreamToolKey(const std::string& backendKey) {
    return !StreamToolOfKey(backendKey).empty();
}

std::string StreamToolOfKey(const std::string& backendKey) {
    if (backendKey == backend::kBrotli) return "brotli";
    if (backendKey == backend::kZstd) return "zstd";
    if (backendKey == backend::kLzip) return "lzip";
    return {};
}

bool IsPlainListingExtension(const std::string& lowerCasePath) {
    // Listed by 7-Zip's plain listing: its detailed one gives the stream of some of them
    // (bzip2, compress, xz) no path.
    static constexpr std::array<std::string_view, 20> kPlain = {
        ".z",     ".xz",   ".lz",     ".txz", ".lzma", ".rpm", ".deb",   ".man", ".slp", ".bz2",
        ".bzip2", ".tbz2", ".tbzip2", ".bz",  ".bzip", ".tbz", ".tbzip", ".tb2", ".taz", ".tz"};
    std::string ext = LowerCaseExtension(lowerCasePath);
    for (std::string_view plain : kPlain)
        if (ext == plain) return true;
    return false;
}

std::string ChooseListingStyle(const std::string& path, bool prescanRunning) {
    if (prescanRunning) return "l";
    std::string style = "slt";
    std::string lower = AsciiLowerCase(path);
    if (IsPlainListingExtension(lower)) style = "l";
    // For "a.xz.001" the volume number is removed first, so that ".xz" is what gets tested.
    if (LowerCaseExtension(lower) == ".001") {
        StripShortExtension(lower);
        if (IsPlainListingExtension(lower)) style = "l";
    }
    // Looks behind the compression extension: "a.cpio.gz" becomes "a.cpio" and is listed plainly,
    // while a bare "a.cpio" loses its only extension and stays with "slt".
    StripShortExtension(lower);
    if (LowerCaseExtension(lower) == ".cpio") style = "l";
    return style;
}

int IsRarExtension(const std::string& path) {
    return UpperCaseExtension(path) == ".RAR" ? 1 : 0;
}

bool IsRar5File(const std::string& path) {
    std::string head = ReadFileHead(path, 8);
    // The signatures of both RAR generations share their first six bytes; the seventh is 1 for
    // RAR5 and 0 for RAR4.
    return head.size() > 6 && head[6] == 1;
}

std::string ComplianceRefusalText(const std::string& formatName, int32_t complianceSetting,
                                  const BackendChoiceTexts& texts) {
    std::string text = formatName + "\r\n\r\n" + texts.notSupportedByCompliance + " = " +
                       std::to_string(complianceSetting) + "\r\n\r\n" + texts.allowFreeComponents;
    if (complianceSetting == 2) text += "\r\n" + texts.allowOpenFormats;
    return text;
}

// The checks run in order and the first that applies decides. Only a RAR5 file with the plug-in
// present gives 1.
int IsRar5WithPlugin(const std::string& path, const UnrarChoice& choice, BackendChoiceState& state,
                     const BackendChoiceTexts& texts) {
    if (choice.sevenZipListsRar5 != 0) return 0;
    if (choice.compliance > 0) {
        if (choice.showInfo)
            choice.showInfo(ComplianceRefusalText("RAR", choice.compliance, texts));
        return 0;
    }
    if (!IsRarExtension(path) || !IsRar5File(path)) return 0;
    if (choice.pluginExists) return 1;
    if (!state.unrarPluginMessageShown) {
        // Set before the callback runs, so a nested call cannot show the message again.
        state.unrarPluginMessageShown = true;
        if (choice.showInfo) choice.showInfo("Tessaro UNRAR5 " + texts.pluginMissing);
    }
    return 0;
}

int GetRarLockState(const std::string& path) {
    if (!IsRarExtension(path)) return -1;
    std::string head = ReadFileHead(path, 64);
    // Byte 16 is the furthest one read directly below, hence at least 17 bytes.
    if (head.size() < 17) return -1;
    if (head[6] == 1) {
        uint64_t flags = 0;
        // A header that does not read as a main header falls back to the byte where the archive
        // flags of a usual one lie.
        if (!Rar5ArchiveFlags(head, flags)) flags = static_cast<unsigned char>(head[16]);
        // Only the lock bit is tested, so other flags do not matter: 0x14, solid and locked, gives
        // 3.
        return (flags & 0x10) ? 3 : 2;
    }
    // In RAR4 the 7-byte signature is followed by a 2-byte CRC and the type byte, which puts the
    // low byte of the archive flags at 10. There the lock bit is 0x04.
    return (static_cast<unsigned char>(head[10]) & 0x04) ? 1 : 0;
}

} // namespace listing
