/*
 * Reads facts about the process, the user and the machine from the system, afresh on each call.
 * What cannot be read comes back as empty text, except the home folder, which ends at "/". The
 * folder functions finish with WithTrailingSeparator, so a name can be appended directly.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace platform {

// A variable set to nothing looks the same as an unset one.
std::string GetEnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

std::string WithTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() != kSeparator) path += kSeparator;
    return path;
}

std::string HomeFolder() {
    std::string home = GetEnvironmentValue("HOME");
    if (home.empty()) {
        // The entry lies in storage that getpwuid owns and may reuse, so its folder is copied at
        // once.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    if (home.empty()) home = "/";
    return WithTrailingSeparator(home);
}

std::string WithHomeExpanded(const std::string& typed) {
    if (typed == "~") return HomeFolder();
    if (typed.rfind("~/", 0) != 0) return typed;
    // Skips repeated separators, as HomeFolder() already ends with one: "~//x" has its rest at 3
    // and gives the home folder plus "x".
    const size_t rest = typed.find_first_not_of('/', 1);
    return HomeFolder() + (rest == std::string::npos ? "" : typed.substr(rest));
}

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE just means the buffer is too small; another error, such as a deleted folder,
        // would not pass by retrying.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return WithTrailingSeparator(buffer.data());
}

std::string RunningProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) return {};
        // readlink cuts a long path without an error and writes no closing zero. A full buffer may
        // thus hold a cut path, and is doubled and read again.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string KernelVersion() {
    utsname names{};
    if (uname(&names) != 0) return {};
    std::string release = names.release;
    // "6.1.0-18-amd64" -> "6.1"
    size_t firstDot = release.find('.');
    if (firstDot == std::string::npos) return release;
    // For "6.1.0-18-amd64" the first dot is at 1 and the next non-digit at 3, which leaves "6.1".
    size_t end = release.find_first_not_of("0123456789", firstDot + 1);
    return release.substr(0, end);
}

std::string MachineName() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.machine;
}

std::string HostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, so the name is terminated even when cut.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string KernelDescription() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string OsReleaseName(const std::string& osReleaseText) {
    std::string pretty, plain;
    std::istringstream lines(osReleaseText);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // The size test keeps a lone quote from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        const std::string key = line.substr(0, equals);
        if (key == "PRETTY_NAME") pretty = value;
        if (key == "NAME") plain = value;
    }
    return pretty.empty() ? plain : pretty;
}

std::string OperatingSystemName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        // The second file is read just when the first cannot be opened; a first file without a
        // name still decides.
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        return OsReleaseName(text.str());
    }
    return {};
}

} // namespace platform
