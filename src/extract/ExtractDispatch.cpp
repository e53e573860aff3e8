/*
 * Turns a request into the command of the tool that fits the archive's backend key.
 * BuildExtractCommand is the hub: it works on its own copy of the request, settles the key, calls
 * one builder and then tidies the result. BuildArchiveCheckCommand narrows the scope and goes
 * through that hub for lists and tests, except for the Kiv engine, whose builder it calls itself.
 * TarStreamCommand in turn builds a list through BuildArchiveCheckCommand and keeps just the stage
 * that writes the TAR. Key detection has to come before every decision that compares keys.
 */
#include "extract/ExtractDispatch.h"

#include "extract/ExtractCommon.h"
#include "extract/OtherExtract.h"
#include "extract/SevenZipExtract.h"
#include "listing/BackendChoice.h"

#include <filesystem>

namespace extract {

namespace {

// "list", "info" or "test" as asked, the extract page's Function included; empty for every
// request that extracts.
std::string CheckModeOf(const ExtractInputs& in, const std::string& mode) {
    // An explicit check mode wins over the page's Function; extractAction counts only when mode is
    // "neutral".
    if (mode == "list" || mode == "info" || mode == "test") return mode;
    return mode == "neutral" ? CheckModeOfFunction(in.extractAction) : "";
}

} // namespace

std::string CheckModeOfFunction(int extractAction) {
    // Indexed by extractAction: 0 and 1 are the two extractions and give "", so 3 gives "info". A
    // number outside 0 to 4 also gives "".
    static const char* const kActions[] = {"", "", "list", "info", "test"};
    return extractAction >= 0 && extractAction <= 4 ? kActions[extractAction] : "";
}

int BuildExtractCommand(const ExtractInputs& request, const std::string& mode,
                        const std::string& scope, bool createOut, ExtractResult& out) {
    // A copy, because detection and the cabinet shortcut below rewrite the key while the caller's
    // request stays as it was.
    ExtractInputs in = request;
    if (in.backendKey == listing::backend::kFileBrowser) {
        listing::BackendChoiceState state;
        listing::GetBackendForPath(in.archive, in.backendKey, state);
    }
    bool cabinetShortcut = false;
    // Tested after detection, so a ".cab" whose key came in as "FILEBROWSER" takes the shortcut
    // too. It replaces whatever key was found.
    if (in.integratedExtrac32 && in.compliance == 0 && LowerExtension(in.archive) == ".cab") {
        in.backendKey = listing::backend::kCustom;
        in.customExecutable = kCabinetShortcutName;
        in.customSyntax = 0;
        cabinetShortcut = true;
    }
    out.backendKey = in.backendKey;
    out.consoleInterface = in.consoleInterface;

    const std::string& key = in.backendKey;
    // Stays -1 when no branch matches, so an unknown key ends as a failed build.
    int result = -1;
    bool restoreConsole = false;
    // Must come before the custom branch: the shortcut has set the key to kCustom, which would
    // otherwise lead to the custom builder.
    if (cabinetShortcut) {
        result = BuildCabinetCommand(in, mode, scope, createOut, out);
    } else if (key == listing::backend::kCustom) {
        if (!in.extractUnsupportedWithProgram) {
            result = BuildCustomExtractCommand(in, createOut, out);
        } else {
            // The 7z builder runs here while out.backendKey still holds the custom key.
            result = Build7zExtractCommand(in, mode, scope, createOut, out);
            restoreConsole = true;
        }
    } else if (key == listing::backend::kSevenZip) {
        result = Build7zExtractCommand(in, mode, scope, createOut, out);
        restoreConsole = true;
    } else if (key == listing::backend::kArc) {
        result = BuildArcExtractCommand(in, mode, scope, createOut, out);
        restoreConsole = true;
    } else if (key == listing::backend::kPaq) {
        result = BuildPaqExtractCommand(in, mode, createOut, out);
    } else if (key == listing::backend::kLpaq) {
        result = BuildLpaqExtractCommand(in, mode, createOut, out);
    } else if (key == listing::backend::kZpaq) {
        result = BuildZpaqExtractCommand(in, mode, scope, createOut, out);
    } else if (key == listing::backend::kQuad) {
        result = BuildQuadExtractCommand(in, mode, createOut, out);
    } else if (key == listing::backend::kBrotli) {
        result = BuildBrotliExtractCommand(in, mode, scope, createOut, out);
    } else if (key == listing::backend::kZstd) {
        result = BuildZstdExtractCommand(in, mode, scope, createOut, out);
    } else if (key == listing::backend::kLzip) {
        result = BuildLzipExtractCommand(in, mode, scope, createOut, out);
    } else if (key == listing::backend::kAce) {
        result = BuildAceExtractCommand(in, mode, scope, createOut, out);
    } else if (key == "RFJ" || key == listing::backend::kKiv) {
        result = BuildKivExtractCommand(in, CheckModeOf(in, mode), out);
    }
    if (result != 0) {
        // A builder may fail after writing part of its command; clearing it leaves the caller
        // nothing to run.
        out.Cmd.clear();
        if (restoreConsole) out.consoleInterface = in.consoleInterface;
    }
    // Entries chosen in a compressed TAR's TAR: a stream tool gives the whole TAR, of which the
    // run keeps what was chosen.
    if (result == 0 && scope == "selected" && out.StagesInnerTar && listing::IsStreamToolKey(key)) {
        // ExtractArchiveStaged reads these paths when WritesMoreThanAsked is set and removes the
        // other entries after the run. With no names selected the flag stays false and the whole
        // TAR is kept.
        out.Asked.paths = SelectedNames(in);
        out.Asked.known = true;
        out.Asked.byName = true;
        out.WritesMoreThanAsked = !out.Asked.paths.empty();
    }
    return result;
}

bool ListsAndTests(const std::string& backend) {
    namespace b = listing::backend;
    return backend == b::kSevenZip || backend == b::kArc || backend == b::kZpaq ||
           backend == b::kKiv || listing::IsStreamToolKey(backend);
}

int BuildArchiveCheckCommand(const ExtractInputs& request, const std::string& mode,
                             const std::string& scope, ExtractResult& out) {
    ExtractInputs in = request;
    if (in.backendKey == listing::backend::kFileBrowser) {
        listing::BackendChoiceState state;
        listing::GetBackendForPath(in.archive, in.backendKey, state);
    }
    in.openArchive = in.archive;
    // Only the archives that keep a list of items take a scope; the others are read whole.
    const bool scoped = in.backendKey == listing::backend::kSevenZip ||
                        in.backendKey == listing::backend::kArc ||
                        in.backendKey == listing::backend::kZpaq;
    // Goes straight to the builder with mode as given; the cabinet shortcut and the tidying in
    // BuildExtractCommand do not apply on this path.
    if (in.backendKey == listing::backend::kKiv) return BuildKivExtractCommand(in, mode, out);
    return BuildExtractCommand(in, mode, scoped ? scope : "all", false, out);
}

std::string TarStreamCommand(const ExtractInputs& request) {
    ExtractInputs in = request;
    // Forces detection from the archive itself, whatever key the request carried. The settings
    // below drop filters and page options, so the user's choices on those pages do not shape the
    // stream.
    in.backendKey = listing::backend::kFileBrowser;
    in.readsInnerTar = true;
    in.readsTarStream = false;
    in.advancedFilters = {};
    in.scriptPageShown = false;
    in.consolePageShown = false;
    ExtractResult out;
    if (BuildArchiveCheckCommand(in, "list", "all", out) != 0) return {};
    // The list command is never run, so the list file its builder may have written is removed
    // here. Only TarStageCmd is handed back, and it is empty when the archive has no such stage.
    if (!out.ListFile.empty()) std::filesystem::remove(out.ListFile);
    return out.TarStageCmd;
}

} // namespace extract
