/*
 * Runs copy, move and delete on a worker thread while the starting thread serves the windows. The
 * two entry functions build a request with absolute paths and hand it to
 * RunFileOperationWithProgress. There both threads meet in one FileOperationShared, whose mutex
 * and condition variable carry questions, answers, cancelling and the end of the work.
 */
#include "util/ShellOperations.h"

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Trailing slashes go, so "/tmp/a/" becomes "/tmp/a", but the root keeps its single slash.
std::string AbsolutePath(const std::string& path) {
    std::string full = platform::LexicalFullPath(path);
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

FileOperationRequest MakeRequest(const std::vector<std::string>& paths, const std::string& dest,
                                 int op, int kind, const ShellOperationHooks& hooks) {
    FileOperationRequest request;
    for (const std::string& path : paths)
        if (!path.empty()) request.paths.push_back(AbsolutePath(path));
    // An empty destination stays empty, so the callers can still tell that none was given.
    request.dest = dest.empty() ? std::string() : AbsolutePath(dest);
    request.op = op;
    request.kind = kind;
    request.existsText = hooks.existsText;
    request.moveToTrash = hooks.moveToTrash ? hooks.moveToTrash : [](const std::string& item) {
        return platform::MoveToTrash(item).status == platform::TrashStatus::Moved;
    };
    return request;
}

} // namespace

// The request and the shared state live on this stack frame and the worker uses them by reference,
// so the function must not return before the join.
int RunFileOperationWithProgress(FileOperationRequest request, ShellOperationHooks& hooks) {
    FileOperationShared shared;
    int result = kShellDone;
    std::thread worker([&] {
        int outcome = RunFileOperation(request, shared);
        // The result and the finished flag are set under one lock, so the waiting loop sees both
        // or neither.
        std::lock_guard lock(shared.mutex);
        result = outcome;
        shared.finished = true;
        shared.changed.notify_all();
    });

    const auto start = std::chrono::steady_clock::now();
    bool progressShown = false;
    std::unique_lock lock(shared.mutex);
    while (!shared.finished) {
        shared.changed.wait_for(lock, std::chrono::milliseconds(kShellWaitSliceMs),
                                [&] { return shared.finished || shared.questionPending; });
        if (shared.finished) break;
        if (shared.questionPending) {
            // The question is copied and the lock released before the hook runs, because a dialog
            // may stay open for long. Without a hook the answer is cancel. The answer is stored
            // before the pending flag is cleared, so a worker woken by the notice finds it in
            // place.
            const std::string question = shared.question;
            lock.unlock();
            int answer = hooks.askReplace ? hooks.askReplace(question) : mrCancel;
            lock.lock();
            shared.answer = answer;
            shared.questionPending = false;
            shared.changed.notify_all();
            continue;
        }
        ShellProgress progress{shared.currentName, shared.bytesDone.load(),
                               shared.bytesTotal.load()};
        // The hooks run unlocked, so the worker can go on while the windows are redrawn.
        lock.unlock();
        if (std::chrono::steady_clock::now() - start >=
            std::chrono::milliseconds(kShellProgressDelayMs)) {
            if (hooks.showProgress) hooks.showProgress(progress);
            progressShown = true;
        }
        if (hooks.processEvents) hooks.processEvents();
        if (hooks.cancelRequested && hooks.cancelRequested() && !shared.cancel) {
            shared.cancel = true;
            // Taking the mutex before notifying means a thread that tests the flag under this
            // mutex and then waits cannot miss the wake-up.
            std::lock_guard notify(shared.mutex);
            shared.changed.notify_all();
        }
        lock.lock();
    }
    lock.unlock();
    worker.join();
    // Read without the lock, which the join above makes possible: the worker has ended.
    hooks.failures = std::move(shared.failures);
    if (progressShown && hooks.hideProgress) hooks.hideProgress();
    return result;
}

int ShellFileOperation(const std::vector<std::string>& paths, int high, const std::string& dest,
                       int op, int kind, ShellOperationHooks& hooks) {
    if (high < 0 || static_cast<size_t>(high) >= paths.size()) return kShellItemsFailed;
    // high is the last index taken, not a count: 2 takes three paths.
    std::vector<std::string> chosen(paths.begin(), paths.begin() + high + 1);
    if (!dest.empty() && !DirExistsLoose(dest)) {
        std::error_code error;
        std::filesystem::create_directories(AbsolutePath(dest), error);
    }
    FileOperationRequest request = MakeRequest(chosen, dest, op, kind, hooks);
    // A delete needs no destination; copy and move do.
    if (op != kShellDelete && request.dest.empty()) return kShellItemsFailed;
    return RunFileOperationWithProgress(std::move(request), hooks);
}

int ShellFileOperationSingle(const std::string& path, const std::string& dest, int op, int kind,
                             ShellOperationHooks& hooks) {
    FileOperationRequest request = MakeRequest({path}, dest, op, kind, hooks);
    if (request.paths.empty()) return kShellItemsFailed;
    if (op != kShellDelete) {
        if (request.dest.empty()) return kShellItemsFailed;
        // Tells the engine whether dest is a folder to put the item into or the target's own name,
        // as with a copy to a new file name.
        request.destIsFolder = DirExistsLoose(request.dest);
    }
    return RunFileOperationWithProgress(std::move(request), hooks);
}
