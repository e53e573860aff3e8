/*
 * Builds the 7z command for the chosen format from the page's choices and the settings. Two forms
 * grow side by side, Cmd as quoted text and Words as separate arguments, and what is added to one
 * must be added to the other in the same order. The name and switches are settled first and then
 * appended; next the inputs are collected, because that can call for one more switch and finds
 * special files to exclude. The archive name follows, and the inputs and filters, or a list file,
 * close the command. A result of -1 means there is no command to run.
 */
#include "create/SevenZipCreate.h"

#include "create/CreateCommon.h"
#include "create/CreateNames.h"
#include "create/SfxModule.h"
#include "extract/ExtractCommon.h"
#include "i18n/LanguageTexts.h"
#include "options/SevenZipLists.h"
#include "platform/CommandWords.h"
#include "util/EditableTypes.h"
#include "util/FileNameRules.h"
#include "util/ListFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace create {

namespace {

constexpr int kTextInvalidCustomSize = 1011;
constexpr int kTextInvalidName = 683;
// How many symbolic links a question about them names.
constexpr size_t kNamedLinks = 3;

bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

std::string SyntaxTag(const Settings& s) {
    // The setting is the index, and a value past the table counts as "last". The code below treats
    // "23" and "last" alike; the other three tags leave switches out.
    static const char* kTags[] = {"last", "23", "21", "17", "16"};
    return s.SevenZipSyntaxLevel < 5 ? kTags[s.SevenZipSyntaxLevel] : "last";
}

// True for a byte sequence that is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0;
        // 0xC0 and 0xC1 are missing on purpose: they could only begin an overlong form of a
        // one-byte character.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop could read
        // past it.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to the
        // surrogate 0xD800 and F4 90 80 80 to 0x110000.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// A name 7z reads back whole from a list file: one line, UTF-8, nothing it would trim.
bool FitsListFile(const std::string& path) {
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return false;
    const char first = path.front(), last = path.back();
    if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return false;
    return IsValidUtf8(path);
}

bool IsSpecialFile(mode_t mode) {
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

// What a special file is, in words.
const char* SpecialFileKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    // Callers ask only about modes IsSpecialFile accepted, so what is left is a character or block
    // device.
    return "a device";
}

// The name 7z stores for a path below an input, as an exclusion matches it.
std::string StoredName(const std::string& input, const std::string& below, int pathsMode) {
    // For the input /home/u/docs and a/b below it, mode 2 gives /home/u/docs/a/b, mode 1
    // home/u/docs/a/b, and the others docs/a/b. An exclusion that differs from the stored name
    // would not match, and 7z would open the pipe after all.
    const std::string full = below.empty() ? input : input + "/" + below;
    if (pathsMode == 2) return full;
    if (pathsMode == 1) return full.size() > 1 && full[0] == '/' ? full.substr(1) : full;
    const size_t slash = input.find_last_of('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    return below.empty() ? name : name + "/" + below;
}

// The entry's type as the folder listing gives it, with a stat only where it gives none.
unsigned char EntryType(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type;
    struct stat info {};
    // The link itself is looked at, not its target. An entry that cannot be read stays unknown,
    // which the walk neither notes nor enters.
    if (::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return IFTODT(info.st_mode);
}

// A symbolic link met on the walk: counted, the first few named.
void NoteLink(const std::string& stored, SevenZipItems& out) {
    // The count goes on after the names stop: five links give three names and a count of five.
    if (out.links.size() < kNamedLinks) out.links.push_back(stored);
    ++out.linkCount;
}

// The walk reads the types the folder listing gives, with no stat of each file: it runs before
// every archive of a folder. Links are not followed; a folder that cannot be read is passed by.
void FindSpecialFilesBelow(const CreateInputs& in, int folderFd, const std::string& folder,
                           const std::string& relative, int pathsMode, unsigned& count,
                           SevenZipItems& out) {
    // The directory stream takes over its descriptor and closes it at the end; the copy leaves
    // folderFd to the caller, who closes it.
    const int copy = ::dup(folderFd);
    if (copy < 0) return;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Skips just "." and "..", which would send the walk round in circles; other names that
        // begin with a dot are walked.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // The count is shared by all levels of the recursion, so the window gets its turn by
        // entries seen in the whole tree, not in one folder.
        if (++count % 1024 == 0 && in.hooks.processEvents) in.hooks.processEvents();
        const std::string below = relative.empty() ? name : relative + "/" + name;
        const unsigned char type = EntryType(::dirfd(dir), *entry);
        if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK) {
            out.specials.push_back(StoredName(folder, below, pathsMode));
        } else if (type == DT_LNK) {
            NoteLink(StoredName(folder, below, pathsMode), out);
        } else if (type == DT_DIR) {
            // Opened relative to the folder being read and without following links: a folder
            // replaced by a link since it was listed fails to open instead of leading the walk
            // elsewhere.
            const int child =
                ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            FindSpecialFilesBelow(in, child, folder, below, pathsMode, count, out);
            ::close(child);
        }
    }
    ::closedir(dir);
}

// Named pipes, sockets and devices below a folder input: 7z would wait on a pipe for ever. The
// symbolic links below it are noted on the way.
void FindSpecialFiles(const CreateInputs& in, const std::string& folder, int pathsMode,
                      SevenZipItems& out) {
    const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return;
    unsigned count = 0;
    FindSpecialFilesBelow(in, top, folder, "", pathsMode, count, out);
    ::close(top);
}

struct Part {
    std::string text;
    bool words = true; // split the text into the words that run
};

} // namespace

int CollectSevenZipItems(const CreateInputs& in, const std::vector<std::string>& paths,
                         int pathsMode, SevenZipItems& out) {
    // Starts afresh, so results of an earlier call are not added to.
    out = SevenZipItems{};
    out.items.reserve(paths.size());
    unsigned count = 0;
    std::string leftOut;
    for (const std::string& path : paths) {
        if (++count % 4096 == 0 && in.hooks.processEvents) in.hooks.processEvents();
        if (path.find_first_of("*?") != std::string::npos) {
            // Such a name can be taken literally only with wildcard matching switched off for the
            // whole command (-spd), while filter lines may need that matching. With filters on the
            // two cannot both be had, so the run stops.
            if (in.filters.active) {
                Warn(in, InputText(in, kTextInvalidName,
                                   "Operation stopped, invalid file name detected:") +
                             " " + path);
                return -1;
            }
            out.wildcard = true;
        }
        struct stat info {};
        // A path that cannot be looked at is still passed on, which leaves it to 7z to report it.
        if (::lstat(path.c_str(), &info) == 0) {
            if (IsSpecialFile(info.st_mode)) {
                leftOut += "\r\n" + VisibleName(path) + ": " + SpecialFileKind(info.st_mode);
                continue;
            }
            // The folder itself stays an item; the special files found below it become exclusions
            // in AppendSevenZipItems.
            if (S_ISDIR(info.st_mode)) FindSpecialFiles(in, path, pathsMode, out);
            if (S_ISLNK(info.st_mode)) NoteLink(StoredName(path, "", pathsMode), out);
        }
        out.items.push_back(path);
    }
    // Said, never dropped without a word: the run goes on with the rest, or makes nothing.
    if (!leftOut.empty())
        Warn(in, "Left out of the archive: it holds files, folders and links, and 7-Zip would "
                 "wait for ever on a pipe or a device it was given to read:" +
                     leftOut + (out.items.empty() ? "\r\n\r\nNothing is left to archive." : ""));
    // Also -1 when the list of paths was empty from the start.
    return out.items.empty() ? -1 : 0;
}

namespace {

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    // Looks at the link, not its target, so a link to a folder counts as a file item and is not
    // replaced by inclusion switches.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The "Include only" lines: each folder item gives way to one inclusion switch a line, below
// it; file items stay as they are.
std::vector<std::string> TakeIncludedFolders(const CreateInputs& in,
                                             std::vector<std::string>& items) {
    std::vector<std::string> switches;
    std::vector<std::string> lines;
    for (const std::string& line : in.filters.include)
        if (!IsBlankLine(line)) lines.push_back(line);
    // With nothing but blank lines the items are left untouched; going on would drop the folders
    // and put nothing in their place.
    if (lines.empty()) return switches;
    const std::string prefix = in.filters.recurseInclude ? "-ir0!" : "-i!";
    std::vector<std::string> kept;
    for (std::string& item : items) {
        if (!IsFolder(item)) {
            kept.push_back(std::move(item));
            continue;
        }
        std::string folder = item;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // Each folder takes all the lines, so two folders and three lines make six switches.
        for (const std::string& line : lines)
            switches.push_back(prefix + folder + "/" + line);
    }
    // The folders must leave the items, or 7z would archive them whole as well as by the inclusion
    // switches.
    items = std::move(kept);
    return switches;
}

} // namespace

int AppendSevenZipItems(const CreateInputs& in, SevenZipItems& collected, bool advancedFilters,
                        const std::string& stdinSwitch, CreateCommand& out) {
    std::vector<std::string>& items = collected.items;
    std::vector<std::string> includeWords;
    // With a stream on standard input no paths are named, so the folders are not turned into
    // switches.
    if (advancedFilters && in.filters.active && stdinSwitch.empty())
        includeWords = TakeIncludedFolders(in, items);
    std::string includeText;
    for (const std::string& word : includeWords)
        includeText += " " + QuoteForCommandLine(GuardFileName(word, 0)) + " ";
    std::string itemText;
    for (const std::string& item : items)
        itemText += GuardedPath(item) + " ";
    std::string filterText;
    std::vector<std::string> filterWords;
    // Writes a filter in both forms at once: quoted and guarded for the text, plain for the words,
    // which need no quotes.
    const auto filterWord = [&](const std::string& prefix, const std::string& line) {
        filterText += " " + QuoteForCommandLine(prefix + GuardFileName(line, 0)) + " ";
        filterWords.push_back(prefix + line);
    };
    // Not tied to the filters being active: without these exclusions 7z would stop at a pipe
    // inside a folder.
    for (const std::string& special : collected.specials)
        filterWord("-x!", special);
    if (advancedFilters && in.filters.active) {
        for (const std::string& line : in.filters.exclude)
            filterWord(in.filters.recurseExclude ? "-xr0!" : "-x!", line);
        // A blank line is passed over, since it would make an inclusion switch with no name.
        for (const std::string& line : in.filters.includeAlso)
            if (line.find_first_not_of(" \t") != std::string::npos)
                filterWord(in.filters.recurseIncludeAlso ? "-ir0!" : "-i!", line);
    }

    if (!stdinSwitch.empty()) {
        out.Cmd += " " + stdinSwitch;
        out.AddWord(stdinSwitch);
    } else {
        // The words are counted with one byte each for what separates them: "7z", "a" and "x.7z"
        // make 3 + 2 + 5 = 10.
        size_t wordBytes = 0;
        for (const std::string& w : out.Words)
            wordBytes += w.size() + 1;
        for (const std::string& w : items)
            wordBytes += w.size() + 1;
        for (const std::string& w : filterWords)
            wordBytes += w.size() + 1;
        for (const std::string& w : includeWords)
            wordBytes += w.size() + 1;
        // Quoting makes the text longer than the words, so both are measured and the larger one
        // decides.
        const size_t textBytes =
            out.Cmd.size() + 1 + includeText.size() + itemText.size() + filterText.size();
        if (std::max(textBytes, wordBytes) > in.commandLimit) {
            // Too long for one command line: the names go to a list file, except those a list
            // line cannot carry whole.
            std::vector<std::string> listed, kept;
            // A name with a line break, a blank at either end or bytes that are not UTF-8 stays on
            // the command line, where it arrives unchanged.
            for (std::string& item : items)
                (FitsListFile(item) ? listed : kept).push_back(item);
            ListFileResult file = WriteListFile(listed, "add-", in.listFileFolder);
            if (file.status != ListFileStatus::Written) {
                ShowError(in,
                          "The list of names could not be written: " + VisibleName(file.badPath));
                return -1;
            }
            out.ListFile = file.path;
            // The switch states the encoding of the list, which is the one FitsListFile demanded
            // of each name in it.
            out.Cmd += " -scsUTF-8 " + GuardedPath("@" + file.path);
            out.AddWord("-scsUTF-8");
            out.AddWord("@" + file.path, true);
            // From here the items are just those not in the list, so that none is given twice; the
            // text is rebuilt from them to match.
            items = std::move(kept);
            itemText.clear();
            for (const std::string& item : items)
                itemText += GuardedPath(item) + " ";
        }
        out.Cmd += includeText;
        for (const std::string& word : includeWords)
            out.AddWord(word, true);
        out.Cmd += " " + itemText;
        for (const std::string& item : items)
            out.AddWord(item, true);
    }
    // The filters come last in both forms, and also follow when the data arrive on standard input
    // or the names are in a list file.
    out.Cmd += filterText;
    for (const std::string& w : filterWords)
        out.AddWord(w, true);
    return 0;
}

void Map7zLevelSwitch(std::string& switchText, const std::string& method,
                      const std::string& levelText) {
    static const char* kLevels[] = {"Store", "Fastest", "Fast", "Normal", "Maximum", "Ultra"};
    // The position of the word is the column in the tables below. An unknown word returns with the
    // caller's switch unchanged.
    int level = -1;
    for (int i = 0; i < 6; ++i)
        if (levelText == kLevels[i]) level = i;
    if (level < 0) return;
    struct Row {
        const char* method;
        int values[6];
    };
    static const Row kRows[] = {
        {"Brotli", {0, 0, 1, 3, 7, 11}},
        {"FLZMA2", {0, 1, 2, 3, 7, 9}},
        {"Lizard_fastLZ4", {0, 10, 12, 14, 16, 19}},
        {"Lizard_LIZv1", {0, 20, 22, 24, 26, 29}},
        {"Lizard_fastLZ4+Huffman", {0, 30, 32, 34, 36, 39}},
        {"Lizard_LIZv1+Huffman", {0, 40, 42, 44, 46, 49}},
        {"LZ4", {0, 1, 2, 4, 8, 12}},
        {"LZ5", {0, 1, 3, 5, 9, 15}},
        {"Zstd", {0, 1, 2, 3, 11, 22}},
    };
    static const int kOther[] = {0, 1, 3, 5, 7, 9};
    // The general row applies unless the method has its own: Maximum is column 4, so LZMA gets
    // -mx7 and Zstd -mx11.
    int value = kOther[level];
    for (const Row& row : kRows)
        if (method == row.method) value = row.values[level];
    switchText = "-mx" + std::to_string(value);
}

int Build7zArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    const Settings& s = in.settings;
    const std::string& word = in.formatWord;
    // RunScriptCreation compares this key with "7Z" to decide whether its hold is given the tool's
    // path.
    out.BackendKey = "7Z";
    out.OperationWord = "archive";
    out.ToolLabel = "7z";
    if (in.addList.Empty()) return -1;

    // Inputs of the scope.
    const std::vector<std::string> inputs = ItemsOfScope(in, scope);
    if (inputs.empty()) return -1;
    // Single-stream formats.
    if (OneOf(word, {"bz2", "gz", "xz"}) && !CheckSingleInput(in, word)) return -1;

    const std::string tag = SyntaxTag(s);
    // These tags leave out the switches guarded by this flag below, among them -mmemuse, -snh,
    // -snl and -ssp.
    const bool oldSyntax = OneOf(tag, {"21", "17", "16"});
    const std::string methodText = c.ItemText("ComboBox7zMethod");

    // The archive name.
    const std::string base = GetArchiveBaseName(in);
    const bool sfx = c.Checked("CheckBox7zSFX");
    // A self-extracting archive that is being updated keeps its base name; a new one gets the .exe
    // ending, and other archives the ending of their format.
    std::string name = sfx ? (in.updatingOpenArchive ? base : WithTypedEnding(in, base, ".exe"))
                           : WithTypedEnding(in, base, "." + word);
    // For a new zip, a method other than the two Deflate kinds gives the .zipx ending when the
    // setting asks for it.
    if (!in.updatingOpenArchive && word == "zip" && methodText != "Deflate" &&
        methodText != "Deflate64" && s.ZipxExtension == 1) {
        StripShortExtension(name);
        name += ".zipx";
    } else if (in.updatingOpenArchive && word == "zip") {
        // The ending is what WithoutShortExtension takes off the open archive's name, so its
        // length marks where the ending starts.
        std::string ext = in.openArchive.substr(WithoutShortExtension(in.openArchive).size());
        // The cast matters: toupper is undefined for a negative char, which a byte above 0x7F can
        // be.
        for (char& ch : ext)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (ext == ".ZIPX") {
            StripShortExtension(name);
            name += ".zipx";
        }
    }
    const NameMarks marks = NameMarksOf(in);
    ApplyTimestampToName(name, marks, false, false, "file");
    // A type edited only because editing was forced keeps its own name: the archive open in the
    // browser is the one updated, not a new one named after the base format.
    const editable::EditableTypeState types{s.NonCanonicalEdit, in.rarAvailable,
                                            s.RarAsCustom == 1};
    // Comes after the ending and the timestamp, because it replaces the whole name they made.
    if (in.updatingOpenArchive && editable::IsForcedEditType(in.openArchive, types))
        name = in.openArchive;

    // Action.
    static const char* kActions[] = {"a", "a", "u", "u -up1q1r0x1y2z1w2", "u -up0q0r2x1y2z1w2"};
    // Choices 0 and 1 both run "a", but only 0 means a new archive whose name is made free below.
    // An index outside the table also adds.
    const int fun = c.Index("ComboBox7zFun");
    const std::string action = fun >= 0 && fun < 5 ? kActions[fun] : "a";
    const VolumeSize volume = VolumeSizeOfChoice(
        c.Index("cbSplit"), std::to_string(c.Value("SpinEditSplit")), c.Index("ComboBoxSplit"));
    // With volumes the first volume's name has to be free too, hence the other rule when a split
    // is chosen.
    if (fun == 0)
        out.NameRule = FreeNewArchiveName(
            in, name, c.Index("cbSplit") == 0 ? FreeNameRule::Unique : FreeNameRule::UniqueSplit);

    // Solid.
    std::string solid;
    if (word == "7z" || word == "xz") {
        static const char* kSolid[] = {"off", "1m",   "2m",   "4m",   "8m", "16m", "32m",
                                       "64m", "128m", "256m", "512m", "1g", "2g",  "4g",
                                       "8g",  "16g",  "32g",  "64g",  "on", "e"};
        const int index = c.Index("ComboBox7zSolid");
        // An index outside the table leaves the switch out: index 11 gives -ms=1g, index 20 gives
        // nothing.
        if (index >= 0 && index < 20) solid = std::string("-ms=") + kSolid[index];
        // Sorting by type helps only where files share a block, so it is not added when solid mode
        // is off.
        if (word == "7z" && c.Checked("CheckBoxSolidExtension") && !solid.empty() &&
            solid != "-ms=off")
            solid += " -mqs=on";
        if (tag == "16" && word == "xz") solid.clear();
    }
    // Also set when an item being edited is still open, since 7z skips files open for writing
    // without it.
    const std::string ssw = c.Checked("CheckBox7zOF") || in.editedItemOpen ? "-ssw" : "";
    std::string snoi, snon;
    if (word == "tar" && !oldSyntax) {
        if (c.Checked("CheckBoxsnoi")) snoi = "-snoi";
        if (c.Checked("CheckBoxsnon")) snon = "-snon";
    }
    static const char* kCharsets[] = {"-sccUTF-8", "-sccWIN", "-sccDOS"};
    const std::string charset =
        s.SevenZipConsoleCharset < 3 ? kCharsets[s.SevenZipConsoleCharset] : "";

    // Password: "-p" alone; the password reaches 7z on its standard input.
    std::string passwordPart, header;
    out.StdinText.clear();
    out.InteractivePassword = false;
    if (!in.password.empty() || !in.keyfile.empty()) {
        std::string secret;
        // The secret goes to StdinText and not to the command, where a list of running processes
        // would show it. If it cannot be read, nothing is built.
        if (!ReadPasswordSecret(in, secret)) return -1;
        passwordPart = "-p";
        out.StdinText = secret;
        if (in.encryptNames && word == "7z") header = "-mhe=on";
    }
    // This wins over the password gathered above: the stored text is dropped, because 7z asks at
    // the console and the user types the answer.
    if (s.ConsolePassword == 1) {
        passwordPart = "-p";
        out.StdinText.clear();
        out.InteractivePassword = true;
        header = s.EncryptNames == 1 && word == "7z" ? "-mhe=on" : "";
    }

    // A cipher method means nothing to 7z without a password to use it with.
    std::string cipher;
    // Zip names its cipher for the first choice, 7z for the choices after the first; otherwise 7z
    // keeps its default for the format.
    if (!c.Hidden("ComboBox7zalgo") && !passwordPart.empty()) {
        const int kind = c.Index("ComboBox7zalgo");
        if (word == "zip" && kind == 0) cipher = "-mem=AES256";
        if (word == "7z" && kind > 0) cipher = "-mem=" + GetEncryptionMethodSwitch(kind);
    }
    std::string mail;
    if (c.Enabled("CheckBoxMailAdd") && c.Checked("CheckBoxMailAdd"))
        mail = c.Checked("CheckBoxMailKeep") ? "-seml" : "-seml.";
    if (!volume.valid) {
        Warn(in, InputText(in, kTextInvalidCustomSize,
                           "Invalid custom size, please correct it in a numerical value"));
        return -1;
    }
    // The module goes by its full path: 7-Zip looks for a bare name beside its own program only.
    std::string sfxModule;
    // Reset first, as the command object may come from an earlier build; only a module found below
    // that runs here sets it.
    out.MakeExecutable = false;
    if (sfx) {
        const int index = c.Index("RadioGroup7zSFX");
        if (index >= 0 && index < 3) {
            const SfxModule module = FindSfxModule(in.tools, index);
            if (module.path.empty()) {
                ShowError(in, SfxModuleMissingText(module));
                return -1;
            }
            sfxModule = "-sfx" + module.path;
            out.MakeExecutable = module.runsHere;
        } else {
            // Without a choice from the three modules, 7z takes its own default one.
            sfxModule = "-sfx";
        }
    }
    std::string type;
    if (word == "7z")
        type = "-t7z";
    else if (word == "bz2")
        type = "-tbzip2";
    else if (word == "gz")
        type = "-tgzip";
    else if (word == "xz")
        type = "-txz";
    else if (word == "wim")
        type = "-twim";
    else if (word == "tar")
        type = "-ttar";
    else if (word == "zip")
        type = "-tzip";

    const bool pax = c.ItemText("ComboBoxTAR") == "pax";
    std::string timestamps;
    if (!oldSyntax) {
        const int precision = c.Index("ComboBoxTARTS");
        if (word == "tar" && pax) {
            static const char* kPax[] = {"-mm=pax -mtp=0", "-mm=pax -mtp=1", "-mm=pax -mtp=3"};
            if (precision >= 0 && precision < 3) timestamps = kPax[precision];
        } else if (word == "zip") {
            static const char* kZip[] = {"-mtp=0", "-mtp=1", "-mtp=0"};
            if (precision >= 0 && precision < 3) timestamps = kZip[precision];
        }
    }

    std::string level;
    Map7zLevelSwitch(level, methodText, c.ItemText("ComboBox7zLevel"));
    std::string method;
    // -mx0 stands for Store in every row of the level table, but Brotli's Fastest gives it as
    // well, which is why the other branch looks at the method again.
    if (level != "-mx0") {
        std::string m = in.sevenZipMethodWord;
        // The Lizard kinds are one method to 7z and differ by the range of their level:
        // Lizard_LIZv1 at Normal becomes -m0=Lizard with -mx24.
        if (m.find("Lizard") != std::string::npos) m = "Lizard";
        if (type == "-t7z") method = "-m0=" + m;
        if (type == "-tzip") method = "-mm=" + m;
    } else {
        // Brotli at level 0 still compresses, so it keeps its name unless the setting says Store;
        // the other methods become a plain copy.
        if (type == "-t7z")
            method = in.sevenZipMethodWord == "Brotli" && s.SevenZipLevel != 0 ? "-m0=Brotli"
                                                                               : "-m0=Copy";
        if (type == "-tzip") method = "-mm=Copy";
    }
    std::string memuse;
    if (word != "tar" && word != "wim" && !oldSyntax) {
        const int option = s.SevenZipMemoryPercent;
        // The option counts in tenths: 5 gives -mmemuse=p50, and a value outside 1 to 9 adds no
        // limit.
        if (option >= 1 && option <= 9) memuse = "-mmemuse=p" + std::to_string(option * 10);
    }
    std::string threads;
    if (OneOf(word, {"7z", "zip", "bz2", "xz"})) {
        // A disabled list says off outright; a method missing from the list below gets no switch
        // and keeps 7z's own choice.
        if (!c.Enabled("ComboBox7zThreads")) {
            threads = "-mmt=off";
        } else if (OneOf(methodText,
                         {"Deflate", "Deflate64", "LZMA", "LZMA2", "BZip2", "Brotli", "FLZMA2",
                          "Lizard_fastLZ4", "Lizard_LIZv1", "Lizard_fastLZ4+Huffman",
                          "Lizard_LIZv1+Huffman", "LZ4", "LZ5", "Zstd"})) {
            static const char* kThreads[] = {"off", "on", "2",  "4",   "8",
                                             "16",  "32", "64", "128", "256"};
            const int index = c.Index("ComboBox7zThreads");
            if (index >= 0 && index < 10) threads = std::string("-mmt=") + kThreads[index];
        }
    }
    std::string passes;
    if (OneOf(methodText, {"Deflate", "Deflate64", "BZip2"}))
        passes = "-mpass=" + c.ItemText("ComboBox7zPasses");
    std::string wordSize;
    if (type != "-tbzip2" && !OneOf(method, {"-m0=BZip2", "-mm=BZip2", "-m0=PPMd"}) &&
        level != "-mx0" && c.Enabled("ComboBox7zWord"))
        wordSize = "-mfb=" + c.ItemText("ComboBox7zWord");
    // PPMd reads the same list as its model order. This stands after the general case because PPMd
    // in a zip has been given -mfb there, which must be replaced.
    if (method == "-m0=PPMd" || method == "-mm=PPMd")
        wordSize = "-mo=" + c.ItemText("ComboBox7zWord");
    std::string dictionary;
    if (level != "-mx0" && c.Enabled("ComboBox7zDictionary")) {
        std::string d = c.ItemText("ComboBox7zDictionary");
        // Takes off the three characters of the unit: a text such as "64 MB" leaves 64. A shorter
        // text leaves nothing.
        d = d.size() > 3 ? d.substr(0, d.size() - 3) : std::string();
        const bool above0 = c.Index("ComboBox7zDictionary") > 0;
        // Starts with kilobytes, and the tests after it override one another in turn, so their
        // order counts. For LZMA the first entry of the list stays in kilobytes and the later ones
        // are in megabytes: 64 at index 0 gives -md=64k, 16 further down gives -md=16m.
        dictionary = "-md=" + d + "k";
        if (method == "-m0=PPMd" || method == "-mm=PPMd") dictionary = "-mmem=" + d + "m";
        if (OneOf(method, {"-m0=LZMA", "-mm=LZMA", "-m0=LZMA2", "-mm=LZMA2", "-m0=FLZMA2"}) &&
            above0)
            dictionary = "-md=" + d + "m";
        if (method == "-mm=Deflate" || method == "-mm=Deflate64") dictionary.clear();
        // Xz is told by its type, because the method switch is filled only for 7z and zip and is
        // empty here.
        if (type == "-txz" && above0) dictionary = "-md=" + d + "m";
        if (type == "-tzip" && method == "-mm=XZ" && above0) dictionary = "-md=" + d + "m";
        if (type == "-tgzip") dictionary.clear();
        if (type == "-t7z" && (method == "-m0=Deflate" || method == "-m0=Deflate64"))
            dictionary.clear();
    }
    std::string codePage;
    if (word == "zip") {
        if (s.ZipNameCharset == 1)
            codePage = "-mcu=on";
        else if (s.ZipNameCharset == 2)
            codePage = "-mcl=on";
        else if (s.ZipNameCharset == 3 && !s.ZipCustomCodePage.empty())
            codePage = "-mcp=" + s.ZipCustomCodePage;
    }
    static const char* kPaths[] = {"", "-spf2", "-spf"};
    // The same index goes to CollectSevenZipItems, so that StoredName builds exclusions the way 7z
    // stores the names: 1 is -spf2, 2 is -spf. A change in this table needs the same change there.
    const int pathsMode = c.Index("ComboBox7zPaths");
    const std::string paths = pathsMode >= 0 && pathsMode < 3 ? kPaths[pathsMode] : "";
    std::string sni, sns, snh, snl;
    if (word == "wim") {
        if (c.Checked("CheckBoxsni")) sni = "-sni";
        sns = c.Checked("CheckBoxsns") ? "-sns" : "-sns-";
    }
    if (!oldSyntax) {
        if (c.Checked("CheckBoxsnh")) snh = "-snh";
        if (c.Checked("CheckBoxsnl")) snl = "-snl";
    }

    // The command.
    const ResolvedTool tool = ResolveSevenZip(in.tools);
    // The text gets the tool's command, the words its path; both start from nothing here, so
    // switches added earlier would be lost.
    out.Cmd = tool.command + " " + action + " " + type;
    out.Words.clear();
    out.WordIsPath.clear();
    out.AddWord(tool.path);
    // Split because an action can be two arguments, as "u -up1q1r0x1y2z1w2" is.
    for (std::string& w : platform::SplitCommandWords(action + " " + type, false))
        out.AddWord(w);
    // Adds a switch to both forms and skips an empty one. It splits at blanks, so a part with a
    // path in it goes in by AddWord as one whole word instead.
    const auto add = [&](const std::string& text) {
        if (text.empty()) return;
        out.Cmd += " " + text;
        for (std::string& w : platform::SplitCommandWords(text, false))
            out.AddWord(w);
    };
    add(timestamps);
    add(method);
    add(threads);
    add(memuse);
    add(level);
    add(dictionary);
    add(wordSize);
    add(passes);
    add(solid);
    add(ssw);
    add(snoi);
    add(snon);
    add(charset);
    add(codePage);
    if (!passwordPart.empty()) {
        add(passwordPart);
        add(header);
    }
    add(cipher);
    // Quiet or not, 7-Zip's errors ("errno=28 : No space left on device") reach the report.
    add(s.SevenZipQuietLog == 1 ? "-bb0 -bse1 -bsp2" : "-bb1 -bse1 -bsp2");
    add(mail);
    if (!sfxModule.empty()) {
        out.Cmd += " " + QuoteForCommandLine(CopyCommandText(GuardFileName(sfxModule, 0)));
        out.AddWord(sfxModule, true);
    }
    if (volume.bytes != 0) add("-v" + std::to_string(volume.bytes));
    add(s.SevenZipOtherOptions);
    const WorkDirSwitch work = GetWorkDirSwitch(s.WorkingDirectoryMode, name, s.CustomWorkFolder);
    if (!work.text.empty()) {
        out.Cmd += " " + work.text;
        out.AddWord(work.word, true);
    }
    add(paths);
    add(sni);
    add(sns);
    add(snh);
    add(snl);
    if (s.SevenZipTimeFromNewest == 1) add("-stl");
    if (s.SevenZipKeepAccessTime == 1 && !oldSyntax) add("-ssp");
    const bool allTimes = c.Checked("cbtimecreated");
    if (allTimes && word == "7z") add("-mtc=on -mta=on");
    if (allTimes && word == "tar" && pax) add("-mtc=on -mta=on");
    if (allTimes && word == "zip") add(oldSyntax ? "-mtc=on" : "-mtc=on -mta=on");
    // Tests the tags one by one instead of the old-syntax flag, because "21" does get this switch.
    if (s.SevenZipExcludeEmptyFolders == 1 && tag != "17" && tag != "16") add("-xtd");

    SevenZipItems items;
    // Called before the archive name is added, since its result decides on -spd and supplies the
    // links noted below.
    if (CollectSevenZipItems(in, inputs, pathsMode, items) != 0) return -1;
    if (items.wildcard) add("-spd");
    // This system's module writes a stored link as an empty file: the run asks first.
    out.EmptiedLinkCount = 0;
    out.EmptiedLinks.clear();
    // Matters only when links are stored as links; without -snl 7z archives what they point to.
    if (out.MakeExecutable && !snl.empty()) {
        out.EmptiedLinkCount = items.linkCount;
        out.EmptiedLinks = items.links;
    }

    out.OutPath = name;
    // With volumes the file that appears is the first one: a.7z becomes a.7z.001 here, while the
    // command keeps a.7z and 7z adds the numbers.
    if (volume.bytes != 0) out.OutPath += ".001";
    out.Cmd += " " + GuardedPath(name);
    out.AddWord(name, true);
    // 7z gives a name without an ending the one of its format; a trailing dot stops that, so the
    // open archive is updated and no second one is made beside it. This has to follow the name
    // directly, because it extends the last word. OutPath keeps the name without the dot.
    if (in.updatingOpenArchive && c.Checked("CheckBoxForceEdit") &&
        WithoutShortExtension(in.openArchive) == in.openArchive) {
        out.Cmd += ".";
        out.Words.back() += ".";
    }
    const bool tarPipe = s.TarPipe == 1 && in.tarPipeOffered && c.Checked("CheckBoxTarBefore");
    // Comes last because it measures the command built so far against the limit: a switch added
    // after it would not be counted.
    if (AppendSevenZipItems(in, items, true, tarPipe ? "-si" : "", out) != 0) return -1;
    out.JobId = extract::MakeJobId("7Z");
    return out.Cmd.empty() ? -1 : 0;
}

} // namespace create
