/*
 * Finds the self-extraction module for an archive, words the message for a missing one and gives a
 * finished archive its execute bits. FindSfxModule fills an SfxModule that carries the outcome:
 * the places tried feed SfxModuleMissingText, and the ELF test sets the flag telling whether the
 * module runs here. Nothing but the constant folder list is kept between calls.
 */
#include "create/SfxModule.h"

#include <fstream>
#include <sys/stat.h>

namespace create {

namespace {

constexpr const char* kConsoleModule = "7zCon.sfx";
constexpr const char* kModules[] = {"7zCon.sfx", "7zCon.linux.sfx", "7z.sfx"};

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An ELF program of this system, not a Windows module.
bool IsElfProgram(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' &&
           magic[3] == 'F';
}

} // namespace

const std::vector<std::string>& SystemSfxFolders() {
    static const std::vector<std::string> kFolders = {"/usr/lib/p7zip/", "/usr/libexec/p7zip/",
                                                      "/usr/lib/7zip/", "/usr/local/lib/p7zip/"};
    return kFolders;
}

SfxModule FindSfxModule(const ToolLocations& tools, int interfaceIndex,
                        const std::vector<std::string>& systemFolders) {
    SfxModule module;
    // An index outside 0 to 2 gives an SfxModule with its fields at their defaults, so path and
    // searched are both empty.
    if (interfaceIndex < 0 || interfaceIndex > 2) return module;
    module.fileName = kModules[interfaceIndex];
    std::vector<std::string> candidates;
    // The system's console module is a console module of this system: both console choices
    // take it.
    if (interfaceIndex != 2)
        for (const std::string& folder : systemFolders)
            candidates.push_back(folder + kConsoleModule);
    candidates.push_back(tools.BinFolder + "7z/" + module.fileName);
    // The console module placed beside the program's 7z serves the Linux console choice too.
    if (interfaceIndex == 1) candidates.push_back(tools.BinFolder + "7z/" + kConsoleModule);
    // The first regular file wins. The candidates that failed before it stay in searched, and
    // without a match path stays empty.
    for (const std::string& candidate : candidates) {
        module.searched.push_back(candidate);
        if (!IsRegularFile(candidate)) continue;
        module.path = candidate;
        module.runsHere = IsElfProgram(candidate);
        break;
    }
    return module;
}

std::string SfxModuleMissingText(const SfxModule& module) {
    std::string places;
    // Three places read as "A, B nor C".
    for (size_t i = 0; i < module.searched.size(); ++i)
        places += (i == 0                            ? ""
                   : i + 1 == module.searched.size() ? " nor "
                                                     : ", ") +
                  module.searched[i];
    return "Self-extracting 7Z archives need 7-Zip's module " + module.fileName +
           ", which is not found (looked for " + places + "; Debian's package p7zip-full " +
           "installs the console module).";
}

void MakeExecutableByReaders(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Shifting the read bits right by two lands them on the execute bits of the same class: mode
    // 0640 gives 0440, then 0110, and the file ends as 0750.
    const mode_t readers = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    ::chmod(path.c_str(), (info.st_mode & 07777) | (readers >> 2));
}

} // namespace create
