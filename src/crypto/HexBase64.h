#pragma once

#include <cstdint>
#include <string>

// Hexadecimal and base64 texts of bytes, and the comparison of stored and computed tags.

// Two lower-case hex digits, high nibble first.
void ByteToHex(std::string& out, uint8_t b);
// 2 * count lower-case digits; empty when data is absent or count <= 0.
void BytesToHex(std::string& out, const void* data, int32_t count);
// RFC 4648 base64 with "=" padding and no line breaks; empty when data is absent or length <= 0.
void BytesToBase64(std::string& out, const void* data, int32_t length);
// True when count is 0; false when a buffer is absent; else whether the first count bytes match.
// The time taken does not depend on where the buffers differ.
bool SameBytes(const void* a, const void* b, uint16_t count);
