/*
 * Lets test steps drive a program that would otherwise ask a person. Queued answers and the active
 * flag sit in one shared state, reached through State(). Answers come out in the order they went
 * in, whether or not the run is active, while the two report functions stay silent until Activate
 * has been called.
 */
#include "util/ScriptedRun.h"

#include <cstdio>
#include <deque>

namespace scripted_run {

namespace {

struct ScriptedState {
    bool active = false;
    std::deque<std::string> fileAnswers;
};

ScriptedState& State() {
    static ScriptedState state;
    return state;
}

void WriteErrorLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

void Activate() {
    State().active = true;
}

bool Active() {
    return State().active;
}

void QueueFileAnswer(const std::string& path) {
    State().fileAnswers.push_back(path);
}

// No value means nothing was queued, which differs from a queued empty string, the answer for a
// cancelled dialog.
std::optional<std::string> TakeFileAnswer() {
    auto& answers = State().fileAnswers;
    if (answers.empty()) return std::nullopt;
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

std::string OneLineText(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        // Doubling the backslash keeps a typed backslash and n distinct from a real line break.
        case '\\':
            line += "\\\\";
            break;
        default:
            line += c;
        }
    }
    return line;
}

void ReportMessageDialog(const std::string& title, const std::string& message) {
    if (Active()) WriteErrorLine("dialog: " + OneLineText(title) + ": " + OneLineText(message));
}

void ReportFileDialog(const std::string& title) {
    if (Active()) WriteErrorLine("file dialog: " + OneLineText(title));
}

} // namespace scripted_run
