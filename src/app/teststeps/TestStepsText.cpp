/*
 * Turns the text of the test steps into values and does nothing else. ParseTestSteps cuts it into
 * steps of a word and an argument; ParseAssignment reads an argument through ParseControlPath,
 * which reads an item number through ParseWholeNumber. Malformed input gives an empty optional.
 */
#include "app/teststeps/TestStepsText.h"

#include <charconv>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Expects trimmed text; a leading blank would give an empty word. A step without a blank, such as
// "dump", gets an empty argument.
TestStep StepFrom(const std::string& text) {
    TestStep step;
    step.text = text;
    size_t blank = 0;
    while (blank < text.size() && !IsBlank(text[blank]))
        ++blank;
    step.word = text.substr(0, blank);
    step.argument = Trimmed(text.substr(blank));
    return step;
}

} // namespace

// The text "a \; b; ; c" gives the two steps "a ; b" and "c". A backslash before any other
// character stays as it is.
std::vector<TestStep> ParseTestSteps(const std::string& text) {
    std::vector<TestStep> steps;
    std::string current;
    auto finish = [&] {
        std::string step = Trimmed(current);
        if (!step.empty()) steps.push_back(StepFrom(step));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (text[i] == ';') {
            finish();
        } else {
            current += text[i];
        }
    }
    // The last step needs no ";" after it.
    finish();
    return steps;
}

std::optional<long long> ParseWholeNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" is refused here, as are
    // "+5" and a number too large for long long.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "Main/list[2]" gives window "Main", name "list" and item 2. The item is cut off first, then the
// window.
std::optional<ControlPath> ParseControlPath(const std::string& text) {
    ControlPath path;
    std::string name = text;
    if (!name.empty() && name.back() == ']') {
        const size_t open = name.rfind('[');
        if (open == std::string::npos) return std::nullopt;
        auto item = ParseWholeNumber(name.substr(open + 1, name.size() - open - 2));
        // The upper limit keeps the cast to int exact.
        if (!item || *item < 0 || *item > 0x7fffffff) return std::nullopt;
        path.item = static_cast<int>(*item);
        name.resize(open);
    }
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        path.window = name.substr(0, slash);
        name = name.substr(slash + 1);
        if (path.window.empty()) return std::nullopt;
    }
    if (name.empty() || name.find_first_of("/[]") != std::string::npos) return std::nullopt;
    path.name = name;
    return path;
}

std::optional<Assignment> ParseAssignment(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    auto control = ParseControlPath(Trimmed(text.substr(0, equals)));
    if (!control) return std::nullopt;
    // The value is not trimmed and may hold more "=": "a = b=c" sets " b=c".
    return Assignment{*control, text.substr(equals + 1)};
}
