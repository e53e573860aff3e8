/*
 * Turns a chosen format text into a finished archive. The text is normalised and looked up in a
 * builder table, and the builder fills a CreateCommand. BuildAndRunArchiveCommand then asks about
 * links that would be lost, carries out the preparation steps, and hands the command to the run
 * hook before it treats the output file. Programs are started only through DispatchHooks, and
 * hooks for questions, errors and recent archives may be left empty.
 */
#include "create/CreateDispatch.h"

#include "create/ArcCreate.h"
#include "create/BrotliCreate.h"
#include "create/CreateNames.h"
#include "create/CustomCreate.h"
#include "create/KivCreate.h"
#include "create/PaqCreate.h"
#include "create/QuadCreate.h"
#include "create/SevenZipCreate.h"
#include "create/SfxModule.h"
#include "create/SplitCreate.h"
#include "create/UpxCreate.h"
#include "create/ZstdCreate.h"
#include "util/ListFile.h"
#include "util/MessageDialog.h"

#include <cerrno>

namespace create {

namespace {

// These words appear in format texts in the user's language, so they are looked up in the same
// language table before comparing.
constexpr int kTextCustom = 883;
constexpr int kTextSelfExtracting = 1184;
constexpr int kTextSplit = 1206;

} // namespace

std::vector<CreateBuilderEntry>& CreateBuilders() {
    // Keys are compared exactly, letter case included, and the first match wins. The table is
    // built on the first call and handed out by reference, so a change made by a caller lasts for
    // later lookups.
    static std::vector<CreateBuilderEntry> table = {
        {"*PAQ", "PAQ", "zpaq", BuildPaqArchiveCommand},
        {"QUAD/BALZ/BCM", "QUAD", "quad", BuildQuadArchiveCommand},
        {"Brotli", "BROTLI", "brotli", BuildBrotliArchiveCommand},
        {"Zstd", "ZSTD", "zstd", BuildZstdArchiveCommand},
        {"UPX", "UPX", "upx", BuildUpxCommand},
        {"ARC", "ARC", "arc", BuildArcArchiveCommand},
        {"arcsfx", "ARC", "arc", BuildArcArchiveCommand},
        {"custom", "CUSTOM", "custom", BuildCustomArchiveCommand},
        {"split", "RFS", "rfs", BuildSplitCommand},
        {"KIV", "KIV", "kiv", BuildKivArchiveCommand},
    };
    return table;
}

const CreateBuilderEntry& SevenZipFamilyBuilder() {
    // Static, because FindCreateBuilder returns a reference to it.
    static const CreateBuilderEntry entry = {"7z", "7Z", "7z", Build7zArchiveCommand};
    return entry;
}

std::string NormaliseFormatText(const CreateInputs& in, const std::string& formatText) {
    const std::string custom = InputText(in, kTextCustom, "Custom");
    // In English "Self-extracting ARC" becomes "arcsfx" and "Custom/RAR" becomes "custom". Other
    // texts pass unchanged, so "Brotli" meets its table key directly and an unlisted one ends at
    // the 7z family.
    if (formatText == InputText(in, kTextSelfExtracting, "Self-extracting") + " ARC")
        return "arcsfx";
    if (formatText == custom || formatText == custom + "/RAR") return "custom";
    if (formatText == InputText(in, kTextSplit, "Split")) return "split";
    return formatText;
}

const CreateBuilderEntry& FindCreateBuilder(const CreateInputs& in, const std::string& formatText) {
    const std::string key = NormaliseFormatText(in, formatText);
    for (const CreateBuilderEntry& entry : CreateBuilders())
        if (entry.key == key) return entry;
    return SevenZipFamilyBuilder();
}

bool RunPreparationSteps(const CreateCommand& command, const DispatchHooks& hooks) {
    for (const PreparationStep& step : command.Before) {
        if (!step.backupOf.empty()) {
            if (BackupExecutable(step.backupOf) != 0) {
                // errno is saved at once, since building the message or calling the hook could
                // overwrite it.
                const int reason = errno;
                if (hooks.showError)
                    hooks.showError(CannotSaveMessage(step.backupOf + ".backup", reason));
                return false;
            }
        } else if (!step.words.empty() && hooks.runProgram) {
            // The exit code is not looked at, so only a failed backup stops the build.
            hooks.runProgram(step.words);
        }
    }
    return true;
}

std::string EmptiedLinksQuestion(const CreateCommand& command) {
    std::string names;
    for (const std::string& name : command.EmptiedLinks)
        names += (names.empty() ? "" : ", ") + name;
    // The list may hold fewer names than were counted: 5 links with a, b and c listed show as "(a,
    // b, c...)".
    if (command.EmptiedLinkCount > command.EmptiedLinks.size()) names += "...";
    const std::string held = "The inputs hold " + std::to_string(command.EmptiedLinkCount) +
                             " symbolic link(s) (" + names + "). ";
    // Compares with the toolLabel of the "*PAQ" table entry; the two strings have to change
    // together.
    if (command.ToolLabel == "zpaq")
        return held + "zpaq stores no links: the archive would leave each of them out. Make the "
                      "zpaq archive anyway?";
    return held + "The self-extracting archive would give each back as an empty file: its module "
                  "cannot make links (7-Zip itself restores them). Make the self-extracting "
                  "archive anyway?";
}

int BuildAndRunArchiveCommand(const CreateInputs& in, const std::string& formatText,
                              const std::string& scope, std::string& outPath, int& exitCode,
                              const DispatchHooks& hooks, CreateCommand* last) {
    const CreateBuilderEntry& entry = FindCreateBuilder(in, formatText);
    CreateCommand command;
    // Set before the build, because builders such as BuildOneFileCommand derive the job identifier
    // from the key. OutPath starts as the caller's path for the same reason of order: the builder
    // may replace it.
    command.BackendKey = entry.backendKey;
    command.ToolLabel = entry.toolLabel;
    command.OutPath = outPath;
    const int built = entry.build(in, scope, command);
    // The list file lives exactly as long as the run.
    ScopedListFile listFile(ListFileResult{ListFileStatus::Written, command.ListFile, {}});
    // Asked before the preparation steps, so that a "no" leaves no backup behind and starts no
    // program. Without the hook the build goes on.
    if (built == 0 && command.EmptiedLinkCount != 0 && hooks.askYesNo &&
        !hooks.askYesNo(EmptiedLinksQuestion(command))) {
        if (last) *last = command;
        return -1;
    }
    // Steps also run when the builder returned no command but left some in Before.
    if ((built == 0 || !command.Before.empty()) && !RunPreparationSteps(command, hooks)) {
        if (last) *last = command;
        return -1;
    }
    if (built == 0) {
        outPath = command.OutPath;
        // Without a run hook the exit code is -1, the same as for a refused command.
        exitCode = hooks.run ? hooks.run(command) : -1;
        // Done while the file still has the builder's name, ahead of the custom extension.
        if (exitCode == 0 && command.MakeExecutable) MakeExecutableByReaders(outPath);
        if (!in.updatingOpenArchive && in.controls.Checked("cbCustomExtension") &&
            !in.controls.Text("EditCustomExtension").empty()) {
            const CustomExtensionResult moved =
                ApplyCustomExtension(outPath, in.controls.Text("EditCustomExtension"));
            // Only an extension that was applied but did not move the file is reported.
            if (moved.applied && !moved.moved && hooks.showError)
                hooks.showError(outPath + ": " + moved.error);
        }
        if (hooks.addRecentArchive) hooks.addRecentArchive(outPath);
    }
    if (last) *last = command;
    // UPX reports 0 even when no command was built; exitCode then still holds the caller's own
    // value. A refused question or failed backup has already returned -1 above.
    if (entry.key == "UPX") return 0;
    return built;
}

} // namespace create
