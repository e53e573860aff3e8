#pragma once

#include "platform/RunJournal.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace testing_support {

// A private runtime folder and a home of the test's own while the object lives, so that the run
// journal is the test's: what a run killed in the test left is read back here.
class OwnJournal {
public:
    OwnJournal() { ::chmod(runtime_.path().c_str(), 0700); }

    // The kind and fields of each record of an ended run (taken and left as they are).
    std::vector<std::vector<std::string>> EndedRecords() const {
        std::vector<std::vector<std::string>> records;
        const platform::EndedRuns ended;
        for (const platform::JournalRecord& record : ended.Records()) {
            records.push_back({record.kind});
            records.back().insert(records.back().end(), record.fields.begin(), record.fields.end());
        }
        return records;
    }

private:
    TempFolder runtime_;
    TempFolder home_;
    ScopedVariable homeVariable_{"HOME", home_.path()};
    ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path()};
    ScopedVariable stateVariable_{"XDG_STATE_HOME", home_.path() + "state"};
};

} // namespace testing_support
