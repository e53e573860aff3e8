/*
 * Turns an extraction request into one command line for arc, unace or an extractor the user names,
 * without running it. Each builder settles the target folder first, then the tool's action word
 * and switches, and fills the ExtractResult. A failed check or a refused question ends the build
 * with -1; out.Cmd is set only near the end, but other fields may have changed by then. The arc
 * and unace builders share PrepareRunItem, which takes the focused entry and sets the action word
 * itself.
 */
#include "extract/OtherExtract.h"

#include "extract/ExtractCommon.h"
#include "listing/BackendChoice.h"
#include "listing/ListingRunner.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <filesystem>

// The ARC, custom (and cabinet), and ACE builders.
namespace extract {

namespace {

// The item to run or preview; -1 when it exists as a file and the user does not replace it.
int PrepareRunItem(const ExtractInputs& in, const std::string& scope, const std::string& folder,
                   bool ignorePaths, std::string& word, ExtractResult& out) {
    const ListingEntry* focused = FocusedEntry(in);
    if (!focused) return -1;
    word = "x";
    out.ExtractedItemName = focused->archivePath;
    // With paths ignored, "docs/a.txt" is unpacked by "e" as plain "a.txt", so the name looked for
    // afterwards must lose its folders too. A folder keeps "x".
    if (ignorePaths && !focused->isFolder) {
        word = "e";
        out.ExtractedItemName = NameAfterDelimiter(focused->archivePath);
    }
    if (scope == "displayed") out.ExtractedItemName = PathBeforeDelimiter(out.ExtractedItemName);
    StripParentRefs(out.ExtractedItemName);
    std::error_code ignored;
    std::string target = folder + out.ExtractedItemName;
    // Only an existing regular file raises the question; a folder of that name, a path that cannot
    // be read or an empty name passes without one.
    if (!out.ExtractedItemName.empty() && std::filesystem::is_regular_file(target, ignored) &&
        !AskYes(in, target + " " + Text(in, kTextExistsOverwrite)))
        return -1;
    return 0;
}

} // namespace

int BuildCustomExtractCommand(const ExtractInputs& in, bool createOut, ExtractResult& out) {
    if (in.customExecutable.empty() || in.customExecutable == " ") {
        Warn(in, Text(in, kTextNoCustomExecutable));
        return -1;
    }
    // The shortcut takes the whole cabinet. When it is not integrated, or compliance is not 0, the
    // same name is run like any other program the user typed.
    if (in.customExecutable == kCabinetShortcutName && in.integratedExtrac32 && in.compliance == 0)
        return BuildCabinetCommand(in, "ext", "all", createOut, out);
    out.OperationWord = "extract";
    out.ToolLabel = "uncustom";
    std::string folder = in.outputFolder;
    if (!EnsureWritable(in, folder)) return -1;
    folder = WithTrailingSeparator(folder);
    MakeExtractionTarget(in, folder, createOut);
    folder = WithTrailingSeparator(folder);
    out.OutDir = GuardedOut(in, folder);
    std::error_code ignored;
    std::string asFile = WithoutTrailingSeparator(folder);
    // A regular file where the folder should go would block it, so it is removed once the user
    // agrees. A failed removal is ignored and the command is still built.
    if (createOut && std::filesystem::is_regular_file(asFile, ignored)) {
        if (!AskYes(in, asFile + " " + Text(in, kTextExistsOverwrite))) return -1;
        std::filesystem::remove(asFile, ignored);
    }
    std::string input = QuotedPath(in.archive);
    std::string output = folder.empty() ? "" : QuotedPath(folder);
    const std::string& parameters = in.customParameters;

    // The three parts fill the slots in the chosen order: with parameters "-y", syntax 3 gives
    // program, archive, folder, "-y". A value outside 1 to 5 gives parameters, archive, folder.
    std::string order[3];
    switch (in.customSyntax) {
    case 1:
        order[0] = parameters, order[1] = output, order[2] = input;
        break;
    case 2:
        order[0] = input, order[1] = parameters, order[2] = output;
        break;
    case 3:
        order[0] = input, order[1] = output, order[2] = parameters;
        break;
    case 4:
        order[0] = output, order[1] = parameters, order[2] = input;
        break;
    case 5:
        order[0] = output, order[1] = input, order[2] = parameters;
        break;
    default:
        order[0] = parameters, order[1] = input, order[2] = output;
    }
    out.Cmd = QuotedPath(in.customExecutable) + " " + order[0] + " " + order[1] + " " + order[2];
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

int BuildArcExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unarc";
    out.consoleInterface = in.consoleInterface;
    std::string folder = in.outputFolder;
    // Actions 0 and 1 are "x" and "e" in the table below, the neutral ones that write; listing,
    // testing and deleting skip the check for a writable folder.
    bool extracting = mode == "ext" || mode == "extandrun" || mode == "draganddrop" ||
                      (mode == "neutral" && in.arcAction < 2);
    if (mode == "preview") {
        if (in.workingDirectory == 5) return -1;
        // A preview unpacks below the work folder, or below the output folder when none is set:
        // "/tmp/w" and the name "p1" give "/tmp/w/p1".
        folder = WithTrailingSeparator(in.workTempFolder.empty() ? folder : in.workTempFolder) +
                 in.previewFolderName;
        out.PreviewFolder = folder;
    } else if (extracting && !EnsureWritable(in, folder)) {
        return -1;
    }
    folder = WithTrailingSeparator(folder);
    if (mode != "delete" && mode != "draganddrop") MakeExtractionTarget(in, folder, createOut);

    std::string overwrite;
    if (in.arcOverwrite == 0) {
        overwrite = "-op";
        if (out.consoleInterface == 2) out.consoleInterface = 1;
    } else if (in.arcOverwrite == 1) {
        overwrite = "-o+";
    } else {
        overwrite = "-o-";
    }
    out.OutDir = GuardedOut(in, WithoutTrailingSeparator(folder));

    std::string password;
    if (!ReadPassword(in, password)) return -1;
    out.PasswordTypedInConsole = 0;
    std::string passwordSwitch;
    if (!password.empty()) {
        // The switch is wrapped in double quotes, so a quote inside the password would end it
        // early. Such a password stays off the line and is typed in the console instead.
        if (password.find('"') != std::string::npos) {
            Warn(in, Text(in, kTextQuoteInPassword));
            out.PasswordTypedInConsole = 1;
        } else {
            passwordSwitch = "\"-p" + password + "\"";
        }
    } else if (in.consoleInterface == 1 || in.consoleInterface == 2) {
        // With no password given, the placeholder makes an encrypted archive fail rather than wait
        // for an answer. With other console interfaces no switch is added.
        passwordSwitch = std::string("-p") + listing::kNoPasswordPlaceholder;
    }
    // This drops the placeholder as well as a real password, and comes before the script step so
    // that no bare "-p" is written after it.
    if (in.forceConsolePassword && !passwordSwitch.empty()) {
        passwordSwitch.clear();
        out.PasswordTypedInConsole = 1;
    }
    // A script never holds the password: the tool asks on the terminal that runs it.
    if (in.scriptPageShown && !password.empty() && !passwordSwitch.empty()) passwordSwitch = "-p";

    std::string word;
    if (mode == "neutral") {
        static const char* words[] = {"x", "e", "l", "v", "t", "r"};
        int action = in.arcAction >= 0 && in.arcAction <= 5 ? in.arcAction : 0;
        word = words[action];
        if (action == 2 || action == 3) out.OperationWord = "list";
        if (action == 4 || action == 5) out.OperationWord = "test";
    } else if (mode == "delete") {
        word = "d";
        overwrite.clear();
    } else if (mode == "list" || mode == "info") {
        word = mode == "list" ? "l" : "v";
        out.OperationWord = "list";
    } else if (mode == "test") {
        word = "t";
        out.OperationWord = "test";
    } else {
        word = "x";
    }
    word = ApplyIgnorePaths(in, word, mode, scope);
    // PrepareRunItem sets the word anew, so the one from ApplyIgnorePaths does not count here. It
    // has also asked about an existing file, hence "-o+" whatever the overwrite setting.
    if (mode == "extandrun" || mode == "preview") {
        if (PrepareRunItem(in, scope, folder, mode == "extandrun" && in.ignorePathsForRun, word,
                           out) != 0)
            return -1;
        if (mode == "preview") word = "x";
        overwrite = "-o+";
    }
    std::string outputSwitch;
    // The word decides here, not the mode: neutral action 4 is "t", so it gets neither "-dp" nor
    // an overwrite switch.
    if (word == "x" || word == "e")
        outputSwitch = QuotedSwitchPath("-dp", WithoutTrailingSeparator(folder));
    else
        overwrite.clear();

    std::string cmd = ToolCommand(in, "arc", "arc") + " " + word;
    if (!overwrite.empty()) cmd += " " + overwrite;
    cmd += " " + QuotedPath(in.archive);
    if (!passwordSwitch.empty()) cmd += " " + passwordSwitch;
    if (!outputSwitch.empty()) cmd += " " + outputSwitch;
    if (AppendPlainItems(in, mode, scope, cmd, true) != 0) return -1;
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

int BuildAceExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out) {
    if (in.compliance > 0) {
        Warn(in, listing::ComplianceRefusalText("ACE", in.compliance, {}));
        return -1;
    }
    out.OperationWord = "extract";
    out.ToolLabel = "unace";
    std::string folder = in.outputFolder;
    if ((mode == "ext" || mode == "extandrun" || (mode == "neutral" && in.aceAction < 2)) &&
        !EnsureWritable(in, folder))
        return -1;
    folder = WithTrailingSeparator(folder);
    if (mode != "draganddrop") MakeExtractionTarget(in, folder, createOut);
    out.OutDir = GuardedOut(in, folder);

    std::string word;
    if (mode == "neutral") {
        static const char* words[] = {"x", "e", "l", "t"};
        int action = in.aceAction >= 0 && in.aceAction <= 3 ? in.aceAction : 0;
        word = words[action];
        if (action == 2) out.OperationWord = "list";
        if (action == 3) out.OperationWord = "test";
    } else if (mode == "list") {
        word = "l";
        out.OperationWord = "list";
    } else if (mode == "ext") {
        word = "x";
    } else if (mode == "extandrun") {
        if (PrepareRunItem(in, scope, folder, in.ignorePathsForRun, word, out) != 0) return -1;
    }
    // A mode without a branch above, such as "test" or "draganddrop", leaves the word empty, and
    // nothing is run.
    if (word.empty()) return -1;
    out.Cmd = ToolCommand(in, "unace", "unace") + " " + word + " " + QuotedPath(in.archive);
    if (word == "x" || word == "e") {
        // unace writes into its current folder: the child runs there; ours never changes.
        std::error_code ignored;
        // The child cannot start in a folder that is not there, so it is made first; a listing or
        // a test needs none.
        std::filesystem::create_directories(folder, ignored);
        out.WorkingFolder = folder;
    }
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

} // namespace extract
