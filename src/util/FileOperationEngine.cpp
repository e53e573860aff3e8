/*
 * Copies, moves or deletes a list of items one after another, recording failures and going on
 * until the list ends or the operation is cancelled. A transfer first tries to place the item
 * without overwriting anything; only when the name proves taken does it choose between a numbered
 * name, merging two folders, asking and replacing. Folders come back through the same path for
 * each child, so the rules hold at every depth. Progress, questions and cancellation pass through
 * the shared state: the current name and the question under its mutex, the byte counts and the
 * cancel flag as atomics.
 */
#include "util/FileOperationEngine.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/FolderListing.h"
#include "platform/FolderTreeRemoval.h"
#include "platform/TemporaryBeside.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"

#include <cerrno>
#include <cstring>

namespace {

using platform::ItemKind;
using platform::TransferResult;

// Taken is an intermediate result that Transfer resolves and does not pass on to its callers.
// Skipped matters to a move: the item is still at its source, so the folder around it must stay
// too.
enum class Step {
    Done,
    Taken,   // the target name is in use; nothing was changed
    Skipped, // the user chose to keep what is there

    Failed,
    Cancelled,
};

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    // The separator at the end keeps "/a/bc" from counting as part of "/a/b"; the folder itself is
    // matched by the equality test.
    const std::string prefix = platform::WithTrailingSeparator(folder);
    return path == folder || path.compare(0, prefix.size(), prefix) == 0;
}

class Engine {
public:
    Engine(const FileOperationRequest& request, FileOperationShared& shared)
        : request_(request), shared_(shared) {}

    int Run() {
        // Only a copy gets a byte total. A move may be done by renaming, which transfers no bytes,
        // and then the counter does not advance.
        if (request_.op == kShellCopy) CountBytes();
        bool failed = false;
        for (const std::string& path : request_.paths) {
            if (Cancelled()) break;
            Step step = request_.op == kShellDelete ? Delete(path) : TransferTop(path);
            if (step == Step::Failed) failed = true;
        }
        // Cancellation outranks failure: a run that had failed items and was then cancelled
        // reports kShellCancelled. Skipped items do not count as failures.
        if (Cancelled()) return kShellCancelled;
        return failed ? kShellItemsFailed : kShellDone;
    }

private:
    bool Cancelled() const { return shared_.cancel.load(); }
    bool Moving() const { return request_.op == kShellMove; }

    void SetCurrent(const std::string& path) {
        std::lock_guard lock(shared_.mutex);
        shared_.currentName = path;
    }

    // Records why item failed (the system's reason, left in errno by the call that failed,
    // unless a reason is given) and fails the step.
    Step Fail(const std::string& item, const char* reason = nullptr) {
        // Read before anything else, since building the record allocates memory and may change
        // errno.
        const int error = errno;
        shared_.failures.push_back({item, reason != nullptr ? reason
                                          : error != 0      ? std::strerror(error)
                                                            : "failed"});
        return Step::Failed;
    }

    // Walks the folders with a list of pending paths instead of recursion. Items that cannot be
    // read are passed over without a failure, so the total is only a guide for progress. It is
    // stored once at the end, also after a cancel, when it covers just what was counted so far.
    void CountBytes() {
        uint64_t total = 0;
        std::vector<std::string> pending(request_.paths.begin(), request_.paths.end());
        while (!pending.empty() && !Cancelled()) {
            std::string path = std::move(pending.back());
            pending.pop_back();
            auto item = platform::DescribeItem(path);
            if (!item) continue;
            if (item->kind == ItemKind::File) total += item->size;
            if (item->kind != ItemKind::Folder) continue;
            if (auto children = platform::ListFolder(path))
                for (const platform::ItemInfo& child : *children) {
                    if (child.kind == ItemKind::Folder)
                        pending.push_back(path + "/" + child.name);
                    else if (child.kind == ItemKind::File)
                        total += child.size;
                }
        }
        shared_.bytesTotal = total;
    }

    // 6 replace, 7 skip, anything else cancels.
    int Ask(const std::string& target) {
        std::unique_lock lock(shared_.mutex);
        shared_.question = NameAfterDelimiter(target) + " " + request_.existsText;
        shared_.questionPending = true;
        shared_.changed.notify_all();
        // The wait releases the mutex, so the other thread can read the question and store the
        // answer. That thread has to clear questionPending under the mutex and notify; a cancel
        // also needs a notification to be noticed here. If the question is still pending
        // afterwards, the cancel ended the wait and no answer is read.
        shared_.changed.wait(lock, [this] { return !shared_.questionPending || Cancelled(); });
        return shared_.questionPending ? mrCancel : shared_.answer;
    }

    Step Delete(const std::string& path) {
        SetCurrent(path);
        const auto kind = platform::KindOf(path);
        if (!kind) return Fail(path);
        // Any kind but 3 uses the trash. With no moveToTrash function set the item fails; it is
        // not deleted permanently instead.
        if (request_.kind != 3) {
            // An item that cannot go to the trash stays where it is.
            return request_.moveToTrash && request_.moveToTrash(path)
                       ? Step::Done
                       : Fail(path, "cannot be moved to the trash");
        }
        bool removed = *kind == ItemKind::Folder ? platform::RemoveFolderTree(path)
                                                 : platform::RemoveItem(path);
        return removed ? Step::Done : Fail(path);
    }

    Step TransferTop(const std::string& source) {
        const auto kind = platform::KindOf(source);
        if (!kind) return Fail(source);
        std::string target =
            request_.destIsFolder
                ? platform::WithTrailingSeparator(request_.dest) + NameAfterDelimiter(source)
                : request_.dest;
        if (platform::SameItem(source, target)) {
            // Onto itself: a move has nothing to do, a copy gets a numbered name.
            if (Moving()) return Step::Done;
            return Transfer(source, *kind, target, true);
        }
        if (*kind == ItemKind::Folder) {
            // Paths are resolved first, so a target that reaches the source folder through a link
            // is recognised as well. Without this test, copying "/a" to "/a/b/a" would place the
            // copy inside the tree being copied.
            const std::string resolvedSource = platform::ResolvedFullPath(source);
            if (StartsWithFolder(platform::ResolvedFullPath(target), resolvedSource))
                return Fail(source, "a folder cannot go into itself");
        }
        return Transfer(source, *kind, target, false);
    }

    // Places source at target, by the rules for names that are taken.
    Step Transfer(const std::string& source, ItemKind kind, const std::string& target,
                  bool numbered) {
        if (Cancelled()) return Step::Cancelled;
        SetCurrent(source);
        // With numbered set, the source itself holds the target name, so no attempt is made and
        // the step goes straight to numbering.
        Step step = numbered ? Step::Taken : Place(source, kind, target);
        if (step != Step::Taken) return step;
        if (numbered || request_.kind == 1) return PlaceNumbered(source, kind, target);
        const auto existing = platform::KindOf(target);
        if (!existing) return Untaken(Place(source, kind, target), source); // gone in the meantime
        // Two folders are merged without a question; kinds 0, 2 and 3 then apply to each child
        // whose name is taken.
        if (kind == ItemKind::Folder && *existing == ItemKind::Folder) return Merge(source, target);
        if (request_.kind == 0) {
            int answer = Ask(target);
            if (answer == mrNo) return Step::Skipped;
            if (answer != mrYes) {
                // Setting the shared flag makes the loops of all enclosing folders and Run stop,
                // not just this item.
                shared_.cancel = true;
                shared_.changed.notify_all();
                return Step::Cancelled;
            }
        }
        return Replace(source, kind, target, *existing);
    }

    // Used after a second attempt at a name that should have been free. If someone took it again,
    // the item fails instead of being retried without end.
    Step Untaken(Step step, const std::string& source) {
        return step == Step::Taken ? Fail(source, "the name is taken") : step;
    }

    // Tries to place source at target; Taken when the name is in use.
    Step Place(const std::string& source, ItemKind kind, const std::string& target) {
        if (Moving()) {
            TransferResult moved = platform::RenameNoReplace(source, target);
            if (moved == TransferResult::Done) return Step::Done;
            if (moved == TransferResult::Exists) return Step::Taken;
            // Only a rename refused for crossing file systems goes on to the copy below; any other
            // error fails the item with the source untouched.
            if (moved != TransferResult::CrossDevice) return Fail(source);
        }
        if (kind == ItemKind::Folder) {
            TransferResult made = platform::MakeFolderFor(target);
            if (made == TransferResult::Exists) return Step::Taken;
            if (made != TransferResult::Done) return Fail(source);
            // The folder was just created here, so its children normally meet no taken names.
            return FillFolder(source, target);
        }
        TransferResult copied = platform::CopyItem(source, target, shared_.cancel, Counter());
        if (copied == TransferResult::Exists) return Step::Taken;
        if (copied == TransferResult::Cancelled) return Step::Cancelled;
        if (copied != TransferResult::Done) return Fail(source);
        // A move across file systems removes the source once its copy is whole.
        if (Moving() && !platform::RemoveItem(source)) return Fail(source);
        return Step::Done;
    }

    platform::BytesCopied Counter() {
        return [this](uint64_t bytes) { shared_.bytesDone += bytes; };
    }

    // Copies (or moves) the items of a folder into a new or existing folder.
    Step FillFolder(const std::string& source, const std::string& target) {
        Step result = MoveChildren(source, target);
        // A cancelled fill returns at once, leaving the source folder and the partly filled target
        // in place.
        if (result == Step::Cancelled) return result;
        // Follows the children because adding items changes a folder's modification time, and a
        // restrictive access mode set earlier could keep them out.
        platform::CopyFolderAttributes(source, target);
        if (Moving() && result == Step::Done && !platform::RemoveEmptyFolder(source))
            return Fail(source);
        return result;
    }

    // The target folder was there before, so it keeps its own attributes. A moved source folder
    // goes only if no child was skipped or failed.
    Step Merge(const std::string& source, const std::string& target) {
        Step result = MoveChildren(source, target);
        if (Moving() && result == Step::Done) platform::RemoveEmptyFolder(source);
        return result;
    }

    // Skipped children count as done for the folder; a failed one makes it failed.
    Step MoveChildren(const std::string& source, const std::string& target) {
        auto children = platform::ListFolder(source, {.namesOnly = true});
        if (!children) return Fail(source);
        Step result = Step::Done;
        for (const platform::ItemInfo& child : *children) {
            const std::string from = source + "/" + child.name;
            const auto kind = platform::KindOf(from);
            // An item that vanished after the listing is passed over and does not fail the folder.
            if (!kind) continue;
            Step step = Transfer(from, *kind, target + "/" + child.name, false);
            if (step == Step::Cancelled) return step;
            // Failed outranks Skipped in either order: a later failure overwrites Skipped, and the
            // test below does not replace Failed. The loop goes on after a failure, so the
            // remaining children are still handled.
            if (step == Step::Failed) result = Step::Failed;
            if (step == Step::Skipped && Moving() && result == Step::Done)
                result = Step::Skipped; // the skipped item stays, so does its folder
        }
        return result;
    }

    Step Replace(const std::string& source, ItemKind kind, const std::string& target,
                 ItemKind existing) {
        if (kind != ItemKind::Folder && existing != ItemKind::Folder) {
            // Written beside the target and renamed over it: the old one stays whole until then.
            if (Moving() && platform::RenameReplacing(source, target) == TransferResult::Done)
                return Step::Done;
            // Written down while it exists: a kill during the copy leaves it to the next start.
            platform::TemporaryBeside temp;
            // Starts as Exists so that the loop runs at least once. Each further round picks a new
            // temporary name, up to 8 in all; any result other than Exists ends it.
            TransferResult copied = TransferResult::Exists;
            for (int attempt = 0; attempt < 8 && copied == TransferResult::Exists; ++attempt) {
                temp = platform::TemporaryBeside(target, ".part");
                copied = platform::CopyItem(source, temp.Path(), shared_.cancel, Counter());
                // What holds a name that was taken meanwhile is not the copy's.
                if (copied == TransferResult::Exists) temp.Keep();
            }
            if (copied == TransferResult::Cancelled) return Step::Cancelled;
            if (copied != TransferResult::Done) return Fail(source);
            if (platform::RenameReplacing(temp.Path(), target) != TransferResult::Done) {
                // The failure is recorded before the temporary file is removed, because the
                // removal could overwrite the errno of the failed rename.
                const Step failed = Fail(source);
                temp.Remove();
                return failed;
            }
            // The copy now bears the target's name, so nothing is left under the temporary one to
            // clean up. For a move, the source is removed only after this point, when the new file
            // is in place.
            temp.Keep();
            if (Moving() && !platform::RemoveItem(source)) return Fail(source);
            return Step::Done;
        }
        // A folder and a non-folder: the old item goes first.
        bool removed = existing == ItemKind::Folder ? platform::RemoveFolderTree(target)
                                                    : platform::RemoveItem(target);
        // Reported against the target, since that is the item that could not be removed; the
        // source has not been touched.
        if (!removed) return Fail(target);
        return Untaken(Place(source, kind, target), source);
    }

    Step PlaceNumbered(const std::string& source, ItemKind kind, const std::string& target) {
        const std::string folder = PathBeforeDelimiter(target);
        const std::string name = NameAfterDelimiter(target);
        // Place refuses a used name by itself, so no separate check is needed that another program
        // could outrun. Numbers run from 2 to 99,999, and any result but Taken, also a failure,
        // ends the search.
        for (int number = 2; number < 100000; ++number) {
            Step step = Place(source, kind,
                              folder + NumberedCopyName(name, number, kind == ItemKind::Folder));
            if (step != Step::Taken) return step;
        }
        return Fail(source, "no free name for a copy");
    }

    // Both are references, so the request and the shared state must outlive the engine.
    const FileOperationRequest& request_;
    FileOperationShared& shared_;
};

} // namespace

std::string NumberedCopyName(const std::string& name, int number, bool folder) {
    const std::string suffix = " - " + std::to_string(number);
    size_t dot = folder ? std::string::npos : name.rfind('.');
    // "a.tar.gz" with number 2 gives "a.tar - 2.gz", ".profile" gives ".profile - 2", and a folder
    // "v1.2" gives "v1.2 - 2".
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

int RunFileOperation(const FileOperationRequest& request, FileOperationShared& shared) {
    return Engine(request, shared).Run();
}
