#pragma once

#include "util/FileOperationEngine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Copy, move and delete of files and folders as the desktop's file manager does them, with its
// questions and progress; opening an item with the user's application; showing an item in the
// file manager and its properties.

// What a long operation shows.
struct ShellProgress {
    std::string name; // the item being worked on
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;
};

// The window side of an operation; every call is made on the thread that started it.
struct ShellOperationHooks {
    // The replace question (AskWarningYesNoCancel): 6 replace, 7 skip, anything else stops.
    std::function<int(const std::string& message)> askReplace;
    // Shown (and refreshed) once the operation has run for half a second.
    std::function<void(const ShellProgress&)> showProgress;
    std::function<void()> hideProgress;
    std::function<void()> processEvents;
    // Polled between waits: true stops the operation (the progress window's Cancel).
    std::function<bool()> cancelRequested;
    // Moves an item to the trash; false when it cannot go there. Empty: the freedesktop trash.
    std::function<bool(const std::string&)> moveToTrash;
    std::string existsText = "exists; overwrite it? (no to skip)"; // text 932
    // Filled by the operation: the items it could not handle, each with the system's reason.
    std::vector<FileOperationFailure> failures = {};
};

// The longest the starting thread waits at a time, and when the progress window appears.
inline constexpr int kShellWaitSliceMs = 20;
inline constexpr int kShellProgressDelayMs = 500;

// Op 0 delete, 1 move, 2 copy paths[0..high] into dest (created with its parents when missing),
// by kind (see FileOperationRequest). Paths are made absolute against the current folder.
// 0 when every item was done; kShellItemsFailed or kShellCancelled otherwise.
int ShellFileOperation(const std::vector<std::string>& paths, int high, const std::string& dest,
                       int op, int kind, ShellOperationHooks& hooks);
// The same for one path; dest is not created: when it is no existing folder it names the target.
int ShellFileOperationSingle(const std::string& path, const std::string& dest, int op, int kind,
                             ShellOperationHooks& hooks);

// Runs a prepared request on a worker thread while this thread answers its questions, shows its
// progress and keeps the windows alive.
int RunFileOperationWithProgress(FileOperationRequest request, ShellOperationHooks& hooks);
