#pragma once

#include "create/CreateCommand.h"
#include "platform/TemporaryBeside.h"

#include <functional>
#include <string>

// "TAR before": the inputs are packed into one TAR by 7z first, and the chosen format then
// compresses that one file.
namespace create {

// The 7z command that packs the inputs of scope into <name fields>.tar ("dummy -so" in place of
// the archive when the console page's pipe is on and the chosen format is of the 7z family).
// out.OutPath is the TAR file. -1 when there is nothing to pack.
int BuildTarPrepassCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// The TAR's name as the name fields give it, before it is made free: what the archive that
// compresses the TAR is named after.
std::string TarPrepassPlannedName(const CreateInputs& in);

struct TarPrepassHooks {
    // Runs the command to its end while the window keeps handling events; the exit code, or
    // -1 when it was refused (the refusal already shown). report receives the end of what the
    // tool wrote.
    std::function<int(const CreateCommand&, std::string& report)> run;
    // The input list becomes the TAR file alone.
    std::function<void(const std::string& tarPath)> replaceInputs;
    std::function<void(const std::string&)> showError;
};

struct TarPrepassResult {
    int exitCode = 0;        // of 7z; -1 when nothing ran
    std::string tarPath;     // the TAR file
    std::string plannedName; // TarPrepassPlannedName: the archive's base name
    // The folder that holds the TAR, the run's own until the job removes it (a start after a
    // kill removes it).
    platform::TemporaryFolderBeside tarFolder;
};

// Builds and runs the pre-pass. 7z writes the TAR under the planned name (what the tool that
// compresses it stores inside the archive) in a folder of the run's own beside it: the TAR never
// takes a name among the user's files. A failed 7z run leaves the inputs as they were: the
// "[TAR] " error says the stage failed and shows the tool's report (and that nothing is deleted,
// when deletion was asked), and the folder goes with the partial TAR. On success the list holds
// the TAR alone. The inputs are never deleted here: only once the archive made of the TAR is
// whole.
TarPrepassResult RunTarBeforeCompression(const CreateInputs& in, const std::string& scope,
                                         bool deleteInputs, const TarPrepassHooks& hooks);

} // namespace create
