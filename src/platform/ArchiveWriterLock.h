#pragma once

#include <string>

namespace platform {

// An archive has one writer at a time across the program's instances and runs. A run that is
// about to rewrite an archive (add to it, delete or rename entries, make it anew) holds the
// archive's writer lock until the archive it keeps has its name, and every tool it starts
// meanwhile holds it with it: a tool that outlives a killed program keeps the archive from
// another run until it has ended. The lock is a file in the private temporary folder named for
// the archive's place (its folder as the system resolves it, and its name).

class ArchiveWriter {
public:
    enum class State {
        Held,     // this process writes the archive now (held here before: held once more)
        Busy,     // another run writes it
        Unchecked // the lock cannot be had here: the run goes on as it would without it
    };
    explicit ArchiveWriter(const std::string& archive);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    State Result() const { return state_; }
    bool Busy() const { return state_ == State::Busy; }
    // What the user is told of a run refused for a busy archive.
    std::string BusyText() const;

private:
    std::string archive_;
    std::string key_;
    State state_ = State::Unchecked;
};

// Whether another run writes the archive now (this process's own hold does not count).
bool ArchiveBeingRewritten(const std::string& archive);

} // namespace platform
