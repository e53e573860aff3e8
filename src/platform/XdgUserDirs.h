#pragma once

#include <string>

namespace platform {

// The folder the user's user-dirs.dirs names for a key such as "XDG_DESKTOP_DIR", with "$HOME"
// expanded and a trailing separator; empty when the file or the key is missing.
// The file is $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs.
std::string XdgUserDir(const std::string& key);

// $XDG_CONFIG_HOME, else ~/.config/, with a trailing separator.
std::string XdgConfigHome();

} // namespace platform
