#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The work of a copy, move or delete of many items, done on a worker thread. The thread that
// started it answers the engine's questions and shows its progress (see ShellOperations.h).

enum ShellOperationCode : int {
    kShellDelete = 0,
    kShellMove = 1,
    kShellCopy = 2,
};

// Results of an operation: only kShellDone is success.
enum ShellOperationResult : int {
    kShellDone = 0,
    kShellItemsFailed = 1, // some items could not be copied, moved or deleted; the rest was done
    kShellCancelled = 2,   // stopped by the user; what was done before stays done
};

// An item the operation could not handle, and the system's reason.
struct FileOperationFailure {
    std::string item;
    std::string reason;
};

// What the engine and the waiting thread share.
struct FileOperationShared {
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> bytesDone{0};
    std::atomic<uint64_t> bytesTotal{0};

    std::mutex mutex;
    std::condition_variable changed;
    // Under mutex:
    std::string currentName;
    bool finished = false;
    bool questionPending = false; // a question waits for an answer
    std::string question;
    int answer = 0;
    // Written by the engine only; read once it has finished.
    std::vector<FileOperationFailure> failures;
};

// One request: the items (absolute paths), the destination and how names that are taken are
// handled (kind 0 ask, 1 numbered copy name, 2 and 3 replace; for deletion 0 to 2 the trash,
// 3 permanent).
struct FileOperationRequest {
    std::vector<std::string> paths;
    std::string dest;
    int op = kShellCopy;
    int kind = 0;
    // The destination is the folder that receives the items; false: it names the single target.
    bool destIsFolder = true;
    std::string existsText; // follows the item's name in the replace question
    // Moves an item to the trash; false when it cannot go there (it is then left in place).
    std::function<bool(const std::string&)> moveToTrash;
};

// Runs the request to its end; called on the worker thread. Questions go through shared and
// wait for the answer (6 replace, 7 skip, anything else stops everything).
int RunFileOperation(const FileOperationRequest& request, FileOperationShared& shared);

// "name - 2.ext" for number 2: the number goes before the last extension of a file name (a name
// that starts with its only dot has none) and after the whole name of a folder.
std::string NumberedCopyName(const std::string& name, int number, bool folder);
