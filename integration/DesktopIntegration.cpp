/*
 * Puts the program into the desktop's menus and takes it out again, by writing and removing small
 * files below the user's data folder. RunConfigureTessaro reads the one argument: an install
 * builds the texts with IntegrationFiles and hands them to InstallFiles, a removal goes to
 * RemoveFiles. What an install makes besides those files, namely folders and the MIME cache, is
 * recorded as extra lines in the program's desktop file, the only state kept between runs. So an
 * install works the record out before it writes anything, and a removal reads it before it deletes
 * that file. Files below the data folder are written and deleted through folder descriptors that
 * refuse links on the way.
 */
#include "integration/DesktopIntegration.h"

#include "i18n/LanguageFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <set>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace integration {

namespace {

// These paths are appended directly to the data folder, which therefore ends in a slash. The
// removal goes by the same names, so after a change here it no longer finds what an earlier
// install wrote.
const char* const kDesktopFile = "applications/tessaro.desktop";
const char* const kServiceMenuExtract = "kio/servicemenus/tessaro-extract.desktop";
const char* const kServiceMenuAdd = "kio/servicemenus/tessaro-add.desktop";
const char* const kNautilusFolder = "nautilus/scripts/Tessaro";
const char* const kNemoScript = "nemo/actions/tessaro-run.sh";
// update-desktop-database's cache of the folder's MIME types, and the line of the desktop file
// that says the program's run made it (so that the removal takes it too, once it lists nothing).
const char* const kMimeCache = "applications/mimeinfo.cache";
// Holds its own line end, because it is appended to the desktop file as it stands and searched for
// as a whole line.
const char* const kMadeMimeCacheLine = "X-Tessaro-Made-Mimeinfo-Cache=true\n";
// The folders the program's runs made, so that the removal takes them once they are empty: those
// below the data folder, and how many of the data folder's own last components (the data folder
// itself, its parent, ...).
const char* const kMadeFoldersKey = "X-Tessaro-Made-Folders";
const char* const kMadeDataLevelsKey = "X-Tessaro-Made-Data-Folder-Levels";

// One file-manager action: a switch of the program and the text of its caption.
struct Action {
    const char* key;      // identifier inside the files
    int text;             // caption in the menus: this text of the chosen language
    const char* argument; // the program's switch
    bool archivesOnly;    // offered for archives only
};

// The text numbers are looked up in the chosen language and, failing that, in the built-in
// English. Each switch must begin with one dash, which NemoActionFile cuts off, and the keys must
// differ, since they name the sections of a service menu.
const Action kActions[] = {
    {"ExtractHere", 946, "-ext2here_", true},          {"ExtractSmart", 77, "-ext2smart_", true},
    {"ExtractNewFolder", 76, "-ext2newfolder_", true}, {"Test", 1224, "-ext2test", true},
    {"AddToArchive", 797, "-add2archive", false},
};

// A caption fit for a file name and a key-file line: no folder separator, no line break.
std::string CaptionOf(const ActionCaptions& captions, const Action& action) {
    // A text that is missing or empty in the captions falls back to English, so an empty caption
    // map is valid input; IntegrationPaths relies on this.
    auto found = captions.find(action.text);
    std::string caption = found != captions.end() && !found->second.empty()
                              ? found->second
                              : std::string(DefaultEnglishText(action.text));
    // The caption becomes a file name for Nautilus, where a slash would mean another folder, and a
    // value in key files, where a line break would begin a new line. "Zip/Unzip" becomes
    // "Zip-Unzip".
    for (char& c : caption)
        if (c == '/' || c == '\n' || c == '\r') c = '-';
    // These two names stand for the folder itself and its parent and cannot name a script.
    if (caption == "." || caption == "..") caption = DefaultEnglishText(action.text);
    return caption;
}

// Every type is followed by a semicolon, the last one too, as lists in desktop files are written:
// application/zip;application/x-tar; and so on.
std::string MimeTypeList() {
    std::string list;
    for (const std::string& type : ArchiveMimeTypes())
        list += type + ";";
    return list;
}

// Built from the switch without its dash: -ext2test gives
// nemo/actions/tessaro-ext2test.nemo_action. The name does not depend on the language, so a new
// install replaces the old file.
std::string NemoActionFile(const Action& action) {
    return "nemo/actions/tessaro-" + std::string(action.argument + 1) + ".nemo_action";
}

// Nautilus shows a script under its file name, so the caption has to be the name. A change of
// language therefore gives other paths, and RemoveOtherScripts has to clear the earlier ones.
std::string NautilusScriptFile(const ActionCaptions& captions, const Action& action) {
    return std::string(kNautilusFolder) + "/" + CaptionOf(captions, action);
}

// TryExec takes a bare path while Exec is split into arguments, hence the two ways of escaping the
// same path. The text has a single group and ends with a line end, because RunConfigureTessaro
// appends its record lines and they must fall into that group.
std::string DesktopFile(const std::string& programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessaro\n"
           "GenericName=File and archive manager\n"
           "Comment=Browse, create, extract and test archives\n"
           "TryExec=" +
           DesktopStringValue(programPath) +
           "\n"
           "Exec=" +
           DesktopExecArgument(programPath) +
           " %f\n"
           "Icon=package-x-generic\n"
           "Terminal=false\n"
           "Categories=Utility;Archiving;Compression;\n"
           "MimeType=" +
           MimeTypeList() + "\n";
}

// Builds the menu for archives or the one for all files. One loop fills both the Actions list and
// the sections, so each key listed has its section: with archives false that is AddToArchive
// alone.
std::string ServiceMenu(const std::string& programPath, const ActionCaptions& captions,
                        bool archives) {
    std::string actions;
    std::string sections;
    for (const Action& action : kActions) {
        if (action.archivesOnly != archives) continue;
        actions += std::string(action.key) + ";";
        sections += "\n[Desktop Action " + std::string(action.key) +
                    "]\nName=" + DesktopStringValue(CaptionOf(captions, action)) +
                    "\nIcon=package-x-generic\nExec=" + DesktopExecArgument(programPath) + " " +
                    action.argument + " %F\n";
    }
    // The keys of the main group, the submenu line included, must come before the sections, since
    // a key belongs to the group header last seen above it.
    return "[Desktop Entry]\n"
           "Type=Service\n"
           "MimeType=" +
           (archives ? MimeTypeList() : std::string("all/all;")) +
           "\n"
           "Actions=" +
           actions +
           "\n"
           "X-KDE-Submenu=Tessaro\n" +
           sections;
}

// "$@" hands over each selected file as one word, even with spaces in its name, and exec puts the
// program in the shell's place. The test script runs: exec '/opt/t/tessaro' -ext2test "$@".
std::string NautilusScript(const std::string& programPath, const Action& action) {
    return "#!/bin/sh\nexec " + ShellSingleQuoted(programPath) + " " + action.argument +
           " \"$@\"\n";
}

// One script serves all the Nemo actions: the switch is not written here but arrives as the first
// argument from the action file's Exec line.
std::string NemoScript(const std::string& programPath) {
    return "#!/bin/sh\nexec " + ShellSingleQuoted(programPath) + " \"$@\"\n";
}

// The angle brackets in Exec tell Nemo to look for the script in its own actions folder, so
// kNemoScript has to stay beside the action files and keep the name written here.
std::string NemoAction(const ActionCaptions& captions, const Action& action) {
    const std::string caption = DesktopStringValue(CaptionOf(captions, action));
    std::string file = "[Nemo Action]\nName=" + caption + " (Tessaro)\nComment=" + caption +
                       "\nExec=<tessaro-run.sh> " + action.argument +
                       " %F\nIcon-Name=package-x-generic\nSelection=notnone\n";
    file += action.archivesOnly ? "Mimetypes=" + MimeTypeList() + "\n" : "Extensions=any;\n";
    return file;
}

// A folder below the data folder, opened without following a link; created when missing.
int OpenFolderBelow(int parent, const std::string& name, bool create) {
    // A folder that is already there is fine; whether the name really is a folder and not a link
    // is settled by the open below.
    if (create && ::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens the folder that holds relativePath (its last component is the file), walking from
// dataFolder; -1 when a folder is missing (and create is false), is a link or cannot be made.
int OpenParentFolder(const std::string& dataFolder, const std::string& relativePath, bool create,
                     std::string& fileName) {
    // The data folder itself may be a link, as a user may have moved it; only the parts below it
    // are opened with links refused. The descriptor returned belongs to the caller, who closes it.
    int folder = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    // For nemo/actions/x this opens nemo, then actions inside it, and returns that descriptor with
    // fileName set to x. Each step starts from the open folder and not from a path, so a folder
    // renamed meanwhile cannot lead the walk elsewhere.
    while (folder >= 0) {
        size_t cut = relativePath.find('/', start);
        if (cut == std::string::npos) {
            fileName = relativePath.substr(start);
            return folder;
        }
        int next = OpenFolderBelow(folder, relativePath.substr(start, cut - start), create);
        ::close(folder);
        // A failed step leaves -1 here, which ends the loop; the folder before it is already
        // closed, so nothing stays open.
        folder = next;
        start = cut + 1;
    }
    return -1;
}

// write may take only part of the bytes, so it is repeated from where it stopped; an interruption
// by a signal before any byte was written is simply tried again.
bool WriteAllBytes(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A temporary file beside the target, written, then renamed over it (a link there is replaced,
// never followed).
bool WriteFileBelow(const std::string& dataFolder, const IntegrationFile& file) {
    std::string name;
    int folder = OpenParentFolder(dataFolder, file.relativePath, true, name);
    if (folder < 0) return false;
    bool ok = false;
    // Only a temporary name that is already taken leads to another attempt, at most 16 in all; any
    // other failure ends the loop, since a new name would not help.
    for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
        unsigned int token = 0;
        if (::getrandom(&token, sizeof token, 0) != sizeof token) break;
        // The leading dot hides the file from listings, and RemoveOtherScripts passes over such
        // names.
        const std::string temp = "." + name + "." + std::to_string(token) + ".tmp";
        // O_EXCL makes the call fail if the name exists, so no other file is ever written into.
        // The file is private until its text is complete and fchmod sets the final mode, which,
        // unlike a mode given here, is not cut by the umask.
        int fd = ::openat(folder, temp.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // The bytes are forced to disk before the rename. Otherwise a crash could leave the final
        // name on an empty file.
        bool written =
            WriteAllBytes(fd, file.content) && ::fchmod(fd, file.mode) == 0 && ::fsync(fd) == 0;
        // The close stands first in the expression so that it runs after a failed write too; its
        // own error also counts as a failed write.
        written = ::close(fd) == 0 && written;
        // Both names are in the same folder, so the rename replaces the old file in one step and a
        // reader sees either the old text or the new one.
        if (written) written = ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
        if (!written) ::unlinkat(folder, temp.c_str(), 0);
        ok = written;
        break;
    }
    ::close(folder);
    return ok;
}

// 1 removed, 0 not there, -1 refused (not a regular file) or failed.
int RemoveFileBelow(const std::string& dataFolder, const std::string& relativePath) {
    std::string name;
    int folder = OpenParentFolder(dataFolder, relativePath, false, name);
    // A folder on the way that is missing or is a link counts as "not there", so nothing behind a
    // linked folder is deleted and the caller reports no error.
    if (folder < 0) return 0;
    struct stat info {};
    int result = 0;
    // Looks at the name itself and not at what a link points to: a link or folder of this name is
    // left in place and reported as -1.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        result = S_ISREG(info.st_mode) && ::unlinkat(folder, name.c_str(), 0) == 0 ? 1 : -1;
    ::close(folder);
    return result;
}

// Reports nothing, because a folder that still holds something is an ordinary outcome and stays.
void RemoveEmptyFolderBelow(const std::string& dataFolder, const std::string& relativePath) {
    std::string name;
    int folder = OpenParentFolder(dataFolder, relativePath, false, name);
    if (folder < 0) return;
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR); // fails when something else is inside
    ::close(folder);
}

// Creates the data folder itself with its parents (private, as the base directory rules ask).
bool MakeFolders(const std::string& folder) {
    // Makes each part that ends before a slash, so the last folder is made only when the path ends
    // with one, as UserDataFolder's does. /home/u/.local/share/ tries /home, /home/u,
    // /home/u/.local and /home/u/.local/share; the search starts at 1 to skip the root.
    for (size_t cut = folder.find('/', 1); cut != std::string::npos;
         cut = folder.find('/', cut + 1)) {
        std::string part = folder.substr(0, cut);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir also answers EEXIST for a plain file, so the end result is checked here. A link to a
    // folder passes.
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Lets the desktop's own tool rebuild the cache of MIME types. Its outcome is not reported: the
// tool may not be installed, and the files written or removed stand without it.
void RefreshDesktopDatabase(const std::string& dataFolder) {
    const std::string applications = dataFolder + "applications";
    struct stat info {};
    if (::lstat(applications.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const char* argv[] = {"update-desktop-database", "-q", applications.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
        int status = 0;
        // Waits for the tool to end, because RemoveFiles reads the rebuilt cache right afterwards;
        // a signal only restarts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The test for an empty data folder matters: the relative path alone would be looked up in the
// current working folder. A link does not count as a regular file.
bool IsRegularFileBelow(const std::string& dataFolder, const std::string& relativePath) {
    struct stat info {};
    return !dataFolder.empty() && ::lstat((dataFolder + relativePath).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

// Whether the program's desktop file below dataFolder says the program's run made the cache.
bool SaysCacheMadeByProgram(const std::string& dataFolder) {
    if (!IsRegularFileBelow(dataFolder, kDesktopFile)) return false;
    const std::string text =
        platform::ReadRegularFile(dataFolder + kDesktopFile).value_or(std::string());
    // The line end in front makes it match at the start of a line only. The wanted line is never
    // the first of the file, which is the group header.
    return text.find(std::string("\n") + kMadeMimeCacheLine) != std::string::npos;
}

// A cache that names no type: what update-desktop-database writes for a folder without any.
bool CacheListsNothing(const std::string& dataFolder) {
    if (!IsRegularFileBelow(dataFolder, kMimeCache)) return false;
    // A cache that cannot be read becomes "?", which the loop takes for an entry, so in doubt the
    // cache is kept.
    const std::string text =
        platform::ReadRegularFile(dataFolder + kMimeCache).value_or(std::string("?"));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Only the header and blank lines are passed over; a single other line means that some
        // program still has an entry. An empty file lists nothing as well.
        if (!line.empty() && line != "[MIME Cache]") return false;
    }
    return true;
}

// The value of a key of the program's desktop file below dataFolder; empty when there is none.
std::string DesktopFileValue(const std::string& dataFolder, const std::string& key) {
    if (!IsRegularFileBelow(dataFolder, kDesktopFile)) return {};
    const std::string text =
        platform::ReadRegularFile(dataFolder + kDesktopFile).value_or(std::string());
    // With the line end in front and the equals sign behind, a longer key with the same beginning
    // does not match. The first match counts, and its value runs to the end of the line or of the
    // file.
    const std::string start = "\n" + key + "=";
    const size_t at = text.find(start);
    if (at == std::string::npos) return {};
    const size_t from = at + start.size();
    const size_t end = text.find('\n', from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The folders the program made, as recorded in its desktop file below dataFolder.
struct MadeFolders {
    std::set<std::string> below; // relative to the data folder
    // Counted upwards from the data folder: 0 when it was already there, 2 when both .local/share
    // and .local had to be made.
    size_t dataLevels = 0;
};

// Reads the record back from a file the user can edit, so each value is checked before
// RemoveMadeFolders acts on it; what does not fit is dropped and its folder stays.
MadeFolders RecordedFolders(const std::string& dataFolder) {
    MadeFolders made;
    const std::string list = DesktopFileValue(dataFolder, kMadeFoldersKey);
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(at, end - at);
        // Only folders the program can make: relative, without a step up or aside.
        if (!folder.empty() && folder.front() != '/' && folder.find("..") == std::string::npos &&
            folder.find("//") == std::string::npos)
            made.below.insert(folder);
        at = end + 1;
    }
    const std::string levels = DesktopFileValue(dataFolder, kMadeDataLevelsKey);
    // At most two digits are taken, so the conversion can neither throw nor overflow. Anything
    // else, such as "100" or "-1", leaves the count at 0.
    if (!levels.empty() && levels.size() < 3 &&
        levels.find_first_not_of("0123456789") == std::string::npos)
        made.dataLevels = std::stoul(levels);
    return made;
}

// True for anything of that name, a file or a dangling link included, since mkdir would not make a
// folder there in any of these cases.
bool FolderExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The folders an install of files would make (none of them there now), added to those an earlier
// run recorded.
MadeFolders FoldersToMake(const std::string& dataFolder,
                          const std::vector<IntegrationFile>& files) {
    // Starts from the earlier record, because on a second install the folders of the first one
    // exist and would otherwise no longer count as made by the program.
    MadeFolders made = RecordedFolders(dataFolder);
    size_t missing = 0;
    // Climbs until something exists. With only /home/u there, /home/u/.local/share/ counts share,
    // then .local, and stops with missing at 2.
    for (std::string folder = dataFolder; folder.size() > 1;) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (FolderExists(folder)) break;
        ++missing;
        folder.resize(folder.rfind('/') + 1);
    }
    // The larger number and not the sum: both count from the data folder upwards, so the larger
    // one already covers the smaller.
    made.dataLevels = std::max(made.dataLevels, missing);
    for (const IntegrationFile& file : files)
        for (size_t cut = file.relativePath.find('/'); cut != std::string::npos;
             cut = file.relativePath.find('/', cut + 1)) {
            // kio/servicemenus/x.desktop gives kio and kio/servicemenus. Files that share a folder
            // name it repeatedly, and the set keeps it once.
            const std::string folder = file.relativePath.substr(0, cut);
            if (!FolderExists(dataFolder + folder)) made.below.insert(folder);
        }
    return made;
}

// Gives lines such as X-Tessaro-Made-Folders=kio;kio/servicemenus; ready to be appended to the
// desktop file, and nothing at all when no folder was made. RecordedFolders reads this form back.
std::string MadeFoldersLines(const MadeFolders& made) {
    std::string lines;
    if (!made.below.empty()) {
        lines += std::string(kMadeFoldersKey) + "=";
        for (const std::string& folder : made.below)
            lines += folder + ";";
        lines += "\n";
    }
    if (made.dataLevels > 0)
        lines += std::string(kMadeDataLevelsKey) + "=" + std::to_string(made.dataLevels) + "\n";
    return lines;
}

// Removes the recorded folders that are empty now, the deepest first, then the data folder and
// the parents the program made for it, while they are empty. One line per folder goes to out.
void RemoveMadeFolders(const std::string& dataFolder, const MadeFolders& made, std::ostream& out) {
    std::vector<std::string> folders(made.below.begin(), made.below.end());
    // A folder has more slashes in its path than its parent, so this order empties kio of
    // kio/servicemenus before kio itself is tried.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& folder : folders) {
        std::string name;
        const int parent = OpenParentFolder(dataFolder, folder, false, name);
        if (parent < 0) continue;
        // Fails when something else is inside, or when it is no folder.
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
            out << "removed: " << dataFolder << folder << "/\n";
        ::close(parent);
    }
    std::string folder = dataFolder;
    // Goes from the data folder up to its parents, at most as many levels as were recorded. It
    // ends at the first folder that cannot be removed, since a parent that still holds it is not
    // empty either.
    for (size_t level = 0; level < made.dataLevels && folder.size() > 1; ++level) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (::rmdir(folder.c_str()) != 0) break;
        out << "removed: " << folder << "/\n";
        // Cuts the last name and keeps the slash, so /home/u/.local/share becomes /home/u/.local/
        // and the next round strips that slash.
        folder.resize(folder.rfind('/') + 1);
    }
}

// The bytes are read as unsigned: as signed values, those of UTF-8 letters beyond ASCII would be
// negative and count as control characters.
bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// The program "tessaro" in the folder named by "/DIR=", or empty when the folder is not absolute
// or holds no executable "tessaro".
std::string ProgramInFolder(const std::string& folder) {
    // The path ends up in line-based files and shell scripts, where a line break inside it would
    // begin a new line; such folders are refused before anything is written.
    if (folder.empty() || folder.front() != '/' || HasControlCharacter(folder)) return {};
    std::string program = folder;
    if (program.back() != '/') program += '/';
    program += "tessaro";
    struct stat info {};
    // The test for a regular file is needed beside the one for execution, because a folder named
    // tessaro also passes the latter. stat follows links, so a linked program is accepted.
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return {};
    return program;
}

// The program's scripts folder holds only its scripts: every regular file there that files does
// not write (a caption of another language) is removed. A linked folder is left alone.
void RemoveOtherScripts(const std::string& dataFolder, const std::vector<IntegrationFile>& files) {
    // The added "/x" stands in for a file name: OpenParentFolder returns the folder holding the
    // last component, which here is the scripts folder itself. The name it hands back has no use.
    std::string ignored;
    const int folder =
        OpenParentFolder(dataFolder, std::string(kNautilusFolder) + "/x", false, ignored);
    if (folder < 0) return;
    // fdopendir takes over the descriptor it is given and closedir closes it; only when fdopendir
    // fails is it still to be closed here.
    const int listing = ::dup(folder);
    ::close(folder);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) ::close(listing);
        return;
    }
    // The names are gathered first and deleted after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string relative = std::string(kNautilusFolder) + "/" + entry->d_name;
        const bool written = std::any_of(files.begin(), files.end(), [&](const IntegrationFile& f) {
            return f.relativePath == relative;
        });
        // Names beginning with a dot are kept, which also covers the entries for the folder itself
        // and its parent.
        if (!written && entry->d_name[0] != '.') stale.push_back(relative);
    }
    ::closedir(entries);
    // RemoveFileBelow deletes regular files only, so sub-folders and links in the scripts folder
    // stay.
    for (const std::string& relative : stale)
        RemoveFileBelow(dataFolder, relative);
}

} // namespace

// The one list behind the desktop file, the KDE menu for archives and the Nemo actions, so a type
// added here appears in all three. Some formats stand under two names, such as vnd.rar and x-rar,
// because systems differ in which one they report.
const std::vector<std::string>& ArchiveMimeTypes() {
    static const std::vector<std::string> types = {
        "application/x-7z-compressed",
        "application/zip",
        "application/vnd.rar",
        "application/x-rar",
        "application/x-tar",
        "application/gzip",
        "application/x-bzip",
        "application/x-bzip2",
        "application/x-xz",
        "application/zstd",
        "application/x-lzip",
        "application/x-lzma",
        "application/x-lz4",
        "application/x-compress",
        "application/x-compressed-tar",
        "application/x-bzip-compressed-tar",
        "application/x-xz-compressed-tar",
        "application/x-zstd-compressed-tar",
        "application/x-lzip-compressed-tar",
        "application/x-lzma-compressed-tar",
        "application/x-lz4-compressed-tar",
        "application/x-tarz",
        "application/vnd.ms-cab-compressed",
        "application/x-cd-image",
        "application/x-arj",
        "application/x-lzh-compressed",
        "application/x-ace",
        "application/x-arc",
        "application/x-cpio",
        "application/x-rpm",
        "application/vnd.debian.binary-package",
        "application/x-xar",
        "application/x-archive",
        "application/x-ms-wim",
        "application/x-apple-diskimage",
        "application/java-archive",
        "application/vnd.android.package-archive",
    };
    return types;
}

// Desktop files read a backslash as the start of an escape, so each one is doubled. Line breaks
// are not handled here: CaptionOf replaces them in captions, and ProgramInFolder refuses paths
// that hold one.
std::string DesktopStringValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Escapes in two layers, since a reader first undoes the string escapes and then the quoting. For
// /a$b the quoting gives "/a\$b" and the string layer "/a\\$b". A percent sign would begin a field
// code such as %f, so it is doubled.
std::string DesktopExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return DesktopStringValue(quoted);
}

// Inside single quotes the shell takes everything literally except the quote itself, so the text
// is closed, an escaped quote added and the text opened again: it's becomes 'it'\''s'.
std::string ShellSingleQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The complete list for one program path and language; nothing is written here. The desktop file
// stands first, and InstallFiles keeps the order, so the record it carries is written before the
// other files.
std::vector<IntegrationFile> IntegrationFiles(const std::string& programPath,
                                              const ActionCaptions& captions) {
    std::vector<IntegrationFile> files;
    files.push_back({kDesktopFile, DesktopFile(programPath), 0644});
    // Plasma 6 runs only service menus that are executable.
    files.push_back({kServiceMenuExtract, ServiceMenu(programPath, captions, true), 0755});
    files.push_back({kServiceMenuAdd, ServiceMenu(programPath, captions, false), 0755});
    for (const Action& action : kActions)
        files.push_back(
            {NautilusScriptFile(captions, action), NautilusScript(programPath, action), 0755});
    files.push_back({kNemoScript, NemoScript(programPath), 0755});
    for (const Action& action : kActions)
        files.push_back({NemoActionFile(action), NemoAction(captions, action), 0644});
    return files;
}

// Finds the user's language without starting the program, by reading its settings file, and
// returns the captions of the actions in that language. The folder may come with or without a
// final slash.
ActionCaptions CaptionsOfChosenLanguage(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string res = folder + "res/";
    // The program's own conf folder when it is portable, else the user's.
    std::string conf = res + "conf/";
    struct stat info {};
    if (::stat((res + "portable").c_str(), &info) != 0) {
        const char* configHome = std::getenv("XDG_CONFIG_HOME");
        // Only an absolute path counts; a relative one would depend on where the command was
        // started, so HOME is used instead.
        if (configHome && configHome[0] == '/') {
            conf = configHome;
            if (conf.back() != '/') conf += '/';
        } else {
            const char* home = std::getenv("HOME");
            conf = std::string(home && home[0] == '/' ? home : "") + "/.config/";
        }
        conf += "tessaro/";
    }
    // Stays in force when the settings file cannot be read or has no language header.
    std::string name = kDefaultLanguageName;
    const std::optional<std::string> text = platform::ReadRegularFile(conf + "conf.txt");
    if (text) {
        // The value line after the "[language]" header.
        size_t at = 0;
        while (at < text->size()) {
            size_t end = text->find('\n', at);
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(at, end - at);
            // Removes the carriage return of a file with Windows line ends, which would otherwise
            // keep the header from matching.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            at = end + 1;
            if (line != "[language]") continue;
            end = text->find('\n', at);
            name = text->substr(at, (end == std::string::npos ? text->size() : end) - at);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            break;
        }
    }
    LanguageState language;
    LanguageLoadContext context;
    context.shareFolder = res + "share/";
    LoadLanguage(language, context, name);
    ActionCaptions captions;
    for (const Action& action : kActions)
        captions[action.text] = language.Text(action.text);
    return captions;
}

// Only the paths matter here, so the program path is a mere filler. Without captions the Nautilus
// scripts get their English names; those of another language are not in this list, and RemoveFiles
// clears them through RemoveOtherScripts.
std::vector<std::string> IntegrationPaths() {
    std::vector<std::string> paths;
    for (const IntegrationFile& file : IntegrationFiles("/", {}))
        paths.push_back(file.relativePath);
    return paths;
}

// Tries XDG_DATA_HOME, then HOME, then the user's entry in the password database; the two
// variables count only when absolute. The result ends in a slash, as the functions that append to
// it need, or is empty when no home is known, which callers must treat as a failure.
std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        std::string folder = data;
        return folder.back() == '/' ? folder : folder + "/";
    }
    std::string home;
    if (const char* value = std::getenv("HOME"); value && value[0] == '/') home = value;
    if (home.empty())
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    if (home.empty()) return {};
    if (home.back() != '/') home += '/';
    return home + ".local/share/";
}

// A file that cannot be written does not stop the others: each gets its own line on out or err,
// and one failure is enough for the result to be kWriteFailed.
int InstallFiles(const std::string& dataFolder, const std::vector<IntegrationFile>& files,
                 std::ostream& out, std::ostream& err) {
    if (dataFolder.empty() || !MakeFolders(dataFolder)) {
        err << "configure-tessaro: cannot make the data folder " << dataFolder << "\n";
        return kWriteFailed;
    }
    int result = kDone;
    for (const IntegrationFile& file : files) {
        const std::string path = dataFolder + file.relativePath;
        if (WriteFileBelow(dataFolder, file)) {
            out << "written: " << path << "\n";
        } else {
            err << "configure-tessaro: cannot write " << path << "\n";
            result = kWriteFailed;
        }
    }
    // Comes after the loop, because the tool builds its cache from the desktop files present at
    // that moment.
    RefreshDesktopDatabase(dataFolder);
    return result;
}

int RemoveFiles(const std::string& dataFolder, std::ostream& out, std::ostream& err) {
    if (dataFolder.empty()) return kWriteFailed;
    // Both records are in the desktop file that the loop below deletes, so they have to be read
    // first.
    const bool cacheIsOurs = SaysCacheMadeByProgram(dataFolder);
    const MadeFolders made = RecordedFolders(dataFolder);
    int result = kDone;
    for (const std::string& relative : IntegrationPaths()) {
        const std::string path = dataFolder + relative;
        int removed = RemoveFileBelow(dataFolder, relative);
        if (removed > 0) out << "removed: " << path << "\n";
        if (removed < 0) {
            err << "configure-tessaro: cannot remove " << path << "\n";
            result = kWriteFailed;
        }
    }
    // With no files to keep, every regular script there goes whose name has no leading dot,
    // whatever language it was written in. The folder must be emptied this way before the next
    // line can remove it.
    RemoveOtherScripts(dataFolder, {});
    RemoveEmptyFolderBelow(dataFolder, kNautilusFolder);
    // Rebuilds the cache without the program's entry; only then does the check below show whether
    // other programs still have types in it.
    RefreshDesktopDatabase(dataFolder);
    // The cache the install made goes too, unless other programs' entries need it now.
    if (cacheIsOurs && CacheListsNothing(dataFolder) && RemoveFileBelow(dataFolder, kMimeCache) > 0)
        out << "removed: " << dataFolder + kMimeCache << "\n";
    // Has to be last: a folder goes only when empty, and the cache removed just above would have
    // kept the applications folder in place.
    RemoveMadeFolders(dataFolder, made, out);
    return result;
}

// Takes exactly one argument and prints the usage for anything else. Arguments and the program's
// folder are checked before the first change, so kBadArguments means that nothing was touched.
int RunConfigureTessaro(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
    const std::string usage = "usage: configure-tessaro /DIR=<folder holding tessaro> | /REMOVE\n";
    if (arguments.size() != 1) {
        err << usage;
        return kBadArguments;
    }
    const std::string& argument = arguments.front();
    if (argument == "/REMOVE") return RemoveFiles(UserDataFolder(), out, err);
    const std::string prefix = "/DIR=";
    if (argument.compare(0, prefix.size(), prefix) != 0) {
        err << usage;
        return kBadArguments;
    }
    const std::string program = ProgramInFolder(argument.substr(prefix.size()));
    if (program.empty()) {
        err << "configure-tessaro: no executable \"tessaro\" in that absolute folder\n" << usage;
        return kBadArguments;
    }
    const std::string dataFolder = UserDataFolder();
    // The scripts are named by their captions: those of another language go first.
    std::vector<IntegrationFile> files =
        IntegrationFiles(program, CaptionsOfChosenLanguage(argument.substr(prefix.size())));
    // The cache update-desktop-database makes is this program's when there was none before it
    // (or an earlier run of it made the one there).
    const bool cacheIsOurs =
        !IsRegularFileBelow(dataFolder, kMimeCache) || SaysCacheMadeByProgram(dataFolder);
    // Worked out before anything is written, since afterwards the folders exist and could not be
    // told from those that were there before. The earlier record is read here too, before the new
    // desktop file replaces it.
    const std::string madeFolders = MadeFoldersLines(FoldersToMake(dataFolder, files));
    // Only the desktop file carries the record. On a first install it might end with the cache
    // line and X-Tessaro-Made-Folders=applications;kio; and so on.
    for (IntegrationFile& file : files)
        if (file.relativePath == kDesktopFile)
            file.content += (cacheIsOurs ? kMadeMimeCacheLine : "") + madeFolders;
    RemoveOtherScripts(dataFolder, files);
    return InstallFiles(dataFolder, files, out, err);
}

} // namespace integration
