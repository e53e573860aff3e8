/*
 * Finds the installed applications that can open a type of file and turns an entry's Exec line
 * into program arguments. ApplicationsForMimeType widens the type to its ancestors, collects the
 * ids named in the mimeapps.list files and the installed .desktop entries, then joins the two by
 * desktop id. Folder order carries the priority through both readers: what an earlier folder says
 * comes first. DesktopExecArguments works apart from that search, on the exec and name of an entry
 * the caller hands in. No result is kept between calls, so a newly installed entry shows up on the
 * next one.
 */
#include "platform/DesktopApplications.h"

#include "platform/Environment.h"
#include "platform/SystemPrograms.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace platform {

namespace {

namespace fs = std::filesystem;

using Group = std::map<std::string, std::string>;

// Empty pieces are dropped: "a;;b;" gives a and b, so the closing ";" usual in desktop files adds
// no blank id. Callers rely on this when they look at front() or back() of a piece.
std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The folders of an XDG list variable, else its default; each ends with "/".
std::vector<std::string> XdgFolders(const char* homeVariable, const std::string& homeDefault,
                                    const char* listVariable, const std::string& listDefault) {
    std::vector<std::string> folders;
    std::string home = GetEnvironmentValue(homeVariable);
    // A relative path in the variable counts as unset. The default is joined to HOME as it stands,
    // which is why it starts with "/".
    if (home.empty() || home.front() != '/') home = GetEnvironmentValue("HOME") + homeDefault;
    // The home folder goes in first because the readers take the order of this list as the order
    // of importance.
    folders.push_back(home);
    std::string list = GetEnvironmentValue(listVariable);
    if (list.empty()) list = listDefault;
    // Relative folders of the list are ignored, as the home variable's are, so results don't
    // depend on the current folder.
    for (std::string& folder : SplitList(list, ':'))
        if (folder.front() == '/') folders.push_back(folder);
    for (std::string& folder : folders)
        if (folder.back() != '/') folder += '/';
    return folders;
}

std::vector<std::string> DataFolders() {
    return XdgFolders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS",
                      "/usr/local/share/:/usr/share/");
}

// The string escapes of desktop-entry values.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: a doubled backslash
        // before n gives one backslash and an n, not a line break. An unknown escape gives its
        // character without the backslash.
        const char next = value[++i];
        out += next == 's'   ? ' '
               : next == 'n' ? '\n'
               : next == 't' ? '\t'
               : next == 'r' ? '\r'
                             : next;
    }
    return out;
}

// The key = value lines of each [group] of an ini-style file (keys with a locale are skipped).
std::map<std::string, Group> ReadGroups(const std::string& path) {
    // A file that cannot be opened gives an empty map, since the first getline fails; callers
    // therefore need no check that a file exists.
    std::map<std::string, Group> groups;
    std::ifstream in(path);
    std::string line;
    // Points into the map above; std::map keeps its elements in place, so adding further groups
    // leaves it valid.
    Group* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t end = line.find(']');
            // In "[Desktop Entry]" the bracket is at 14, so the 13 characters from 1 are the name.
            // A header without "]" clears the group, so the lines below it are dropped instead of
            // landing in the group before. A repeated header goes on filling its first group.
            current = end == std::string::npos ? nullptr : &groups[line.substr(1, end - 1)];
            continue;
        }
        // The split is at the first "=", so a value may hold more of them, as in an Exec line with
        // "--file=%f".
        const size_t equals = line.find('=');
        if (current == nullptr || equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        // emplace leaves an existing key alone: the first of two equal keys in a group wins.
        if (key.find('[') == std::string::npos) current->emplace(key, line.substr(start));
    }
    return groups;
}

// What the mimeapps.list files say, merged over the files and the types asked for. An id stands
// once in each list, at the place where it was first met.
struct Associations {
    std::vector<std::string> defaults; // desktop ids, preferred first
    std::vector<std::string> added;
    std::set<std::string> removed;
};

// The mimeapps.list files, most important first: the user's, the system's configuration, then
// those beside the applications.
Associations ReadAssociations(const std::vector<std::string>& types) {
    std::vector<std::string> files;
    for (const std::string& folder :
         XdgFolders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"))
        files.push_back(folder + "mimeapps.list");
    for (const std::string& folder : DataFolders())
        files.push_back(folder + "applications/mimeapps.list");
    Associations found;
    auto add = [](std::vector<std::string>& list, const std::string& id) {
        // Keeping the first place of a repeated id keeps the rank the more important file gave it.
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    };
    for (const std::string& file : files) {
        const auto groups = ReadGroups(file);
        // Gives a copy of the ids, empty when the group or the type is not in this file.
        auto ids = [&groups](const char* group, const std::string& type) {
            const auto g = groups.find(group);
            if (g == groups.end()) return std::vector<std::string>();
            const auto entry = g->second.find(type);
            return entry == g->second.end() ? std::vector<std::string>()
                                            : SplitList(entry->second, ';');
        };
        // The types run inside the files, so the file outranks the closeness of the type: the
        // user's default for text/plain comes before a system default for text/x-csrc.
        for (const std::string& type : types) {
            for (const std::string& id : ids("Default Applications", type))
                add(found.defaults, id);
            for (const std::string& id : ids("Added Associations", type))
                add(found.added, id);
            for (const std::string& id : ids("Removed Associations", type))
                found.removed.insert(id);
        }
    }
    return found;
}

// An installed application with the types it declares; the types serve the matching here and are
// not handed to the caller.
struct Entry {
    DesktopApplication application;
    std::vector<std::string> mimeTypes;
};

// Every application entry by its desktop id; the first folder that holds an id wins.
std::map<std::string, Entry> ReadApplicationEntries() {
    std::map<std::string, Entry> entries;
    // Kept apart from entries because it also holds the ids of rejected files: a user's entry with
    // Hidden=true thereby hides the system's entry of the same id.
    std::set<std::string> seen;
    const std::string searchPath = GetEnvironmentValue("PATH");
    for (const std::string& folder : DataFolders()) {
        const fs::path root = folder + "applications";
        std::error_code error;
        if (!fs::is_directory(root, error)) continue;
        for (fs::recursive_directory_iterator
                 it(root, fs::directory_options::skip_permission_denied, error),
             end;
             it != end; it.increment(error)) {
            if (error) break;
            if (it->path().extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // The id comes from the path below the applications folder, with "-" for "/":
            // kde/viewer.desktop becomes kde-viewer.desktop. The mimeapps.list files name entries
            // this way, so the lookup depends on it.
            std::string id = fs::relative(it->path(), root, error).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id must be claimed before the file is read and judged, or a lower folder could
            // bring back an entry that a higher one turns off.
            if (!seen.insert(id).second) continue;
            const auto groups = ReadGroups(it->path().string());
            const auto group = groups.find("Desktop Entry");
            if (group == groups.end()) continue;
            const Group& keys = group->second;
            // A missing key reads as empty text, so the tests below treat it like a key without a
            // value.
            auto value = [&keys](const char* key) {
                const auto found = keys.find(key);
                return found == keys.end() ? std::string() : Unescape(found->second);
            };
            if (value("Type") != "Application" || value("Hidden") == "true" ||
                value("Exec").empty())
                continue;
            // TryExec names a program that must be present for the entry to count: an absolute
            // path has to exist, another name has to be found through PATH.
            const std::string tryExec = value("TryExec");
            if (!tryExec.empty() &&
                (tryExec.front() == '/' ? !fs::exists(tryExec, error)
                                        : FindProgramInPath(tryExec, searchPath).empty()))
                continue;
            Entry entry;
            // Exec is stored with its string escapes resolved but its quotes and field codes
            // intact, the form DesktopExecArguments expects.
            entry.application = {id, value("Name"), value("Exec"), value("Terminal") == "true"};
            entry.mimeTypes = SplitList(value("MimeType"), ';');
            entries.emplace(id, std::move(entry));
        }
    }
    return entries;
}

// The list and URL codes count the same as %f, since there is one file and it is passed as a path.
bool IsFileCode(char code) {
    return code == 'f' || code == 'F' || code == 'u' || code == 'U';
}

} // namespace

std::string MimeTypeOfFile(const std::string& path) {
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
}

std::vector<DesktopApplication> ApplicationsForMimeType(const std::string& mimeType) {
    // The type itself, then the types it is a kind of.
    std::vector<std::string> types = {mimeType};
    // With the ancestors, an editor that declares just text/plain is also offered for text/x-csrc.
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(mimeType));
    for (const QString& parent : type.allAncestors())
        types.push_back(parent.toStdString());

    const Associations associations = ReadAssociations(types);
    const std::map<std::string, Entry> entries = ReadApplicationEntries();
    std::vector<DesktopApplication> applications;
    std::set<std::string> listed;
    // Skips ids with no installed entry, which mimeapps.list may still name, and ids already
    // listed, so the first mention sets the place.
    auto take = [&](const std::string& id) {
        const auto entry = entries.find(id);
        if (entry != entries.end() && listed.insert(id).second)
            applications.push_back(entry->second.application);
    };
    for (const std::string& id : associations.defaults)
        take(id);
    for (const std::string& id : associations.added)
        take(id);
    // Pointers into entries, which stays unchanged until the function returns.
    std::vector<const Entry*> others;
    for (const auto& [id, entry] : entries) {
        if (listed.count(id) || associations.removed.count(id)) continue;
        for (const std::string& declared : entry.mimeTypes)
            if (std::find(types.begin(), types.end(), declared) != types.end()) {
                others.push_back(&entry);
                // One matching type is enough; going on would add the entry again for its next
                // match.
                break;
            }
    }
    // Names compare by bytes, so capitals come before small letters. Equal names stay in id order,
    // the order in which the map was walked.
    std::stable_sort(others.begin(), others.end(), [](const Entry* a, const Entry* b) {
        return a->application.name < b->application.name;
    });
    for (const Entry* entry : others)
        take(entry->application.id);
    return applications;
}

// Reads the line once, character by character, collecting one argument in current. For the file
// /x, the line prog "a b" --in=%f gives prog, a b and --in=/x. Expects exec with its string
// escapes already resolved.
std::vector<std::string> DesktopExecArguments(const std::string& exec, const std::string& name,
                                              const std::string& file) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool keepEmpty = false; // "" is an argument; a dropped field code alone is none
    bool quoted = false;
    bool fileUsed = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash escapes just these four characters; before another one it
            // stays in the text.
            if (c == '\\' && i + 1 < exec.size() &&
                std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
                current += exec[++i];
            } else if (c == '"') {
                // The closing quote does not end the argument; a blank does. So a"b c"d is the one
                // argument ab cd.
                quoted = false;
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] != '%') {
                return {}; // a field code inside quotes could land in a script's text
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            // An argument with no text counts if it had quotes: "" is passed on, while a lone %i
            // leaves nothing behind.
            if (inArgument && (keepEmpty || !current.empty())) arguments.push_back(current);
            current.clear();
            inArgument = keepEmpty = false;
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = keepEmpty = true;
        } else if (c == '%') {
            if (i + 1 == exec.size()) return {};
            const char code = exec[++i];
            if (code == '%') {
                current += '%';
            } else if (IsFileCode(code)) {
                // One file code per line is allowed; a second makes the line malformed.
                if (fileUsed) return {};
                // The path is added whole and not scanned again, so blanks, quotes or "%" in it
                // neither split the argument nor act as codes.
                current += file;
                fileUsed = true;
            } else if (code == 'c') {
                current += name;
            } else if (std::string("ikdDnNvm").find(code) == std::string::npos) {
                return {};
            }
        } else {
            current += c;
        }
    }
    if (quoted) return {};
    // The last argument has no blank after it to push it.
    if (inArgument && (keepEmpty || !current.empty())) arguments.push_back(current);
    // Has to come before the file is appended, or a line without a program would give the file
    // itself as the program to start.
    if (arguments.empty()) return {};
    if (!fileUsed) arguments.push_back(file);
    return arguments;
}

} // namespace platform
