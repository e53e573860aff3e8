#pragma once

#include "KivCommon.h"

namespace kiv {

// UNKIV "archive" "target" RESETDATE SETATTR|RESETATTR EXTRACT2DIR|EXTRACT2TEST|EXTRACT2TESTB
// INTERACTIVE | BATCH password keyfile (the option words in any order after the target).
int RunUnkiv(const Args& args, Streams& streams);

} // namespace kiv
