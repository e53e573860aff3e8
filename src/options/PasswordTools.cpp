/*
 * Holds the window-free logic behind the password windows: strength colour, quick picks, edits of
 * the manager's list, exports, random passwords and the text handed to a tool. The list functions
 * work on a TPasswordGrid the caller owns and keep addedRow pointing at the same entry while rows
 * move, or reset it to -1. Text entering the grid passes through WithoutLineBreaks, because the
 * list's text form is line based. Both exports end in WriteNewPrivateFile, and secrets are
 * overwritten before their strings are dropped or reused.
 */
#include "options/PasswordTools.h"

#include "crypto/CipherCodes.h"
#include "platform/FileSystem.h"
#include "platform/SecureRandom.h"
#include "util/FileDigests.h"
#include "util/PasswordStrength.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Rgb {
    uint8_t red, green, blue;
};
// Indexed by StrengthBand, weakest first, so the order and the count of four must match its
// results 0 to 3.
constexpr std::array<Rgb, 4> kBandColours = {Rgb{224, 32, 32}, Rgb{240, 176, 0}, Rgb{128, 208, 32},
                                             Rgb{16, 176, 32}};

// ASCII only and independent of the locale; the bytes of a multibyte UTF-8 character come back
// unchanged.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetterOrDigit(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The bound may be at most 256, or the cast would drop high bits.
uint8_t SecureByteBelow(uint64_t bound) {
    return static_cast<uint8_t>(platform::SecureRandomBelow(bound));
}

// Creates path as a new 0600 file (never replacing anything) and writes content; a failure
// removes what was created, errno keeping the reason.
TExportStatus WriteNewPrivateFile(const std::string& path, const std::string& content) {
    // O_EXCL makes the existence test and the creation one step, so a file that appears in between
    // is reported as Exists, not overwritten.
    platform::ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) return errno == EEXIST ? TExportStatus::Exists : TExportStatus::WriteFailed;
    int reason = 0;
    // The umask can take bits from the mode given to open, so it is set again. errno is saved at
    // once because the close and unlink below may change it.
    if (::fchmod(fd.get(), 0600) != 0 ||
        !platform::WriteAll(fd.get(), content.data(), content.size()) || ::fsync(fd.get()) != 0)
        reason = errno;
    // release() hands over the descriptor, so the destructor does not close it a second time. A
    // close error counts as a failed write, but an earlier reason wins.
    if (::close(fd.release()) != 0 && reason == 0) reason = errno;
    if (reason != 0) {
        ::unlink(path.c_str());
        errno = reason;
        return TExportStatus::WriteFailed;
    }
    return TExportStatus::Written;
}

// An empty folder stays empty: the file name is then relative to the working directory, where
// adding a slash would point at the root.
std::string WithSeparator(const std::string& folder) {
    return (folder.empty() || folder.back() == '/') ? folder : folder + "/";
}

} // namespace

int StrengthBand(uint32_t score) {
    return score < 24 ? 0 : score < 48 ? 1 : score < 72 ? 2 : 3;
}

TStrengthBar PasswordStrengthBar(const std::string& password) {
    TStrengthBar bar;
    if (password.empty()) return bar;
    const Rgb colour = kBandColours[static_cast<size_t>(StrengthBand(ScorePassword(password)))];
    bar.height = 8;
    bar.windowColour = false;
    bar.red = colour.red;
    bar.green = colour.green;
    bar.blue = colour.blue;
    return bar;
}

TQuickPicks PasswordQuickPicks(const std::vector<TPasswordEntry>& entries, bool listShown,
                               const std::string& passwordWord) {
    TQuickPicks picks;
    if (!listShown) return picks;
    picks.spacerVisible = !entries.empty();
    // Items keep the index of their entry. With an empty password in entry 0 and no note in entry
    // 2, pick 0 stays hidden and pick 2 reads "Password 3" when that is the word passed in.
    for (size_t n = 0; n < entries.size() && n < picks.items.size(); ++n) {
        if (entries[n].password.empty()) continue;
        picks.items[n].visible = true;
        picks.items[n].caption =
            entries[n].note.empty() ? passwordWord + " " + std::to_string(n + 1) : entries[n].note;
    }
    return picks;
}

std::string WithoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

bool AddPasswordRow(TPasswordGrid& grid, const std::string& password) {
    std::string clean = WithoutLineBreaks(password);
    // Checked after the cleaning, so a password made of nothing but line breaks is refused too.
    if (clean.empty()) return false;
    grid.rows.push_back({std::move(clean), {}});
    grid.addedRow = static_cast<int>(grid.rows.size()) - 1;
    return true;
}

bool SetPasswordCell(TPasswordGrid& grid, size_t row, int column, const std::string& text) {
    if (row >= grid.rows.size() || (column != 1 && column != 2)) return false;
    std::string clean = WithoutLineBreaks(text);
    if (column == 1 && clean.empty()) return false;
    std::string& cell = column == 1 ? grid.rows[row].password : grid.rows[row].note;
    // Overwritten first, since the move assignment alone would let the old secret's bytes go
    // uncleared.
    WipeText(cell);
    cell = std::move(clean);
    return true;
}

bool RemovePasswordRow(TPasswordGrid& grid, size_t row) {
    if (row >= grid.rows.size()) return false;
    WipeText(grid.rows[row].password);
    WipeText(grid.rows[row].note);
    grid.rows.erase(grid.rows.begin() + static_cast<std::ptrdiff_t>(row));
    // The mark follows its entry: with addedRow 4, removing row 2 makes it 3, removing row 4
    // clears it, and removing row 6 leaves it.
    if (grid.addedRow == static_cast<int>(row))
        grid.addedRow = -1;
    else if (grid.addedRow > static_cast<int>(row))
        --grid.addedRow;
    return true;
}

void SortPasswordRows(TPasswordGrid& grid, int column, bool descending) {
    // Sorts indexes instead of the rows, so the old position of each row is still known when
    // addedRow is translated below.
    std::vector<size_t> order(grid.rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key = [&](size_t i) -> const std::string& {
        return column == 2 ? grid.rows[i].note : grid.rows[i].password;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (column == 0) return descending ? a > b : a < b;
        // Descending swaps the operands instead of negating the result: equal keys still compare
        // false both ways, as stable_sort requires, and keep their order. The comparison is
        // bytewise, so "Z" sorts before "a".
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
    std::vector<TPasswordEntry> sorted;
    sorted.reserve(order.size());
    int added = -1;
    for (size_t i : order) {
        if (static_cast<int>(i) == grid.addedRow) added = static_cast<int>(sorted.size());
        sorted.push_back(std::move(grid.rows[i]));
    }
    grid.rows = std::move(sorted);
    grid.addedRow = added;
}

// The target index counts in the list after the removal. Moving row 1 to 3 in A B C D gives A C D
// B.
bool MovePasswordRow(TPasswordGrid& grid, size_t from, size_t to) {
    if (from >= grid.rows.size() || to >= grid.rows.size()) return false;
    const bool movedIsAdded = grid.addedRow == static_cast<int>(from);
    TPasswordEntry moved = std::move(grid.rows[from]);
    grid.rows.erase(grid.rows.begin() + static_cast<std::ptrdiff_t>(from));
    grid.rows.insert(grid.rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    if (movedIsAdded) {
        grid.addedRow = static_cast<int>(to);
    } else if (grid.addedRow >= 0) {
        int added = grid.addedRow;
        // Two shifts in the order of the erase and the insert. For from 1, to 3 and a mark at 2,
        // the erase makes it 1 and the insert leaves it; for from 3, to 0 and a mark at 1, only
        // the insert counts and makes it 2.
        if (added > static_cast<int>(from)) --added;
        if (added >= static_cast<int>(to)) ++added;
        grid.addedRow = added;
    }
    return true;
}

size_t TypeAheadRow(const TPasswordGrid& grid, int column, size_t current, char typed) {
    const size_t count = grid.rows.size();
    if (count == 0) return current;
    const char wanted = UpperAscii(typed);
    // Starting at step 1 lets repeated typing walk through the matches: with five rows and current
    // 3 the order is 4, 0, 1, 2, 3.
    for (size_t step = 1; step <= count; ++step) {
        const size_t row = (current + step) % count;
        const std::string& cell = column == 2 ? grid.rows[row].note : grid.rows[row].password;
        if (!cell.empty() && UpperAscii(cell[0]) == wanted) return row;
    }
    return current;
}

void WipePasswordGrid(TPasswordGrid& grid) {
    WipePasswordEntries(grid.rows);
    grid.addedRow = -1;
}

std::string ExportTimeStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "-%Y%m%d-%H.%M.%S", &local);
    return text;
}

TExportStatus ExportPasswordListEncrypted(const std::string& listFile, const std::string& folder,
                                          const std::string& stamp, std::string& target) {
    // Set before anything can fail, so the caller can name the file in its message whatever the
    // status.
    target = WithSeparator(folder) + "pm" + stamp + ".bak";
    std::optional<std::string> bytes = platform::ReadRegularFile(listFile);
    if (!bytes) return TExportStatus::NoList;
    return WriteNewPrivateFile(target, *bytes);
}

TExportStatus ExportPasswordListPlain(const std::vector<TPasswordEntry>& entries,
                                      const std::string& folder, const std::string& stamp,
                                      std::string& target) {
    target = WithSeparator(folder) + "pm" + stamp + ".txt";
    std::string text = "\xEF\xBB\xBF";
    std::string records = ComposePasswordListText(entries);
    // Reserving the full size first keeps the append from reallocating, which would leave an
    // unwiped copy of the passwords in freed memory.
    text.reserve(text.size() + records.size());
    text += records;
    WipeText(records);
    TExportStatus status = WriteNewPrivateFile(target, text);
    WipeText(text);
    return status;
}

std::string SuggestPassword(TKeyfileBuffer& random, int count, bool lettersOnly) {
    if (count <= 0) return {};
    std::string password(static_cast<size_t>(count), '\0');
    size_t filled = 0;
    for (size_t l = 0; l < random.size() && filled < password.size(); ++l) {
        // The masked byte is written back even when it is rejected as a character. Bytes outside
        // the accepted set are skipped instead of reduced by a modulo, which would favour some
        // characters.
        const auto b = static_cast<uint8_t>(random[l] ^ SecureByteBelow(256));
        random[l] = b;
        const bool accepted =
            lettersOnly ? IsLetterOrDigit(b) : (b >= 32 && b <= 126 && b != '"' && b != '\'');
        if (accepted) password[filled++] = static_cast<char>(b);
    }
    // Makes up whatever the buffer could not supply. Drawing below 128 covers ASCII and wastes
    // fewer draws than 256 would.
    while (filled < password.size()) {
        const uint8_t c = SecureByteBelow(128);
        const bool accepted = lettersOnly ? IsLetterOrDigit(c) : (c >= 32 && c <= 126);
        if (accepted) password[filled++] = static_cast<char>(c);
    }
    return password;
}

void ReadSeedBytes(const std::string& seedFile, TKeyfileBuffer& buffer) {
    std::optional<std::string> head = platform::ReadFileHead(seedFile, buffer.size());
    if (!head) return;
    // No clamp here: the copy relies on ReadFileHead returning no more than the buffer.size()
    // bytes asked for.
    std::memcpy(buffer.data(), head->data(), head->size());
    WipeText(*head);
}

void ReadRandomSeedFile(const std::string& seedFile, TKeyfileBuffer& buffer) {
    ReadSeedBytes(seedFile, buffer);
    // Runs even when the seed file could not be read, so the buffer changes in that case too.
    std::rotate(buffer.begin(), buffer.begin() + 1, buffer.end());
}

bool WriteRandomBytesFile(const std::string& path, const TKeyfileBuffer& buffer) {
    std::string bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    const bool ok = WritePrivateFileAtomically(path, bytes);
    WipeText(bytes);
    return ok;
}

int32_t ToolPasswordText(const std::string& password, const std::string& keyfile,
                         bool selfExtracting, bool limitKeyfileSize, TKeyfileDigestCache& cache,
                         std::string& text) {
    // Clears the caller's previous secret first; after a -1 the text is therefore empty, not
    // stale.
    WipeText(text);
    if (keyfile.empty() || selfExtracting) {
        text = password;
        return 0;
    }
    struct stat info {};
    // The file's state is taken before the hashing. If the keyfile changes meanwhile, the digest
    // is stored under the older change time and the next call hashes again.
    if (::stat(keyfile.c_str(), &info) != 0) return -1;
    const int64_t changeTime =
        static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    const bool same = cache.path == keyfile && cache.size == static_cast<uint64_t>(info.st_size) &&
                      cache.changeTime == changeTime && cache.limit == limitKeyfileSize &&
                      !cache.digest.empty();
    if (!same) {
        std::string digest;
        if (HashFileBase64(digest, keyfile, limitKeyfileSize) != 0) return -1;
        WipeText(cache.digest);
        cache = {keyfile, static_cast<uint64_t>(info.st_size), changeTime, limitKeyfileSize,
                 std::move(digest)};
    }
    // Room for both parts up front, so appending the password does not reallocate and leave the
    // digest behind.
    text.reserve(cache.digest.size() + password.size());
    text = cache.digest;
    text += password;
    return 0;
}
