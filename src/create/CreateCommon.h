#pragma once

#include "create/CreateCommand.h"
#include "create/CreateNames.h"

#include <string>
#include <vector>

// Steps every creation builder shares: the output base, the inputs of a scope, the single-input
// rule of the one-stream formats, the bundled program and the guarded path text.
namespace create {

// The guarded path in double quotes, as a command text shows it.
std::string GuardedPath(const std::string& path);

// "Add to separate archives" checked and enabled.
bool SeparateArchivesOn(const CreateInputs& in);

// A new archive's name made free by the rule, as a run names it when it starts; a script's build
// keeps the name planned, for the script's run to make free. The rule, for the command to keep.
FreeNameRule FreeNewArchiveName(const CreateInputs& in, std::string& name, FreeNameRule rule);

// The output path without extension: the input's own place with "Archive to original path" (for
// a converted row its archive's place), the page's name fields while a TAR pre-pass runs, the
// TAR file after it, else the name fields.
std::string GetArchiveBaseName(const CreateInputs& in);
// base + ending, with the ending as the user typed it in the archive's name (EditAddName), where
// that name is base + the ending in other letter case ("in.7Z").
std::string WithTypedEnding(const CreateInputs& in, const std::string& base,
                            const std::string& ending);

// The time stamp and ".enc" marks the page asks for.
NameMarks NameMarksOf(const CreateInputs& in);

// The paths of a scope: every row for "all", the one row of a row number; empty when the number
// is out of range. A converted folder whose entries are the inputs gives those entries.
std::vector<std::string> ItemsOfScope(const CreateInputs& in, const std::string& scope);

// The name a tool that stores its inputs' paths as given (zpaq) is to store item under: an item
// of a converted row by its own name, since the conversion's folder is the job's own and no part
// of what the archive held; any other item as given.
std::string StoredItemName(const CreateInputs& in, const std::string& item);

// Single-input formats: a folder or several rows need separate archives; otherwise the warning
// after the format word and false.
bool CheckSingleInput(const CreateInputs& in, const std::string& formatWord);
void WarnSingleInput(const CreateInputs& in, const std::string& formatWord);

// A bundled program (BinFolder + folder + "/" + name), or the bare name from PATH with "All".
ResolvedTool BundledTool(const CreateInputs& in, const std::string& folder,
                         const std::string& name);

// The secret of the password window: the keyfile digest (not for self-extracting formats) in
// front of the password. False, after the keyfile error, when the keyfile cannot be read.
bool ReadPasswordSecret(const CreateInputs& in, std::string& secret);

// Starts a command with its program.
void BeginCommand(CreateCommand& out, const ResolvedTool& tool);
// Appends switches (text and words) and paths (guarded text, raw word).
void AddSwitches(CreateCommand& out, const std::string& text);
void AddPath(CreateCommand& out, const std::string& path);

} // namespace create

namespace create {

// A compressor that packs one input file into one output file: program, switches, the input,
// then the output (after outputSwitch when the program wants one).
struct OneFileTool {
    std::string folder;       // the program's folder in BinFolder
    std::string program;      // its file name
    std::string extension;    // of the output, with the dot
    std::string switches;     // between the program and the input
    std::string outputSwitch; // before the output ("-o"), or empty
};
int BuildOneFileCommand(const CreateInputs& in, const std::string& scope, const OneFileTool& tool,
                        CreateCommand& out);

} // namespace create

namespace create {

// The byte count of the volume choice; false (after the warning) when the custom size is no
// number.
bool ReadVolumeSize(const CreateInputs& in, int64_t& bytes);

// The Kiv engine's rule for a taken name: when name + extension exists, the base without its
// short extension gets " - 1", " - 2", ... until neither a file nor a folder has that name.
void AvoidTakenName(std::string& name, const std::string& extension);

} // namespace create
