/*
 * Builds the unrar command line for one extraction, listing, test or preview, and leaves running
 * it to the caller. The target folder is settled first, then the overwrite switch, the password
 * switch and the action word. They are joined only at the end, because later choices can undo
 * earlier ones: a listing drops the overwrite switch, and a forced console password drops the
 * password switch. Every -1 comes before out.Cmd is set.
 */
#include "extract/ExtractCommon.h"
#include "extract/SevenZipExtract.h"
#include "listing/FilterSwitches.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <filesystem>

// The unrar plug-in's builder for RAR5 archives.
namespace extract {

int BuildRarExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unrar5";
    out.consoleInterface = in.consoleInterface;
    // unrar cannot delete entries: nothing to run.
    if (mode == "delete") return -1;
    std::string folder = in.outputFolder;
    if (mode == "preview") {
        if (in.workingDirectory == 5) return -1;
        folder = WithTrailingSeparator(in.workTempFolder.empty() ? folder : in.workTempFolder) +
                 in.previewFolderName;
        out.PreviewFolder = folder;
    } else if ((mode == "ext" || mode == "extandrun" || mode == "draganddrop" ||
                (mode == "neutral" && in.extractAction < 2)) &&
               !EnsureWritable(in, folder)) {
        return -1;
    }
    folder = WithTrailingSeparator(folder);
    if (mode != "draganddrop" || in.forceNewFolder) MakeExtractionTarget(in, folder, createOut);

    std::string overwrite;
    switch (in.overwritePolicy) {
    case 0:
        overwrite = "-o-";
        break;
    // Both renaming policies share "-or", which gives the extracted file a new name; unrar has no
    // switch that renames the existing one.
    case 1:
    case 2:
        overwrite = "-or";
        break;
    case 3:
        overwrite = "-o+";
        break;
    default:
        // With no overwrite switch unrar asks about an existing file itself. The 0 also keeps
        // "-p-" from being added below.
        out.consoleInterface = 0;
    }
    out.OutDir = GuardedOut(in, folder);

    std::string password;
    if (!ReadLinePassword(in, password)) return -1;
    std::string passwordSwitch;
    if (!password.empty()) {
        passwordSwitch = "\"-p" + password + "\"";
    } else if (out.consoleInterface == 1 || out.consoleInterface == 2) {
        // "-p-" tells unrar not to ask for a password, so an encrypted archive fails instead of
        // waiting.
        passwordSwitch = "-p-";
    }

    std::string word;
    if (mode == "neutral") {
        static const char* words[] = {"x", "e", "lb", "lt", "t"};
        int action = in.extractAction >= 0 && in.extractAction <= 4 ? in.extractAction : 0;
        word = words[action];
        if (action == 2 || action == 3) out.OperationWord = "list";
        if (action == 4) out.OperationWord = "test";
    } else if (mode == "list" || mode == "info") {
        word = mode == "list" ? "lb" : "lt";
        out.OperationWord = "list";
    } else if (mode == "test") {
        word = "t";
        out.OperationWord = "test";
    } else {
        word = "x";
    }
    word = ApplyIgnorePaths(in, word, mode, scope);
    if (mode == "extandrun" || mode == "preview") {
        const ListingEntry* focused = FocusedEntry(in);
        if (!focused) return -1;
        // The focused item decides the word here, not ApplyIgnorePaths: with paths ignored, a run
        // unpacks "docs/a.txt" by "e" as "a.txt".
        word = "x";
        out.ExtractedItemName = focused->archivePath;
        if (mode == "extandrun" && in.ignorePathsForRun && !focused->isFolder) {
            word = "e";
            out.ExtractedItemName = NameAfterDelimiter(focused->archivePath);
        }
        if (scope == "displayed")
            out.ExtractedItemName = PathBeforeDelimiter(out.ExtractedItemName);
        StripParentRefs(out.ExtractedItemName);
        std::error_code ignored;
        std::string target = folder + out.ExtractedItemName;
        // Only a run asks before it replaces a file; a preview overwrites an earlier copy without
        // a question.
        if (mode == "extandrun" && std::filesystem::is_regular_file(target, ignored) &&
            !AskYes(in, target + " " + Text(in, kTextExistsOverwrite)))
            return -1;
        overwrite = "-o+";
    }
    bool extracts = word == "x" || word == "e";
    if (!extracts) overwrite.clear();
    // This clears "-p-" too, which would keep unrar from asking.
    if (in.forceConsolePassword && !passwordSwitch.empty()) {
        passwordSwitch.clear();
        out.PasswordTypedInConsole = 1;
    }
    // A script never holds the password: the tool asks on the terminal that runs it.
    if (in.scriptPageShown && !password.empty() && !passwordSwitch.empty()) passwordSwitch = "-p";

    std::string cmd = ResolveUnrar(in.tools).command + " " + word;
    if (!overwrite.empty()) cmd += " " + overwrite;
    if (!passwordSwitch.empty()) cmd += " " + passwordSwitch;
    cmd += " " + QuotedPath(in.archive);
    if (AppendPlainItems(in, mode, scope, cmd, false) != 0) return -1;
    // unrar takes a last argument that ends in a separator as the destination, so the folder
    // follows the item names.
    if (extracts) cmd += " " + QuotedPath(folder);
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

} // namespace extract
