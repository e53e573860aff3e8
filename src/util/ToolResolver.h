#pragma once

#include <cstdint>
#include <string>

// The one place that says where an outside program is found. Every command builder asks here, so
// the alias and the "use system 7z" rule hold everywhere alike.
//
// Bundled tools lie in BinFolder, one sub-folder per tool ("7z/7z", "unrar/unrar", "zstd/zstd");
// the build links the installed programs there. Programs have no ".exe" on this system.

// What the resolver reads: the program's folders and the two settings.
struct ToolLocations {
    std::string BinFolder;     // ends with "/"
    std::string ProgramFolder; // ends with "/"
    int32_t UseSystem7z = 0;   // "[use system 7z]": 0 no, 1 7z by bare name, 2 all by bare name
    std::string SevenZipAlias = "7z"; // "[alias for 7z / p7zip binary name]"
};

// A program as a command line names it, and as the system starts it.
struct ResolvedTool {
    // The text a command line begins with: the guarded path in double quotes (the rejected
    // sentinel when the path is not acceptable), or the bare name looked up in PATH.
    std::string command;
    // The path handed to the system: a full path, or the bare name when fromSystemPath.
    std::string path;
    bool fromSystemPath = false;
};

// 7z: BinFolder + "7z/" + alias, or the bare alias from PATH when UseSystem7z is 1 or 2.
// An empty alias means "7z".
ResolvedTool ResolveSevenZip(const ToolLocations& where);
// unrar: always BinFolder + "unrar/unrar". The unrar found in PATH on this system speaks another
// syntax, so it is never taken from there, whatever UseSystem7z says.
ResolvedTool ResolveUnrar(const ToolLocations& where);
// The Kiv engine: the program's own "kiv" beside it.
ResolvedTool ResolveKiv(const ToolLocations& where);
// Any other bundled tool: BinFolder + folder + "/" + name ("zstd", "zstd").
ResolvedTool ResolveBundledTool(const ToolLocations& where, const std::string& folder,
                                const std::string& name);

// True when the program can be started: an executable file at the path, or, for a bare name, one
// found in PATH.
bool ToolExists(const ResolvedTool& tool);
