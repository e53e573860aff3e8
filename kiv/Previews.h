#pragma once

#include "KivCommon.h"

#include <string>

// HEXPREVIEW and TEXTPREVIEW: the first 4 MiB of a regular file as a hex dump or as text.
namespace kiv {

inline constexpr size_t kPreviewBytes = 4u << 20;

// Lines of 16 bytes: the offset, the bytes in hex in two groups of eight, the printable ASCII.
std::string HexDump(const std::string& data);

// UTF-8 text as it can be shown: an invalid sequence becomes U+FFFD, a control character
// other than tab and line feed "^X" (DEL "^?"), and a CR before a LF is dropped.
std::string PrintableText(const std::string& data);

int RunHexPreview(const Args& args, Streams& streams);
int RunTextPreview(const Args& args, Streams& streams);

} // namespace kiv
