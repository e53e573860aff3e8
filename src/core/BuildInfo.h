#pragma once

#include <string>

namespace tessaro {

// The program's version text, as the About page and the command-line help show it.
std::string ProgramVersion();

} // namespace tessaro
