/*
 * Turns a rename command into new names for the marked rows and carries them out, on disk or
 * inside an archive. RenameItems checks that the listing can be renamed, then the typed or the
 * batch branch asks its questions, gathers the items and hands VisitItems a function that names
 * and renames one item. On disk each rename is a system call; in an archive it goes through
 * ArchiveRenames, which runs it at once or keeps it for one joint pass. The set of archive names
 * is updated after each accepted rename, so later items see the names as they will be. The listing
 * is read again at the end, because its rows still hold the old names.
 */
#include "app/filetools/RenameCommands.h"

#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/BrowserListInput.h"
#include "app/jobpages/ArchivePasswords.h"
#include "browser/ArchiveRename.h"
#include "browser/BatchRename.h"
#include "browser/FileClipboard.h"
#include "config/RenderingStyle.h"
#include "create/ArchiveChangeCheck.h"
#include "create/CreateNames.h"
#include "create/TarEntryRewrite.h"
#include "extract/ArchiveRewrite.h"
#include "extract/ExtractEntryRules.h"
#include "listing/ListingRunner.h"
#include "options/UnitPW.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/RunJournal.h"
#include "tools/ArchiveDeletion.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace {

namespace col = listing::column;
constexpr const char* kCrLf = "\r\n";

// Texts of the rename commands.
enum RenameText : int {
    kTextFilesOnly = 304,
    kTextOverwriteInArchive = 313,
    kTextInvalidPath = 683,
    kTextInvalidName = 1017,
    kTextObjects = 1082,
    kTextNameRules = 1127,
    kTextNameRulesOnDisk = 1275,
    kTextRename = 1152,
    kTextUpdateFailed = 848,
    kTextUnsafeCommand = 684,
    kTextNotSupported = 312,
};

// One item to rename, taken from the listing before anything changes.
struct Item {
    size_t row = 0;
    std::string name;
    std::string path; // without a trailing separator
    bool folder = false;
};

// "/a/b//" becomes "/a/b", while "/" stays as it is because the last character is never removed.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Other archive backends answer false here and would be treated like files on disk, so RenameItems
// has to turn them away before the helpers below are used.
bool InArchive(TFormKivch& form) {
    return form.state.BackendKey == "UN7Z";
}

// The marked rows in listing order; folders are left out when only files are renamed.
std::vector<Item> ItemsToRename(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    const bool filesOnly = form.state.settings.RenameFilesOnly == 1;
    const bool archive = InArchive(form);
    std::vector<Item> items;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        Item item;
        item.row = row;
        item.name = std::string(grid.NamePart(row));
        item.path = grid.Cell(row, col::kPath);
        // Inside an archive only the listing can tell a folder; on disk the file system is asked.
        item.folder = archive ? grid.IsFolderRow(row) : DirExistsLoose(item.path);
        if (!archive || item.path.size() > 1) item.path = WithoutTrailingSlash(item.path);
        if (item.folder && filesOnly) continue;
        items.push_back(std::move(item));
    }
    return items;
}

// The set is a copy taken before the renames. The callers remove the old name and add the new one
// themselves as they go.
std::unordered_set<std::string> ArchiveNames(TFormKivch& form) {
    return browser::ArchiveEntryNames(form.state.listing.StringGridArchive);
}

bool Ask(TFormKivch& form, const std::string& caption, const std::string& prompt,
         const std::string& warning, std::string& value) {
    // value works both ways: it holds the text the caller starts with and then what was typed. A
    // false result ends the command in every caller.
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    context.moveItems = [&form] { MoveItemsTo(form, ""); };
    return ShowInputDialog(*form.windows.FormInput, form.state.language, context, caption, prompt,
                           warning, value, false);
}

void WarnInvalidInput(TFormKivch& form, const std::string& input) {
    form.windows.FormDlg->ShowWarningMessage("\"" + VisibleName(input) + "\" " + kCrLf +
                                             TypedNameRules(form, InArchive(form)));
}

// A part of the new names (empty accepted): the Windows rules inside an archive, this system's
// on disk.
bool IsRefusedNamePart(TFormKivch& form, const std::string& part) {
    return InArchive(form) ? IsInvalidItemNameWhenGiven(part) != 0
                           : IsInvalidNamePartOnDisk(part) != 0;
}

std::string CutTo256(const std::string& text) {
    return text.size() > 256 ? text.substr(0, 256) : text;
}

// The title of the confirmations: "Rename only files" while folders are left out.
std::string ConfirmTitle(TFormKivch& form) {
    return Text(form, form.state.settings.RenameFilesOnly == 1 ? kTextFilesOnly : kTextRename);
}

// Renames one file or folder; the target name is never replaced. A rename the system refuses
// adds a line naming the item, its new name and the system's reason to refused.
void RenameOnDisk(const std::string& from, const std::string& to,
                  std::vector<std::string>& refused) {
    if (platform::RenameNoReplace(from, to) == platform::TransferResult::Done) return;
    // Read straight after the rename, before the string work below can change errno.
    const int error = errno;
    // Only the last part of the target is shown: "/a/new.txt" gives "new.txt". Without a slash,
    // rfind yields npos, and npos + 1 is 0, so the whole text is shown.
    refused.push_back(VisibleName(from) + " -> " + VisibleName(to.substr(to.rfind('/') + 1)) +
                      ": " + std::strerror(error));
}

// One message for the renames the system refused.
void ReportRefusedRenames(TFormKivch& form, const std::vector<std::string>& refused) {
    if (refused.empty() || !form.state.flags.MainWindowActive) return;
    std::string message = "Not renamed:";
    for (const std::string& line : refused)
        message += "\n" + line;
    form.windows.FormDlg->ShowWarningMessage(message);
}

// The visit of the items: the caption shows the progress; leaving the location or closing the
// window stops it. rename gives an item its new name and returns false to stop everything.
void VisitItems(TFormKivch& form, const std::vector<Item>& items, const std::string& captionHead,
                const std::function<bool(const Item&, size_t n, ArchiveRenames& renames)>& rename) {
    // Kept as a copy, since the browser may move elsewhere during the visit and each step compares
    // against the place where it began.
    const std::string location = form.browserView->Location();
    // The renames inside a staged TAR are one change of its compressed archive.
    OpenArchiveChange change(form);
    // Leaving here needs no cleanup: the caption, the busy state and ListToolRunning have not been
    // touched yet.
    if (InArchive(form) && !change.Begin()) return;
    // The renames go straight into a staged TAR's archive, together.
    ArchiveRenames renames(form, location, change.WriteThrough(), items.size());
    const QString caption = form.windowTitle();
    // While the visit runs, scripted steps wait for its end as for the other long list runs.
    const bool wasRunning = std::exchange(form.state.ListToolRunning, true);
    form.browserView->BeginBusy();
    size_t n = 0;
    bool invalid = false;
    for (const Item& item : items) {
        // Checked before each item because processEvents at the end of the previous step lets the
        // user browse away or close the window.
        if (form.browserView->Location() != location || !form.state.flags.MainWindowActive) break;
        ++n;
        form.setWindowTitle(QString::fromStdString(captionHead + " (" + std::to_string(n) + "/" +
                                                   std::to_string(items.size()) + ") " + item.name +
                                                   "..."));
        // The busy state ends and the caption returns before the message is shown. The invalid
        // flag then keeps the common ending from calling EndBusy a second time.
        if (IsUncarriableName(item.path) != 0) {
            form.browserView->EndBusy();
            form.setWindowTitle(caption);
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidPath) + " " +
                                                     VisibleName(item.path));
            invalid = true;
            break;
        }
        if (!rename(item, n, renames)) break;
        QApplication::processEvents();
    }
    // Kept renames are carried out only now, and only if the visit still stands at its starting
    // place; otherwise they are dropped. After a stop at an invalid path, the renames kept before
    // it still run.
    if (form.browserView->Location() == location && form.state.flags.MainWindowActive)
        renames.Finish();
    if (!invalid) {
        form.browserView->EndBusy();
        form.setWindowTitle(caption);
    }
    // The earlier value is put back instead of false, so a run that was already under way stays
    // marked as running.
    form.state.ListToolRunning = wasRunning;
    // Follows renames.Finish, whose writes belong to this change, and comes before the listing is
    // read again. It is reached however the loop ended.
    change.Finish();
    if (!form.state.flags.MainWindowActive) return;
    if (InArchive(form))
        Verbs(form).RelistCurrentArchive();
    else
        form.browserView->ReloadLocation();
}

void RenameToTypedName(TFormKivch& form, int count, const std::string& summary) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    // The typed name starts from the current row, whose extension also decides below whether the
    // user changed the extension. Row 0 is the header and stands for no current row.
    const size_t current = ListingCurrentRow(form);
    if (current == 0) return;
    const bool currentFolder = grid.IsFolderRow(current);
    const std::string currentName = std::string(grid.NamePart(current));
    const std::string currentExt = browser::SplitNameForRename(currentName, currentFolder).ext;

    std::string typed = currentName;
    const std::string rules = TypedNameRules(form, InArchive(form));
    if (!Ask(form, Text(form, kTextRename), rules, "", typed)) return;
    if (IsInvalidTypedName(typed, InArchive(form)) != 0) {
        form.windows.FormDlg->ShowWarningMessage("\"" + VisibleName(typed) + "\" " +
                                                 Text(form, kTextInvalidName) + kCrLf + rules);
        return;
    }
    // A single item was named by hand and needs no second question; several are confirmed with
    // their number and summary.
    if (count > 1 &&
        form.windows.FormDlg->AskWarningYesNo(
            ConfirmTitle(form) + kCrLf + kCrLf + typed + kCrLf + kCrLf + std::to_string(count) +
            " " + Text(form, kTextObjects) + ":" + kCrLf + summary) != mrYes)
        return;
    // The extension typed is compared with the current file's. With "a.txt" current, typing "b.md"
    // gives all renamed files the new extension, while "b.txt" lets each file keep its own. A
    // current folder has no extension to compare, so the files keep theirs too.
    std::string base = typed;
    std::string commonExt;
    bool extChanged = false;
    if (!currentFolder) {
        const browser::NameParts parts = browser::SplitNameForRename(typed, false);
        base = parts.base;
        if (parts.ext != currentExt) {
            commonExt = parts.ext;
            // A flag of its own is needed because an empty commonExt is a valid choice: the user
            // may have removed the extension.
            extChanged = true;
        }
    }
    const std::vector<Item> items = ItemsToRename(form);
    const bool archive = InArchive(form);
    const size_t selected = size_t(count);
    // The n-th item's new name: the typed one, or with several items the numbered one.
    const auto newNameOf = [&](const Item& item, size_t n) {
        std::string ext;
        if (!item.folder)
            ext = extChanged ? commonExt : browser::SplitNameForRename(item.name, false).ext;
        return selected == 1 ? typed : browser::NumberedRename(base, ext, n, selected);
    };
    const listing::ArchivePathList& all = form.state.listing.StringGridArchive;
    std::unordered_set<std::string> names;
    if (archive) {
        // Filled for archives only. On disk no set is needed, since the rename itself refuses a
        // taken name.
        names = ArchiveNames(form);
        // Asked once, before anything changes, whichever of the new names is taken: with
        // several items, the numbered names are the ones given.
        for (size_t i = 0; i < items.size(); ++i) {
            // VisitItems counts from 1, so i + 1 foretells the same numbered name that the visit
            // will give this item.
            const std::string target =
                browser::FolderPartOf(items[i].path) + newNameOf(items[i], i + 1);
            // An item that keeps its own path would find itself in the set; that is no clash.
            if (target == items[i].path || names.count(target) == 0) continue;
            if (form.windows.FormDlg->AskInfoYesNo(Text(form, kTextOverwriteInArchive)) != mrYes)
                return;
            break;
        }
    }
    std::vector<std::string> refused;
    VisitItems(form, items, Text(form, kTextRename),
               [&](const Item& item, size_t n, ArchiveRenames& renames) {
                   const std::string newName = newNameOf(item, n);
                   // Nothing to do for this item, but true lets the visit go on with the next one.
                   if (newName == item.name) return true;
                   std::string target = browser::FolderPartOf(item.path) + newName;
                   if (!archive) {
                       RenameOnDisk(item.path, target, refused);
                       return true;
                   }
                   // A folder of that name is never deleted to make room: the entry takes a free
                   // name.
                   const bool folderTaken =
                       names.count(target) != 0 && browser::IsArchiveFolder(all, target);
                   // The search looks only at names, which holds the results of earlier renames in
                   // this run, so two items cannot be given the same free name.
                   if (folderTaken)
                       target = create::FirstFreeName(target, [&](const std::string& candidate) {
                           return names.count(candidate) != 0;
                       });
                   // Replacing is left for a taken name that is not a folder. The question before
                   // the visit covered such names, so none is asked here.
                   const bool replace = !folderTaken && names.count(target) != 0;
                   // The set changes only on success. After "a" becomes "b", the name "a" is free
                   // for a later item and "b" is taken. For a kept rename, 0 means noted, not yet
                   // written.
                   if (renames.Rename({item.path, target, replace}) == 0) {
                       names.erase(item.path);
                       names.insert(target);
                   }
                   return true;
               });
    ReportRefusedRenames(form, refused);
}

// Asks the parameters of a batch kind; false when the command ends (cancelled or invalid).
bool AskBatchParameters(TFormKivch& form, const std::string& kind, browser::BatchRenameParams& p,
                        std::string& description) {
    const auto text = [&form](int number) { return Text(form, number); };
    const std::string rules = TypedNameRules(form, InArchive(form));
    if (kind == "uppercase" || kind == "lowercase") {
        description = kind == "uppercase" ? text(417) : text(392);
        // Only the description shown to the user is changed here. The unsigned char parameter
        // matters: toupper and tolower are undefined for negative values, which plain char can
        // give for bytes above 127.
        std::transform(description.begin(), description.end(), description.begin(),
                       [&kind](unsigned char c) {
                           return char(kind == "uppercase" ? std::toupper(c) : std::tolower(c));
                       });
        return true;
    }
    if (kind == "timestamp") {
        description = text(815);
        return true;
    }
    if (kind == "123") {
        description = "1, 2, 3...";
        return true;
    }
    if (kind == "dirappend" || kind == "dirprepend") {
        description = text(kind == "dirappend" ? 339 : 348);
        // With no current row, max turns 0 into 1, so the sample is built from the first listed
        // item.
        const std::string folder = browser::FolderPartOf(
            WithoutTrailingSlash(RowPath(form, std::max<size_t>(ListingCurrentRow(form), 1))));
        // The sample appears only when the folder part is longer than three characters:
        // "/home/x.txt" gives "/home/" and the sample "home - xxx" or "xxx - home", while "/a/"
        // gives none.
        if (folder.size() > 3) {
            std::string name = WithoutTrailingSlash(folder);
            name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
            description += std::string(kCrLf) + kCrLf +
                           (kind == "dirappend" ? "xxx - " + name : name + " - xxx");
        }
        return true;
    }
    if (kind == "cutlen") {
        std::string value;
        if (!Ask(form, text(256), "", text(257), value)) return false;
        int length = 0;
        if (!browser::ParseWholeNumber(value, length)) {
            WarnInvalidInput(form, value);
            return false;
        }
        // An out-of-range length is moved to the nearest limit, not refused: 2 becomes 4 and 300
        // becomes 255. The confirmation shows the limited number.
        p.count = std::clamp(length, 4, 255);
        description = text(256) + kCrLf + kCrLf + std::to_string(p.count);
        return true;
    }
    if (kind == "keepascii") {
        std::string value;
        if (!Ask(form, text(265), text(265), text(391), value)) return false;
        // An empty text passes this test, so leaving the field blank is accepted.
        if (IsRefusedNamePart(form, value)) {
            WarnInvalidInput(form, value);
            return false;
        }
        p.text = CutTo256(value);
        description = text(265) + (p.text.empty() ? "" : " -> " + p.text);
        return true;
    }
    if (kind == "extension") {
        std::string value;
        if (!Ask(form, text(394), rules, text(418), value)) return false;
        if (IsRefusedNamePart(form, value)) {
            WarnInvalidInput(form, value);
            return false;
        }
        value = CutTo256(value);
        // Just one leading dot is dropped, so ".jpg" and "jpg" mean the same, while "..gz" still
        // leaves ".gz".
        if (!value.empty() && value.front() == '.') value.erase(0, 1);
        p.text = value;
        description = text(394) + " (" + value + ")";
        return true;
    }
    if (kind == "replace" || kind == "replacecase") {
        const std::string suffix = kind == "replacecase" ? " " + text(381) : "";
        std::string from;
        if (!Ask(form, text(397) + suffix, rules, text(393), from)) return false;
        // A text searched for in the names there are: any text a name can hold.
        if (from.empty() || IsInvalidNamePartOnDisk(from) != 0) {
            WarnInvalidInput(form, from);
            return false;
        }
        std::string to;
        if (!Ask(form, text(395) + suffix, rules, text(391), to)) return false;
        // Unlike the text searched for, the replacement may be empty. It becomes part of the new
        // names, so it follows the rules of the place where they will live.
        if (IsRefusedNamePart(form, to)) {
            WarnInvalidInput(form, to);
            return false;
        }
        p.text = CutTo256(from);
        p.replacement = CutTo256(to);
        description = text(395) + suffix + kCrLf + kCrLf + p.text + " -> " + p.replacement;
        return true;
    }
    if (kind == "add" || kind == "delete") {
        std::string first;
        if (kind == "add") {
            if (!Ask(form, text(410), rules, "", first)) return false;
            // Emptiness is tested separately because IsRefusedNamePart accepts an empty text, and
            // adding nothing is no rename.
            if (first.empty() || IsRefusedNamePart(form, first)) {
                WarnInvalidInput(form, first);
                return false;
            }
            p.text = CutTo256(first);
        } else {
            if (!Ask(form, text(396), "", "", first)) return false;
            int count = 0;
            if (!browser::ParseWholeNumber(first, count)) {
                WarnInvalidInput(form, first);
                return false;
            }
            // Zero or less ends the command without a message; larger counts are capped at 256 on
            // the next line.
            if (count < 1) return false;
            p.count = std::min(count, 256);
        }
        std::string position;
        if (!Ask(form, text(398), "", text(kind == "add" ? 389 : 390), position)) return false;
        if (!browser::ParseRenamePosition(position, p.position)) {
            WarnInvalidInput(form, position);
            return false;
        }
        description = kind == "add"
                          ? text(382) + kCrLf + kCrLf + p.text + " / " + position
                          : text(387) + kCrLf + kCrLf + std::to_string(p.count) + " / " + position;
        return true;
    }
    // A kind with no branch above ends here, and false makes RenameByKind stop before anything is
    // asked or changed.
    return false;
}

void RenameByKind(TFormKivch& form, const std::string& kind, int count,
                  const std::string& summary) {
    browser::BatchRenameParams params;
    std::string description;
    // The parameters come first because the confirmation below quotes them in its description.
    if (!AskBatchParameters(form, kind, params, description)) return;
    if (count > 1 &&
        form.windows.FormDlg->AskWarningYesNo(
            ConfirmTitle(form) + " | " + description + kCrLf + kCrLf + std::to_string(count) + " " +
            Text(form, kTextObjects) + ":" + kCrLf + summary) != mrYes)
        return;
    const listing::ListingGrid& grid = form.browserView->Grid();
    // The width follows all listed rows, not just the marked ones, because each item is passed on
    // with its listing row. The header is subtracted, so a grid of 101 rows counts as 100.
    params.digits = browser::DigitsOf(grid.RowCount() - 1, 6);
    const int32_t stampStyle = form.state.settings.TimestampStyle;
    // Holds the style by value, so the whole batch is stamped in one style even if the setting
    // changes during the visit.
    params.stamp = [stampStyle](const std::string& name, bool folder) {
        create::NameMarks marks;
        marks.stampOn = true;
        marks.stampStyle = stampStyle;
        marks.batchRename = true;
        std::string stamped = name;
        create::ApplyTimestampToName(stamped, marks, false, true, folder ? "folder" : "file");
        return stamped;
    };
    const std::vector<Item> items = ItemsToRename(form);
    const bool archive = InArchive(form);
    std::unordered_set<std::string> names;
    if (archive) names = ArchiveNames(form);
    const bool caseKind = kind == "uppercase" || kind == "lowercase";
    std::vector<std::string> refused;
    VisitItems(form, items, Text(form, kTextRename) + " " + description,
               [&](const Item& item, size_t, ArchiveRenames& renames) {
                   browser::RenameItem subject{item.name, item.folder,
                                               browser::FolderPartOf(item.path), item.row};
                   const std::string newName = browser::BatchNewName(kind, params, subject);
                   std::string target = subject.folderPath + newName;
                   if (target == item.path) return true;
                   if (!archive) {
                       // A case change on a system whose names differ by case needs no free
                       // name: the rename itself refuses a name that is taken.
                       if (!caseKind) create::MakeUniqueName(target);
                       RenameOnDisk(item.path, target, refused);
                       return true;
                   }
                   // Inside the archive no entry is replaced: a taken name becomes a free one.
                   target = create::FirstFreeName(target, [&](const std::string& candidate) {
                       return candidate != item.path && names.count(candidate) != 0;
                   });
                   if (target == item.path) return true;
                   if (renames.Rename({item.path, target, false}) == 0) {
                       // As in the typed rename, the set follows accepted renames, so the next
                       // item is checked against the names as they will stand.
                       names.erase(item.path);
                       names.insert(target);
                   }
                   return true;
               });
    ReportRefusedRenames(form, refused);
}

// Whether Rar.exe renames in this archive (a RAR one, with Rar.exe set up as custom program).
bool RenamesWithRar(TFormKivch& form, const std::string& archive, std::string* rarProgram) {
    const auto* customProgram = form.designed.Get<QLineEdit>("EditNameCustom");
    const std::string program = customProgram ? customProgram->text().toStdString() : "";
    // The program path is handed out whatever the answer is; a caller that needs only the answer
    // passes null.
    if (rarProgram) *rarProgram = program;
    // A configured path counts as installed only if this process may execute it.
    const bool rarInstalled = !program.empty() && ::access(program.c_str(), X_OK) == 0;
    return browser::UsesRarForRename(archive, rarInstalled, form.state.settings.RarAsCustom == 1);
}

// The refusal of an archive whose entries cannot be renamed (text 848, or a name with no room for
// 7-Zip's temporary), before anything is asked.
bool CheckRenamable(TFormKivch& form, const std::string& archive) {
    DeletionContext context = MakeDeletionContext(form);
    return CheckEntriesEditable(context, form.state.BackendKey, archive,
                                form.state.settings.NonCanonicalEdit == 1,
                                RenamesWithRar(form, archive, nullptr));
}

void ToggleRenameFilesOnly(TFormKivch& form) {
    SetRenameFilesOnly(form, form.state.settings.RenameFilesOnly == 1 ? 0 : 1);
}

} // namespace

void RenameItems(TFormKivch& form, const std::string& kind) {
    if (!browser::IsRenameKind(kind) || form.browserView == nullptr) return;
    // Marks, dialogs and renames all come after these checks, so an unsuitable place ends the
    // command without a change.
    if (!InFileBrowser(form) && !InArchive(form)) {
        // Entries are renamed by the 7z family only; another archive says so.
        if (!form.state.BackendKey.empty())
            form.windows.FormDlg->ShowInfoMessage(Text(form, kTextNotSupported));
        return;
    }
    if (form.browserView->IsComputerView()) return;
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (grid.RowCount() < 2 || grid.NamePart(1).empty()) return;
    int count = 0;
    std::string summary;
    if (GetSelectionSummary(form, count, summary) != 0 || count < 1) return;
    // Tested before the new name is asked for, so the user does not type one for an archive that
    // cannot take it.
    if (InArchive(form) &&
        (!OpenArchiveTakesChanges(form) || !CheckRenamable(form, form.browserView->Location())))
        return;
    if (kind == "rename")
        RenameToTypedName(form, count, summary);
    else
        RenameByKind(form, kind, count, summary);
}

namespace {

// Renames entries inside archive; several only where the archive is a TAR (its one pass takes
// them together: no archiver's line renames several entries at once).
int RenameEntriesInArchive(TFormKivch& form, const std::string& archive,
                           const std::vector<EntryRename>& renames,
                           create::TarWriteThrough* through) {
    // The result is 0 when the renames are done, -1 when a check refuses them before the change
    // begins, 2 for a failed change, and otherwise the code of the tool's run.
    if (renames.empty()) return -1;
    const std::string& from = renames.front().from;
    AppState& state = form.state;
    const Settings& settings = state.settings;
    DeletionContext context = MakeDeletionContext(form);
    browser::ArchiveRenameInputs in;
    // An archive reached through a link changes at its target; the link stays.
    in.archive = platform::FileBehindLinks(archive);
    in.rarPath = RenamesWithRar(form, archive, &in.rarProgram);
    // RenameItems has already asked this, but RenameInArchive is also open to other callers, so
    // the check is repeated here.
    if (!CheckEntriesEditable(context, state.BackendKey, archive, settings.NonCanonicalEdit == 1,
                              in.rarPath))
        return -1;
    in.tools.BinFolder = state.folders.BinFolder;
    in.tools.ProgramFolder = state.folders.ProgramFolder;
    in.tools.UseSystem7z = settings.UseSystem7z;
    in.tools.SevenZipAlias = settings.SevenZipAlias;
    // Without this box on the form, the field keeps its default.
    if (const auto* modTime = form.designed.Get<QComboBox>("cbRARlastmodtime"))
        in.rarLastModTime = modTime->currentIndex();
    in.archiveTimeFromNewest = settings.SevenZipTimeFromNewest == 1;
    in.keepAccessTime = settings.SevenZipKeepAccessTime == 1;
    SetSevenZipSyntaxTag(settings.SevenZipSyntaxLevel, in.syntaxTag);
    in.editNonCanonical = settings.NonCanonicalEdit == 1;
    in.encryptNames = form.windows.FormPW->CheckBoxEncFn->isChecked();
    in.archiveFormat = state.options.FormatWord;
    if (form.windows.FormPW->HasEntries()) {
        // An unreadable keyfile stops here with its message.
        if (extract::GetEffectivePassword(ExtractInputsFromForm(form, archive), in.secret) != 0)
            return -1;
    }
    browser::ArchiveRenamePlan plan;
    // A plan of commands exists for a single rename only. With several, both commands stay empty
    // and only the TAR branch below can do the work.
    if (renames.size() == 1)
        browser::BuildArchiveRename(in, from, renames.front().to, renames.front().replace, plan);
    // The password is not read again after the plan is built, so its characters are overwritten
    // here.
    in.secret.assign(in.secret.size(), '\0');

    // Both commands are tested before either runs. Otherwise an entry could be deleted to make
    // room for a rename that is then refused.
    for (const std::string* cmd : {&plan.deleteCmd, &plan.renameCmd})
        if (!cmd->empty() &&
            IsUnsafeCommandLine(*cmd, state.processOptions.metacharacterMode) != 0) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextUnsafeCommand) + " " + *cmd);
            return -1;
        }
    // The delete and the rename are one change of the archive's: one writer for both.
    const platform::ArchiveWriter writer(in.archive);
    if (!MayRewriteArchive(writer, *form.windows.FormDlg, false)) {
        plan.stdinText.assign(plan.stdinText.size(), '\0');
        return -1;
    }
    // An exit code already set by an earlier failure is kept; only 0 is replaced.
    const auto failed = [&form](const std::string& words) {
        if (form.state.exitCode == 0) form.state.exitCode = 2;
        form.windows.FormDlg->ShowErrorMessage(words);
        return 2;
    };
    // Describes what the archive should look like afterwards, for the TAR pass and for Settle.
    // Renaming "a" to "b" with replace gives removed "b" and renamed "a" to "b".
    create::ArchiveChangeMade change;
    for (const EntryRename& rename : renames) {
        if (rename.replace) change.removed.push_back(rename.to);
        change.renamed.push_back({rename.from, rename.to});
    }
    create::CheckedArchiveChange checked(archive, ResolveSevenZip(in.tools).path, plan.stdinText,
                                         [] { QApplication::processEvents(); });
    checked.WriteThrough(through);
    std::string why = checked.Begin();
    // A TAR is changed in one pass and needs no archiver command, so success returns here. A
    // failure leaves its reason in why and is reported below.
    if (why.empty() && checked.IsTar()) {
        why = checked.ChangeTar(change);
        if (why.empty()) return 0;
    }
    // Several renames outside a TAR are refused as a whole, since there is no command that could
    // carry them out.
    if (why.empty() && renames.size() != 1) why = "it is no TAR";
    if (!why.empty()) {
        plan.stdinText.assign(plan.stdinText.size(), '\0');
        const std::string what = renames.size() == 1
                                     ? from + " was not renamed"
                                     : std::to_string(renames.size()) + " entries were not renamed";
        return failed(archive + "\r\n\r\n" + what + ": " + why + ".");
    }
    listing::ListingOptions options;
    listing::ArchiverStdinText stdinText;
    listing::ListingRunner run(state.listing, state.listingState, options, stdinText,
                               state.processOptions);
    run.backendKey = state.BackendKey;
    run.hooks.processEvents = [] { QApplication::processEvents(); };
    const auto runOne = [&](const std::string& cmd) {
        // 7z rewrites the archive through "<archive>.tmp", once for each of its runs.
        platform::ArchiverTemporary temporary(
            in.rarPath ? "" : in.archive,
            extract::SevenZipWholeCheck(ResolveSevenZip(in.tools).path, plan.stdinText));
        // Set again for each run, as the runner's copy is overwritten after the run before. The
        // plan keeps its own copy until both commands are through.
        run.stdinText = {plan.stdinText, in.rarPath};
        // Asked before each run, because the archive may have disappeared since the checks or
        // between the two commands.
        if (!ArchiveStillThere(archive, *form.windows.FormDlg)) return -1;
        run.writesInto = PathBeforeDelimiter(archive);
        int code = listing::RunAndCapture(run, cmd);
        run.stdinText.text.assign(run.stdinText.text.size(), '\0');
        // End needs the exit code, so it follows the run. It may show that the archive was
        // replaced although the tool reported an error.
        const platform::TemporaryEnd replaced = temporary.End(code);
        if (const std::string told = extract::ReplacedArchiveText(replaced); !told.empty()) {
            form.windows.FormDlg->ShowWarningMessage(told);
            // The archive holds the whole of what the run wrote: its work is done.
            if (replaced.outcome == platform::TemporaryOutcome::NamedBack) code = 0;
        }
        return code;
    };
    int code = 0;
    // The entry in the way goes first. If that fails the rename is not tried, so the item keeps
    // its old name.
    if (!plan.deleteCmd.empty()) code = runOne(plan.deleteCmd);
    if (code == 0) code = runOne(plan.renameCmd);
    plan.stdinText.assign(plan.stdinText.size(), '\0');
    if (code != 0) {
        if (state.exitCode == 0) state.exitCode = 2;
        // What stood in the tool's way, where its folder tells, rather than a guess.
        const std::string shown = listing::ShownLocation(state.listingState, archive);
        // A specific reason is shown as an error when one can be found; otherwise the general text
        // has to do.
        if (const std::string why = WhyArchiveChangeFailed(shown, archive, run.stalled);
            !why.empty())
            form.windows.FormDlg->ShowErrorMessage(why);
        else
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextUpdateFailed));
    }
    // Whatever the tool said: the archive holds the change exactly, or what it held.
    if (const std::string settled = checked.Settle(change, code != 0); !settled.empty()) {
        failed(archive + "\r\n\r\n" + settled);
        // A tool that reported success still counts as failed when Settle has something to tell. A
        // code that was already non-zero is kept.
        if (code == 0) code = 2;
    }
    return code;
}

} // namespace

int RenameInArchive(TFormKivch& form, const std::string& archive, const std::string& from,
                    const std::string& to, bool replace, create::TarWriteThrough* through) {
    // One rename in the form of a list, so single and joint renames share the same checks and the
    // same ending.
    return RenameEntriesInArchive(form, archive, {{from, to, replace}}, through);
}

// Renames are gathered only when there is a staged TAR to write into and more than one item;
// otherwise each call of Rename acts at once.
ArchiveRenames::ArchiveRenames(TFormKivch& form, std::string archive,
                               create::TarWriteThrough* through, size_t count)
    : form_(form), archive_(std::move(archive)), through_(through),
      together_(through != nullptr && count > 1) {}

int ArchiveRenames::Rename(const EntryRename& rename) {
    if (!together_)
        return RenameInArchive(form_, archive_, rename.from, rename.to, rename.replace, through_);
    // Returning 0 here only says that the rename was noted. The archive stays unchanged until
    // Finish, which the owner must call, or the kept renames are lost.
    kept_.push_back(rename);
    return 0;
}

void ArchiveRenames::Finish() {
    // The list is emptied before any work starts, so a second call of Finish finds nothing to
    // repeat.
    std::vector<EntryRename> kept = std::exchange(kept_, {});
    if (kept.empty()) return;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const EntryRename& rename : kept)
        pairs.emplace_back(rename.from, rename.to);
    // One pass needs renames that do not meet. "a" to "b" with "b" to "c" share "b", so their
    // order matters and they take the loop below.
    if (kept.size() == 1 || create::RenamesTouchDistinctEntries(pairs)) {
        RenameEntriesInArchive(form_, archive_, kept, through_);
        return;
    }
    // Renames that reach each other's entries run one after another, each as its own change.
    for (const EntryRename& rename : kept) {
        RenameInArchive(form_, archive_, rename.from, rename.to, rename.replace);
        QApplication::processEvents();
        // Events are handled between the renames, so the window may have closed; the remaining
        // ones are then left undone.
        if (!form_.state.flags.MainWindowActive) return;
    }
}

std::string TypedNameRules(TFormKivch& form, bool insideArchive) {
    return Text(form, insideArchive ? kTextNameRules : kTextNameRulesOnDisk);
}

void SetRenameFilesOnly(TFormKivch& form, int on) {
    // Any value but 1 is stored as 0, so the tests for 1 elsewhere see a plain on or off. Both
    // menu items are then set alike, whichever of them was used.
    form.state.settings.RenameFilesOnly = on == 1 ? 1 : 0;
    for (const char* name : {"po_rename_filesonly", "pmr_files"})
        if (auto* item = form.designed.Get<QAction>(name)) {
            item->setCheckable(true);
            item->setChecked(on == 1);
        }
}

void CancelClickToRename(TFormKivch& form) {
    // Both the list input and its timer may be missing. Stopping the timer is not enough: the
    // remembered row is reset to -1 too, so no row is left waiting for a rename.
    if (form.listInput == nullptr) return;
    if (form.listInput->Timerrename) form.listInput->Timerrename->stop();
    form.listInput->ClickedRow = -1;
}

namespace {

// F2 renames on the browser page. The key is an item of the menu that never shows, so the
// window carries it; a hidden action takes no key.
void MakeRenameKey(TFormKivch& form) {
    QAction* item = MakeItem(form, "mhrenamef2", SubmenuOf(form, "mhiddennav"), nullptr);
    item->setVisible(true);
    item->setShortcut(QKeySequence(Qt::Key_F2));
    item->setShortcutContext(Qt::WindowShortcut);
    form.addAction(item);
    QObject::connect(item, &QAction::triggered, &form, [&form] {
        // The shortcut works in the whole window, so the visible panel is tested to keep F2 from
        // renaming while another page is shown.
        if (form.browser->PanelOpen->isVisible()) RenameItems(form, "rename");
    });
}

} // namespace

void ConnectRenameCommands(TFormKivch& form) {
    MakeRenameKey(form);
    // Several menu items may share a kind. A new word must be known to IsRenameKind and have a
    // branch in AskBatchParameters, or choosing the item does nothing.
    static constexpr std::pair<const char*, const char*> kItems[] = {
        {"po_rename", "rename"},
        {"pmr_ren", "rename"},
        {"pmrename", "rename"},
        {"po_rename_lowercase", "lowercase"},
        {"pmr_lowercase", "lowercase"},
        {"po_rename_uppercase", "uppercase"},
        {"pmr_uppercase", "uppercase"},
        {"po_rename_timestamp", "timestamp"},
        {"pmr_appendts", "timestamp"},
        {"po_rename_appenddir", "dirappend"},
        {"pmr_appenddirname", "dirappend"},
        {"po_rename_prependdir", "dirprepend"},
        {"pmr_prependdirname", "dirprepend"},
        {"po_rename_123", "123"},
        {"pmr_123", "123"},
        {"po_rename_add", "add"},
        {"pmr_add", "add"},
        {"po_rename_cutlen", "cutlen"},
        {"pmr_cut", "cutlen"},
        {"po_rename_delete", "delete"},
        {"pmr_delete", "delete"},
        {"po_rename_replace", "replace"},
        {"pmr_replace", "replace"},
        {"po_rename_replace_case", "replacecase"},
        {"pmr_replacecase", "replacecase"},
        {"po_rename_ascii", "keepascii"},
        {"pmr_ascii", "keepascii"},
        {"po_rename_ext", "extension"},
        {"pmr_ext", "extension"},
    };
    for (const auto& [item, kind] : kItems) {
        // Copied into a string that the handler holds by value, since it runs long after this loop
        // has ended.
        const std::string word = kind;
        OnAction(form, item, [&form, word] { RenameItems(form, word); });
    }
    // Both items flip the same setting, and SetRenameFilesOnly then brings their check marks in
    // line.
    for (const char* item : {"po_rename_filesonly", "pmr_files"})
        OnAction(form, item, [&form] { ToggleRenameFilesOnly(form); });
}
