#pragma once

#include "util/ToolResolver.h"

#include <string>
#include <vector>

// The module 7-Zip puts in front of a self-extracting archive ("-sfx"). 7-Zip looks a bare module
// name up beside its own program only, and the system's 7-Zip has none there: the module is
// looked for here and handed over by its full path.
namespace create {

// The folders where the system keeps 7-Zip's console module (Debian's p7zip-full puts it in the
// first), each ending with "/".
const std::vector<std::string>& SystemSfxFolders();

struct SfxModule {
    std::string fileName;              // the module the interface names: 7zCon.sfx, 7z.sfx...
    std::string path;                  // the module found; empty: none
    std::vector<std::string> searched; // where it was looked for, in order
    bool runsHere = false;             // a program of this system: the archive is made executable
};

// The module of the interface (the index of "SFX module": 0 console, 1 console (Linux), 2 GUI):
// a console module from the system folders first, then the module beside the program's own 7z
// (for console (Linux): 7zCon.linux.sfx, else 7zCon.sfx).
SfxModule FindSfxModule(const ToolLocations& tools, int interfaceIndex,
                        const std::vector<std::string>& systemFolders = SystemSfxFolders());

// One sentence saying which module is missing and where it was looked for.
std::string SfxModuleMissingText(const SfxModule& module);

// A self-extracting archive made with a module of this system runs as a program: whoever may read
// it may run it.
void MakeExecutableByReaders(const std::string& path);

} // namespace create
