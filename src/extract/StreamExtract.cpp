#include "extract/ExtractCommon.h"
#include "extract/OtherExtract.h"
#include "extract/StagedTar.h"
#include "listing/ListingRunner.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/KeyOnCommandLine.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

// The single-stream tools (brotli, zstd, lzip, quad, bcm, balz, lpaq), the PAQ family, zpaq and the
// Kiv engine.
namespace extract {

namespace {

// The output file of a single-stream tool: the archive's name without its short extension, or
// the TAR a compressed TAR holds ("x.tar" of "x.tzst").
std::string OutputFileFor(const ExtractInputs& in, const std::string& folder) {
    const std::string name = NameAfterDelimiter(in.archive);
    const std::string tar = CompressedTarInnerName(name);
    return folder + (tar.empty() ? WithoutShortExtension(name) : tar);
}

// An existing output file is replaced only when the user says Yes.
bool ConfirmReplace(const ExtractInputs& in, const std::string& file, bool createOut) {
    std::error_code ignored;
    if (createOut && std::filesystem::is_regular_file(file, ignored)) {
        if (!AskYes(in, file + " " + Text(in, kTextExistsOverwrite))) return false;
        std::filesystem::remove(file, ignored);
    }
    return true;
}

void CreateParent(const std::string& file) {
    std::error_code ignored;
    std::filesystem::create_directories(PathBeforeDelimiter(file), ignored);
}

// The archive as the tool is handed it: zstd refuses a symbolic link, so a link is replaced by
// the file it leads to, which 7z reads through by itself.
std::string ToolInputPath(const std::string& archive) {
    std::error_code error;
    if (!std::filesystem::is_symlink(archive, error)) return archive;
    const std::filesystem::path target = std::filesystem::canonical(archive, error);
    return error ? archive : target.string();
}

std::string EffectiveMode(const ExtractInputs& in, const std::string& mode) {
    if (mode == "neutral" && (in.extractAction == 2 || in.extractAction == 3))
        return in.extractAction == 2 ? "list" : "info";
    if (mode != "list" && mode != "info" && in.extractAction == 4) return "test";
    return mode;
}

// A compressed TAR whose TAR the caller wants read as well (name.tar.zst, name.tzst): its list is
// the TAR's.
bool HoldsInnerTar(const std::string& archive, bool innerTar) {
    return innerTar && ReadsThroughStagedTar(archive);
}

// The tool writing the stream it holds (the inner TAR) to its standard output.
std::string StreamToOutput(const ExtractInputs& in, const char* tool, bool zstd) {
    return ToolCommand(in, tool, tool) + " -d " + QuotedPath(ToolInputPath(in.archive)) + " -c" +
           (zstd ? " --long=31" : "");
}

// The list of a single-stream file: the inner TAR's entries, or the tool's own list of its
// stream; brotli keeps none. -1 after saying so when there is none.
int BuildStreamList(const ExtractInputs& in, const std::string& mode, ExtractResult& out,
                    const char* tool, bool zstd) {
    const std::string input = QuotedPath(ToolInputPath(in.archive));
    const std::string program = ToolCommand(in, tool, tool);
    out.JobId = MakeJobId(in.backendKey);
    if (HoldsInnerTar(in.archive, in.readsInnerTar)) {
        ListStagedInnerTar(in, StreamToOutput(in, tool, zstd), mode == "info", out);
        return 0;
    }
    const std::string why = WhyStreamHasNoList(in.archive, in.readsInnerTar);
    if (!why.empty()) {
        Warn(in, "Not listed, " + why + ": " + VisibleName(in.archive));
        return -1;
    }
    out.Cmd = program + " -l" + (mode == "info" ? " -v " : " ") + input;
    out.OperationWord = "list";
    return 0;
}

// name.tar.zst and the like, extracted by the staged job that unpacks the inner TAR.
bool StagesInnerTar(const ExtractInputs& in, const std::string& mode) {
    return (mode == "neutral" || mode == "ext") && HoldsInnerTar(in.archive, in.readsInnerTar);
}

int BuildStreamCommand(const ExtractInputs& in, const std::string& requestedMode, bool createOut,
                       ExtractResult& out, const char* tool, bool zstd) {
    std::string mode = EffectiveMode(in, requestedMode);
    out.OperationWord = mode == "test" ? "test" : "extract";
    out.ToolLabel = std::string("un") + tool;
    if (mode == "list" || mode == "info") return BuildStreamList(in, mode, out, tool, zstd);
    // A compressed TAR is tested as it is extracted: its TAR is read too.
    if (mode == "test" && HoldsInnerTar(in.archive, in.readsInnerTar)) {
        TestStagedInnerTar(in, StreamToOutput(in, tool, zstd), out);
        out.JobId = MakeJobId(in.backendKey);
        return 0;
    }
    std::string folder;
    if (!PrepareStreamTarget(in, mode, createOut, out, folder)) return -1;
    std::string file = OutputFileFor(in, folder);
    out.OutDir = GuardedOut(in, file);
    // A staged TAR's entries go where 7z puts them, which makes its own folders.
    if (createOut && !StagesInnerTar(in, mode)) CreateParent(file);
    std::string cmd = ToolCommand(in, tool, tool);
    const std::string input = ToolInputPath(in.archive);
    // The option "Overwrite existing files" names brotli and zstd (and zpaq), not lzip.
    const bool forced = in.overwriteSingleStream && std::string_view(tool) != "lzip";
    if (mode == "test") {
        cmd += " -t " + QuotedPath(input);
    } else if (StagesInnerTar(in, mode)) {
        // The TAR goes to its standard output, which the job stages as the TAR file it unpacks.
        cmd += " -d " + QuotedPath(input) + " -c";
        out.StagesInnerTar = true;
        out.ReplacesExisting = forced;
    } else {
        cmd += " -d " + QuotedPath(input) + " -o " + QuotedPath(file);
        if (forced || mode == "preview") cmd += " -f";
        out.WritesOneFile = true;
        out.ReplacesExisting = forced;
    }
    if (zstd) {
        cmd += " --long=31";
        if (in.zstdKeepOnErrors) cmd += " --no-check";
    }
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

// zpaq has no end of its options and reads "*" and "?" as patterns: -1 after a message for a
// name it would not take as itself.
int CheckZpaqEntryName(const ExtractInputs& in, const std::string& name) {
    if (CheckItemName(in, name) != 0) return -1;
    if (name.rfind('-', 0) != 0) return 0;
    ShowError(in,
              "zpaq would read this entry name as one of its options, so it is not extracted: " +
                  name);
    return -1;
}

// An entry name below zpaq's target folder: "-to" puts "/home/u/a" there as "home/u/a".
std::string WithoutLeadingSeparators(const std::string& name) {
    const size_t start = name.find_first_not_of('/');
    return start == std::string::npos ? std::string() : name.substr(start);
}

} // namespace

std::string WhyStreamHasNoList(const std::string& archive, bool innerTar) {
    if (LowerExtension(archive) != ".br" || HoldsInnerTar(archive, innerTar)) return "";
    return "brotli keeps no list of what it holds (Test reads it whole)";
}

int BuildBrotliExtractCommand(const ExtractInputs& in, const std::string& mode,
                              const std::string& /*scope*/, bool createOut, ExtractResult& out) {
    return BuildStreamCommand(in, mode, createOut, out, "brotli", false);
}

int BuildZstdExtractCommand(const ExtractInputs& in, const std::string& mode,
                            const std::string& /*scope*/, bool createOut, ExtractResult& out) {
    return BuildStreamCommand(in, mode, createOut, out, "zstd", true);
}

int BuildLzipExtractCommand(const ExtractInputs& in, const std::string& mode,
                            const std::string& /*scope*/, bool createOut, ExtractResult& out) {
    return BuildStreamCommand(in, mode, createOut, out, "lzip", false);
}

int BuildQuadExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                            ExtractResult& out) {
    out.OperationWord = "extract";
    std::string folder;
    if (!PrepareStreamTarget(in, mode, createOut, out, folder)) return -1;
    std::string file = OutputFileFor(in, folder);
    std::string ext = RawExtension(in.archive);
    std::string program, verb;
    if (ext == ".quad")
        program = "quad", verb = " -d ";
    else if (ext == ".bcm")
        program = "bcm", verb = " -d ";
    else if (ext == ".balz")
        program = "balz", verb = " d ";
    else
        return -1;
    out.OutDir = GuardedOut(in, file);
    if (!ConfirmReplace(in, file, createOut)) return -1;
    CreateParent(file);
    out.ToolLabel = "un" + program;
    out.WritesOneFile = true;
    out.Cmd =
        ToolCommand(in, "quad", program) + verb + QuotedPath(in.archive) + " " + QuotedPath(file);
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

int BuildPaqExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                           ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unpaq";
    out.backendKey = "PAQ";
    std::string folder;
    if (!PrepareStreamTarget(in, mode, createOut, out, folder)) return -1;
    std::string target = WithoutTrailingSeparator(folder);
    out.OutDir = GuardedOut(in, target);
    std::string program = RawExtension(in.archive);
    if (program.size() < 2) return -1;
    program.erase(0, 1);
    out.Cmd = ToolCommand(in, "paq", program) + " -d " + QuotedPath(in.archive) + " " +
              QuotedPath(target);
    out.JobId = MakeJobId("PAQ");
    return 0;
}

int BuildLpaqExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                            ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unlpaq";
    std::string folder;
    if (!PrepareStreamTarget(in, mode, createOut, out, folder)) return -1;
    std::string file = OutputFileFor(in, folder);
    out.OutDir = GuardedOut(in, file);
    if (!ConfirmReplace(in, file, createOut)) return -1;
    CreateParent(file);
    std::string program = RawExtension(in.archive);
    if (program.size() < 2) return -1;
    program.erase(0, 1);
    out.WritesOneFile = true;
    out.Cmd =
        ToolCommand(in, "lpaq", program) + " d " + QuotedPath(in.archive) + " " + QuotedPath(file);
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

int BuildZpaqExtractCommand(const ExtractInputs& request, const std::string& requestedMode,
                            const std::string& scope, bool createOut, ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unzpaq";
    // zpaq reads "*" and "?" in an archive's name as the number of a part, with no literal mode.
    if (HoldsWildcard(request.archive)) {
        Warn(request, Text(request, kTextInvalidName) + " " + VisibleName(request.archive));
        return -1;
    }
    std::string mode = EffectiveMode(request, requestedMode);
    // zpaq's list already names every detail it keeps.
    if (mode == "info") mode = "list";
    // A preview lands in its preview folder, and a drag in its drag folder, whatever the options
    // say of paths.
    const bool absolute = request.zpaqAbsolutePaths && mode != "preview" && mode != "draganddrop";
    // zpaq output always goes to a folder of its own unless paths are absolute.
    ExtractInputs in = request;
    if (!absolute) in.newFolderPerArchive = true;
    // A drag, and an entry extracted to be opened, land as 7z's do: in a new folder only where
    // the options ask for one.
    if (mode == "draganddrop" || mode == "extandrun")
        in.newFolderPerArchive = request.newFolderPerArchive;
    // A preview is opened from the preview folder itself.
    if (mode == "preview") in.newFolderPerArchive = false;
    std::string folder;
    if (!PrepareStreamTarget(in, mode, createOut, out, folder)) return -1;
    std::string target = WithoutTrailingSeparator(folder);
    out.OutDir = GuardedOut(in, target + "/");
    std::string outputSwitch = QuotedPath(target + "/");

    std::string key;
    if (!ReadLinePassword(in, key)) return -1;
    std::string keySwitch = key.empty() ? "" : "-key \"" + key + "\"";
    const bool plain = DetectTypeBySignature(in.archive) == ".zpaq/ZPAQ";
    if (plain)
        keySwitch.clear();
    else if (keySwitch.empty())
        keySwitch = std::string("-key \"") + listing::kNoPasswordPlaceholder + "\"";
    if (!plain && in.forceConsolePassword && !in.scriptPageShown && mode != "list") {
        ShowError(in, kZpaqAsksNoPasswordText);
        return -1;
    }
    // A script never holds the key (such a script is refused where it would be shown or saved).
    if ((in.forceConsolePassword || (in.scriptPageShown && !key.empty() && !keySwitch.empty())) &&
        !plain && mode != "list") {
        keySwitch = "-key";
        out.PasswordTypedInConsole = 1;
    }

    std::string tool = ToolCommand(in, "zpaq", "zpaq");
    std::string cmd;
    if (mode == "list") {
        out.OperationWord = "list";
        cmd = tool + " l " + QuotedPath(in.archive);
        // Every version's names, when every version is what the extraction writes.
        if (in.zpaqAllRevisions) cmd += " -all";
        if (!keySwitch.empty()) cmd += " " + keySwitch;
    } else if (mode == "test") {
        cmd = tool + " x " + QuotedPath(in.archive) + " -test";
        if (!keySwitch.empty()) cmd += " " + keySwitch;
        out.OperationWord = "test";
    } else {
        cmd = tool + " x " + QuotedPath(in.archive);
        // The entries chosen, each written where the whole archive would put it.
        std::vector<std::string> chosen;
        if (scope == "single" && (mode == "preview" || mode == "extandrun")) {
            // The focused entry alone, the one that is opened: never the whole archive.
            const ListingEntry* focused = FocusedEntry(in);
            if (!focused || CheckZpaqEntryName(in, focused->archivePath) != 0) return -1;
            cmd += " " + QuotedPath(focused->archivePath);
            // An entry extracted to be opened keeps its path, as 7z keeps it, unless the
            // options drop the paths of a file.
            const bool withPath =
                mode == "extandrun" && !(in.ignorePathsForRun && !focused->isFolder);
            out.ExtractedItemName = withPath ? WithoutLeadingSeparators(focused->archivePath)
                                             : NameAfterDelimiter(focused->archivePath);
            // "-to" renames a named file: it gets its own name inside the folder.
            outputSwitch = QuotedPath(target + "/" + out.ExtractedItemName);
        } else if (scope == "selected" && mode != "preview" && mode != "extandrun") {
            chosen = SelectedNames(in);
            if (chosen.empty()) return -1;
            // "-to" pairs each name with its own new name, in order.
            outputSwitch.clear();
            for (const std::string& name : chosen) {
                if (CheckZpaqEntryName(in, name) != 0) return -1;
                cmd += " " + QuotedPath(name);
                outputSwitch += (outputSwitch.empty() ? "" : " ") +
                                QuotedPath(target + "/" + WithoutLeadingSeparators(name));
            }
        }
        if (in.zpaqAllRevisions) cmd += " -all";
        if (in.overwriteSingleStream || mode == "preview") cmd += " -f";
        if (!keySwitch.empty()) cmd += " " + keySwitch;
        // Absolute paths too are written below the target folder (the staging folder, where
        // they are checked), and brought to their places from there.
        cmd += " -to " + outputSwitch;
        out.NamesUnderTarget = true;
        out.RestoresAbsolutePaths = absolute;
        out.ReplacesExisting = in.overwriteSingleStream && mode != "preview";
        // A preview or an entry to open names its one item; every revision keeps a folder of
        // its own; full paths keep every stored folder, as absolute ones do.
        out.CollapsesTargetChain = mode != "preview" && out.ExtractedItemName.empty() &&
                                   !in.zpaqAllRevisions && !in.zpaqFullPaths && !absolute;
        // The whole archive or the entries chosen, below the output folder: each listed file
        // is written there.
        out.Asked.known = out.ExtractedItemName.empty() &&
                          std::none_of(chosen.begin(), chosen.end(), IsAbsolutePath);
        out.Asked.paths = chosen;
        out.Asked.byName = !chosen.empty();
    }
    out.Cmd = cmd;
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

int BuildKivExtractCommand(const ExtractInputs& in, const std::string& mode, ExtractResult& out) {
    out.OperationWord = "extract";
    out.ToolLabel = "unkiv";
    std::string folder = in.outputFolder;
    if (!EnsureWritable(in, folder)) return -1;
    folder = WithTrailingSeparator(folder);
    // The folder is named after the archive extracted, whatever the browser shows.
    std::string name = NameAfterDelimiter(in.archive);
    if (name.empty()) name = in.extractionListName;
    auto endsWithNoCase = [](const std::string& text, const std::string& tail) {
        if (text.size() < tail.size()) return false;
        for (size_t i = 0; i < tail.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
                std::tolower(static_cast<unsigned char>(tail[i])))
                return false;
        return true;
    };
    if (endsWithNoCase(name, ".000001.kiv"))
        name.resize(name.size() - 11);
    else if (name.size() >= 4)
        name.resize(name.size() - 4);
    std::string target = folder + name;
    if (endsWithNoCase(target, ".tar")) target.resize(target.size() - 4);
    out.OutDir = target;
    std::string engine = ResolveKiv(in.tools).command;

    if (in.backendKey == "RFJ") {
        out.Cmd = engine + " RFJ " + QuotedPath(in.archive) + " BATCH " + QuotedPath(target);
    } else if (in.backendKey == "UNKIV") {
        std::string action = "EXTRACT2DIR";
        if (mode == "test") {
            action = in.kivBatchTestReport ? "EXTRACT2TESTB" : "EXTRACT2TEST";
            out.OperationWord = "test";
        } else if (mode == "list" || mode == "info") {
            // The engine reads and checks every entry as a test does, and names each.
            action = mode == "info" ? "EXTRACT2LISTV" : "EXTRACT2LIST";
            out.OperationWord = "list";
        }
        std::string cmd = engine + " UNKIV " + QuotedPath(in.archive) + " " + QuotedPath(target) +
                          " RESETDATE " + (in.kivRestoreAttributes ? "SETATTR" : "RESETATTR") +
                          " " + action;
        // A script never holds the password: the engine asks for it when the script runs.
        if ((in.password.empty() && in.keyfile.empty()) || in.scriptPageShown) {
            cmd += " INTERACTIVE";
        } else {
            std::string checked;
            if (!ReadLinePassword(in, checked)) return -1;
            // The password goes to the engine's standard input, never on its command line.
            cmd += " BATCH";
            cmd += in.password.empty() ? std::string(" ") + listing::kNoPasswordPlaceholder
                                       : std::string(" -");
            cmd += in.keyfile.empty() ? " NOKEYFILE" : " " + QuotedPath(in.keyfile);
            out.ArchiverStdinText = in.password;
        }
        out.Cmd = cmd;
    } else {
        ShowError(in, Text(in, 1000));
        return -1;
    }
    out.JobId = MakeJobIdJoined(in.backendKey);
    return 0;
}

} // namespace extract
