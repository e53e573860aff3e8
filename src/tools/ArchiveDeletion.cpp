#include "tools/ArchiveDeletion.h"

#include "extract/SevenZipExtract.h"
#include "listing/ListingRunner.h"
#include "tools/Deletion.h"
#include "util/MessageDialog.h"

#include <algorithm>

namespace {

std::string UpperExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return ext;
}

} // namespace

int GetUpdatability(const std::string& backendKey, const std::string& archive,
                    bool editNonCanonical, bool rarUsable) {
    if (backendKey == "FILEBROWSER") return -1;
    const std::string ext = UpperExtension(archive);
    for (const char* updatable : {".7Z", ".TAR", ".ARC", ".EXE", ".WIM", ".ZIP", ".ZIPX", ".ZPAQ"})
        if (ext == updatable) return 0;
    if (ext == ".RAR" && rarUsable) return 0;
    return editNonCanonical ? 1 : 2;
}

bool CheckUpdatable(DeletionContext& context, const std::string& backendKey,
                    const std::string& archive, bool editNonCanonical, bool rarUsable) {
    if (GetUpdatability(backendKey, archive, editNonCanonical, rarUsable) != 2) return true;
    context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    return false;
}

int DeleteMarkedEntries(DeletionContext& context, const extract::ExtractInputs& in,
                        listing::ListingRunner& run, bool editNonCanonical) {
    // The delete line carries an output folder too; without one from the extract page the
    // archive's own folder stands in (7z writes nothing there for a deletion).
    extract::ExtractInputs inputs = in;
    if (inputs.outputFolder.empty()) {
        const size_t slash = inputs.archive.rfind('/');
        inputs.outputFolder =
            slash == std::string::npos ? "./" : inputs.archive.substr(0, slash + 1);
    }
    extract::ExtractResult built;
    if (extract::Build7zExtractCommand(inputs, "delete", "selected", false, built) != 0) return -1;
    run.stdinText.text = built.ArchiverStdinText;
    run.stdinText.sendOnce = false;
    const int code = listing::RunListing(run, built.Cmd, "delete");
    if (code != 0 && !editNonCanonical)
        context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    return code;
}
