#include "tools/ArchiveDeletion.h"

#include "extract/ArchiveRewrite.h"
#include "extract/OtherExtract.h"
#include "extract/SevenZipExtract.h"
#include "listing/ListingRunner.h"
#include "platform/ArchiveWriterLock.h"
#include "tools/Deletion.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/EditableTypes.h"
#include "util/MessageDialog.h"
#include "util/ToolResolver.h"

int GetUpdatability(const std::string& backendKey, const std::string& archive,
                    bool editNonCanonical, bool rarUsable) {
    if (backendKey == "FILEBROWSER") return -1;
    const editable::EditableTypeState types{editNonCanonical ? 1 : 0, rarUsable, true};
    if (editable::IsCanonicalEditableType(archive, types)) return 0;
    return editable::IsForceEditEnabled(archive, types) ? 1 : 2;
}

bool CheckUpdatable(DeletionContext& context, const std::string& backendKey,
                    const std::string& archive, bool editNonCanonical, bool rarUsable) {
    if (GetUpdatability(backendKey, archive, editNonCanonical, rarUsable) != 2) return true;
    context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    return false;
}

bool CheckEntriesEditable(DeletionContext& context, const std::string& backendKey,
                          const std::string& archive, bool editNonCanonical, bool rarUsable) {
    if (!CheckUpdatable(context, backendKey, archive, editNonCanonical, rarUsable)) return false;
    // 7-Zip rewrites the archive beside it: a name with no room for its temporary is the cause.
    if (backendKey != "UN7Z" || rarUsable) return true;
    const std::string refusal = extract::SevenZipRewriteRefusal(archive);
    if (!refusal.empty()) context.dialogs.ShowWarningMessage(refusal);
    return refusal.empty();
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
    const platform::ArchiveWriter writer(inputs.archive);
    if (!MayRewriteArchive(writer, context.dialogs, false)) return -1;
    if (!ArchiveStillThere(inputs.archive, context.dialogs)) return -1;
    run.stdinText.text = built.ArchiverStdinText;
    run.stdinText.sendOnce = false;
    // 7z rewrites the archive through "<archive>.tmp" beside it.
    platform::ArchiverTemporary temporary(
        inputs.archive,
        extract::SevenZipWholeCheck(ResolveSevenZip(inputs.tools).path, built.ArchiverStdinText));
    run.writesInto = inputs.archive.substr(0, inputs.archive.rfind('/') + 1);
    int code = listing::RunListing(run, built.Cmd, "delete");
    run.writesInto.clear();
    const platform::TemporaryEnd replaced = temporary.End(code);
    if (const std::string told = extract::ReplacedArchiveText(replaced); !told.empty()) {
        context.dialogs.ShowWarningMessage(told);
        // The archive holds the whole of what the run wrote: the entries are deleted.
        if (replaced.outcome == platform::TemporaryOutcome::NamedBack) code = 0;
    }
    if (code == 0) return code;
    // What stood in the tool's way, where its folder tells, rather than a guess.
    const std::string shown = context.listingState
                                  ? listing::ShownLocation(*context.listingState, inputs.archive)
                                  : inputs.archive;
    if (const std::string why = WhyArchiveChangeFailed(shown, inputs.archive, run.stalled);
        !why.empty())
        context.dialogs.ShowErrorMessage(why);
    else if (!editNonCanonical)
        context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    return code;
}

int DeleteMarkedArcEntries(DeletionContext& context, const extract::ExtractInputs& in,
                           listing::ListingRunner& run) {
    extract::ExtractResult built;
    if (extract::BuildArcExtractCommand(in, "delete", "selected", false, built) != 0) return -1;
    const platform::ArchiveWriter writer(in.archive);
    if (!MayRewriteArchive(writer, context.dialogs, false)) return -1;
    run.stdinText.text.clear();
    run.stdinText.sendOnce = false;
    const int code = listing::RunListing(run, built.Cmd, "delete");
    if (code != 0) context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    return code;
}
