#include "Previews.h"

#include "Report.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <sys/stat.h>

namespace kiv {

std::string HexDump(const std::string& data) {
    std::string text;
    text.reserve(data.size() * 4 + 80);
    char line[96];
    for (size_t at = 0; at < data.size(); at += 16) {
        int used = std::snprintf(line, sizeof line, "%08zx ", at);
        std::string hex(line, static_cast<size_t>(used));
        std::string ascii;
        for (size_t i = 0; i < 16; ++i) {
            if (i == 8) hex += ' ';
            if (at + i < data.size()) {
                auto byte = static_cast<unsigned char>(data[at + i]);
                std::snprintf(line, sizeof line, " %02x", byte);
                hex += line;
                ascii += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
            } else {
                hex += "   ";
            }
        }
        text += hex + "  |" + ascii + "|\n";
    }
    return text;
}

namespace {

// The length of the valid UTF-8 sequence at data[at], or 0.
size_t ValidSequence(const std::string& data, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
    unsigned char lead = byte(at);
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > data.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

} // namespace

std::string PrintableText(const std::string& data) {
    std::string text;
    text.reserve(data.size());
    for (size_t at = 0; at < data.size();) {
        auto c = static_cast<unsigned char>(data[at]);
        if (c == '\r' && at + 1 < data.size() && data[at + 1] == '\n') {
            ++at;
            continue;
        }
        if (c == '\n' || c == '\t') {
            text += static_cast<char>(c);
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            text += '^';
            text += static_cast<char>(c ^ 0x40);
            ++at;
            continue;
        }
        size_t length = ValidSequence(data, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++at;
        } else {
            text.append(data, at, length);
            at += length;
        }
    }
    return text;
}

namespace {

int RunPreview(const Args& args, Streams& streams, bool hex) {
    const char* word = hex ? "HEXPREVIEW" : "TEXTPREVIEW";
    if (args.size() != 1) {
        streams.err << "kiv: " << word << " needs one file\n";
        return kExitUsage;
    }
    const std::string& path = args[0];
    auto head = platform::ReadFileHead(path, kPreviewBytes);
    struct stat info {};
    if (!head || ::stat(path.c_str(), &info) != 0) {
        streams.err << "kiv: " << path << " is no readable regular file\n";
        return kExitFatal;
    }
    std::string text = path + "\n" + std::to_string(info.st_size) + " bytes";
    if (static_cast<uint64_t>(info.st_size) > head->size())
        text += ", the first " + std::to_string(head->size()) + " shown";
    text += "\n\n";
    text += hex ? HexDump(*head) : PrintableText(*head);
    if (!text.empty() && text.back() != '\n') text += '\n';
    return ShowReport(hex ? "hexpreview" : "textpreview", text, streams);
}

} // namespace

int RunHexPreview(const Args& args, Streams& streams) {
    return RunPreview(args, streams, true);
}

int RunTextPreview(const Args& args, Streams& streams) {
    return RunPreview(args, streams, false);
}

} // namespace kiv
