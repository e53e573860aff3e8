#pragma once

#include <array>
#include <cstdint>

// The checksums: Adler-32 (RFC 1950), CRC-16/XMODEM, CRC-24/OPENPGP (RFC 4880), CRC-32/ISO-HDLC
// (zlib's) and CRC-64/WE. Each register is a plain integer: Start sets it, Feed absorbs at most
// 65,535 bytes a call, Finish turns it into the result.

// Adler-32: s1 in the low 16 bits, s2 in the high 16 bits.
void Adler32Start(uint32_t& adler);
void Adler32Feed(uint32_t& adler, const void* data, uint16_t length);
void Adler32Finish(uint32_t& adler);

void Crc16Start(uint16_t& crc);
void Crc16Feed(uint16_t& crc, const void* data, uint16_t length);
void Crc16Finish(uint16_t& crc);

// The CRC in the low 24 bits; the finish clears the top 8.
void Crc24Start(uint32_t& crc);
void Crc24Feed(uint32_t& crc, const void* data, uint16_t length);
void Crc24Finish(uint32_t& crc);
// The three bytes of a CRC-24, most significant first.
void Crc24ToBytes(uint32_t crc, std::array<uint8_t, 3>& bytes);

void Crc32Start(uint32_t& crc);
void Crc32Feed(uint32_t& crc, const void* data, uint16_t length);
void Crc32Finish(uint32_t& crc);

void Crc64Start(uint64_t& crc);
void Crc64Feed(uint64_t& crc, const void* data, uint16_t length);
void Crc64Finish(uint64_t& crc);
