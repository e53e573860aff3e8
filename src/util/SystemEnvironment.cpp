/*
 * Reports the system, the desktop in use and the user's folders to callers that pass strings to be
 * filled. Desktop detection reads several environment variables in turn, with later ones
 * overriding earlier ones. Folder lookups go through the platform layer; the desktop folder has
 * fallbacks, whereas the temporary folder may come back empty, and callers must check for that.
 */
#include "util/SystemEnvironment.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PrivateTempFolder.h"
#include "platform/XdgUserDirs.h"

namespace {

bool ContainsWord(const std::string& list, const std::string& word) {
    // XDG_CURRENT_DESKTOP is a colon-separated list such as "ubuntu:GNOME".
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        // Compares whole entries, so GNOME does not match GNOME-Classic. For ubuntu:GNOME the
        // first pass compares ubuntu and the second starts at 7.
        if (list.compare(start, end - start, word) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

void GetWindowsFamily(std::string& shell, std::string& family) {
    shell = "sh";
    family = kModernFamily;
}

void GetWindowsFamilyAndVersion(std::string& shell, std::string& family, std::string& version) {
    GetWindowsFamily(shell, family);
    version = platform::KernelVersion();
}

void DescribeSystem(unsigned char& kind, std::string& desc, std::string& quote) {
    std::string machine = platform::MachineName();
    desc = "Linux Build, " + (machine.empty() ? std::string("x86_64") : machine);
    quote = "\"";
    // Each test below may replace the kind set before it, so their order is their priority: with
    // KDE_FULL_SESSION set but ubuntu:GNOME in XDG_CURRENT_DESKTOP, the result is Gnome. A value
    // that matches neither desktop leaves the earlier finding alone.
    kind = kDesktopPlain;
    if (!platform::GetEnvironmentValue("GNOME_DESKTOP_SESSION_ID").empty()) kind = kDesktopGnome;
    if (!platform::GetEnvironmentValue("KDE_FULL_SESSION").empty()) kind = kDesktopKde;
    std::string session = platform::GetEnvironmentValue("DESKTOP_SESSION");
    if (session == "gnome") kind = kDesktopGnome;
    else if (session == "kde") kind = kDesktopKde;
    std::string current = platform::GetEnvironmentValue("XDG_CURRENT_DESKTOP");
    if (ContainsWord(current, "GNOME")) kind = kDesktopGnome;
    else if (ContainsWord(current, "KDE")) kind = kDesktopKde;
    if (kind == kDesktopGnome) desc += " (Gnome)";
    else if (kind == kDesktopKde) desc += " (KDE)";
}

void GetUserProfileFolder(std::string& path) { path = platform::HomeFolder(); }

void GetDesktopFolder(std::string& path) {
    // The desktop is never empty: the home folder stands in when there is no desktop folder.
    path = platform::XdgUserDir("XDG_DESKTOP_DIR");
    // A configured folder that does not exist is treated like an unset one.
    if (path.empty() || !platform::IsFolder(path)) {
        path = platform::HomeFolder() + "Desktop/";
        if (!platform::IsFolder(path)) path = platform::HomeFolder();
    }
}

void GetTempFolder(std::string& path) {
    // Never a shared or listable folder: empty when no private one can be had.
    path = platform::PrivateTempFolder();
    // An empty path is the sign of failure, so it is passed on without a separator.
    if (!path.empty()) path = platform::WithTrailingSeparator(path);
}

std::string TempFolderPath() {
    std::string path;
    GetTempFolder(path);
    return path;
}
