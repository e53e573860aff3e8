#pragma once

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

} // namespace platform
