#pragma once

#include "create/CreateCommand.h"

namespace create {

// upx [-N | --best] EXECUTABLE, compressed in place. The backup copy and strip are steps the
// dispatcher runs before it (or alone with "do not compress"); building touches no file.
int BuildUpxCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// Copies path to path + ".backup" (created or replaced whole); 0, or -1 on any I/O error (an
// earlier backup stays as it was, errno holds the reason).
int BackupExecutable(const std::string& path);

} // namespace create
