/*
 * Stores captured tool output as indexed lines, keeps a bounded tail of a stream, and converts raw
 * bytes to displayable UTF-8. TaskOutput::Append makes room through StartBlockIfFull, copies the
 * bytes and scans just the new part for line ends; lineStart_ and afterCarriageReturn_ carry an
 * unfinished line from one call to the next. Finish indexes a last line without an end, so it
 * belongs after the last Append, and Clear makes the object usable for a new run. DisplayText and
 * IsValidUtf8 share one sequence decoder.
 */
#include "tasks/TaskOutput.h"

namespace {

constexpr size_t kBlockSize = size_t(1) << 20;

} // namespace

// Compares against capacity, not size, so that appending does not reallocate a block that already
// holds indexed lines. Views returned by Line therefore stay valid until Clear.
void TaskOutput::StartBlockIfFull(size_t incoming) {
    if (!blocks_.empty() && blocks_.back().size() + incoming <= blocks_.back().capacity()) return;
    std::string next;
    next.reserve(kBlockSize);
    if (!blocks_.empty()) {
        std::string& last = blocks_.back();
        // A line longer than a block keeps its block growing instead.
        if (lineStart_ == 0 && !last.empty()) return;
        // The unfinished line moves to the front of the new block and is cut from the old one.
        // Spans already recorded lie before lineStart_, so they remain correct.
        next.append(last, lineStart_);
        last.resize(lineStart_);
    }
    lineStart_ = 0;
    blocks_.push_back(std::move(next));
}

void TaskOutput::Append(std::string_view bytes) {
    StartBlockIfFull(bytes.size());
    std::string& block = blocks_.back();
    const size_t scanned = block.size();
    block.append(bytes);
    const uint32_t index = static_cast<uint32_t>(blocks_.size() - 1);
    const char* data = block.data();
    for (size_t i = scanned; i < block.size(); ++i) {
        const char c = data[i];
        if (c == '\n') {
            // An LF directly after a CR records no line, since the CR already did. The flag
            // outlives the call, so "a\r" followed by "\nb" still yields a single line "a".
            if (!afterCarriageReturn_) lines_.push_back({index, uint32_t(lineStart_), uint32_t(i)});
            lineStart_ = i + 1; // after a CR this is the LF of a CR LF pair
            afterCarriageReturn_ = false;
        } else if (c == '\r') {
            lines_.push_back({index, uint32_t(lineStart_), uint32_t(i)});
            lineStart_ = i + 1;
            afterCarriageReturn_ = true;
        } else {
            afterCarriageReturn_ = false;
        }
    }
}

// Leaves lineStart_ where it is, so bytes appended afterwards would index the same text again;
// call Clear before reusing the object.
void TaskOutput::Finish() {
    if (finished_) return;
    finished_ = true;
    if (!blocks_.empty() && lineStart_ < blocks_.back().size())
        lines_.push_back(
            {uint32_t(blocks_.size() - 1), uint32_t(lineStart_), uint32_t(blocks_.back().size())});
}

void TaskOutput::Clear() {
    blocks_.clear();
    lines_.clear();
    lineStart_ = 0;
    afterCarriageReturn_ = false;
    finished_ = false;
}

std::string_view TaskOutput::Line(size_t index) const {
    // at() throws std::out_of_range for an index past the last line.
    const Span& span = lines_.at(index);
    return std::string_view(blocks_[span.block]).substr(span.start, span.end - span.start);
}

void OutputTail::Append(std::string_view bytes) {
    text_.append(bytes);
    if (text_.size() <= limit_) return;
    size_t cut = text_.size() - limit_;
    size_t lineStart = text_.find('\n', cut);
    // With a limit of 10 and 15 bytes held, cut is 5; a newline at 8 moves it to 9 and 6 bytes
    // remain. A newline that is the very last byte is ignored, as cutting there would leave
    // nothing.
    if (lineStart != std::string::npos && lineStart + 1 < text_.size()) cut = lineStart + 1;
    text_.erase(0, cut);
}

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t ValidSequence(std::string_view text, size_t i, uint32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates such as
    // ED A0 80 (U+D800) are refused too.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        uint32_t code = 0;
        const size_t length = ValidSequence(bytes, i, code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Line ends are control characters here as well, so LF becomes U+240A; split the text into lines
// first.
std::string DisplayText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c == '\t' || (c >= 0x20 && c < 0x7F))
                out += static_cast<char>(c);
            else
                AppendUtf8(out, c == 0x7F ? 0x2421 : 0x2400 + c);
            ++i;
            continue;
        }
        uint32_t code = 0;
        size_t length = ValidSequence(bytes, i, code);
        if (length == 0) {
            AppendUtf8(out, 0xFFFD);
            // Advances one byte, not a whole sequence, so a truncated E2 82 gives two replacement
            // characters and a valid character after a bad byte is still found.
            ++i;
        } else if (code < 0xA0) {
            AppendUtf8(out, 0xFFFD); // C1 control characters
            i += length;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::vector<std::string> SplitOutputLines(std::string_view text) {
    TaskOutput output;
    output.Append(text);
    output.Finish();
    std::vector<std::string> lines;
    lines.reserve(output.LineCount());
    for (size_t i = 0; i < output.LineCount(); ++i)
        lines.emplace_back(output.Line(i));
    return lines;
}
