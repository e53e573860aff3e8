#pragma once

#include "create/CreateCommand.h"
#include "create/ZpaqInputs.h"
#include "platform/TemporaryBeside.h"
#include "platform/TemporaryVolumes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a creation run makes is whole before it takes its name. A new archive is written under a
// temporary beside it (one name for every tool, written down while it exists so a start after a
// kill removes it) and takes its name only when every stage of the run succeeded and, where the
// tool can fail silently (zpaq ends with 0 on a full disk), its own listing holds every input. A
// new archive 7-Zip splits into volumes is written as a set under one temporary base, tested
// whole by 7-Zip, and only then each volume takes its name. A zpaq archive that existed is given
// back its former length when the update falls short. zpaq's inputs are taken before it runs (by
// its builder, else as the run starts): one that changed or went while zpaq read it is named, and
// the archive kept. What went wrong is said in lines for the task's report.
namespace create {

// What a listing lacks of the inputs: files not listed, and files listed with another size.
struct Shortfall {
    bool listed = false; // the listing had the tool's shape
    size_t expected = 0;
    std::vector<std::string> missing;
    std::vector<std::string> otherSize;
    std::vector<std::string> unreadable;
    bool Empty() const {
        return listed && missing.empty() && otherSize.empty() && unreadable.empty();
    }
};
Shortfall CompareZpaqListing(const std::string& listing, const ExpectedInputs& inputs);
// The shortfall in words ("lists 0 of 1 input files; missing: /a/b").
std::string ShortfallText(const Shortfall& shortfall);

// Takes out of the shortfall what the inputs' changes explain, a file of another size that
// changed, a missing one that went: what is left is the archive's own fault. Returns the changes
// to name: in changed each file that changed or went and that the archive holds, in gone each one
// that went and that it lacks.
ChangedInputs ExcuseChangedInputs(Shortfall& shortfall, const ChangedInputs& changes);

// Runs a program to its end, input written to its standard input (then closed); its exit code,
// output (standard output only) in output.
using ProgramRunner = std::function<int(const std::vector<std::string>& words,
                                        const std::string& input, std::string& output)>;

class MadeArchive {
public:
    // words: the words that run; the output's word names the temporary when the output is new.
    MadeArchive(const CreateCommand& command, std::vector<std::string>& words);
    MadeArchive(const MadeArchive&) = delete;
    MadeArchive& operator=(const MadeArchive&) = delete;

    // Why the run must not start (a name that leaves no room for what is written beside it),
    // in words for the user; empty when it may.
    const std::string& Refusal() const { return refusal_; }
    // The file the tool writes: the temporary, else the archive itself (the file a link at its
    // name leads to); the first volume of a set split into volumes.
    std::string Written() const;

    struct Outcome {
        int exitCode = 0;
        // What became of the archive when it is not whole under its name (empty when it is).
        std::vector<std::string> lines;
    };
    // After the run (feederCode: the pipe's first stage's, -1 without one). Called again, it
    // tells what it told the first time.
    const Outcome& End(int exitCode, int feederCode, const ProgramRunner& run);
    bool Ended() const { return ended_; }

private:
    bool ZpaqChecked(const ProgramRunner& run, std::string& why);
    bool VolumesChecked(const ProgramRunner& run, std::string& why) const;
    // What is said when the finished archive could not take its name (kept: where it is).
    void NameNotGiven(platform::TransferResult result, const std::string& name,
                      const std::string& kept);
    void Fail(const std::string& why);

    std::string archive_;
    std::string behindLink_; // the file a link at archive_ leads to, rewritten in its place
    std::string toolLabel_;
    std::vector<std::string> listWords_; // zpaq's listing of what it wrote, without the archive
    std::vector<std::string> items_;     // zpaq's inputs
    std::vector<std::string> storedAs_;  // the names it stores them under ("-to"), if any
    std::shared_ptr<const ExpectedInputs> inputsBefore_; // their files, taken before the run
    FileClockTime started_;                              // as the run started
    bool keyTyped_ = false; // zpaq's key, or 7-Zip's password, typed in its console
    platform::TemporaryBeside temporary_;
    // A new archive split into volumes: the set written under a temporary base, tested by the
    // tool (testWords_, the first volume's path added) with password on its standard input.
    platform::TemporaryVolumes volumes_;
    std::vector<std::string> testWords_;
    std::string password_;
    bool existed_ = false;
    uint64_t sizeBefore_ = 0; // of a zpaq archive that existed
    std::string refusal_;
    bool ended_ = false;
    Outcome outcome_;
};

} // namespace create
