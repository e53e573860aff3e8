#pragma once

#include "ArchiveCrypto.h"

#include <cstdint>
#include <string>
#include <vector>

// The .kiv layout (kiv/FORMAT.md): header, payload of entry records (encrypted for keyed
// streams), trailer with the volume digests and the tag.
namespace kiv {

inline constexpr char kArchiveMagic[8] = {'K', 'I', 'V', 'A', 'R', 'C', 0x1A, 0x00};
inline constexpr char kTrailerMagic[8] = {'K', 'I', 'V', 'E', 'N', 'D', 0x1A, 0x00};
inline constexpr uint16_t kArchiveVersion = 1;
inline constexpr uint16_t kFlagEncrypted = 1;
inline constexpr size_t kMaxHeaderBytes = 4096;
inline constexpr size_t kTrailerEndBytes = 16; // payload length and the trailer magic
inline constexpr uint32_t kMaxChunkBytes = 1 << 20;
inline constexpr uint32_t kMaxPathBytes = 65536;

enum class EntryKind : uint8_t {
    End = 0,
    File = 1,
    Folder = 2,
    Link = 3
};

struct ArchiveHeader {
    uint16_t version = kArchiveVersion;
    uint16_t flags = 0;
    uint8_t compression = 2; // KCOMPRESS0..3
    std::string objectCheck, volumeCheck, streamWord;
    uint8_t kdf = 0;
    uint32_t work = 0;
    uint64_t volumeSize = 0; // 0: one volume
    Salt salt{};
    std::vector<CounterBlock> counters;
};

std::string EncodeHeader(const ArchiveHeader& header);
// Decodes the whole header from bytes that start with it; size receives its length.
bool DecodeHeader(const std::string& bytes, ArchiveHeader& header, size_t& size,
                  std::string& error);

// The record of an entry before its data: kind, path, permission bits, time, link target.
struct EntryRecord {
    EntryKind kind = EntryKind::End;
    std::string path; // relative, "/" separated
    uint32_t mode = 0;
    int64_t mtimeNs = 0;
    std::string linkTarget;
};

std::string EncodeEntryRecord(const EntryRecord& record);

// Little-endian helpers shared by writer and reader.
void PutU8(std::string& out, uint8_t value);
void PutU16(std::string& out, uint16_t value);
void PutU32(std::string& out, uint32_t value);
void PutU64(std::string& out, uint64_t value);
void PutText(std::string& out, const std::string& text); // u32 length + bytes
uint64_t GetLe(const uint8_t* bytes, int count);

// The file names of an archive "name": name.kiv, or name.000001.kiv... for volumes.
std::string VolumeFileName(const std::string& name, uint64_t volumeSize, uint32_t index);
// The volumes of an archive given by name.kiv or its first volume, in order.
std::vector<std::string> FindVolumes(const std::string& archive);

// The lines "list info" adds for a .kiv archive (or its first volume); empty for other files.
// Read from the header alone: nothing is decrypted or checked.
std::string KivArchiveSummary(const std::string& path);

// A relative entry path that stays inside the target: no empty, "." or ".." component, no NUL,
// not absolute.
bool IsSafeEntryPath(const std::string& path);
// A link at path whose target, read from the link's folder, stays inside the target.
bool IsSafeLinkTarget(const std::string& path, const std::string& target);

} // namespace kiv
