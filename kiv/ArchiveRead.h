#pragma once

#include "KivCommon.h"

namespace kiv {

// UNKIV "archive" "target" RESETDATE SETATTR|RESETATTR EXTRACT2DIR|EXTRACT2TEST|EXTRACT2TESTB|
// EXTRACT2LIST|EXTRACT2LISTV INTERACTIVE | BATCH password keyfile (the option words in any order
// after the target). The list words test the archive and name its entries on standard output
// (EXTRACT2LISTV with modes and the header's words).
int RunUnkiv(const Args& args, Streams& streams);

} // namespace kiv
