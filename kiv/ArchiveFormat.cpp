/*
 * Turns archive headers and entry records into little-endian bytes, reads headers back, names and
 * finds volume files, and judges entry paths and link targets. The encoders append field by field
 * through the Put helpers, and DecodeHeader takes the header's fields in the same order through a
 * Cursor, so a change on one side needs the same change on the other. KivArchiveSummary joins
 * these parts: it decodes a header, parses its stream word and counts the volumes on disk.
 */
#include "ArchiveFormat.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace kiv {

void PutU8(std::string& out, uint8_t value) {
    out.push_back(static_cast<char>(value));
}
// Shifting rather than copying memory makes the result independent of the host's byte order:
// 0x1234 is appended as 34 12.
void PutU16(std::string& out, uint16_t value) {
    for (int i = 0; i < 2; ++i)
        PutU8(out, static_cast<uint8_t>(value >> (8 * i)));
}
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        PutU8(out, static_cast<uint8_t>(value >> (8 * i)));
}
void PutU64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        PutU8(out, static_cast<uint8_t>(value >> (8 * i)));
}
void PutText(std::string& out, const std::string& text) {
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}
// Walks from the last byte down, so the first one ends up lowest: 34 12 gives 0x1234. More than 8
// bytes would push the high ones out of the result.
uint64_t GetLe(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::string EncodeHeader(const ArchiveHeader& header) {
    std::string body;
    PutU16(body, header.version);
    PutU16(body, header.flags);
    PutU8(body, header.compression);
    PutText(body, header.objectCheck);
    PutText(body, header.volumeCheck);
    PutText(body, header.streamWord);
    PutU8(body, header.kdf);
    PutU32(body, header.work);
    PutU64(body, header.volumeSize);
    body.append(reinterpret_cast<const char*>(header.salt.data()), header.salt.size());
    PutU8(body, static_cast<uint8_t>(header.counters.size()));
    for (const CounterBlock& counter : header.counters)
        body.append(reinterpret_cast<const char*>(counter.data()), counter.size());
    std::string out(kArchiveMagic, sizeof kArchiveMagic);
    // The stored length covers the magic, these four bytes and the body, so it is also the offset
    // where the payload starts. With three empty words and no counters the body has 63 bytes and
    // the length is 75.
    PutU32(out, static_cast<uint32_t>(sizeof kArchiveMagic + 4 + body.size()));
    return out + body;
}

namespace {

// Reads fields between begin and end without copying, so the string must outlive the Cursor and
// the pointers Take hands out.
class Cursor {
public:
    Cursor(const std::string& bytes, size_t begin, size_t end)
        : bytes_(bytes), at_(begin), end_(end) {}
    bool Take(size_t count, const uint8_t*& data) {
        // Given begin <= end, at_ never passes end_, since it moves only after this test. The
        // subtraction therefore cannot wrap, as at_ + count could for a huge count.
        if (end_ - at_ < count) return false;
        data = reinterpret_cast<const uint8_t*>(bytes_.data()) + at_;
        at_ += count;
        return true;
    }
    // The width read is the size of the target's type, so the field types of ArchiveHeader must
    // match the Put calls in EncodeHeader.
    template <typename T> bool Number(T& value) {
        const uint8_t* data;
        if (!Take(sizeof(T), data)) return false;
        value = static_cast<T>(GetLe(data, sizeof(T)));
        return true;
    }
    bool Text(std::string& text) {
        uint32_t size = 0;
        const uint8_t* data;
        if (!Number(size) || size > 256 || !Take(size, data)) return false;
        text.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }

private:
    const std::string& bytes_;
    size_t at_, end_;
};

} // namespace

// On failure header may be partly filled and size already set; both hold only when true is
// returned.
bool DecodeHeader(const std::string& bytes, ArchiveHeader& header, size_t& size,
                  std::string& error) {
    error = "not a kiv archive";
    // The length is tested first because the magic and the four bytes after it are read straight
    // from the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kArchiveMagic, 8) != 0) return false;
    size = GetLe(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, 4);
    // 12 is the magic plus the length field. The last test refuses a header that runs past the
    // bytes at hand, which keeps the Cursor inside the buffer.
    if (size < 12 || size > kMaxHeaderBytes || size > bytes.size()) {
        error = "damaged archive header";
        return false;
    }
    Cursor cursor(bytes, 12, size);
    uint8_t counters = 0;
    const uint8_t* data;
    error = "damaged archive header";
    if (!cursor.Number(header.version) || !cursor.Number(header.flags) ||
        !cursor.Number(header.compression) || !cursor.Text(header.objectCheck) ||
        !cursor.Text(header.volumeCheck) || !cursor.Text(header.streamWord) ||
        !cursor.Number(header.kdf) || !cursor.Number(header.work) ||
        !cursor.Number(header.volumeSize) || !cursor.Take(kSaltBytes, data))
        return false;
    std::memcpy(header.salt.data(), data, kSaltBytes);
    // The count is bounded before it sizes the vector. Whether it fits the layers of the stream
    // word is for the caller to compare, as Authenticate does.
    if (!cursor.Number(counters) || counters > 3) return false;
    header.counters.assign(counters, CounterBlock{});
    for (CounterBlock& counter : header.counters) {
        if (!cursor.Take(16, data)) return false;
        std::memcpy(counter.data(), data, 16);
    }
    // Tested after the fields were read, so a header that breaks off earlier is reported as
    // damaged whatever its version.
    if (header.version != kArchiveVersion) {
        error = "unsupported archive version " + std::to_string(header.version);
        return false;
    }
    if (header.compression > 3) return false;
    error.clear();
    return true;
}

std::string EncodeEntryRecord(const EntryRecord& record) {
    std::string out;
    PutU8(out, static_cast<uint8_t>(record.kind));
    // The end marker is the kind byte alone. Other kinds carry all fields, so a file without a
    // link target still gets its zero length, which ExtractPayload reads.
    if (record.kind == EntryKind::End) return out;
    PutText(out, record.path);
    PutU32(out, record.mode);
    PutU64(out, static_cast<uint64_t>(record.mtimeNs));
    PutText(out, record.linkTarget);
    return out;
}

// Beyond being zero or not, volumeSize has no effect on the name. Index 1 gives ".000001"; an
// index above 999999 just takes more digits, for which number has room.
std::string VolumeFileName(const std::string& name, uint64_t volumeSize, uint32_t index) {
    if (volumeSize == 0) return name + ".kiv";
    char number[16];
    std::snprintf(number, sizeof number, ".%06u", index);
    return name + number + ".kiv";
}

std::vector<std::string> FindVolumes(const std::string& archive) {
    const std::string first = ".000001.kiv";
    if (archive.size() <= first.size() ||
        archive.compare(archive.size() - first.size(), first.size(), first) != 0)
        return {archive};
    const std::string name = archive.substr(0, archive.size() - first.size());
    std::vector<std::string> volumes;
    // Stops at the first number that is not a regular file: with 1, 2 and 4 on disk the result is
    // 1 and 2. The volumeSize of 1 passed here merely selects the numbered form.
    for (uint32_t index = 1;; ++index) {
        const std::string path = VolumeFileName(name, 1, index);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) break;
        volumes.push_back(path);
    }
    // The given name is returned even when it does not exist, so the caller has a path to try and
    // to name in its error.
    if (volumes.empty()) volumes.push_back(archive);
    return volumes;
}

namespace {

std::string CipherNames(const StreamSpec& spec) {
    // Indexed by the CipherKind value, which starts at 1, hence the blank first name.
    static const char* const kNames[] = {"", "AES", "Twofish", "Serpent"};
    std::string text;
    for (CipherKind kind : spec.layers)
        text += (text.empty() ? "" : ", ") + std::string(kNames[static_cast<int>(kind)]);
    return text;
}

} // namespace

std::string KivArchiveSummary(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string start(kMaxHeaderBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the buffer leaves the stream in a failed state, but gcount still tells
    // how much arrived.
    start.resize(static_cast<size_t>(file.gcount()));
    ArchiveHeader header;
    size_t size = 0;
    std::string error;
    // Tested apart from DecodeHeader so that other files yield no text, while a broken header
    // behind the right magic yields a line with the error.
    if (start.size() < 8 || std::memcmp(start.data(), kArchiveMagic, 8) != 0) return "";
    if (!DecodeHeader(start, header, size, error)) return "  kiv archive: " + error + "\n";
    StreamSpec spec;
    const bool known = ParseStreamWord(header.streamWord, spec);
    static const char* const kKdfNames[] = {"none", "scrypt", "scrypt then PBKDF2", "PBKDF2"};
    std::string text = "  kiv archive: format version " + std::to_string(header.version) + "\n";
    text += "  stream: " + header.streamWord;
    if (known && spec.Keyed())
        text += " (" + CipherNames(spec) + ", " + std::to_string(spec.keyBits) +
                "-bit keys, key derivation " + kKdfNames[static_cast<int>(spec.kdf) & 3] +
                "; HMAC-SHA-512 tag)\n  encrypted: yes\n";
    else
        text += " (RIPEMD-160 digest)\n  encrypted: no\n";
    text += "  compression: KCOMPRESS" + std::to_string(header.compression) + "\n";
    text +=
        "  object check: " + header.objectCheck + ", volume check: " + header.volumeCheck + "\n";
    // Counts the files found beside path, not the number stored in the trailer.
    const size_t volumes = header.volumeSize ? FindVolumes(path).size() : 1;
    text += "  volumes: " + std::to_string(volumes);
    if (header.volumeSize) text += " of " + std::to_string(header.volumeSize) + " bytes";
    return text + "\n";
}

namespace {

bool SplitComponents(const std::string& path, std::vector<std::string>& parts) {
    size_t start = 0;
    // With <= a trailing slash still gives a last, empty part: "a/" becomes "a" and "". Empty
    // parts are kept so that IsSafeEntryPath can refuse them.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

} // namespace

bool IsSafeEntryPath(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathBytes || path[0] == '/' ||
        path.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    SplitComponents(path, parts);
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Judges the text alone, without asking the file system. For the path "a/b/link" depth starts at
// 2, so "../../x" passes with depth 0 and "../../../x" fails at -1.
bool IsSafeLinkTarget(const std::string& path, const std::string& target) {
    if (target.empty() || target[0] == '/' || target.find('\0') != std::string::npos) return false;
    std::vector<std::string> parts;
    SplitComponents(path, parts);
    long depth = static_cast<long>(parts.size()) - 1; // the link's folder below the target
    std::vector<std::string> steps;
    SplitComponents(target, steps);
    // ".." only in front: a ".." after a step that may itself be a link could climb higher
    // than the text shows.
    bool descended = false;
    for (const std::string& step : steps) {
        // These steps neither climb nor descend, so "./../x" is judged like "../x".
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            if (descended || --depth < 0) return false;
        } else {
            descended = true;
        }
    }
    return true;
}

} // namespace kiv
