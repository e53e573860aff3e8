/*
 * Builds the zstd command for one input, handing its switches, suffix and output option to
 * BuildOneFileCommand.
 */
#include "create/ZstdCreate.h"

#include "create/CreateCommon.h"

namespace create {

int BuildZstdArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    out.BackendKey = "ZSTD";
    out.OperationWord = "archive";
    out.ToolLabel = "zstd";
    const std::string level = in.controls.ItemText("cbLevel");
    // zstd takes levels above 19 only together with --ultra; level 5 gives "-T0 -q -5".
    OneFileTool tool{"zstd", "zstd", ".zst",
                     "-T0 -q " + (level == "22" ? std::string("--ultra -22") : "-" + level), "-o"};
    if (in.controls.Checked("CheckBoxZstd")) tool.switches += " --long=31";
    return BuildOneFileCommand(in, scope, tool, out);
}

} // namespace create
