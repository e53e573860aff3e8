/*
 * Checks that a change to an archive did what was asked, by comparing 7-Zip listings taken before
 * and after it. Begin records the first listing and, for archives other than TAR, tries to keep a
 * second hard link to the file; after the tool has run, Settle lists again and uses that link to
 * put the archive back if the result differs. ChangeTar writes the new TAR itself and checks it
 * before it takes the archive's place. Both compare through ChangeDifference against the listing
 * in before_, so Begin has to come first.
 */
#include "create/ArchiveChangeCheck.h"

#include "create/TarStreamRewrite.h"
#include "platform/FileTransfer.h"
#include "platform/ServedRun.h"
#include "platform/TemporaryBeside.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>

namespace create {

namespace {

// The character after the top must be "/": "docs/a" lies below "docs", "docs2" does not.
bool IsAtOrBelow(const std::string& path, const std::string& top) {
    return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                           path[top.size()] == '/');
}

bool AtOrBelowAny(const std::string& path, const std::vector<std::string>& tops) {
    return std::any_of(tops.begin(), tops.end(),
                       [&](const std::string& top) { return IsAtOrBelow(path, top); });
}

// The first matching pair wins and later pairs are not applied to its result. Renaming "docs" to
// "texts" turns "docs/a.txt" into "texts/a.txt", so a folder's rename carries everything below it.
std::string RenamedPath(const std::string& path, const ArchiveChangeMade& change) {
    for (const auto& [from, to] : change.renamed)
        if (IsAtOrBelow(path, from)) return to + path.substr(from.size());
    return path;
}

// What is compared of an entry: everything the listing tells but its place.
using EntryKey = std::tuple<std::string, bool, std::string, std::string, std::string>;
EntryKey KeyOf(const ReadBackEntry& entry) {
    return {entry.path, entry.folder, entry.size, entry.crc, entry.hardLink};
}

// The hard links listed before the entry they link to (tar cannot make them).
std::set<std::string> LinksBeforeTargets(const std::vector<ReadBackEntry>& entries) {
    std::set<std::string> seen;
    std::set<std::string> early;
    for (const ReadBackEntry& entry : entries) {
        // The entry is added to seen only after this test, so a link whose target is listed later,
        // or not at all, counts as early.
        if (!entry.hardLink.empty() && seen.count(entry.hardLink) == 0) early.insert(entry.path);
        seen.insert(entry.path);
    }
    return early;
}

std::string Value(const std::string& line, const char* key) {
    const size_t length = std::strlen(key);
    return line.compare(0, length, key) == 0 ? line.substr(length) : std::string();
}

} // namespace

// Parses the "Key = value" lines of a technical 7-Zip listing. Lines before the dashed line
// describe the archive, and only the first Type is taken from them; without a dashed line there
// are no entries. The read flag is left to the caller, who knows the exit code.
ArchiveReadBack ReadBackOfListing(const std::string& listing) {
    ArchiveReadBack back;
    const size_t start = listing.find("\n----------");
    size_t at = 0;
    bool inEntries = false;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        // The last line may lack its newline; at then passes the end and the loop stops.
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The archive's own "Path = " line stands before the dashes and must not be taken for an
        // entry.
        if (start != std::string::npos && at > start) inEntries = true;
        at = end + 1;
        if (!inEntries) {
            if (line.rfind("Type = ", 0) == 0 && back.type.empty()) back.type = line.substr(7);
            continue;
        }
        if (line.rfind("Path = ", 0) == 0) {
            back.entries.emplace_back().path = line.substr(7);
            continue;
        }
        // Each "Path = " line opens an entry, and the properties after it belong to that entry
        // until the next one.
        if (back.entries.empty()) continue;
        ReadBackEntry& entry = back.entries.back();
        if (line.rfind("Folder = ", 0) == 0) entry.folder = line == "Folder = +";
        if (line.rfind("Size = ", 0) == 0) entry.size = Value(line, "Size = ");
        if (line.rfind("CRC = ", 0) == 0) entry.crc = Value(line, "CRC = ");
        if (line.rfind("Hard Link = ", 0) == 0) entry.hardLink = Value(line, "Hard Link = ");
    }
    return back;
}

// Applies the change to the old listing on paper and compares the result with the new listing; an
// empty text means they agree. Renaming "a" to "b" expects "b" with the size, CRC and folder flag
// of "a". If "a" is still there instead, the text is "a still has its old name; b is missing from
// it".
std::string ChangeDifference(const std::vector<ReadBackEntry>& before,
                             const ArchiveChangeMade& change,
                             const std::vector<ReadBackEntry>& after) {
    std::vector<ReadBackEntry> expected;
    for (const ReadBackEntry& entry : before) {
        // Entries at or below an added path are left out of both sides, since an addition may
        // replace them with other contents; only their presence is tested further down.
        if (AtOrBelowAny(entry.path, change.removed) || AtOrBelowAny(entry.path, change.added))
            continue;
        // A hard link's target follows the renames too, or each link to a renamed file would count
        // as changed.
        ReadBackEntry moved = entry;
        moved.path = RenamedPath(entry.path, change);
        if (!entry.hardLink.empty()) moved.hardLink = RenamedPath(entry.hardLink, change);
        expected.push_back(moved);
    }
    // Multisets keep count of entries with equal keys, so losing one of two identical entries
    // still shows. They also iterate in sorted order, which set_difference requires.
    std::multiset<EntryKey> want, have;
    for (const ReadBackEntry& entry : expected)
        want.insert(KeyOf(entry));
    for (const ReadBackEntry& entry : after)
        if (!AtOrBelowAny(entry.path, change.added)) have.insert(KeyOf(entry));
    std::vector<EntryKey> missing, extra;
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                        std::back_inserter(missing));
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                        std::back_inserter(extra));
    // Reduced to paths, a path on both sides is an entry whose size, CRC, kind or link target
    // differs; a path on one side only was lost or is unexpected.
    std::set<std::string> missingPaths, extraPaths;
    for (const EntryKey& key : missing)
        missingPaths.insert(std::get<0>(key));
    for (const EntryKey& key : extra)
        extraPaths.insert(std::get<0>(key));

    std::vector<std::string> said;
    // At most five remarks are kept, so a badly failed change does not produce an endless message.
    const auto say = [&said](const std::string& words) {
        if (said.size() < 5) said.push_back(words);
    };
    // The order of these tests matters: a removed path is named as such first, then changed
    // contents, then a rename that did not happen, and only what is left counts as unexplained.
    for (const std::string& path : extraPaths) {
        if (AtOrBelowAny(path, change.removed) && missingPaths.count(path) == 0)
            say(path + " is still in it");
        else if (missingPaths.count(path) != 0)
            say(path + " is not as it was");
        else if (RenamedPath(path, change) != path)
            say(path + " still has its old name");
        else
            say(path + " is in it, which the change did not put there");
    }
    for (const std::string& path : missingPaths)
        if (extraPaths.count(path) == 0) say(path + " is missing from it");
    // One entry at or below the added path is enough: an added folder may be listed only through
    // its files.
    for (const std::string& added : change.added) {
        const bool there = std::any_of(after.begin(), after.end(), [&](const ReadBackEntry& e) {
            return IsAtOrBelow(e.path, added);
        });
        if (!there) say(added + " was not put into it");
    }
    // A TAR's hard link extracts only after the file it links to.
    std::set<std::string> earlyBefore;
    // Links that already came too early before the change are not held against it; their paths are
    // renamed first so that they match the new listing.
    for (const std::string& path : LinksBeforeTargets(before))
        earlyBefore.insert(RenamedPath(path, change));
    for (const std::string& path : LinksBeforeTargets(after))
        if (earlyBefore.count(path) == 0)
            say("the hard link " + path + " now comes before the file it links to");
    std::string text;
    for (const std::string& words : said)
        text += (text.empty() ? "" : "; ") + words;
    return text;
}

// Matches "." and "./a", but not ".hidden" or "..".
bool IsDotNamed(std::string_view path) {
    return path == "." || path.substr(0, 2) == "./";
}

std::string AddedEntryName(const std::vector<ReadBackEntry>& entries, const std::string& folder,
                           const std::string& name) {
    if (!folder.empty()) return folder + (folder.back() == '/' ? "" : "/") + name;
    // In the archive's root a new entry follows the naming already in use: if every entry is "."
    // or starts with "./", "a.txt" becomes "./a.txt". One entry named otherwise, or an empty
    // archive, gives the plain name.
    const bool dotNamed =
        !entries.empty() && std::all_of(entries.begin(), entries.end(),
                                        [](const auto& entry) { return IsDotNamed(entry.path); });
    return dotNamed ? "./" + name : name;
}

TarEntryChange TarChangeOf(const ArchiveChangeMade& change, std::string& why) {
    TarEntryChange tar;
    tar.removed = change.removed;
    tar.renamed = change.renamed;
    // addedFrom and added are parallel: the disk path at i goes in under the name at i, and a
    // longer list's surplus is ignored. One disk path may give several members.
    for (size_t i = 0; i < change.addedFrom.size() && i < change.added.size(); ++i) {
        const std::vector<TarAddition> members =
            TarAdditionsOf(change.addedFrom[i], change.added[i]);
        // No members means the source could not be read. The whole change is given up with why
        // set, so the caller has to test why before using the result.
        if (members.empty()) {
            why = change.addedFrom[i] + " could not be read";
            return {};
        }
        tar.added.insert(tar.added.end(), members.begin(), members.end());
    }
    return tar;
}

CheckedArchiveChange::CheckedArchiveChange(std::string archive, std::string sevenZip,
                                           std::string password, std::function<void()> whileWaiting)
    : archive_(std::move(archive)), sevenZip_(std::move(sevenZip)), password_(std::move(password)),
      whileWaiting_(std::move(whileWaiting)) {}

// If Settle was never reached, only the second name is removed; the archive stays as the tool left
// it.
CheckedArchiveChange::~CheckedArchiveChange() {
    DropWayBack();
    password_.assign(password_.size(), '\0');
}

ArchiveReadBack CheckedArchiveChange::List(const std::string& path) const {
    // "-p" on its own would be read as a switch wanting no password: the secret comes on
    // standard input, where 7-Zip asks for it.
    const platform::ProcessOutcome listed = platform::RunAndCaptureServing(
        {sevenZip_, "l", "-slt", "--", path}, password_.empty() ? std::string() : password_ + "\n",
        {}, whileWaiting_);
    ArchiveReadBack back = ReadBackOfListing(listed.output);
    // Any exit code but 0 counts as unread, and the entries parsed so far are dropped: a partial
    // list would make the rest look missing.
    back.read = listed.exitCode == 0;
    if (!back.read) {
        back.entries.clear();
        back.problem = "7-Zip could not list it (code " + std::to_string(listed.exitCode) + ")";
    }
    return back;
}

// Must run before the archive is touched. An empty result means the change may go ahead, even when
// no second name could be made; Settle can then report a bad result but not undo it.
std::string CheckedArchiveChange::Begin() {
    before_ = List(archive_);
    if (!before_.read) return "it could not be read before the change: " + before_.problem;
    if (IsTar()) return {}; // its own rewrite never touches the archive before the end
    const platform::FileIdentity identity = platform::IdentityOf(archive_);
    const std::string second = platform::TemporaryNameBeside(archive_, ".tmp");
    // The record is made before the link, so the second name never exists without one. If the link
    // fails, for instance on a file system without hard links, the record is closed again.
    wayBackRecord_ =
        platform::JournalEntry(platform::kIntermediateFileRecord,
                               {platform::IdentityText(identity),
                                std::to_string(platform::ModifiedNsOf(archive_)), second});
    // Without a record the second name could be left for good; the change is then checked only.
    if (wayBackRecord_.Active() && ::link(archive_.c_str(), second.c_str()) == 0)
        wayBack_ = second;
    else
        wayBackRecord_.Done();
    return {};
}

// Called once the tool has ended. It returns an empty text when the listing is as asked, or when
// the tool reported failure and changed no entry; otherwise it returns what differs and what
// became of the archive.
std::string CheckedArchiveChange::Settle(const ArchiveChangeMade& change, bool toolFailed) {
    const ArchiveReadBack after = List(archive_);
    std::string difference = after.read ? ChangeDifference(before_.entries, change, after.entries)
                                        : "it could not be read back: " + after.problem;
    // A tool that said it failed and left every entry as it was needs no more words.
    const bool asItWas = after.read && ChangeDifference(before_.entries, {}, after.entries).empty();
    if (difference.empty() || (toolFailed && asItWas)) {
        DropWayBack();
        return {};
    }
    std::string told = "The change did not come out as asked: " + difference + ".";
    // An archiver that wrote nothing left the very file: a rename onto its own second name
    // would do nothing.
    if (!wayBack_.empty() && platform::IdentityOf(wayBack_) == platform::IdentityOf(archive_)) {
        DropWayBack();
        return told + " The archive was left as it was.";
    }
    if (!wayBack_.empty() &&
        platform::RenameReplacing(wayBack_, archive_) == platform::TransferResult::Done) {
        // The rename used up the second name, so it is only forgotten here, with nothing left to
        // unlink.
        wayBack_.clear();
        wayBackRecord_.Done();
        return told + " The archive was put back as it was.";
    }
    return told + " The archive could not be put back as it was.";
}

// Builds the changed TAR, checks it and only then lets it replace the archive; the returned text
// says why not, and is empty on success. With through_ set, WriteTarChangeThrough does the writing
// and is handed the same check as a callback.
std::string CheckedArchiveChange::ChangeTar(const ArchiveChangeMade& change) {
    std::string unreadable;
    const TarEntryChange tarChange = TarChangeOf(change, unreadable);
    if (!unreadable.empty()) return unreadable;
    if (through_)
        return WriteTarChangeThrough(archive_, tarChange, *through_, [&](const std::string& tar) {
            return WhyTarIsNot(tar, change);
        });
    if (std::string why = platform::WhyNoTemporaryBeside(archive_); !why.empty())
        return "no file can be written beside it: " + why;
    // Taken before the rewrite starts, so that it describes the archive the new TAR is made from.
    const std::string state = ArchiveStateText(archive_);
    platform::TemporaryBeside temporary(archive_);
    if (std::string why = RewriteTarEntries(archive_, temporary.Path(), tarChange); !why.empty())
        return why;
    // A TAR that fails the check returns here, before PutInArchivePlace is reached.
    if (std::string why = WhyTarIsNot(temporary.Path(), change); !why.empty()) return why;
    return PutInArchivePlace(archive_, temporary, state);
}

// Compares with before_, the listing from Begin, so the TAR is judged by the same rules that
// Settle applies to other archives.
std::string CheckedArchiveChange::WhyTarIsNot(const std::string& tar,
                                              const ArchiveChangeMade& change) const {
    const ArchiveReadBack after = List(tar);
    if (!after.read) return "the TAR written for it could not be read back: " + after.problem;
    if (std::string difference = ChangeDifference(before_.entries, change, after.entries);
        !difference.empty())
        return "the TAR written for it did not come out as asked: " + difference;
    return {};
}

void CheckedArchiveChange::DropWayBack() {
    // Unlinking takes away only the second name; the archive keeps its own. The record is closed
    // last, so a stop in between still leaves the name on record. Clearing wayBack_ keeps the
    // destructor from unlinking again after Settle.
    if (!wayBack_.empty()) ::unlink(wayBack_.c_str());
    wayBack_.clear();
    wayBackRecord_.Done();
}

} // namespace create
