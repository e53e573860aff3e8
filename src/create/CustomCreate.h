#pragma once

#include "create/CreateCommand.h"

#include <string>

// The custom format: any archiver the user names, in one of six argument orders; with a rar
// program found and the "RAR" box on, a rar command built from the RAR panel.
namespace create {

// The RAR panel's options as one text (what the options field shows): the action, " -ep1", the
// level and every switch the panel asks for. The password switch is bare; the password itself
// goes on standard input.
struct RarOptions {
    std::string text;
    std::string name; // the archive name, made unique for a new archive
    FreeNameRule nameRule = FreeNameRule::None;
    std::string stdinText;
    bool interactivePassword = false;
};
int BuildRarOptions(const CreateInputs& in, const std::string& workSwitchText, RarOptions& out);

// 0 built, -1 nothing to run (any message shown).
int BuildCustomArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
