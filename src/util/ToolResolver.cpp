#include "util/ToolResolver.h"

#include "platform/ChildProcess.h"
#include "util/FileNameRules.h"

namespace {

ResolvedTool FromFolder(const std::string& path) {
    ResolvedTool tool;
    tool.path = path;
    tool.command = QuoteForCommandLine(CopyCommandText(GuardFileName(path, 0)));
    return tool;
}

ResolvedTool FromSystemPath(const std::string& name) {
    ResolvedTool tool;
    tool.path = name;
    tool.command = name;
    tool.fromSystemPath = true;
    return tool;
}

} // namespace

ResolvedTool ResolveSevenZip(const ToolLocations& where) {
    std::string alias = where.SevenZipAlias.empty() ? "7z" : where.SevenZipAlias;
    if (where.UseSystem7z == 1 || where.UseSystem7z == 2) {
        // A bare name must stay one word that names a program, never a path or a switch.
        if (alias.find_first_of("/ \"") != std::string::npos || alias[0] == '-')
            return FromFolder(kRejectedString);
        return FromSystemPath(alias);
    }
    // The alias names a program inside the tool folder, never a path out of it.
    if (alias.find('/') != std::string::npos || alias == "." || alias == "..")
        return FromFolder(kRejectedString);
    return FromFolder(where.BinFolder + "7z/" + alias);
}

ResolvedTool ResolveUnrar(const ToolLocations& where) {
    return FromFolder(where.BinFolder + "unrar/unrar");
}

ResolvedTool ResolveKiv(const ToolLocations& where) {
    return FromFolder(where.ProgramFolder + "kiv");
}

ResolvedTool ResolveBundledTool(const ToolLocations& where, const std::string& folder,
                                const std::string& name) {
    return FromFolder(where.BinFolder + folder + "/" + name);
}

bool ToolExists(const ResolvedTool& tool) {
    if (tool.path.empty() || tool.path == kRejectedString) return false;
    return !platform::FindExecutable(tool.path).empty();
}
