#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Asked with the words of every program about to start (the program first); false keeps it
// from starting: ChildProcess::Start then fails with the exit code of a stop by the user. The
// program's main window sets it for the questions a start can raise (a key that would show on a
// command line); empty: none.
using StartQuestion = std::function<bool(const std::vector<std::string>& words)>;
void SetStartQuestion(StartQuestion question);

// The question set, asked with words; true when none is set.
bool StartAllowed(const std::vector<std::string>& words);

// One task of the user (an extraction with its check listing, a command-line run) that may start
// several programs: while it lives on this thread, a question may keep the answer it got for the
// rest of the task. Tasks opened inside it belong to it.
class StartQuestionTask {
public:
    StartQuestionTask();
    ~StartQuestionTask();
    StartQuestionTask(const StartQuestionTask&) = delete;
    StartQuestionTask& operator=(const StartQuestionTask&) = delete;
};

// The number of the outermost task open on this thread, each task its own; 0 when none is.
uint64_t CurrentStartQuestionTask();

} // namespace platform
