#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// zpaq's inputs, taken once before it runs: what the archive must hold, and the links it would
// leave out, which the run asks about first.
namespace create {

// A file an archive must hold: its name on disk, and the name the tool stores it under where
// that differs (zpaq's "-to"); once the run has ended, its size on disk and the time of its last
// change there (ReadInputsNow).
struct ExpectedFile {
    std::string name;
    uint64_t size = 0;
    int64_t changedSeconds = 0;
    uint32_t changedNanoseconds = 0;
    std::string stored;
    const std::string& StoredName() const { return stored.empty() ? name : stored; }
};

// The plain files zpaq stores of its inputs (it skips links, pipes and devices), with the
// folders below them that cannot be read, and the symbolic links among them and below their
// folders: counted, the first few named as stored below their input's own name.
struct ExpectedInputs {
    std::vector<ExpectedFile> files;
    std::vector<std::string> unreadable;
    size_t linkCount = 0;
    std::vector<std::string> links;
};

// Takes the inputs in one walk that reads folders and stats no file (the folder listing gives
// the kinds; a file is looked at once the run has ended); links are not followed. storedAs: the
// names the items are stored under, in their order ("-to"); none: as given. pump, when given,
// runs now and then on a long walk.
ExpectedInputs ExpectedZpaqInputs(const std::vector<std::string>& items,
                                  const std::vector<std::string>& storedAs = {},
                                  const std::function<void()>& pump = {});

// A time on the clock of file times.
struct FileClockTime {
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};
// The time that parts the changes before the call from those after it: a change before has an
// earlier change time, one after a change time no earlier. The kernel stamps a change with its
// coarse clock, or with the fine one where the time is looked at soon after: the call gives the
// fine time as it starts, once the coarse clock has reached it (a few milliseconds).
FileClockTime ChangeTimeBoundary();

// The inputs taken before a run that are no longer as they were when it started: changed since
// then, or gone (no longer a plain file).
struct ChangedInputs {
    std::vector<std::string> changed;
    std::vector<std::string> gone;
};
// Reads the size and change time of each file of inputs as it is now, and says which changed
// since started (a ChangeTimeBoundary as the run started), or went.
ChangedInputs ReadInputsNow(ExpectedInputs& inputs, const FileClockTime& started);

} // namespace create
