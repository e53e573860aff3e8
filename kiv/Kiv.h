#pragma once

#include "KivCommon.h"

// The engine's command line: the word in args[0] (compared exactly), its arguments after it.
namespace kiv {

int RunKiv(const Args& args, Streams& streams);

std::string UsageText();

} // namespace kiv
