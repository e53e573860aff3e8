#pragma once

#include <string>

namespace kiv {

// Asks the password in a small window when a display is there (twice when confirm is set); false
// when there is no display, the window is cancelled or the two answers differ.
bool AskPasswordInWindow(bool confirm, std::string& password);

} // namespace kiv
