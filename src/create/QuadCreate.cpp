/*
 * Picks the switches for whichever of quad, balz or bcm is chosen and leaves the rest of the
 * command to the shared one-file builder.
 */
#include "create/QuadCreate.h"

#include "create/CreateCommon.h"

namespace create {

int BuildQuadArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "QUAD";
    out.OperationWord = "archive";
    const std::string program = c.ItemText("RadioGroupQuad");
    out.ToolLabel = program;
    if (in.addList.Empty()) return -1;
    if (program.empty()) return -1;
    const bool max = c.Checked("CheckBoxQuadMax");
    std::string switches;
    if (program == "quad" && max) switches = "-x";
    // balz takes its mode as a word, so it gets one either way; quad without the maximum gets no
    // switch.
    if (program == "balz") switches = max ? "ex" : "e";
    if (program == "bcm") switches = "-b" + c.ItemText("ComboBoxBCMSolid");
    return BuildOneFileCommand(in, scope, OneFileTool{"quad", program, "." + program, switches, ""},
                               out);
}

} // namespace create
