#pragma once

#include "create/CreateCommand.h"

namespace create {

// kiv KIV ARCHIVE VOLUME-BYTES KCOMPRESSn VOLCHECK OBJCHECK STREAM... FROMCL ITEMS, the items in
// a FROMLIST file when the line would be too long. A password goes to the engine's standard
// input ("-" stands in its place).
int BuildKivArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// The engine's word of a check list item ("WHIRLPOOL" .. "ADLER32", "NOALGO"); empty outside
// 0..13.
std::string KivCheckWord(int index);
// The stream-control word of the cipher list, with the KDF letter and work-load digits for the
// cascades; empty when an index is out of range.
std::string KivStreamWord(int stream, int kdf, int workLoad);

} // namespace create
