/*
 * Turns bytes into hex and base64 text and compares byte buffers without stopping at the first
 * difference. The text functions replace whatever out held and look digits up in two constant
 * tables. No state is kept between calls.
 */
#include "crypto/HexBase64.h"

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

void ByteToHex(std::string& out, uint8_t b) {
    out.assign({kHexDigits[b >> 4], kHexDigits[b & 15]});
}

void BytesToHex(std::string& out, const void* data, int32_t count) {
    out.clear();
    if (!data || count <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.resize(2 * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
}

void BytesToBase64(std::string& out, const void* data, int32_t length) {
    out.clear();
    if (!data || length <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Four characters for each started group of three bytes, so 4 bytes reserve 8.
    out.reserve(4 * ((static_cast<size_t>(length) + 2) / 3));
    int32_t i = 0;
    for (; i + 2 < length; i += 3) {
        uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64Alphabet[group >> 18];
        out += kBase64Alphabet[(group >> 12) & 63];
        out += kBase64Alphabet[(group >> 6) & 63];
        out += kBase64Alphabet[group & 63];
    }
    int32_t left = length - i;
    // The missing low bits are filled with zeros: the single byte 0x4D gives "TQ==", and 0x4D 0x61
    // gives "TWE=".
    if (left == 1) {
        out += kBase64Alphabet[bytes[i] >> 2];
        out += kBase64Alphabet[(bytes[i] & 3) << 4];
        out += "==";
    } else if (left == 2) {
        out += kBase64Alphabet[bytes[i] >> 2];
        out += kBase64Alphabet[((bytes[i] & 3) << 4) | (bytes[i + 1] >> 4)];
        out += kBase64Alphabet[(bytes[i + 1] & 15) << 2];
        out += '=';
    }
}

bool SameBytes(const void* a, const void* b, uint16_t count) {
    if (count == 0) return true;
    if (!a || !b) return false;
    // Reading through volatile keeps the compiler from ending the loop early. Differences are
    // collected with OR, so a later matching byte cannot cancel an earlier mismatch.
    const auto* x = static_cast<const volatile uint8_t*>(a);
    const auto* y = static_cast<const volatile uint8_t*>(b);
    uint8_t difference = 0;
    for (uint16_t i = 0; i < count; ++i) difference |= static_cast<uint8_t>(x[i] ^ y[i]);
    return difference == 0;
}
