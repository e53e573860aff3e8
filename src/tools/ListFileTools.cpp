/*
 * Digests files, finds files of equal content and totals folders by handing work items to
 * RunFileWorkers and collecting results in vectors sized beforehand. A worker writes only the
 * slots of its own index, so these vectors must not be resized during a run. The duplicate finders
 * drop files of unshared size first, then compare keys; the full finder does so in stages over the
 * same arrays and ends with a byte comparison. A stopped finder returns with stopped set and no
 * keys or groups filled in.
 */
#include "tools/ListFileTools.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tools {

namespace {

// Items whose size is above 0 and shared by another item, in item order.
std::vector<size_t> SharedSizeItems(const std::vector<FileItem>& items) {
    // Empty files are not counted, so they never become twins of each other: sizes {5, 0, 5, 7, 0}
    // give {0, 2}.
    std::unordered_map<uint64_t, uint32_t> counts;
    counts.reserve(items.size());
    for (const FileItem& item : items)
        if (item.size > 0) ++counts[item.size];
    std::vector<size_t> shared;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].size > 0 && counts[items[i].size] > 1) shared.push_back(i);
    return shared;
}

// The candidates (indexes into items) whose key occurs more than once, in their order.
template <typename Key>
std::vector<size_t> SharedKeys(const std::vector<size_t>& candidates, const std::vector<Key>& keys,
                               const std::vector<char>& valid) {
    // The result holds positions in candidates, not the item indexes stored there. Keys {a, b, a,
    // a} with valid {1, 1, 1, 0} give {0, 2}: an invalid entry neither counts nor is returned.
    std::unordered_map<Key, uint32_t> counts;
    counts.reserve(candidates.size());
    for (size_t k = 0; k < candidates.size(); ++k)
        if (valid[k]) ++counts[keys[k]];
    std::vector<size_t> shared;
    for (size_t k = 0; k < candidates.size(); ++k)
        if (valid[k] && counts[keys[k]] > 1) shared.push_back(k);
    return shared;
}

// Counts the items done over the stages of one run for the pump.
RunPump StagePump(const RunPump& pump, size_t& before) {
    // The returned function keeps references, so pump and before must outlive it, and a later
    // change of before shows in its next call. With before at 10, a done of 3 is reported as 13.
    return [&pump, &before](size_t done) { return !pump || pump(before + done); };
}

} // namespace

bool HashListFiles(const std::vector<FileItem>& items, int algorithm, unsigned threads,
                   const std::function<void(size_t, ReadOutcome, const ColumnDigest&)>& onResult,
                   const RunPump& pump) {
    std::vector<ColumnDigest> digests(items.size());
    std::vector<ReadOutcome> outcomes(items.size(), ReadOutcome::Unreadable);
    return RunFileWorkers(
        items.size(), threads,
        [&](size_t i, std::vector<uint8_t>& buffer, const std::atomic<bool>& stop) {
            outcomes[i] = DigestFile(items[i].path, algorithm, buffer, &stop, digests[i]);
        },
        [&](size_t i) {
            onResult(i, outcomes[i], digests[i]);
            // The caller has had the digest by now, so its strings are released rather than held
            // until the whole list is done.
            digests[i] = {};
        },
        pump);
}

DuplicateResult FindQuickDuplicates(const std::vector<FileItem>& items, unsigned threads,
                                    const RunPump& pump) {
    DuplicateResult result;
    result.keys.assign(items.size(), {});
    result.group.assign(items.size(), -1);
    const std::vector<size_t> candidates = SharedSizeItems(items);
    std::vector<std::string> keys(candidates.size());
    // The flags are char because vector<bool> packs several into one byte, and workers setting
    // neighbouring flags would race.
    std::vector<char> valid(candidates.size(), 0);
    const bool finished = RunFileWorkers(
        candidates.size(), threads,
        [&](size_t k, std::vector<uint8_t>&, const std::atomic<bool>&) {
            const FileItem& item = items[candidates[k]];
            std::string crc;
            // A file that fails to read keeps valid at 0, so two unreadable files do not match
            // through their empty keys.
            if (QuickCrcText(item.path, item.size, crc)) {
                keys[k] = std::to_string(item.size) + "/" + crc;
                valid[k] = 1;
            }
        },
        [](size_t) {}, pump);
    if (!finished) {
        result.stopped = true;
        return result;
    }
    std::unordered_map<std::string_view, int64_t> groups;
    for (size_t k : SharedKeys(candidates, keys, valid)) {
        const size_t i = candidates[k];
        result.keys[i] = keys[k];
        // The size is taken before the insertion, so the first key gets 0 and the next new one 1;
        // a key already present keeps its number.
        result.group[i] = groups.try_emplace(keys[k], int64_t(groups.size())).first->second;
    }
    return result;
}

DuplicateResult FindFullDuplicates(const std::vector<FileItem>& items, int algorithm,
                                   unsigned threads, const RunPump& pump) {
    DuplicateResult result;
    result.keys.assign(items.size(), {});
    result.group.assign(items.size(), -1);
    size_t before = 0;
    const RunPump stagePump = StagePump(pump, before);

    // Candidates are files of a shared size. Each stage reads the first `limit` bytes of the
    // files still alive (a file no longer than that is digested whole at once), and keeps those
    // whose key still matches another's; the survivors are digested whole.
    const std::vector<size_t> sized = SharedSizeItems(items);
    std::vector<std::string> texts(sized.size());
    std::vector<uint64_t> prefixes(sized.size(), 0);
    std::vector<char> whole(sized.size(), 0); // texts[k] is the whole file's digest
    std::vector<char> read(sized.size(), 0);
    // These are positions in sized, not item indexes; texts, prefixes, whole, read and keys share
    // them through all stages.
    std::vector<size_t> alive(sized.size());
    for (size_t k = 0; k < sized.size(); ++k)
        alive[k] = k;
    std::vector<std::string> keys(sized.size());
    // Rebuilds the keys of the live files and drops those that failed to read or whose key is now
    // alone. It replaces alive, so it may run only after a stage's workers have finished.
    auto keepShared = [&] {
        std::vector<char> valid(sized.size(), 0);
        for (size_t k : alive) {
            valid[k] = read[k];
            if (!read[k]) continue;
            // The "/" and "|" keep a digest and a prefix number from ever forming the same key.
            // Files of one size take the same branch in each stage, so their keys stay comparable.
            keys[k] = std::to_string(items[sized[k]].size) +
                      (whole[k] ? "/" + texts[k] : "|" + std::to_string(prefixes[k]));
        }
        std::vector<size_t> shared;
        for (size_t k : SharedKeys(sized, keys, valid))
            shared.push_back(k);
        alive = std::move(shared);
    };
    // A file of 3000 bytes is digested whole in the first pass; one of 50000 gives a 4096-byte
    // prefix, then a whole digest; one of 1000000 gives two prefixes and is left for the run after
    // the loop. With the smaller limit first, files that differ early cost one short read.
    for (const size_t limit : {kDuplicateFirstBytes, kDuplicatePrefixBytes}) {
        std::vector<size_t> work;
        // Files already digested whole are not read again, but they stay in alive with their key.
        for (size_t k : alive)
            if (!whole[k]) work.push_back(k);
        const bool finished = RunFileWorkers(
            work.size(), threads,
            [&](size_t w, std::vector<uint8_t>& buffer, const std::atomic<bool>& stop) {
                const size_t k = work[w];
                const FileItem& item = items[sized[k]];
                if (item.size <= limit) {
                    ColumnDigest digest;
                    read[k] = DigestFile(item.path, algorithm, buffer, &stop, digest) ==
                              ReadOutcome::Done;
                    texts[k] = std::move(digest.text);
                    // This is set after a failed read too; read[k] is then 0 and keepShared drops
                    // the file.
                    whole[k] = 1;
                } else {
                    read[k] = PrefixDigest(item.path, limit, buffer, prefixes[k]);
                }
            },
            [](size_t) {}, stagePump);
        if (!finished) {
            result.stopped = true;
            return result;
        }
        // This must wait until the run is over, since stagePump adds before to the running stage's
        // own count.
        before += work.size();
        keepShared();
    }
    std::vector<size_t> work;
    for (size_t k : alive)
        if (!whole[k]) work.push_back(k);
    bool finished = RunFileWorkers(
        work.size(), threads,
        [&](size_t w, std::vector<uint8_t>& buffer, const std::atomic<bool>& stop) {
            const size_t k = work[w];
            ColumnDigest digest;
            read[k] = DigestFile(items[sized[k]].path, algorithm, buffer, &stop, digest) ==
                      ReadOutcome::Done;
            texts[k] = std::move(digest.text);
            whole[k] = 1;
        },
        [](size_t) {}, stagePump);
    if (!finished) {
        result.stopped = true;
        return result;
    }
    before += work.size();
    keepShared();

    // Equal keys are confirmed byte for byte; a key may split into several contents.
    std::unordered_map<std::string_view, std::vector<size_t>> byKey;
    // The iteration order of an unordered_map is unspecified, so the order of first appearance is
    // kept here to give stable group numbers.
    std::vector<std::string_view> keyOrder;
    for (size_t k : alive) {
        auto [at, added] = byKey.try_emplace(keys[k]);
        if (added) keyOrder.push_back(keys[k]);
        at->second.push_back(k);
    }
    // Each group of equal keys gets its members' content classes (index of the first member of
    // the class within the group).
    std::vector<std::vector<int>> classes(keyOrder.size());
    finished = RunFileWorkers(
        keyOrder.size(), threads,
        [&](size_t g, std::vector<uint8_t>& buffer, const std::atomic<bool>& stop) {
            const std::vector<size_t>& members = byKey[keyOrder[g]];
            std::vector<int>& of = classes[g];
            of.assign(members.size(), -1);
            std::vector<uint8_t> other;
            std::vector<size_t> firsts;
            // Each member is compared with one representative per class found so far. Contents A,
            // B, A, C give the classes 0, 1, 0, 3.
            for (size_t m = 0; m < members.size() && !stop.load(); ++m) {
                for (size_t first : firsts) {
                    // Only 1 counts as equal. A member that matches no representative, be it
                    // through a failed read, starts a class of its own.
                    if (SameFileContents(items[sized[members[first]]].path,
                                         items[sized[members[m]]].path, buffer, other,
                                         &stop) == 1) {
                        of[m] = int(first);
                        break;
                    }
                }
                if (of[m] < 0) {
                    firsts.push_back(m);
                    of[m] = int(m);
                }
            }
        },
        [](size_t) {}, stagePump);
    if (!finished) {
        result.stopped = true;
        return result;
    }

    int64_t nextGroup = 0;
    for (size_t g = 0; g < keyOrder.size(); ++g) {
        const std::vector<size_t>& members = byKey[keyOrder[g]];
        // Both sizes and numbers are indexed by class. Classes 0, 1, 0, 3 give sizes 2, 1, 0, 1,
        // so only members 0 and 2 get a group number.
        std::vector<int> sizes(members.size(), 0);
        for (int c : classes[g])
            if (c >= 0) ++sizes[size_t(c)];
        std::vector<int64_t> numbers(members.size(), -1);
        for (size_t m = 0; m < members.size(); ++m) {
            const int c = classes[g][m];
            if (c < 0 || sizes[size_t(c)] < 2) continue;
            // A number is drawn when the first member of a class with twins is reached, so numbers
            // have no gaps, and two contents under one key get different ones.
            if (numbers[size_t(c)] < 0) numbers[size_t(c)] = nextGroup++;
            const size_t i = sized[members[m]];
            result.keys[i] = keys[members[m]];
            result.group[i] = numbers[size_t(c)];
        }
    }
    return result;
}

DuplicateMarks MarkDuplicateGroups(const std::vector<int64_t>& group) {
    DuplicateMarks marks;
    marks.marked.assign(group.size(), false);
    std::unordered_map<int64_t, size_t> last; // the last member of each group
    std::unordered_map<int64_t, size_t> members;
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i] < 0) continue;
        last[group[i]] = i;
        ++members[group[i]];
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i] < 0 || members[group[i]] < 2) continue;
        ++marks.count;
        // For {0, -1, 0, 1, 0} items 0 and 2 are marked, item 4 is kept as the last of its group,
        // and count is 3; the lone member of group 1 is skipped.
        marks.marked[i] = last[group[i]] != i;
    }
    return marks;
}

bool AnalyzeFolderList(const FolderScanSettings& settings, const std::vector<std::string>& folders,
                       unsigned threads,
                       const std::function<void(size_t, const FolderTotals&)>& onResult,
                       const RunPump& pump) {
    std::vector<FolderTotals> totals(folders.size());
    return RunFileWorkers(
        folders.size(), threads,
        [&](size_t i, std::vector<uint8_t>&, const std::atomic<bool>&) {
            FolderTotals& t = totals[i];
            // The call takes items before folders, the reverse of their order in FolderTotals;
            // both are int64_t, so a swap would still compile.
            CountFolderTotals(settings, folders[i], "*", kAttrAll, true, t.items, t.folders,
                              t.bytes);
        },
        [&](size_t i) { onResult(i, totals[i]); }, pump);
}

} // namespace tools
