#include "tools/ArchiveDeletion.h"

#include "create/ArchiveChangeCheck.h"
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

namespace {

// An entry's path as the listing stores it, a folder's without its trailing "/".
std::string EntryPathOf(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Nothing was deleted, and why.
// The archive as the user knows it: a staged TAR by its compressed archive.
std::string ShownArchive(const DeletionContext& context, const std::string& archive) {
    return context.listingState ? listing::ShownLocation(*context.listingState, archive) : archive;
}

int Refused(DeletionContext& context, const std::string& archive, const std::string& why) {
    context.dialogs.ShowErrorMessage(archive + "\r\n\r\nNothing was deleted: " + why + ".");
    return 2;
}

} // namespace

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
    const std::string sevenZip = ResolveSevenZip(inputs.tools).path;
    create::ArchiveChangeMade change;
    for (const extract::ListingEntry& entry : inputs.listing)
        if (entry.marked) change.removed.push_back(EntryPathOf(entry.archivePath));
    create::CheckedArchiveChange checked(inputs.archive, sevenZip, built.ArchiverStdinText,
                                         run.hooks.processEvents);
    checked.WriteThrough(context.stageWriteThrough);
    if (const std::string why = checked.Begin(); !why.empty())
        return Refused(context, inputs.archive, why);
    if (checked.IsTar()) {
        if (run.hooks.beginBusy) run.hooks.beginBusy();
        const std::string why = checked.ChangeTar(change);
        if (run.hooks.endBusy) run.hooks.endBusy();
        if (why.empty()) return 0;
        const std::string shown = ShownArchive(context, inputs.archive);
        // A full disk or a read-only folder is said as such rather than as the copy's failure.
        if (const std::string room = WhyArchiveChangeFailed(shown, inputs.archive, {});
            !room.empty()) {
            context.dialogs.ShowErrorMessage(room);
            return 2;
        }
        return Refused(context, shown, why);
    }
    run.stdinText.text = built.ArchiverStdinText;
    run.stdinText.sendOnce = false;
    // 7z rewrites the archive through "<archive>.tmp" beside it.
    platform::ArchiverTemporary temporary(
        inputs.archive, extract::SevenZipWholeCheck(sevenZip, built.ArchiverStdinText));
    run.writesInto = inputs.archive.substr(0, inputs.archive.rfind('/') + 1);
    int code = listing::RunListing(run, built.Cmd, "delete");
    run.writesInto.clear();
    const platform::TemporaryEnd replaced = temporary.End(code);
    if (const std::string told = extract::ReplacedArchiveText(replaced); !told.empty()) {
        context.dialogs.ShowWarningMessage(told);
        // The archive holds the whole of what the run wrote: the entries are deleted.
        if (replaced.outcome == platform::TemporaryOutcome::NamedBack) code = 0;
    }
    if (code != 0) {
        // What stood in the tool's way, where its folder tells, rather than a guess.
        const std::string shown = ShownArchive(context, inputs.archive);
        if (const std::string why = WhyArchiveChangeFailed(shown, inputs.archive, run.stalled);
            !why.empty())
            context.dialogs.ShowErrorMessage(why);
        else if (!editNonCanonical)
            context.dialogs.ShowWarningMessage(DeletionText(context, 848));
    }
    // Whatever the tool said: the archive holds the change exactly, or what it held.
    if (const std::string why = checked.Settle(change, code != 0); !why.empty()) {
        context.dialogs.ShowErrorMessage(inputs.archive + "\r\n\r\n" + why);
        if (code == 0) code = 2;
    }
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
