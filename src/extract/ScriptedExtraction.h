#pragma once

#include "extract/ExtractJob.h"
#include "extract/ExtractRequest.h"

#include <functional>
#include <string>
#include <vector>

// The extract page's task as lines of a script (the Console with its Launch task, a saved
// script, a schedule). An extraction is one line for each archive: the program's delivery
// (ScriptDelivery.h) of the command OK's run builds with the same Function, layout and Naming,
// which meets the output folder by OK's rules when the script runs, the archive's new folder
// named then. A list or a test is the command OK's run gives the task window, a compressed TAR's
// TAR read from the run's own stage folder (util/ScriptSteps.h). Where no line does what OK
// does, the archive gets the reason instead. Lines use the builders' double-quote rule; nothing
// is started.
namespace extract {

// What the page asks besides the builder's inputs.
struct ScriptedLayout {
    bool innerTar = true;             // name.tar.gz and the like: the TAR is unpacked as well
    bool removeLoneTopFolder = false; // the new folder of an archive gives up a lone item
};

struct ScriptedArchive {
    std::vector<std::string> lines;
    std::string jobId;
    std::string output;
    std::string whyNot; // not empty: no line does with this archive what OK does
    // zpaq takes a key only on its command line, which a script never holds: no script runs it.
    bool needsZpaqKey = false;
};

struct ScriptedExtractionHooks {
    // Whether the archive is encrypted (OK asks for its password first); empty: not asked.
    std::function<bool(const std::string& archive)> encrypted;
    // Why OK reads nothing of the archive on this system (a RAR file where 7-Zip has no RAR
    // support), "" when it reads it; empty: not asked.
    std::function<std::string(const std::string& archive)> unreadable;
};

// Why a script leaves out what OK asks the user about.
inline constexpr const char* kScriptCannotAskText =
    "OK asks before it replaces a file whose name is taken, and a script runs where nobody may "
    "be there to answer (Launch task, a schedule)";
inline constexpr const char* kScriptHoldsNoPasswordText =
    "it is encrypted: OK asks for its password, and a script never holds one";

// The lines of one archive. page holds the builder's inputs as the page gives them: archive,
// output folder, Function (extractAction), Naming (overwritePolicy), new folder, zpaq options.
// scope is "all", or that of the open archive's items. -1 when a builder refused (it said why);
// else 0, with lines or with whyNot.
int ScriptArchive(const ExtractInputs& page, const std::string& scope, const ScriptedLayout& layout,
                  const ScriptedExtractionHooks& hooks, ScriptedArchive& out);

// The inner TAR a compressed TAR leaves in the folder its tool writes to ("name.tar" of
// "name.tar.gz" and "name.tgz"); empty when the archive is no compressed TAR.
std::string InnerTarName(const std::string& archive);

} // namespace extract
