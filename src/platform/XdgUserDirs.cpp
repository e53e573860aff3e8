/*
 * Looks up one folder in the user's user-dirs.dirs. XdgUserDir finds the file through
 * XdgConfigHome, reads it anew on each call and passes the text after "=" to ParseUserDirValue,
 * which gives an absolute path or nothing.
 */
#include "platform/XdgUserDirs.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <sstream>

namespace platform {

std::string XdgConfigHome() {
    std::string configHome = GetEnvironmentValue("XDG_CONFIG_HOME");
    // A relative value counts as unset, as the XDG base directory rules ask.
    if (configHome.empty() || configHome.front() != kSeparator)
        return HomeFolder() + ".config/";
    return WithTrailingSeparator(configHome);
}

namespace {

// One value of user-dirs.dirs: "$HOME/Desktop" or "/abs/path", in double quotes, with
// backslash escapes.
std::string ParseUserDirValue(const std::string& raw) {
    std::string text = raw;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            value += text[++i];
        } else {
            value += text[i];
        }
    }
    const std::string homeVariable = "$HOME";
    if (value.compare(0, homeVariable.size(), homeVariable) == 0) {
        std::string rest = value.substr(homeVariable.size());
        std::string home = HomeFolder();
        // The home folder ends with a separator and the rest brings its own: "/home/u/" and
        // "/Music" join as "/home/u/Music".
        home.pop_back();
        value = home + rest;
    } else if (value.empty() || value.front() != kSeparator) {
        return {};
    }
    return WithTrailingSeparator(value);
}

} // namespace

std::string XdgUserDir(const std::string& key) {
    auto content = ReadRegularFile(XdgConfigHome() + "user-dirs.dirs", 1024 * 1024);
    if (!content) return {};
    std::istringstream lines(*content);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        size_t equals = line.find('=', start);
        if (equals == std::string::npos) continue;
        // The whole text before "=" must equal the key, so a blank before "=" prevents a match.
        if (line.compare(start, equals - start, key) != 0) continue;
        // No break here: the last line for a key wins, even when its value is rejected and empties
        // the result.
        found = ParseUserDirValue(line.substr(equals + 1));
    }
    return found;
}

} // namespace platform
