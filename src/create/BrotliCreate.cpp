/*
 * Turns the page's level and window choices into brotli switches for BuildOneFileCommand.
 */
#include "create/BrotliCreate.h"

#include "create/CreateCommon.h"

namespace create {

int BuildBrotliArchiveCommand(const CreateInputs& in, const std::string& scope,
                              CreateCommand& out) {
    out.BackendKey = "BROTLI";
    out.OperationWord = "archive";
    out.ToolLabel = "brotli";
    const std::string level = in.controls.ItemText("cbLevel");
    // The short level form takes one digit: 9 gives "-9", but 11 needs "-q 11".
    OneFileTool tool{"brotli", "brotli", ".br", level == "11" ? "-q 11" : "-" + level, "-o"};
    // Beyond standard brotli's 24-bit window, so the decoder must support large windows too.
    if (in.controls.Checked("CheckBoxBrotli")) tool.switches += " --large_window=27";
    return BuildOneFileCommand(in, scope, tool, out);
}

} // namespace create
