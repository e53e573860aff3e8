#include "create/MadeArchive.h"

#include "extract/ArchiveRewrite.h"
#include "extract/EntryNameCheck.h"
#include "listing/OpenErrors.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/MachineReadings.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace create {

namespace {

// How many names a message shows of a list; the rest is counted.
constexpr size_t kNamesShown = 5;

bool IsZpaq(const std::vector<std::string>& words) {
    return !words.empty() && NameAfterDelimiter(words.front()) == "zpaq";
}

// The tools whose new archive goes through a temporary: they write the name they are given and
// nothing beside it. 7-Zip's mail switch sends the archive by its name; a custom tool may name
// its output itself, except gcab (the cabinet preset).
bool WritesThroughTemporary(const CreateCommand& command, const std::vector<std::string>& words) {
    const std::string& key = command.BackendKey;
    if (key == "ZSTD" || key == "BROTLI" || key == "PAQ" || key == "QUAD") return true;
    if (key == "7Z") {
        for (const std::string& word : words)
            if (word.rfind("-seml", 0) == 0) return false;
        return true;
    }
    return key == "CUSTOM" && !words.empty() && NameAfterDelimiter(words.front()) == "gcab";
}

// The number 7-Zip adds to the name it is given for the first volume of a set.
constexpr const char* kFirstVolume = ".001";

// 7-Zip splits what it makes into volumes with "-v<size>" among its switches (the page's
// spanning choice, or the user's own options): it adds ".001", ".002", ... to the name it is
// given.
bool SplitsIntoVolumes(const CreateCommand& command, const std::vector<std::string>& words,
                       size_t at) {
    if (command.BackendKey != "7Z") return false;
    for (size_t i = 1; i < at; ++i)
        if (words[i].size() > 2 && words[i].compare(0, 2, "-v") == 0 &&
            std::isdigit(static_cast<unsigned char>(words[i][2])))
            return true;
    return false;
}

// The temporary's ending: the archive's own extension, which some tools read (zpaq appends
// ".zpaq" to any other name, 7-Zip adds one to a name without).
std::string EndingFor(const std::string& archive, bool zpaq) {
    if (zpaq) return ".zpaq";
    const std::string name = NameAfterDelimiter(archive);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > platform::kTemporaryEndingMax)
        return ".tmp";
    return name.substr(dot);
}

std::string Listed(const std::vector<std::string>& names) {
    return FirstNamesThenCount(names, kNamesShown);
}

std::string ExitText(const std::string& tool, int code) {
    if (code == platform::kExitStoppedByUser) return "it was stopped";
    return tool + " ended with exit code " + std::to_string(code);
}

} // namespace

Shortfall CompareZpaqListing(const std::string& listing, const ExpectedInputs& inputs) {
    Shortfall shortfall;
    shortfall.expected = inputs.files.size();
    shortfall.unreadable = inputs.unreadable;
    std::vector<extract::ListedEntry> entries;
    shortfall.listed = extract::ZpaqListingEntries(listing, entries);
    if (!shortfall.listed) return shortfall;
    std::unordered_map<std::string, uint64_t> sizes;
    for (const extract::ListedEntry& entry : entries)
        if (!entry.deleted && !entry.name.empty() && entry.name.back() != '/')
            sizes[entry.name] = entry.size;
    for (const ExpectedFile& file : inputs.files) {
        const auto found = sizes.find(file.StoredName());
        if (found == sizes.end())
            shortfall.missing.push_back(file.name);
        else if (found->second != file.size)
            shortfall.otherSize.push_back(file.name);
    }
    return shortfall;
}

std::string ShortfallText(const Shortfall& shortfall) {
    if (!shortfall.listed) return "its listing cannot be read";
    const size_t held = shortfall.expected - shortfall.missing.size() - shortfall.otherSize.size();
    std::string text = "it holds " + std::to_string(held) + " of the " +
                       std::to_string(shortfall.expected) + " input files whole";
    if (!shortfall.missing.empty()) text += "; missing: " + Listed(shortfall.missing);
    if (!shortfall.otherSize.empty())
        text += "; of another size than on disk: " + Listed(shortfall.otherSize);
    if (!shortfall.unreadable.empty())
        text += "; inputs that cannot be read: " + Listed(shortfall.unreadable);
    return text;
}

ChangedInputs ExcuseChangedInputs(Shortfall& shortfall, const ChangedInputs& changes) {
    ChangedInputs named;
    const std::unordered_set<std::string> changed(changes.changed.begin(), changes.changed.end());
    const std::unordered_set<std::string> gone(changes.gone.begin(), changes.gone.end());
    const std::unordered_set<std::string> missing(shortfall.missing.begin(),
                                                  shortfall.missing.end());
    for (const std::string& name : changes.changed)
        named.changed.push_back(name);
    for (const std::string& name : changes.gone)
        (missing.count(name) ? named.gone : named.changed).push_back(name);
    const size_t before = shortfall.missing.size() + shortfall.otherSize.size();
    std::erase_if(shortfall.missing, [&gone](const std::string& name) { return gone.count(name); });
    std::erase_if(shortfall.otherSize, [&changed, &gone](const std::string& name) {
        return changed.count(name) || gone.count(name);
    });
    // The files excused are no longer counted among those it must hold.
    shortfall.expected -= before - shortfall.missing.size() - shortfall.otherSize.size();
    return named;
}

MadeArchive::MadeArchive(const CreateCommand& command, std::vector<std::string>& words)
    : archive_(command.OutPath),
      toolLabel_(words.empty() ? command.ToolLabel : NameAfterDelimiter(words[0])) {
    if (archive_.empty()) return;
    // The name the tool is given: a set of volumes is known by its first volume's name.
    std::string given = archive_;
    if (given.ends_with(kFirstVolume) &&
        std::find(words.begin(), words.end(), given) == words.end())
        given.resize(given.size() - 4);
    size_t at = 0;
    for (size_t i = 1; i < words.size() && at == 0; ++i)
        if (words[i] == given) at = i;
    const bool volumes = at != 0 && SplitsIntoVolumes(command, words, at);
    existed_ = platform::Exists(volumes ? given + kFirstVolume : archive_);
    const bool zpaq = IsZpaq(words) && at != 0;
    if (zpaq) {
        listWords_ = {words.front(), "l"};
        keyTyped_ = command.InteractivePassword;
        for (size_t i = 1; i + 1 < at && !keyTyped_; ++i)
            if (words[i] == "-key") listWords_.insert(listWords_.end(), {"-key", words[i + 1]});
        // The inputs, then after "-to" the names they are stored under.
        const auto renames = std::find(words.begin() + long(at) + 1, words.end(), "-to");
        items_.assign(words.begin() + long(at) + 1, renames);
        if (renames != words.end()) storedAs_.assign(renames + 1, words.end());
        // What zpaq is to hold is what the inputs were when it started: a file may change while
        // it is read (a log written to), and one may come or go. Its builder took their names
        // already; each is looked at once the run has ended, against the time it started.
        if (!keyTyped_)
            inputsBefore_ =
                command.ZpaqInputs
                    ? command.ZpaqInputs
                    : std::make_shared<const ExpectedInputs>(ExpectedZpaqInputs(items_, storedAs_));
        started_ = ChangeTimeBoundary();
        if (existed_) {
            const auto info = platform::DescribeItem(archive_);
            sizeBefore_ = info ? info->size : 0;
        }
    }
    if (const std::string why = platform::WhyNoRoomFor(volumes ? given + kFirstVolume : archive_);
        !why.empty()) {
        refusal_ = archive_ + " cannot be made: " + why;
        return;
    }
    if (existed_) {
        // An archive reached through a link is rewritten at its target; the link stays.
        if (const std::string target = platform::FileBehindLinks(archive_);
            at != 0 && !volumes && target != archive_) {
            words[at] = target;
            behindLink_ = target;
        }
        // 7-Zip writes the new archive as "<archive>.tmp" beside the old one first.
        if (command.BackendKey == "7Z" && at != 0)
            refusal_ = extract::SevenZipRewriteRefusal(archive_);
        return;
    }
    if (at == 0 || !WritesThroughTemporary(command, words)) return;
    if (volumes) {
        const std::string ending = EndingFor(given, false);
        if (const std::string why =
                platform::WhyNoTemporaryBeside(given, ending, std::strlen(kFirstVolume));
            !why.empty()) {
            refusal_ = archive_ + " cannot be made: no temporary name fits beside it (" + why + ")";
            return;
        }
        volumes_ = platform::TemporaryVolumes(given, ending);
        words[at] = volumes_.Path();
        testWords_ = {words.front(), "t", "-bd", "-bsp0", "-bse1", "--"};
        password_ = command.StdinText;
        keyTyped_ = command.InteractivePassword;
        return;
    }
    const std::string ending = EndingFor(archive_, zpaq);
    if (const std::string why = platform::WhyNoTemporaryBeside(archive_, ending); !why.empty()) {
        refusal_ = archive_ + " cannot be made: no temporary name fits beside it (" + why + ")";
        return;
    }
    temporary_ = platform::TemporaryBeside(archive_, ending);
    words[at] = temporary_.Path();
}

std::string MadeArchive::Written() const {
    if (volumes_.Active()) return volumes_.Path() + kFirstVolume;
    if (temporary_.Active()) return temporary_.Path();
    return behindLink_.empty() ? archive_ : behindLink_;
}

bool MadeArchive::ZpaqChecked(const ProgramRunner& run, std::string& why) {
    std::vector<std::string> words = listWords_;
    words.insert(words.begin() + 2, Written());
    std::string listing;
    const int code = run ? run(words, "", listing) : -1;
    if (code != 0) {
        why = "zpaq cannot list it (exit code " + std::to_string(code) + ")";
        return false;
    }
    ExpectedInputs inputs = inputsBefore_ ? *inputsBefore_ : ExpectedInputs{};
    // The archive itself, inside a folder it archives, is no input it must hold.
    std::erase_if(inputs.files, [this](const ExpectedFile& file) {
        return file.name == archive_ || file.name == Written();
    });
    const ChangedInputs changes = ReadInputsNow(inputs, started_);
    Shortfall shortfall = CompareZpaqListing(listing, inputs);
    if (!shortfall.listed) {
        why = ShortfallText(shortfall);
        return false;
    }
    const ChangedInputs named = ExcuseChangedInputs(shortfall, changes);
    if (!shortfall.Empty()) {
        why = ShortfallText(shortfall);
        // zpaq says nothing when a write fails: a disk left without room for what the archive
        // lacks is why it lacks it.
        std::unordered_set<std::string> lacked(shortfall.missing.begin(), shortfall.missing.end());
        lacked.insert(shortfall.otherSize.begin(), shortfall.otherSize.end());
        uint64_t lacking = 0;
        for (const ExpectedFile& file : inputs.files)
            if (lacked.count(file.name) != 0) lacking += file.size;
        const int64_t room =
            platform::ReadFileSystemSpace(PathBeforeDelimiter(Written())).freeBytes;
        if (room >= 0 && uint64_t(room) < lacking)
            why = std::string(::strerrordesc_np(ENOSPC)) + " (" + why + ")";
        return false;
    }
    // The archive is whole as zpaq read its inputs; what changed meanwhile is said.
    if (!named.changed.empty() || !named.gone.empty()) outcome_.exitCode = 1;
    if (!named.changed.empty())
        outcome_.lines.push_back(archive_ + " holds files that changed while they were added, " +
                                 "each as zpaq read it: " + Listed(named.changed));
    if (!named.gone.empty())
        outcome_.lines.push_back(
            archive_ + " lacks files removed while they were added: " + Listed(named.gone));
    return true;
}

bool MadeArchive::VolumesChecked(const ProgramRunner& run, std::string& why) const {
    std::vector<std::string> words = testWords_;
    words.push_back(Written());
    std::string output;
    // The password line, or an empty one where there is none: never a wait at a prompt.
    const int code = run ? run(words, password_ + "\n", output) : -1;
    if (code == 0) return true;
    // The tool's words on one line, without those that only name the file it was given.
    std::string said;
    std::istringstream lines(listing::ToolFailureWords(output));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line == "ERRORS:" || line.find(volumes_.Path()) != std::string::npos)
            continue;
        said += (said.empty() ? "" : "; ") + line;
    }
    why = "7-Zip's test of its volumes failed (exit code " + std::to_string(code) + ")" +
          (said.empty() ? "" : ": " + said);
    return false;
}

void MadeArchive::NameNotGiven(platform::TransferResult result, const std::string& name,
                               const std::string& kept) {
    if (result == platform::TransferResult::Done) return;
    outcome_.exitCode = 2;
    if (result == platform::TransferResult::Exists)
        outcome_.lines.push_back(name +
                                 " appeared while the archive was made and was left as it is; "
                                 "the new archive is " +
                                 kept);
    else
        outcome_.lines.push_back(name + " could not be given its name (" + std::strerror(errno) +
                                 "); the finished archive is kept as " + kept);
}

void MadeArchive::Fail(const std::string& why) {
    if (outcome_.exitCode == 0 || outcome_.exitCode == 1) outcome_.exitCode = 2;
    if (volumes_.Active() || temporary_.Active()) {
        volumes_.Remove();
        temporary_.Remove();
        outcome_.lines.push_back(archive_ + " was not made: " + why);
        return;
    }
    if (existed_ && !listWords_.empty()) {
        // zpaq appends a version: its former length is the archive as it was.
        if (::truncate(archive_.c_str(), off_t(sizeBefore_)) == 0)
            outcome_.lines.push_back(archive_ + " is kept as it was before the update: " + why);
        else
            outcome_.lines.push_back(archive_ + " could not be given back as it was (" +
                                     std::strerror(errno) + "): " + why);
    }
}

const MadeArchive::Outcome& MadeArchive::End(int exitCode, int feederCode,
                                             const ProgramRunner& run) {
    if (ended_) return outcome_;
    ended_ = true;
    outcome_.exitCode = exitCode;
    if (archive_.empty() || !refusal_.empty()) return outcome_;
    if (exitCode < 0) {
        // Nothing ran (the command was refused, and said so).
        temporary_.Remove();
        volumes_.Remove();
        return outcome_;
    }
    // A first stage that failed by itself (not by the pipe the tool closed) is what failed.
    const bool feederFailed = feederCode > 0 && feederCode != 128 + SIGPIPE;
    if (feederFailed && exitCode != platform::kExitStoppedByUser) {
        Fail("the stage that fed it ended with exit code " + std::to_string(feederCode));
        return outcome_;
    }
    if (exitCode != 0) {
        Fail(ExitText(toolLabel_, exitCode));
        return outcome_;
    }
    // Where the tool's exit code is no proof, its own test or listing of what it wrote is.
    if (volumes_.Active() || !listWords_.empty()) {
        std::string why;
        if (keyTyped_) {
            // Without the secret nothing can be read: the archive stays, the inputs too.
            outcome_.exitCode = 1;
            outcome_.lines.push_back(
                archive_ + (volumes_.Active()
                                ? " was not tested whole: its password is typed in 7-Zip's own "
                                  "window"
                                : " was not checked against its inputs: its key is typed in "
                                  "zpaq's own window"));
        } else if (!(volumes_.Active() ? VolumesChecked(run, why) : ZpaqChecked(run, why))) {
            Fail(why);
            return outcome_;
        }
    }
    if (volumes_.Active()) {
        const std::string kept = volumes_.Path() + kFirstVolume + " and the volumes after it";
        std::string taken;
        const platform::TransferResult given = volumes_.GiveNames(taken);
        NameNotGiven(given, taken, kept);
    } else if (temporary_.Active()) {
        const std::string kept = temporary_.Path();
        const platform::TransferResult given = temporary_.GiveName();
        NameNotGiven(given, archive_, kept);
    }
    return outcome_;
}

} // namespace create
