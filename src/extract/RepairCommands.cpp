#include "extract/RepairCommands.h"

#include "extract/ExtractCommon.h"

namespace extract {

namespace {
constexpr int kTextFileNotFound = 34;
}

int BuildRarActionCommand(const ExtractInputs& in, bool rarAvailable, const std::string& action,
                          ExtractResult& out) {
    out.Cmd.clear();
    if (!rarAvailable) {
        ResolvedTool rar = ResolveBundledTool(in.tools, "rar", "rar");
        Warn(in, Text(in, kTextFileNotFound) + ": " + rar.path);
        return -1;
    }
    // A RAR tool is never installed on this system; its commands are not built.
    (void)action;
    return -1;
}

int BuildArcRepairCommand(const ExtractInputs& in, const std::string& action, ExtractResult& out) {
    out.Cmd.clear();
    if (action != "r" && action != "rr") return -1;
    std::string password;
    if (!ReadLinePassword(in, password)) return -1;
    std::string passwordSwitch;
    if (!password.empty()) {
        // arc reads no password on its standard input: it stays on the line, masked in every
        // log and view.
        passwordSwitch = "\"-p" + password + "\"";
    }
    std::string cmd = ToolCommand(in, "arc", "arc") + " " + action;
    if (action == "r") cmd += " -y";
    cmd += " " + QuotedPath(in.openArchive);
    if (!passwordSwitch.empty()) cmd += " " + passwordSwitch;
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    out.OutDir = in.openArchive;
    out.OperationWord = action == "r" ? "repair" : "rrec";
    out.ToolLabel = "arc";
    return 0;
}

} // namespace extract
