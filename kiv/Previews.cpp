/*
 * Turns the head of a file into a text report, either as a hex dump or as displayable text. Both
 * commands share RunPreview, which reads at most kPreviewBytes, puts the path and the full size on
 * top, adds the converted bytes and passes the result to ShowReport, whose exit code it returns.
 * The two converters work on plain strings and touch no files.
 */
#include "Previews.h"

#include "Report.h"
#include "platform/FileSystem.h"
#include "util/ShownBytes.h"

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
        // Runs over all 16 columns even on a short last line; the missing bytes become three
        // blanks each, so the ASCII column stays aligned.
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
            // Flipping bit 0x40 gives the caret letter: 0x01 becomes "^A", 0x1B "^[" and 0x7F
            // "^?". A CR without LF ends up here as "^M".
            text += static_cast<char>(c ^ 0x40);
            ++at;
            continue;
        }
        size_t length = Utf8SequenceLength(data, at);
        // Just one byte is given up, so decoding picks up again at the next byte and a valid
        // character after a bad one survives.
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
    // The size comes from stat, not from the bytes read, so a cut shows: 5242880 bytes, the first
    // 4194304 shown.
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
