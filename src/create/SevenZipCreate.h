#pragma once

#include "create/CreateCommand.h"

#include <string>

namespace create {

// The "-mx" switch of a level name ("Store" .. "Ultra") for a method; switchText is left as it
// is for another level name.
void Map7zLevelSwitch(std::string& switchText, const std::string& method,
                      const std::string& levelText);

// The 7z-family creation command (7Z, self-extracting 7Z, ZIP, BZip2, GZip, XZ, WIM, TAR) for
// scope "all" or one data row ("1", "2", ...). 0 built, -1 nothing to run (any message shown).
int Build7zArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
