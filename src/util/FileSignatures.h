#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a file is by its first bytes. The result is the file's lower-cased extension followed by the
// tag of the first signature that matches (".dat/ZIP"), or the extension alone. Only plain files
// are opened, so a named pipe or a device never blocks the caller.
std::string DetectTypeBySignature(const std::string& path);
std::string DetectImageBySignature(const std::string& path);
// A RAR archive (RAR 4 or 5) by its signature, whatever its name.
bool HoldsRarSignature(const std::string& path);

// What a file is as every road that takes archives sees it: its type code and backend class by
// its name (GetArchiveTypeCode, GetArchiveClass), and where its name gives none, by its first
// bytes: a RAR archive is one whatever its name.
// A ".tlz", a short form of two compressed TARs (lzip's, and LZMA's as "xz --format=lzma" writes
// it), is one by its first bytes: LZMA's is read by 7-Zip. A file named as zstd's that opens no
// zstd stream (a ZIP, anything else) is read by 7-Zip as what it is, as any file named as a
// 7-Zip type is.
int ArchiveTypeCodeOfFile(const std::string& path);
uint16_t ArchiveClassOfFile(const std::string& path, bool checkFolder);

// The compression of a compressed TAR (CompressedTarCompression), the short form that stands
// for two taken by its first bytes: ".lzma" for a ".tlz" that is no lzip file.
std::string CompressedTarCompressionOfFile(const std::string& path);

// A zstd frame's magic number, or a skippable frame's (0x184D2A50 to 0x184D2A5F), at the start.
bool OpensZstdStream(std::string_view head);

// A program (ELF or Windows) that carries an archive after its own code: a self-extracting 7z
// (its start header whole, within the first 4 MiB) or zip (its central directory at the end).
bool HoldsSelfExtractingArchive(const std::string& path);

// True when path lies in one of the program's own temporary work folders.
bool IsWorkTempName(const std::string& path);
