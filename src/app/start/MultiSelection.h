#pragma once

#include "app/start/FirstStageSwitches.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AppState;

struct ProgramFolders;

// A file manager starts the program once per selected item. Each such first-stage launch writes
// its item into a list folder of its kind and ends; the first of them, the collector, waits until
// the folder stops growing and starts the program once more with a second-stage switch and the
// list folder, whose page then takes every listed item into one job.
//
// Processes meet through flock locks on files of the private temporary folder: the kernel frees
// a lock when its holder dies, so a killed collector blocks nothing.

// An exclusive or shared flock on a lock file, released on destruction.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    // Takes the lock, waiting for it; false when the file cannot be opened.
    bool Take(const std::string& path);
    // Takes the lock only when no one holds it.
    bool TryTake(const std::string& path);
    // Takes a shared lock, waiting while someone holds it exclusively.
    bool TakeShared(const std::string& path);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    bool TakeWaiting(const std::string& path, int operation);
    int fd_ = -1;
};

// The lock files: "getmulti" (held by the living collector), "register" (one registration or
// collection pass at a time), "wait" (the second stages' start handshake), "launching" (held
// shared by every launch until its items are registered).
std::string MultiLockPath(const ProgramFolders& folders, const std::string& name);

// The list folder of a kind: WorkFolder + kind + yymmdd, without a trailing separator.
std::string MultiListFolderPath(const std::string& workFolder, const std::string& kind,
                                const std::tm& date);
// The kind word of a collector routine ("add", "add7z", "neutral", ...).
std::string MultiKindOfCollector(const std::string& collectorName);
// The second stage's arguments (after the program): its switch, the word for the forms that
// carry one, and the list folder.
std::vector<std::string> SecondStageArguments(const FirstStageCollector& collector,
                                              const std::string& listFolder);
// Leaves path alone when nothing of that name exists; else appends the lowest free number.
void MakeUniqueFileName(std::string& path);

// One first-stage launch: registers items (arguments 2 to n) and, for the collector, waits for
// the list folder to settle, starts the second stage by programPath and waits for its end.
struct FirstStageRun {
    std::string programPath;
    std::vector<std::string> items;
    // Extra environment for the second stage (the checks of a started program).
    std::vector<std::pair<std::string, std::string>> environment;
    // How long this launch took to get here (ms): the collector waits at least as long (up to
    // 2 s) for quiet, since other launches of the selection take about as long.
    int launchMs = 0;
    // Shows a warning; the first stage has no window, so the caller decides where it goes.
    std::function<void(const std::string&)> warn;
};
// Always 0: a first-stage launch ends quietly whatever happened to its item.
int RunFirstStage(const ProgramFolders& folders, const FirstStageCollector& collector,
                  const FirstStageRun& run);

// A launch whose argument 1 is a first-stage switch: its arguments 2 to n (a desktop action may
// hand several) registered as full paths, the collector's work done, warnings on standard error.
// Nothing, and no work, for any other command line. Runs before any configuration or window.
std::optional<int>
RunFirstStageLaunch(const std::vector<std::string>& arguments, const std::string& programPath,
                    const std::vector<std::pair<std::string, std::string>>& environment);

// The same for a program start whose first argument was found to be a first-stage switch.
void RunFirstStageCollector(AppState& state, const FirstStageCollector& collector);

// Whether a list folder given to a second stage is one the collector makes: a real folder right
// inside the work folder whose name is a kind word and six digits. Anything else is never read or
// deleted.
bool IsMultiListFolder(const ProgramFolders& folders, const std::string& folder);
// Takes the items of a list folder: the first line of every list file (LF or CR LF), each file
// deleted once read. Nothing for a folder IsMultiListFolder refuses.
std::vector<std::string> TakeListedItems(const ProgramFolders& folders, const std::string& folder);
// The second stages' start handshake: the wait lock taken and released three times, 50 ms apart
// while another holds it.
void WaitForOtherInstances(const ProgramFolders& folders);
