/*
 * Keeps the bookmarks in step between a text file of eight-line blocks and the rows of a grid.
 * Loading reads the lines with a length bound, turns each block into a row and derives the display
 * name, mode label and sort key, which the file does not hold. Saving goes the other way and
 * writes the whole file anew. A missing or empty file leads to the default list, which is written
 * first and then read back through the same parser. The language must be set in the context before
 * any of this, as labels and names come from it.
 */
#include "config/Bookmarks.h"

#include "platform/FileSystem.h"
#include "util/BoundedLines.h"
#include "util/NamedMenuStates.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int kBrowsingText = 844;
constexpr int kFlatViewText = 967;
constexpr int kFoundText = 973;

// Falls back to the built-in English text when the language has none for this number, so labels
// compared or shown here use the same wording.
std::string TextOf(const LanguageState& language, int number) {
    const std::string& text = language.Text(number);
    return text.empty() ? std::string(DefaultEnglishText(number)) : text;
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// A whole decimal number with an optional sign, as the kind line holds it.
std::optional<long long> KindNumber(const std::string& text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // A lone sign is no number. The limit of 18 digits keeps the value inside long long, so stoll
    // below cannot throw.
    if (at == text.size() || text.size() - at > 18) return std::nullopt;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return std::stoll(text);
}

// Inverse of ModeLabel, by comparing the label with the texts of the given language. A label that
// matches none of them is stored as 0.
std::string KindDigit(const std::string& label, const LanguageState& language) {
    if (label == TextOf(language, kBrowsingText)) return "0";
    if (label == TextOf(language, kFlatViewText)) return "1";
    if (label == TextOf(language, kFoundText)) return "2";
    return "0";
}

std::string ModeLabel(const std::string& kindLine, const LanguageState& language) {
    const std::optional<long long> kind = KindNumber(kindLine);
    // A kind line that is no number is kept as the label itself, while a number other than 1 and 2
    // gets the browsing label.
    if (!kind) return kindLine;
    if (*kind == 1) return TextOf(language, kFlatViewText);
    if (*kind == 2) return TextOf(language, kFoundText);
    return TextOf(language, kBrowsingText);
}

// Writes kind 0, the path, the include filter "*" and five empty lines. AppendBookmarkLines later
// fills an empty use count with 0 and an empty added time with the current time.
void AppendBlock(std::string& out, const std::string& path) {
    for (const std::string& line : {std::string("0"), path, std::string("*"), std::string(),
                                    std::string(), std::string(), std::string(), std::string()})
        out += line + '\n';
}

// Whether the file is there at all (a file that exists but cannot be read is kept).
bool FileMissing(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone counts as present, and so does a
    // failure other than ENOENT. Neither leads to the defaults being written over it.
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

BookmarksLoad ReadBookmarksFile(StringGrid& grid, BookmarksContext& context, bool mayWriteDefaults,
                                size_t* droppedLines = nullptr);

} // namespace

StringGrid MakeBookmarksGrid() {
    return StringGrid(kBookmarkColumns);
}

bool LocalizeSpecialPathName(std::string& path, const KnownPlaces& places,
                             const LanguageState& language) {
    const std::pair<const std::string*, int> special[] = {
        // Home first: without a desktop folder of its own the desktop is the home folder.
        {&places.HomeFolder, 626},      {&places.DesktopFolder, 895},
        {&places.DocumentsFolder, 734}, {&places.DownloadsFolder, 603},
        {&places.MusicFolder, 487},     {&places.PicturesFolder, 490},
        {&places.VideosFolder, 495}};
    if (path == kComputerRootPath) {
        path = TextOf(language, 1060);
        return true;
    }
    // Places that were not resolved are empty strings, and an empty path would match the first of
    // them.
    if (path.empty()) return false;
    for (const auto& [place, text] : special)
        if (path == *place) {
            path = TextOf(language, text);
            return true;
        }
    return false;
}

std::string GetBookmarkName(const std::string& path, const KnownPlaces& places,
                            const LanguageState& language) {
    std::string name = path;
    if (LocalizeSpecialPathName(name, places, language)) return name;
    // Without this a folder path such as "/a/b/" would have nothing after its last slash; it gives
    // "b".
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!last.empty()) name = last;
    return name;
}

std::string FormatBookmarksFile(const StringGrid& grid, const BookmarksContext& context) {
    std::string out = "\xEF\xBB\xBF";
    bool written = false;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        // Only five of the eight entries are set here. With the history off the other three stay
        // empty but are still written, so a block keeps its length.
        std::string lines[8] = {KindDigit(grid.Cell(1, row), *context.language), grid.Cell(2, row),
                                grid.Cell(4, row), grid.Cell(5, row), grid.Cell(6, row)};
        if (context.historyOn) {
            lines[5] = grid.Cell(7, row);
            lines[6] = grid.Cell(8, row);
            lines[7] = grid.Cell(9, row);
        }
        bool storable = true;
        for (const std::string& line : lines)
            storable = storable && !HoldsLineBreak(line);
        if (!storable) continue;
        for (const std::string& line : lines)
            out += line + '\n';
        written = true;
    }
    // Also reached when rows exist but none could be stored. The single space tells the loader
    // that the list is empty on purpose, so it does not bring the defaults back.
    if (!written) out += " \n";
    return out;
}

bool AppendBookmarks(const std::string& content, StringGrid& grid,
                     const BookmarksContext& context) {
    return AppendBookmarkLines({SplitTextLines(SkipUtf8Bom(content)), {}}, grid, context);
}

bool AppendBookmarkLines(const BoundedTextLines& text, StringGrid& grid,
                         const BookmarksContext& context) {
    const std::vector<std::string>& lines = text.lines;
    const LanguageState& language = *context.language;
    size_t next = 0;
    size_t nextDropped = 0; // the first of text.dropped not passed yet
    // Past the end it yields empty strings, so a last block that is cut short still gives a
    // complete row.
    auto read = [&]() { return next < lines.size() ? lines[next++] : std::string(); };
    while (next < lines.size()) {
        const size_t first = next;
        const std::string kind = read();
        if (kind == " ") return true;
        const size_t row = grid.RowCount();
        grid.SetRowCount(row + 1);
        grid.Cell(1, row) = ModeLabel(kind, language);
        grid.Cell(2, row) = read();
        grid.Cell(3, row) = context.places
                                ? GetBookmarkName(grid.Cell(2, row), *context.places, language)
                                : GetBookmarkName(grid.Cell(2, row), KnownPlaces{}, language);
        for (size_t column = 4; column <= 6; ++column)
            grid.Cell(column, row) = read();
        if (context.historyOn) {
            std::string count = read();
            if (count.empty()) count = "0";
            grid.Cell(7, row) = count;
            grid.Cell(8, row) = read();
            std::string added = read();
            if (added.empty()) added = context.now ? context.now() : LocalTimeNow();
            grid.Cell(9, row) = added;
            // The length in front makes a plain text comparison sort by number: 9 becomes "19" and
            // 10 becomes "210", so 9 comes first.
            grid.Cell(10, row) = std::to_string(count.size()) + count;
        } else {
            // The three history lines must be consumed even when unused, or the next block would
            // start in the middle of this one.
            for (int skipped = 0; skipped < 3; ++skipped)
                read();
        }
        grid.Cell(11, row) = "0";
        // A bookmark with a line that was too long to read is left out whole: the later ones
        // keep their lines.
        bool cut = false;
        while (nextDropped < text.dropped.size() && text.dropped[nextDropped] < next)
            cut = text.dropped[nextDropped++] >= first || cut;
        // Shrinking the grid back to row removes the row added for this block.
        if (cut) grid.SetRowCount(row);
    }
    if (grid.RowCount() > 1) grid.Cell(11, 1) = "1";
    return false;
}

namespace {

// Calls WriteDefaultBookmarks, which calls back here with mayWriteDefaults false; that flag ends
// the recursion after one round. droppedLines is set only once the file has been read, so a caller
// should give it a starting value.
BookmarksLoad ReadBookmarksFile(StringGrid& grid, BookmarksContext& context,
                                bool mayWriteDefaults, size_t* droppedLines) {
    const std::string path = context.confFolder + kBookmarksFileName;
    if (FileMissing(path)) {
        if (!mayWriteDefaults) return BookmarksLoad::DefaultsFailed;
        return WriteDefaultBookmarks(grid, context);
    }
    const std::optional<BoundedTextLines> text = ReadBoundedTextLines(path, LongestKeptLine());
    if (!text) return BookmarksLoad::Unreadable;
    if (droppedLines) *droppedLines = text->dropped.size();
    const size_t rowsBefore = grid.RowCount();
    // Rows that were in the grid before the call do not count as content of the file, hence the
    // comparison with rowsBefore.
    const bool noBookmarkLine = AppendBookmarkLines(*text, grid, context);
    // A file whose only bookmarks were too long to read is no empty file.
    if (grid.RowCount() == rowsBefore && !noBookmarkLine && text->dropped.empty() &&
        mayWriteDefaults)
        return WriteDefaultBookmarks(grid, context);
    return BookmarksLoad::Loaded;
}

} // namespace

BookmarksLoad LoadBookmarks(StringGrid& grid, const BookmarksContext& context,
                            size_t* droppedLines) {
    // The copy gives the reader a context it may change, but its places pointer is the caller's,
    // so folders resolved for the defaults reach the caller too.
    BookmarksContext copy = context;
    return ReadBookmarksFile(grid, copy, true, droppedLines);
}

bool SaveBookmarks(const StringGrid& grid, const BookmarksContext& context) {
    return platform::WriteFileAtomically(context.confFolder + kBookmarksFileName,
                                         FormatBookmarksFile(grid, context));
}

std::string DefaultBookmarksFile(BookmarksContext& context) {
    KnownPlaces resolved;
    // Without places in the context the folders are resolved into a local object and are gone
    // after the call.
    KnownPlaces& places = context.places ? *context.places : resolved;
    NamedMenuStates menus;
    std::string out = "\xEF\xBB\xBF";
    AppendBlock(out, kComputerRootPath);
    GetProfileDir(places);
    GetDesktopDir(places);
    GetDocumentsDir(places);
    GetDownloadsDir(places, context.osKind, menus);
    // A place the user does not have, or that is the home folder again, gets no row.
    std::vector<std::string> added;
    for (const std::string* place : {&places.HomeFolder, &places.DesktopFolder,
                                     &places.DocumentsFolder, &places.DownloadsFolder}) {
        if (place->empty() || std::find(added.begin(), added.end(), *place) != added.end())
            continue;
        added.push_back(*place);
        AppendBlock(out, *place);
    }
    // The names are appended directly, so HomeFolder has to end with a slash. With an empty home
    // they would be looked up relative to the working directory.
    if (!places.HomeFolder.empty())
        for (const char* cloud :
             {"Dropbox", "Google Drive", "OneDrive", "Workspaces", "YandexDisk"})
            if (DirExistsLoose(places.HomeFolder + cloud))
                AppendBlock(out, places.HomeFolder + cloud + "/");
    return out;
}

BookmarksLoad WriteDefaultBookmarks(StringGrid& grid, BookmarksContext& context) {
    if (!platform::WriteFileAtomically(context.confFolder + kBookmarksFileName,
                                       DefaultBookmarksFile(context)))
        return BookmarksLoad::DefaultsFailed;
    // Read once, never writing the defaults again, whatever the read gives.
    const BookmarksLoad read = ReadBookmarksFile(grid, context, false);
    // Only a successful read becomes DefaultsWritten; another result is passed on, although the
    // file has been written by then.
    return read == BookmarksLoad::Loaded ? BookmarksLoad::DefaultsWritten : read;
}
