#pragma once

#include "platform/ChildProcess.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// RunAndCapture for a caller that must go on serving while the program runs: whileWaiting,
// when set, is called about every 20 ms until the program has closed its output (a window
// handles its pending events there).
ProcessOutcome RunAndCaptureServing(const std::vector<std::string>& programAndArguments,
                                    const std::string& inputText, const std::string& workingFolder,
                                    const std::function<void()>& whileWaiting);

} // namespace platform
