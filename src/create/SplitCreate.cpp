/*
 * Builds the command that cuts one file into numbered volumes. The input checks come first and
 * return -1 before the command is begun; after that the command text and the word list are filled
 * side by side, so an argument added to one belongs in the other at the same position.
 */
#include "create/SplitCreate.h"

#include "create/CreateCommon.h"
#include "create/KivCreate.h"
#include "extract/ExtractCommon.h"

namespace create {

namespace {

constexpr int kTextNoInputToSplit = 1071;
constexpr int kTextSplit = 1206;

} // namespace

int BuildSplitCommand(const CreateInputs& in, const std::string&, CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "RFS";
    out.OperationWord = "archive";
    out.ToolLabel = "rfs";
    if (in.addList.Empty()) {
        Warn(in, InputText(in, kTextNoInputToSplit,
                           "No input selected; please select a file to split"));
        return -1;
    }
    // Rows count from 1 here, and a current row of 0 or below means the first; row 3 is read as
    // Row(2).
    const size_t current = in.addList.currentRow > 0 ? size_t(in.addList.currentRow) : 1;
    if (current > in.addList.DataRowCount()) return -1;
    const JobListRow& row = in.addList.Row(current - 1);
    const std::string splitWord = InputText(in, kTextSplit, "Split");
    if (!CheckSingleInput(in, splitWord)) return -1;
    if (row.isFolder) {
        // Separate archives are on: a folder row still cannot be split.
        WarnSingleInput(in, splitWord);
        return -1;
    }
    const std::string& input = row.path;
    // Without separate archives the volumes go to the output folder, named after the input.
    std::string name = input;
    if (!SeparateArchivesOn(in)) {
        const size_t slash = input.find_last_of('/');
        // The folder text is joined without adding a slash: "/out/" and "/data/a.iso" give
        // "/out/a.iso".
        name = c.Text("EditAddFilepath") +
               (slash == std::string::npos ? input : input.substr(slash + 1));
    }
    // The name must be final before AddPath and OutPath use it, or the two would disagree.
    AvoidTakenName(name, ".001");
    int64_t volume = 0;
    if (!ReadVolumeSize(in, volume)) return -1;

    BeginCommand(out, ResolveKiv(in.tools));
    out.Cmd += " RFS";
    out.AddWord("RFS");
    AddPath(out, name);
    const std::string check = KivCheckWord(c.Index("ComboBoxSplitAlgo"));
    out.Cmd += " " + std::to_string(volume) + " " + check + " BATCH";
    out.AddWord(std::to_string(volume));
    out.AddWord(check);
    out.AddWord("BATCH");
    AddPath(out, input);
    out.OutPath = name + ".001";
    out.JobId = extract::MakeJobIdJoined("RFS");
    return 0;
}

} // namespace create
