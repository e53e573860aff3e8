/*
 * Corrects loaded settings in one walk over the conf.txt entries, followed by separate checks for
 * folders, lists, window positions, compression methods and column widths. A table of range rules
 * is matched to the entries by header beginning and value number; the visitor keeps the rules
 * active for the current entry and corrects its numbers in place. The later checks and the hooks
 * read those numbers, so the walk has to come first. The visitor also records which values each
 * rule reached, and the self-check compares that record with the table.
 */
#include "config/SettingsValidation.h"

#include "config/ConfEntries.h"
#include "platform/Environment.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <string_view>

namespace {

// The 64-bit extremes stand for a missing bound: no 8-bit or 32-bit setting can lie beyond them,
// so the ordinary comparison needs no special case.
constexpr int64_t kNoLowerBound = std::numeric_limits<int64_t>::min();
constexpr int64_t kNoUpperBound = std::numeric_limits<int64_t>::max();

// Value numbers of an entry (1 for its first value line) as bits.
constexpr uint32_t Values(std::initializer_list<int> numbers) {
    // Bit n stands for value n and bit 0 stays unused, so Values({1, 2}) gives 2 + 4 = 6. Numbers
    // must stay below 32, the width of the mask.
    uint32_t bits = 0;
    for (int n : numbers)
        bits |= uint32_t{1} << n;
    return bits;
}

// A number outside low..high becomes otherwise. Settings are found by their header line in
// conf.txt, so the table reads like the file; a long header is given by its beginning.
struct RangeRule {
    // Both bounds belong to the range. They are 64 bits wide so that the open-bound constants fit
    // beside ordinary limits.
    int64_t low;
    int64_t high;
    // Written through a cast to the setting's own type, so it has to fit there; a rule for a byte
    // setting cannot use more than 255.
    int32_t otherwise;
    // Compared case-sensitively from the first character. Several rules may share one header and
    // divide its values: the four checksum/hash rules together cover values 1 to 17, each number
    // once.
    const char* header;
    // Without an explicit list a rule covers the first value line only.
    uint32_t values = Values({1});
    // Counted from 1 in the order the entries are visited. The "[toolbar]" header has two rules:
    // the first entry takes 0..7, the second 1..3.
    int occurrence = 1; // which of the entries whose header begins so
};

// clang-format off
constexpr RangeRule kRangeRules[] = {
    // flags that are off when unreadable
    {0, 1, 0, "[open output directory when task ends]"},
    {0, 1, 0, "[browse output directory with Tessaro when task ends]"},
    {0, 1, 0, "[test archives after creation, for supported formats]"},
    {0, 1, 0, "[change password during conversion 1 yes, 0 no (default)]"},
    {0, 1, 0, "[verbose confirmation at each archive conversion step"},
    {0, 1, 0, "[keep archives sent by mail]"},
    {0, 1, 0, "[Clipboard mode]"},
    {0, 1, 0, "[show search bar, and position]"},
    {0, 1, 0, "[show password field in clear]"},
    {0, 1, 0, "[encrypt also filenames, if the feature is supported by the format]"},
    {0, 1, 0, "[force typing password in backend console, apply also to generated scripts]"},
    {0, 1, 0, "[ignore archived path structure when performing extract and run or preview jobs"},
    {0, 1, 0, "[ignore archived path structure when performing extraction of displayed objects]"},
    {0, 1, 0, "[ignore archived path structure when performing extraction of selected objects]"},
    {0, 1, 0, "[enable \"Extract and open with\" submenu]"},
    {0, 1, 0, "[process mode: 0 pass command line (default) 1 pass separate parameters]"},
    {0, 1, 0, "[metacharacters mode: 0 test when needed"},
    {0, 1, 0, "[execute in background tasks with a small workload]"},
    {0, 1, 0, "[keep log of tasks]"},
    {0, 1, 0, "[(Windows) use integrated Extrac32 to unpack CAB"},
    {0, 1, 0, "[RAR5 use BLAKE2 hash instead of CRC]"},
    {0, 1, 0, "[manually set RAR binary]"},
    {0, 1, 0, "[RAR create sfx]"},
    {0, 1, 0, "[RAR create solid archive]"},
    {0, 1, 0, "[RAR create recovery records]"},
    {0, 1, 0, "[multivolume RAR create recovery volumes]"},
    {0, 1, 0, "[RAR save files open for writing]"},
    {0, 1, 0, "[RAR save NT security]"},
    {0, 1, 0, "[RAR lock archive]"},
    {0, 1, 0, "[add \".enc\" suffix before extension when creating encrypted archives"},
    {0, 1, 0, "[add timestamp suffix when creating archives: 0 no (default), 1 yes]"},
    {0, 1, 0, "[7z / p7zip use stdin / stdout pipe for tar and untar on compressed TAR archives", Values({1, 2})},
    {0, 1, 0, "[custom archive extension]"},
    {0, 1, 0, "[maximized status]"},
    {0, 1, 0, "[archive formats to show in favourite popup menu]", Values({2, 4, 6, 7, 9, 10, 11, 12, 14})},
    {0, 1, 0, "[new favorite types (3.8)]", Values({1, 2})},
    {0, 1, 0, "[encryption algorithm for ZIP 0 AES (default), 1 ZipCrypto (legacy)]"},
    {0, 1, 0, "[default quad/balz/bcm compression level]"},
    {0, 1, 0, "[archive files open for writing (from 7z binary)]"},
    {0, 1, 0, "[7z backend, store owner/group ids and names in TAR archives (Linux)", Values({1, 2})},
    {0, 1, 0, "[TAR standard]"},
    {0, 1, 0, "[manage NT security information]"},
    {0, 1, 0, "[WIM, TAR store hard links as links]"},
    {0, 1, 0, "[Zstd backend keep extracted files if errors are detected"},
    {0, 1, 0, "[set 7z / p7zip archive time from most recent file time]"},
    {0, 1, 0, "[7z / p7zip do not change last access time]"},
    {0, 1, 0, "[maximize Brotli compression using larger memory"},
    {0, 1, 0, "[maximize Zstandard compression using larger memory window]"},
    {0, 1, 0, "[sort files by type for 7z solid compression"},
    {0, 1, 0, "[checksum/hash file options: display format, default algorithm, common algorithms]", Values({3, 4, 5, 7, 8, 9, 15, 16, 17})},
    {0, 1, 0, "[task progress window shows: 0 compression percentage 1 compression ratio"},
    {0, 1, 0, "[show volatile options]"},
    {0, 1, 0, "[(Windows) get volume information of mapped remote units]"},
    {0, 1, 0, "[extract supported non-archive types]"},
    {0, 1, 0, "[extract unsupported archive types, specifying custom executable]"},
    {0, 1, 0, "[extract to new folder]"},
    {0, 1, 0, "[immediate execution of custom compression profile or preset]"},
    {0, 1, 0, "[(Windows) copy files in restartable mode, slower]"},
    {0, 1, 0, "[status of navigation groups]", Values({1, 2, 4, 5})},
    {0, 1, 0, "[status of run group]", Values({2})},
    {0, 1, 0, "[status of function branch in run group]"},
    {0, 1, 0, "[tool bar large icon size]"},
    {0, 1, 0, "[tab bar]"},
    {0, 1, 0, "[side bar]"},
    {0, 1, 0, "[apply advanced inclusion and exclusion filters to archive browser]"},
    {0, 1, 0, "[show thumbnails]"},
    {0, 1, 0, "[immersive mode]"},
    {0, 1, 0, "[rename only files]"},
    {0, 1, 0, "[use absolute paths for ARC format]"},
    {0, 1, 0, "[keep password for current session]"},
    {0, 1, 0, "[image editing parameters]", Values({4})},
    {0, 1, 0, "[delete originals after archival, extraction", Values({1, 2})},
    {0, 1, 0, "[automatically extract TAR archive from TAR.* files, for extract and convert]", Values({2})},
    {0, 1, 0, "[do not ask confirmation to delete after extraction / archiving]"},
    {0, 1, 0, "[switch to zipx extension form non-Deflate zip archives]"},
    {0, 1, 0, "[try to edit non-canonical archive formats]"},
    {0, 1, 0, "[7z / p7zip exclude empty folders]"},
    {0, 1, 0, "[7z / p7zip display timestamps as UTC]"},
    {0, 1, 0, "[load layout at startup]"},
    {0, 1, 0, "[try to convert non-canonical archive formats]"},
    {0, 1, 0, "[auto close Tessaro when task completes]"},
    {0, 1, 0, "[skip testing archives for encryption before extraction]"},
    {0, 1, 0, "[ZPAQ advanced extraction options]", Values({1, 3})},
    {0, 1, 0, "[ZPAQ rebuild full paths]"},

    // flags that are on when unreadable
    {0, 1, 1, "[if multiple items are added to a new archive, name the archive as selected item's folder]"},
    {0, 1, 1, "[show hints popup]"},
    {0, 1, 1, "[extract everything for special file types in archive", Values({2})},
    {0, 1, 1, "[use native drag and drop on Windows]"},
    {0, 1, 1, "[automatically sync archives if previewed files are updated]"},
    {0, 1, 1, "[remove redundant intermediate directory"},
    {0, 1, 1, "[skip deletion of locked files without interactive confirmation]"},
    {0, 1, 1, "[limit keyfile size to first 100MB]"},
    {0, 1, 1, "[ignore interactive extraction option when creating scripts from Console tab]"},
    {0, 1, 1, "[non-verbose output log from 7z / p7zip"},
    {0, 1, 1, "[use 7z / p7zip implementation of UNRAR5"},
    {0, 1, 1, "[enumerate content of directories sent to archiving operations"},
    {0, 1, 1, "[automatically configure Custom compression to use Rar.exe as compressor"},
    {0, 1, 1, "[1 create RAR5 (default), 0 create legacy RAR4]"},
    {0, 1, 1, "[RAR save NTFS alternate streams]"},
    {0, 1, 1, "[save history of recent archives]"},
    {0, 1, 1, "[save program's windows status]"},
    {0, 1, 1, "[archive formats to show in favourite popup menu]", Values({1, 3, 5, 8, 13})},
    {0, 1, 1, "[new favorite types (7.1)]", Values({1, 2})},
    {0, 1, 1, "[use recovery records in ARC]"},
    {0, 1, 1, "[manage NTFS alternate data streams]"},
    {0, 1, 1, "[WIM, TAR store symbolic links as links]"},
    {0, 1, 1, "[7z backend, propagate Zone.Identifier stream to extracted files (Windows)]"},
    {0, 1, 1, "[checksum/hash file options: display format, default algorithm, common algorithms]", Values({6, 10, 11, 12, 13, 14})},
    {0, 1, 1, "[archived object's name encoding]"},
    {0, 1, 1, "[force extracting unsupported archive types using Tessaro]"},
    {0, 1, 1, "[execute archiving/extraction jobs in parallel when possible]"},
    {0, 1, 1, "[status of navigation groups]", Values({3})},
    {0, 1, 1, "[status of run group]", Values({1})},
    {0, 1, 1, "[address bar]"},
    {0, 1, 1, "[show Side bar groups: Bookmarks, Filesystem, History]", Values({1, 2, 3})},
    {0, 1, 1, "[simple search mode]"},
    {0, 1, 1, "[search is recursive by default]"},
    {0, 1, 1, "[limit random password generator characters to letters and numbers"},
    {0, 1, 1, "[image editing parameters]", Values({5, 12})},
    {0, 1, 1, "[automatically open TAR archive in TAR.* files]"},
    {0, 1, 1, "[automatically extract TAR archive from TAR.* files, for extract and convert]", Values({1})},
    {0, 1, 1, "[use quick deduplication routine]"},
    {0, 1, 1, "[archive converion scripts allow user's interaction]"},
    {0, 1, 1, "[try to open archives containing errors]"},
    {0, 1, 1, "[try to browse non-canonical archive formats]"},
    {0, 1, 1, "[ZPAQ advanced extraction options]", Values({2})},

    // choices
    {0, 2, 0, "[7z / p7zip backend encoding (-scc)]"},
    {0, 2, 0, "[Free Software compliance 0 permissive (default)"},
    {0, 2, 0, "[KDF type for KIV cascaded encryption]"},
    {0, 2, 0, "[overwrite / skip policy using arc binary]"},
    {0, 2, 0, "[RAR set archive time from most recent file time]"},
    {0, 2, 0, "[privacy_mode directive 0 none (default)"},
    {0, 2, 0, "[timestamp precision]"},
    {0, 2, 0, "[checksum/hash file options: display format, default algorithm, common algorithms]"},
    {0, 2, 0, "[multiple-byte unit: 0 binary"},
    {0, 2, 0, "[icons rendering interpolation style: 0 native (default) 1 sharp 2 soft"},
    {0, 2, 0, "[browser's style and settings]"},
    {0, 2, 0, "[thumbnails decoration style]"},
    {0, 2, 0, "[use system 7z]"},
    {0, 2, 1, "[default ARC solid mode]"},
    {0, 2, 2, "[console binaries interface]"},
    {0, 2, 2, "[extract everything for special file types in archive"},
    {0, 2, 2, "[default *paq family]"},
    {0, 2, 2, "[update archive tree when browsing: 0 no, 1 simple, 2 full, keep visited nodes]"},
    {0, 3, 0, "[timestamp style: 0 name.date.time (default)"},
    {0, 3, 0, "[extraction or alternative action for 7z, arc, and ace backend binaries]", Values({3})},
    {0, 3, 0, "[do not run following file types without confirmation"},
    {0, 3, 0, "[default deletion mode for delete after extraction / archiving option"},
    {0, 3, 0, "[encryption algorithm for ARC 0 AES 1 Serpent 2 Twofish 3 Blowfish]"},
    {0, 3, 0, "[navigation bar]"},
    {0, 3, 0, "[try to edit non-canonical archive formats as derivate of 0 ZIP, 1 7Z, 2 TAR, 3 WIM]"},
    {0, 3, 1, "[default KIV compression level]"},
    {0, 3, 1, "[protect drag and drop target window during operation"},
    {0, 3, 1, "[default zpaq compression level]"},
    {0, 3, 1, "[7z / p7zip text encoding for file names inside .ZIP files]"},
    {0, 3, 1, "[image editing parameters]"},
    {0, 3, 2, "[tasks priority]"},
    {0, 4, 0, "[always start file browser from 0 last browserd directory(default)"},
    {0, 4, 0, "[overwrite / skip policy using 7z binary]"},
    {0, 4, 0, "[extraction or alternative action for 7z, arc, and ace backend binaries]"},
    {0, 4, 0, "[erase file options: security level]"},
    {0, 4, 0, "[7z / p7zip syntax level 0 latest tested for the app"},
    {0, 4, 1, "[show address field as breadcrumb]"},
    {0, 4, 2, "[reporting: 0 always keep open task window for inspection of logs"},
    {0, 4, 2, "[default xz compression level]"},
    {0, 4, 2, "[default bzip2 compression level]"},
    {0, 4, 2, "[default gz compression level]"},
    {0, 5, 0, "[extraction or alternative action for 7z, arc, and ace backend binaries]", Values({2})},
    {0, 5, 0, "[encryption algorithm for 7Z 0 AES256 (default)"},
    {0, 5, 0, "[default action on start-up for single input"},
    {0, 5, 0, "[status bar view]"},
    {0, 5, 1, "[working directory]"},
    {0, 5, 1, "[recently used custom executables]", Values({10, 12})},
    {0, 5, 3, "[archive browser speed optimization"},
    {0, 5, 3, "[default 7z compression level]"},
    {0, 5, 3, "[default zip compression level]"},
    {0, 5, 3, "[default Rar.exe compression level]"},
    {0, 6, 0, "[browser icons size]"},
    {0, 6, 3, "[default Brotli compression level]"},
    {0, 7, 0, "[KDF work load for KIV cascaded encryption]"},
    {0, 7, 0, "[toolbar]"},
    {0, 7, 0, "[image editing parameters]", Values({6})},
    {0, 7, 2, "[maximum length for arguments]"},
    {0, 8, 2, "[default Zstd compression level]"},
    {0, 9, 0, "[default KIV stream level control algorithm]"},
    {0, 9, 0, "[7z max memory usage %, 0 default]"},
    {0, 9, 0, "[default zpaq threads, 0 auto, generic multithreading]"},
    {0, 9, 1, "[default max threads option for 7z]"},
    {0, 9, 4, "[default ARC compression level]"},
    {0, 10, 2, "[file spanning]", Values({3})},
    {0, 10, 5, "[RAR5 dictionary size"},
    {0, 10, 10, "[default upx compression level]"},
    // Every volume choice of the list, up to "128 GB Blu-Ray XL4".
    {0, 13, 0, "[file spanning]"},
    {0, 13, 4, "[default KIV volume level control algorithm]"},
    {0, 13, 11, "[default KIV object level control algorithm]"},
    {0, 13, 13, "[default integrity check algorithm for file split]"},
    {0, 17, 0, "[last used archiving format]"},
    {0, 18, 13, "[checksum/hash file options: display format, default algorithm, common algorithms]", Values({2})},
    {0, 18, 18, "[default archiving format]"}, // 18: the last used format
    {0, 100, 90, "[image editing parameters]", Values({7})},
    {0, 40000, 10, "[image editing parameters]", Values({8, 9, 10, 11})},
    {1, 3, 1, "[toolbar]", Values({1}), 2},
    {1, 3, 1, "[last browser preset (overridden by style/size settings)]"},
    {1, 4, 2, "[default address bar left menu: 1 bookmarks 2 filesystem (default) 3 history]"},
    {1, 5, 2, "[toolbar style]"},
    {1, 17, 4, "[default checksum/hash algorithm for the file browser (calculated on request)]"},
    {1, 17, 13, "[browser's style and settings]", Values({2})},
    {1, 100, 3, "[RAR recovery records %]"},
    {1, 30000, 768, "[image editing parameters]", Values({3})},
    {1, 40000, 1024, "[image editing parameters]", Values({2})},
    {1, 1000000000, 100, "[file spanning]", Values({2})},

    // sizes and positions with one bound
    {1, kNoUpperBound, 1, "[multivolume RAR recovery volumes]"},
    {0, kNoUpperBound, 220, "[height of the navigation's splitter]"},
    {0, kNoUpperBound, 180, "[size of the navigation sidebar]"},
    {1, kNoUpperBound, 180, "[help/config section splitter position]"},
    {0, kNoUpperBound, 800, "[show search bar, and position]", Values({2})},
    {kNoLowerBound, 1, 1, "[interactive extraction, two steps: first extract to a fresh folder"},
    {kNoLowerBound, 1, 1, "[store Created and Last access timestamps in archive types supporting it]"},
    {kNoLowerBound, 1, 0, "[close Tessaro after extraction if no browsing actions took place]"},
    {kNoLowerBound, 3, 1, "[max size of TAR file to be automatically opened for browsing in compressed TAR archives]"},
    {kNoLowerBound, 4, 3, "[middle mouse button click action: 0 Up, 1 Back, 2 Rename, 3 Open in a new tab"},
    {kNoLowerBound, 5, 0, "[dynamically set file browser in virtual mode over 0 4 K items"},
};
// clang-format on

// Walks the entries of conf.txt and applies each rule to the values it names; remembers where
// every rule landed so the table can be checked against the file.
class RangeRuleWalker : public ConfEntryVisitor {
public:
    // Keeps a view of the rules, not a copy, so the table must outlive the walker. The per-rule
    // vectors start at zero or empty and share the index of the table.
    explicit RangeRuleWalker(std::span<const RangeRule> rules)
        : rules_(rules), numberHits_(rules.size()), otherHits_(rules.size()),
          entriesMatched_(rules.size()), headersMatched_(rules.size()) {
        // Measured once: every entry of the file is held against every rule.
        for (const RangeRule& rule : rules)
            ruleHeaders_.emplace_back(rule.header);
    }

    // Per rule, the value numbers it changed or kept (as bits), and those that were no number.
    const std::vector<uint32_t>& numberHits() const { return numberHits_; }
    const std::vector<uint32_t>& otherHits() const { return otherHits_; }
    // Per rule, how many entries its header beginning matched, and whether they differ.
    const std::vector<int>& entriesMatched() const { return entriesMatched_; }
    const std::vector<std::vector<std::string>>& headersMatched() const { return headersMatched_; }

protected:
    // Selects the rules for the values that follow, so it has to be called before the values of
    // its entry.
    void OnEntry(const char* header) override {
        const std::string_view text = header;
        // Without this, rules of the previous entry would go on changing values of the new one.
        active_.clear();
        valueNumber_ = 0;
        for (size_t i = 0; i < rules_.size(); ++i) {
            if (!text.starts_with(ruleHeaders_[i])) continue;
            // Counted before the occurrence is looked at, so the self-check also learns of
            // matching entries that the rule does not apply to.
            ++entriesMatched_[i];
            auto& headers = headersMatched_[i];
            // Keeps distinct texts only: a header repeated word for word counts once here, while a
            // second text shows that the beginning is too short to tell two headers apart.
            if (std::find(headers.begin(), headers.end(), text) == headers.end())
                headers.emplace_back(text);
            // Equality ties a rule to a single entry. With occurrence 2, the first match leaves
            // the rule inactive, the second activates it and a third would not.
            if (entriesMatched_[i] == rules_[i].occurrence) active_.push_back(i);
        }
    }
    // Bytes, integers and flag bytes share one path, since each can hold a number outside its
    // range. The action plays no part in the correction.
    void OnByte(uint8_t& value, Action) override { ApplyToNumber(value); }
    void OnInt(int32_t& value, Action) override { ApplyToNumber(value); }
    void OnFlagByte(uint8_t& value) override { ApplyToNumber(value); }
    // A bool or a text has no range to enforce but still takes up a value number; skipping it
    // would shift every later value of the entry to the wrong rule.
    void OnFlag(bool&, Action) override { NoteOtherValue(); }
    void OnText(std::string&, Action) override { NoteOtherValue(); }
    void OnCheckValue(std::string&) override { NoteOtherValue(); }
    // Unused values are counted too, so the numbers in the table keep matching the value positions
    // in the entry.
    void OnUnused() override { NoteOtherValue(); }

private:
    // Tests the bit of the current value. The count has to stay below 32, or the shift would be
    // undefined.
    bool Names(size_t rule) const { return (rules_[rule].values >> valueNumber_) & 1u; }

    // Corrects one number in place. With the rule {0, 5, 3}, a 5 is kept and a 7 becomes 3. If two
    // active rules name the same value, they run in table order and the later one sees the result
    // of the earlier.
    template <typename T> void ApplyToNumber(T& value) {
        // Raised before the rules are tested, so the first value after a header has number 1, as
        // Values expects.
        ++valueNumber_;
        for (size_t i : active_) {
            if (!Names(i)) continue;
            // Recorded whether or not the number is changed, which lets the self-check run on
            // settings whose values are all in range.
            numberHits_[i] |= uint32_t{1} << valueNumber_;
            // Widened so that byte and 32-bit settings compare correctly with 64-bit bounds.
            const int64_t number = value;
            if (number < rules_[i].low || number > rules_[i].high)
                value = static_cast<T>(rules_[i].otherwise);
        }
    }

    // Counts a value that is not a number and marks the rules that name it. The value itself is
    // left alone; the marks matter only to the self-check.
    void NoteOtherValue() {
        ++valueNumber_;
        for (size_t i : active_)
            if (Names(i)) otherHits_[i] |= uint32_t{1} << valueNumber_;
    }

    std::span<const RangeRule> rules_;
    // Views into the header literals of the rules, in table order, so the length of a header is
    // not measured again for every entry.
    std::vector<std::string_view> ruleHeaders_;
    // Indices into the table of the rules that apply to the current entry. One entry can have
    // several, each with its own value numbers.
    std::vector<size_t> active_;
    // Number of the value last visited in the current entry; 0 between a header and its first
    // value.
    int valueNumber_ = 0;
    // Bit masks in the layout of RangeRule::values, so the self-check can compare them with the
    // rule directly.
    std::vector<uint32_t> numberHits_;
    std::vector<uint32_t> otherHits_;
    std::vector<int> entriesMatched_;
    std::vector<std::vector<std::string>> headersMatched_;
};

// The empty text is ruled out first, so the answer for it does not depend on the directory test.
bool IsFolderText(const std::string& path) {
    return !path.empty() && DirExistsLoose(path);
}

// Where the browser starts. The values follow the captions of the choice: 1 the computer view,
// 2 home, 3 desktop, 4 the custom folder; 0 keeps the folder last browsed.
void SetInitialBrowserFolder(Settings& s, const SettingsValidationInputs& in, ConfHooks& hooks) {
    // Fetched once because it serves both as the choice for mode 1 and as the fallback at the end.
    const std::string computerRoot = hooks.ComputerRootText();
    switch (s.StartFolderMode) {
    case 1:
        s.InitialBrowserFolder = computerRoot;
        break;
    case 2:
        s.InitialBrowserFolder = in.homeFolder;
        break;
    case 3:
        s.InitialBrowserFolder = s.DesktopPath;
        break;
    case 4:
        // A custom folder that is empty or missing leaves the loaded folder in place, which then
        // has to pass the check below like any other.
        if (IsFolderText(s.StartFolderCustom)) s.InitialBrowserFolder = s.StartFolderCustom;
        break;
    default:
        break;
    }
    // Covers every mode, including a last browsed folder that has since been removed. The computer
    // root is exempt from the folder test, so its text may be something that is no directory on
    // disk.
    if (s.InitialBrowserFolder != computerRoot && !IsFolderText(s.InitialBrowserFolder))
        s.InitialBrowserFolder = computerRoot;
}

// An empty or overlong list takes its built-in list; the list's users are told of the new text.
bool ResetListWhenUnfit(std::string& list, size_t maxLength, const std::string& builtIn) {
    // The limit itself is still accepted and counts bytes, not list items: with a limit of 1000, a
    // list of 1000 bytes stays and one of 1001 is replaced.
    if (!list.empty() && list.size() <= maxLength) return false;
    list = builtIn;
    // True tells the caller that the text has changed and anything parsed from the old one is out
    // of date.
    return true;
}

void ResetUnfitLists(Settings& s, ConfHooks& hooks) {
    // A default-constructed Settings supplies the built-in lists, so their text is not repeated
    // here.
    const Settings defaults;
    // The hook runs only after a replacement; a list that is kept causes no call from here.
    if (ResetListWhenUnfit(s.ExtractAllExtensions, kExtractAllExtensionsLimit,
                           defaults.ExtractAllExtensions))
        hooks.ParseEvaluateExtensions(s.ExtractAllExtensions);
    if (ResetListWhenUnfit(s.RunConfirmExtensions, kRunConfirmExtensionsLimit,
                           defaults.RunConfirmExtensions))
        hooks.ParseEvaluateExtensionsSecondary(s.RunConfirmExtensions);
    // The result is dropped because no hook is told of this list.
    ResetListWhenUnfit(s.PreferredHashAlgorithms, kPreferredHashAlgorithmsLimit,
                       defaults.PreferredHashAlgorithms);
}

// A position is kept while it lies on a screen, edges included: left within the horizontal span
// of some screen, top within the vertical span of some screen.
bool OnSomeScreenHorizontally(int32_t left, const std::vector<ScreenRect>& screens) {
    // The sum is formed in 64 bits, as left plus width could overflow 32 bits. A screen with left
    // 1920 and width 1280 accepts 1920 to 3200, both included.
    return std::any_of(screens.begin(), screens.end(), [left](const ScreenRect& r) {
        return int64_t{left} >= r.left && int64_t{left} <= int64_t{r.left} + r.width;
    });
}

// Works like the horizontal test, with top and height. Screens above the primary one may have a
// negative top, so a negative position is not wrong in itself.
bool OnSomeScreenVertically(int32_t top, const std::vector<ScreenRect>& screens) {
    return std::any_of(screens.begin(), screens.end(), [top](const ScreenRect& r) {
        return int64_t{top} >= r.top && int64_t{top} <= int64_t{r.top} + r.height;
    });
}

void ResetOffscreenPositions(Settings& s, const std::vector<ScreenRect>& screens) {
    // With no screens both tests would fail and every position would be reset, so an empty list
    // skips the check and keeps what was loaded.
    if (screens.empty()) return;
    const Settings defaults;
    // Each coordinate is judged and reset alone: a left edge off the screens takes its default
    // while a usable top is kept.
    if (!OnSomeScreenHorizontally(s.WindowLeft, screens)) s.WindowLeft = defaults.WindowLeft;
    if (!OnSomeScreenVertically(s.WindowTop, screens)) s.WindowTop = defaults.WindowTop;
    if (!OnSomeScreenHorizontally(s.LauncherLeft, screens)) s.LauncherLeft = defaults.LauncherLeft;
    if (!OnSomeScreenVertically(s.LauncherTop, screens)) s.LauncherTop = defaults.LauncherTop;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. Only A
// to Z are folded, so the result does not depend on the locale.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A known method keeps its own spelling whatever the case it was written in; any other text
// becomes the fallback.
void CorrectMethod(std::string& method, const std::vector<std::string>& known,
                   const char* fallback) {
    // Whole names are compared, so "deflate" becomes "Deflate" and is not mistaken for
    // "Deflate64". With an empty list of known methods every text ends as the fallback.
    for (const std::string& name : known) {
        if (EqualIgnoringAsciiCase(method, name)) {
            method = name;
            return;
        }
    }
    method = fallback;
}

// The replacement comes before the separator step, so a desktop folder taken from the start values
// gets its closing separator as well.
void CorrectDesktopPath(Settings& s, const std::string& desktopFolder) {
    if (!IsFolderText(s.DesktopPath)) s.DesktopPath = desktopFolder;
    // The empty test guards back(), which is undefined on an empty string. It also keeps an empty
    // path empty instead of turning it into a lone separator.
    if (!s.DesktopPath.empty() && s.DesktopPath.back() != platform::kSeparator)
        s.DesktopPath += platform::kSeparator;
}

// An unusable width takes the current default width of its column.
void ResetUnfitColumnWidths(Settings& s, const std::array<int32_t, 7>& base) {
    // Both limits are accepted: with 26 as the lower one, a width of 26 stays and 25 takes the
    // fallback. The fallback itself is not checked.
    auto fit = [](int32_t& width, int32_t low, int32_t high, int32_t fallback) {
        if (width < low || width > high) width = fallback;
    };
    auto& w = s.BrowserColumnWidths;
    // Column 0 may grow to 2048, twice the limit of the other columns.
    fit(w[0], 26, 2048, base[0]);
    fit(w[1], 26, 1024, base[1]);
    fit(w[2], 26, 1024, base[2]);
    fit(w[3], 26, 1024, base[3]);
    fit(w[4], 26, 1024, base[4]);
    // The base widths are packed, so from here on the index differs from the column: entries 5 and
    // 6 belong to columns 9 and 10.
    fit(w[9], 26, 1024, base[5]);
    fit(w[10], 26, 1024, base[6]);
    // Columns 7 and 8 borrow the last base width, the same one SetDefaultSettings gives them.
    fit(w[7], 26, 1024, base[6]);
    fit(w[8], 26, 1024, base[6]);
}

// Leaves either an existing folder or an empty text, so later code has only the empty case to
// handle besides a folder found during this load.
void ClearMissingFolder(std::string& folder) {
    if (!IsFolderText(folder)) folder.clear();
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The spelling matters: CorrectMethod writes a name from such a list into the settings.
const std::vector<std::string>& AllSevenZipMethods() {
    static const std::vector<std::string> methods = {"LZMA",
                                                     "LZMA2",
                                                     "PPMd",
                                                     "BZip2",
                                                     "Brotli",
                                                     "FLZMA2",
                                                     "Lizard_fastLZ4",
                                                     "Lizard_LIZv1",
                                                     "Lizard_fastLZ4+Huffman",
                                                     "Lizard_LIZv1+Huffman",
                                                     "LZ4",
                                                     "LZ5",
                                                     "Zstd",
                                                     "Deflate",
                                                     "Deflate64"};
    return methods;
}

// The default for SettingsValidationInputs::sevenZipMethods, so unless the caller sets another
// list, a codec outside it, such as Zstd, is replaced on load.
const std::vector<std::string>& StockSevenZipMethods() {
    static const std::vector<std::string> methods = {"LZMA",  "LZMA2",   "PPMd",
                                                     "BZip2", "Deflate", "Deflate64"};
    return methods;
}

// Used directly by ValidateSettings, unlike the 7z list, which the caller passes in through the
// inputs.
const std::vector<std::string>& ZipMethods() {
    static const std::vector<std::string> methods = {"Deflate", "Deflate64", "BZip2",
                                                     "LZMA",    "PPMd",      "XZ"};
    return methods;
}

// Changes the settings in place and may be run on settings that are already valid; the hooks are
// called then too.
void ValidateSettings(Settings& s, const SettingsValidationInputs& in, ConfHooks& hooks) {
    RangeRuleWalker walker(kRangeRules);
    // The numeric pass. What follows reads modes and levels from the settings, so moving a step
    // above this line would let it see numbers not yet corrected.
    VisitConfEntries(s, walker);

    // Taken after the walk, so the working copy never receives an interface mode that the range
    // rules have just replaced.
    s.ConsoleInterfaceModeActive = s.ConsoleInterfaceMode;
    SetInitialBrowserFolder(s, in, hooks);
    ResetUnfitLists(s, hooks);
    // The two modes exclude each other: 1 for the native mode switches the program's own off, and
    // any other number switches it on.
    s.OwnDragDropMode = s.NativeDragDrop == 1 ? 0 : 1;
    // The level may have changed during the walk, so it is handed on here whether or not a
    // correction took place.
    hooks.ApplyBrowserLevel(s.BrowserSpeedLevel);
    hooks.SetKeyfileWindowSizeLimit(s.KeyfileSizeLimit);
    ResetOffscreenPositions(s, in.screens);
    // The list depends on the 7z program in use. With the stock list, "ppmd" becomes "PPMd" while
    // "Zstd" becomes "LZMA2".
    CorrectMethod(s.SevenZipMethod, in.sevenZipMethods, "LZMA2");
    CorrectMethod(s.ZipMethod, ZipMethods(), "Deflate");
    hooks.SyncRenderingMenu(s.IconInterpolation);
    hooks.SetSevenZipSyntaxTag(s.SevenZipSyntaxLevel);
    CorrectDesktopPath(s, in.start.desktopFolder);
    // The fallbacks are the current base widths from the inputs, not those of a fresh Settings, so
    // a replaced width fits the zoom in use.
    ResetUnfitColumnWidths(s, in.start.baseColumnWidths);
    ClearMissingFolder(s.DefaultExtractOutput);
    ClearMissingFolder(s.DefaultArchiveOutput);
    s.ToolbarModeActive = s.ToolbarMode;
}

std::vector<std::string> FindRangeRuleMismatches() {
    // Default settings are enough, because the walker records the values it meets whatever they
    // hold. Corrections land in this scratch object and go no further.
    Settings scratch;
    RangeRuleWalker walker(kRangeRules);
    VisitConfEntries(scratch, walker);

    // The highest occurrence claimed for each header beginning. operator[] starts a new key at 0,
    // so the two "[toolbar]" rules end at 2 and two such entries are accepted.
    std::map<std::string, int> lastOccurrence;
    for (const RangeRule& rule : kRangeRules)
        lastOccurrence[rule.header] = std::max(lastOccurrence[rule.header], rule.occurrence);

    std::vector<std::string> mismatches;
    for (size_t i = 0; i < std::size(kRangeRules); ++i) {
        const RangeRule& rule = kRangeRules[i];
        // The occurrence is part of the name because rules can share a header, as in "[toolbar]
        // #2".
        const std::string name = std::string(rule.header) + " #" + std::to_string(rule.occurrence);
        // The rule was never active, so its hits are empty; going on would only report the same
        // cause again.
        if (walker.entriesMatched()[i] < rule.occurrence) {
            mismatches.push_back(name + ": no such entry");
            continue;
        }
        // Compared with the highest occurrence of the whole table, not of this rule, so the first
        // "[toolbar]" rule does not complain about the entry that the second one covers.
        if (walker.entriesMatched()[i] > lastOccurrence[rule.header])
            mismatches.push_back(name + ": the beginning matches more entries");
        // Tested apart from the count, because different headers can share a beginning even when
        // the number of entries is the expected one.
        if (walker.headersMatched()[i].size() > 1)
            mismatches.push_back(name + ": the beginning matches different headers");
        if (walker.otherHits()[i] != 0)
            mismatches.push_back(name + ": names a value that is no number");
        // Both masks are joined so that a value of another kind, reported above, is not also
        // called absent. A rule with Values({1, 2}) has mask 6; on an entry with a single number
        // the hits are 2, and the rule is reported.
        if ((walker.numberHits()[i] | walker.otherHits()[i]) != rule.values)
            mismatches.push_back(name + ": names a value the entry does not have");
    }
    return mismatches;
}
