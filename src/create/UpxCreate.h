#pragma once

#include "create/CreateCommand.h"

namespace create {

// upx [-N | --best] EXECUTABLE, compressed in place. The backup copy and strip are steps the
// dispatcher runs before it (or alone with "do not compress"); building touches no file.
int BuildUpxCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// Copies path to path + ".backup" (created or replaced) in blocks; 0, or -1 on any I/O error or
// short write (a partial backup stays).
int BackupExecutable(const std::string& path);

} // namespace create
