#pragma once

#include "crypto/RandomPool.h"
#include "options/PasswordList.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The rules of the password windows that need no window: the strength bar, the quick picks, the
// manager's list operations, exports, suggested passwords, keyfiles and the seed file.

// ---- Strength bar ----

struct TStrengthBar {
    int height = 0;           // 0 for the empty password, else 8
    bool windowColour = true; // the bar takes the window's own colour
    uint8_t red = 0, green = 0, blue = 0;
};

// The band of a score: 0 below 24, 1 below 48, 2 below 72, 3 from 72 (the four strength words).
int StrengthBand(uint32_t score);
TStrengthBar PasswordStrengthBar(const std::string& password);

// ---- Quick picks of the password dialog ----

inline constexpr int kQuickPickCount = 8;

struct TQuickPick {
    bool visible = false;
    std::string caption; // never the password: the note, or "Password" and the entry's number
};

struct TQuickPicks {
    bool spacerVisible = false;
    std::array<TQuickPick, kQuickPickCount> items;
};

// Pick N shows entry N (list order) when it has a password; entries without one are skipped in
// place, so pick N always fills in entry N. Nothing is visible while the list is hidden (locked).
TQuickPicks PasswordQuickPicks(const std::vector<TPasswordEntry>& entries, bool listShown,
                               const std::string& passwordWord);

// ---- The manager's list ----

// The list as the manager shows it, with the row added last (-1: none) marked.
struct TPasswordGrid {
    std::vector<TPasswordEntry> rows;
    int addedRow = -1;
};

// CR and LF are left out of passwords and notes, so every later record keeps its place.
std::string WithoutLineBreaks(const std::string& text);

// Appends a row with that password and an empty note. False (nothing added) for an empty
// password: the list file could not keep it.
bool AddPasswordRow(TPasswordGrid& grid, const std::string& password);

// Column 1 password, 2 note. False when the row does not exist or an empty password is given.
bool SetPasswordCell(TPasswordGrid& grid, size_t row, int column, const std::string& text);

// Removes a row (0-based); false when there is none.
bool RemovePasswordRow(TPasswordGrid& grid, size_t row);

// Sorts by column (0 the row order, 1 password, 2 note), keeping equal rows in their order.
void SortPasswordRows(TPasswordGrid& grid, int column, bool descending);

// Moves a row to a new place; false when either is out of range.
bool MovePasswordRow(TPasswordGrid& grid, size_t from, size_t to);

// Type-ahead: the first row after current (0-based, wrapping round to current itself) whose cell
// in column starts with typed, case folded; current when none does.
size_t TypeAheadRow(const TPasswordGrid& grid, int column, size_t current, char typed);

void WipePasswordGrid(TPasswordGrid& grid);

// ---- Exports ----

// "-yyyymmdd-hh.nn.ss" of the local time.
std::string ExportTimeStamp(std::time_t when);

enum class TExportStatus {
    Written,
    NoList,      // the encrypted export has no "pm" to copy
    Exists,      // the target is there already: never replaced
    WriteFailed, // nothing is left behind
};

// folder + "pm" + stamp + ".bak": the list file copied byte for byte.
TExportStatus ExportPasswordListEncrypted(const std::string& listFile, const std::string& folder,
                                          const std::string& stamp, std::string& target);

// folder + "pm" + stamp + ".txt": a byte-order mark and the list's five-line records in clear,
// mode 0600.
TExportStatus ExportPasswordListPlain(const std::vector<TPasswordEntry>& entries,
                                      const std::string& folder, const std::string& stamp,
                                      std::string& target);

// ---- Random material ----

// A password of count characters. In letters-only mode only 0-9, A-Z and a-z; otherwise printable
// ASCII, the quotes only among the characters filled after the random bytes are used up. Each
// random byte is masked with a byte of the system's secure generator and kept masked in random.
std::string SuggestPassword(TKeyfileBuffer& random, int count, bool lettersOnly);

// The first 256 bytes of the seed file over buffer; a missing or short file leaves the rest of the
// buffer as it was.
void ReadSeedBytes(const std::string& seedFile, TKeyfileBuffer& buffer);

// The seed bytes turned left by one byte (byte 0 goes last).
void ReadRandomSeedFile(const std::string& seedFile, TKeyfileBuffer& buffer);

// Writes the 256 bytes to path as a new 0600 file renamed into place. False on failure.
bool WriteRandomBytesFile(const std::string& path, const TKeyfileBuffer& buffer);

// ---- The password a tool reads ----

// The keyfile digest of the last job, kept while path, size and change time stay the same.
struct TKeyfileDigestCache {
    std::string path;
    uint64_t size = 0;
    int64_t changeTime = 0; // nanoseconds
    bool limit = false;
    std::string digest;
};

// The text a tool receives as its password: the keyfile's digest in front of the password when a
// keyfile is set and the format is not self-extracting. -1 when the keyfile cannot be read.
int32_t ToolPasswordText(const std::string& password, const std::string& keyfile,
                         bool selfExtracting, bool limitKeyfileSize, TKeyfileDigestCache& cache,
                         std::string& text);
