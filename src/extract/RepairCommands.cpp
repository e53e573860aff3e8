/*
 * Builds command lines for work on an existing archive other than extracting it: rar and arc
 * maintenance, and a 7z listing for the comment. Each builder clears the old command first and
 * sets the new one after its last check, so a -1 leaves Cmd empty. They differ in how the password
 * travels: standard input or the console for rar, the line or the console for arc, standard input
 * for 7z.
 */
#include "extract/RepairCommands.h"

#include "extract/ExtractCommon.h"
#include "listing/ListingRunner.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

namespace extract {

int BuildRarActionCommand(const ExtractInputs& in, bool rarAvailable, const RarActionOptions& rar,
                          const std::string& action, ExtractResult& out) {
    out.Cmd.clear();
    out.ArchiverStdinText.clear();
    if (!rarAvailable || !rar.rarOption || rar.program.empty()) return -1;
    // Action "r" with lastModifiedTime 2 gives "r -y -tl".
    std::string options = action;
    if (action == "r") options += " -y";
    if (rar.lastModifiedTime == 1) options += " -tk";
    if (rar.lastModifiedTime == 2) options += " -tl";
    std::string password;
    if (!ReadPassword(in, password)) return -1;
    if (!password.empty()) {
        options += rar.encryptNames ? " -hp" : " -p";
        // The bare switch makes rar ask; the answer comes from standard input only with console
        // interface 2 and no forced typing.
        if (rar.forcedTyping || in.consoleInterface != 2)
            out.PasswordTypedInConsole = 1;
        else
            out.ArchiverStdinText = password;
    }
    if (!rar.workSwitch.empty()) options += " " + rar.workSwitch;
    std::string cmd = QuotedPath(rar.program) + " " + options;
    if (action == "c" && !rar.commentFile.empty())
        cmd += " -z" + QuoteForCommandLine(GuardFileName(rar.commentFile, 0));
    // "--" ends the switches, so an archive whose name starts with a dash is still read as a name.
    cmd += " -- " + QuotedPath(in.openArchive);
    // A repair is given the folder that holds the archive as its destination, so the rebuilt file
    // lands beside it.
    if (action == "r") cmd += " " + QuotedPath(PathBeforeDelimiter(in.openArchive));
    if (action == "d" && in.browserPageShown) {
        for (const ListingEntry& entry : in.listing) {
            if (!entry.marked) continue;
            // One bad name gives up the whole command, not just that entry.
            if (CheckItemName(in, entry.archivePath) != 0) return -1;
            cmd += " " + QuotedPath(entry.archivePath);
        }
    }
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    out.OutDir = in.openArchive;
    out.ToolLabel = "rar";
    return 0;
}

int BuildArcRepairCommand(const ExtractInputs& in, const std::string& action, ExtractResult& out) {
    out.Cmd.clear();
    if (action != "r" && action != "rr" && action != "c") return -1;
    std::string password;
    if (!ReadLinePassword(in, password)) return -1;
    // Never a system "arc": that name belongs to another archiver.
    std::string cmd = QuotedPath(in.tools.BinFolder + "arc/arc") + " " + action;
    if (action == "r") cmd += " -y";
    if (in.forceConsolePassword) {
        cmd += " -p";
        out.PasswordTypedInConsole = 1;
    } else if (!password.empty()) {
        // arc reads no password on its standard input: it stays on the line, masked in every
        // log and view.
        cmd += " \"-p" + password + "\"";
    }
    cmd += " -- " + QuotedPath(in.openArchive);
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    out.OutDir = in.openArchive;
    out.OperationWord = action == "r" ? "repair" : "rrec";
    out.ToolLabel = "arc";
    return 0;
}

int BuildCommentListingCommand(const ExtractInputs& in, const std::string& archive,
                               ExtractResult& out) {
    out.Cmd.clear();
    out.ArchiverStdinText.clear();
    std::string password;
    if (!ReadPassword(in, password) || password.find('"') != std::string::npos) return -1;
    // "-spd" makes 7z take a name holding "*" or "?" literally instead of matching other files.
    out.Cmd = ResolveSevenZip(in.tools).command + " l" + (HoldsWildcard(archive) ? " -spd" : "") +
              (in.nonVerbose ? " -bb0 -bse0 -bsp2 " : " -bb1 -bse1 -bsp2 ") + QuotedPath(archive);
    out.ArchiverStdinText = password.empty() ? listing::kNoPasswordPlaceholder : password;
    out.OperationWord = "list";
    out.JobId = MakeJobIdJoined("UN7Z");
    return 0;
}

} // namespace extract
