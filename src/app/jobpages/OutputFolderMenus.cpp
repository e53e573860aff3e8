// The output-folder menus of the archive page (PopupPathArchive) and of the extract page
// (PopupPathExtract): the same places in the same order; a choice only changes the page's output.
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/ProgramWindows.h"
#include "app/jobpages/TaskOptions.h"
#include "app/jobpages/TaskPageMenus.h"
#include "app/places/LocationCommands.h"
#include "app/places/RecentListsWindow.h"
#include "options/FormatChoice.h"
#include "options/TaskMenuRules.h"
#include "util/ByteTexts.h"
#include "util/MenuCaptions.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Number of the language text that opens the "last used" captions; the two click handlers append a
// blank and the folder to it.
constexpr int kTextLastUsed = 1030;
// Number of the language text that ExtractOutputBesideItem compares with the status label to learn
// what the extract list holds. Whatever writes that label must use the same text, or the list is
// taken for ordinary files.
constexpr int kTextExtracting = 673;
// Highest number in the drive families: ArrangeOne places pajdn1 to pajdn26 and pojdn1 to pojdn26.
constexpr int kDriveItems = 26;

// Cloud places are known by their own names in every language.
const std::pair<const char*, const char*> kPlaceCaptions[] = {{"dropbox", "Dropbox"},
                                                              {"googledrive", "Google Drive"},
                                                              {"onedrive", "OneDrive"},
                                                              {"shp", "Sharepoint Workspaces"},
                                                              {"y", "Yandex Disk"}};

// An item the design does not have gives an empty string, which the handlers in ConnectItems treat
// as "no folder" and leave the output alone.
std::string Caption(TFormKivch& form, const QString& name) {
    const QAction* item = form.designed.Get<QAction>(name);
    return item ? CaptionPath(item) : std::string();
}

// Looks among the designed objects first, then among the form's Qt children. The result is null
// when neither has the name, so a caller must allow for that, as PopUpBelow does.
QMenu* MenuNamed(TFormKivch& form, const char* name) {
    if (auto* menu = form.designed.Get<QMenu>(name)) return menu;
    return form.findChild<QMenu*>(name);
}

void SetExtractOutput(TFormKivch& form, const std::string& folder) {
    SetTextKeepingBytes(form.extract->EditOutExtract, folder);
}

void SetArchiveOutput(TFormKivch& form, const std::string& folder) {
    SetArchiveOutputFolder(form.state, folder);
}

std::string LastUsed(TFormKivch& form) {
    Settings& settings = form.state.settings;
    return LastUsedOutputFolder(settings.LastOutputPath, settings.DesktopPath);
}

// The archive page's "Selected item's path": the default name of the current row's item.
void ArchiveOutputBesideItem(TFormKivch& form) {
    // With no rows there is no item to take a name from, so the three output fields keep what they
    // hold.
    if (form.state.jobLists.add.Empty()) return;
    OptionsContext context = OptionsOf(form.state);
    OptionControls& c = context.controls();
    std::string name;
    DefaultArchiveName(context, name, c.ItemText("cbType"), 0);
    // The folder and name fields must be written before EditAddName, because the full path is
    // composed from what these two fields then hold. The parts are joined with no separator
    // between them, so the folder text has to bring its own closing slash.
    c.SetText("EditAddFilepath", PathBeforeDelimiter(name));
    c.SetText("EditAddFilename", NameAfterDelimiter(name));
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(context, c.Text("EditAddFilename")));
}

// The extract page's "Selected item's path": the current row's folder, or the open archive's
// folder while the list holds items of that archive.
void ExtractOutputBesideItem(TFormKivch& form) {
    const JobList& list = form.state.jobLists.extract;
    if (list.Empty()) return;
    std::string source;
    auto* status = form.findChild<QLabel*>("LabelStatusExtract");
    // There is no flag for the kind of list; the label's wording decides. A missing label counts
    // as ordinary rows.
    const bool archiveItems = status && status->text().toStdString() == Text(form, kTextExtracting);
    if (archiveItems) {
        source = form.browserView->Location();
    } else {
        // Rows count from 1 here, so a current row of 0, a negative one or one past the end falls
        // back to row 1. With RowCount 4, rows 1 to 3 are taken as they are, while 0 and 4 both
        // give 1. The test for >= 1 comes before the cast, since a negative number cast to size_t
        // would become huge.
        const size_t row = list.currentRow >= 1 && size_t(list.currentRow) < list.RowCount()
                               ? size_t(list.currentRow)
                               : 1;
        source = list.Cell(row, kJobColPath);
    }
    // Both sources pass through here, so a row's full path and the browser's location are alike
    // cut to their folder part.
    SetExtractOutput(form, PathBeforeDelimiter(source));
}

void ExploreArchiveToCreate(TFormKivch& form) {
    const OptionControls& c = form.state.options.controls;
    const std::string folder = c.Text("EditAddFilepath");
    const std::string base = c.Text("EditAddFilename");
    // The path is worked out from the fields as they stand, not from an archive that exists. An
    // empty result means there is nothing to show, and no window is opened.
    const std::string path = ArchiveToCreatePath(folder, base, ComposeArchiveName(form.state, base),
                                                 form.browserView->Texts().computerRoot);
    if (!path.empty()) ExploreSelect(path, MainShellContext(form));
}

void ExploreExtractOutput(TFormKivch& form) {
    const std::optional<std::string> path =
        UsablePathOf(form.windows, form.extract->EditOutExtract);
    // An unusable path and the placeholder text of an unset output both end here without opening
    // anything.
    if (path && !IsOutputPlaceholder(*path)) ExploreSelect(*path, MainShellContext(form));
}

// Shows or hides both pages' items of a place together, by whether its folder is set and exists at
// this moment. It runs again before each opening, so a folder that was created, removed or
// unmounted since then is followed.
void ShowPlaces(TFormKivch& form) {
    for (const OutputPlace& place :
         OutputPlaces(form.state.places, form.state.settings.DesktopPath)) {
        const bool shown = !place.folder.empty() && DirExistsLoose(place.folder);
        for (const char* name : {place.archiveItem, place.extractItem})
            if (QAction* item = form.designed.Get<QAction>(name)) item->setVisible(shown);
    }
}

// A title is an ordinary menu item kept visible but disabled, so it heads the group below it and
// cannot be chosen.
void Title(TFormKivch& form, const char* name) {
    if (QAction* item = form.designed.Get<QAction>(name)) {
        item->setEnabled(false);
        item->setVisible(true);
    }
}

// Lays out either menu from pairs of names, one for each page, which is what keeps the two menus
// in the same order. An item added for one page needs its twin in the same call. The submenus are
// filled after their own items have been placed in the menu.
void ArrangeOne(TFormKivch& form, QMenu* menu, bool archive) {
    const char* last = archive ? "mpathreset1" : "MenuItemOpen_Last";
    const char* bookmarks = archive ? "smBookmarksa1" : "smBookmarks1";
    const char* filesystem = archive ? "smfsa1" : "smfs1";
    const char* history = archive ? "smHistorya1" : "smHistory1";
    ArrangeMenu(form, menu, {last});
    ArrangeMenu(form, menu, {bookmarks, filesystem, history});
    ArrangeMenu(form, menu,
                {archive ? "mpathself1" : "MenuItemOpen_here",
                 archive ? "mpathexplore1" : "MenuItemextexplore",
                 archive ? "mdefarcset" : "mdefextset"});
    // The ranges given to ArrangeFamily (23 bookmarks, 8 of each recent list) must agree with the
    // counts in kCaptionFamilies; otherwise an item would be placed without a handler or connected
    // without a place.
    ArrangeFamily(form, SubmenuOf(form, bookmarks), archive ? "pnba" : "pnb", 1, 23);

    QMenu* places = SubmenuOf(form, filesystem);
    ArrangeFamily(form, places, archive ? "pajdn" : "pojdn", 1, kDriveItems);
    ArrangeMenu(form, places, {"-"});
    for (const OutputPlace& place :
         OutputPlaces(form.state.places, form.state.settings.DesktopPath))
        ArrangeMenu(form, places, {archive ? place.archiveItem : place.extractItem});
    const char* prefix = archive ? "MenuItemArchive_" : "MenuItemOpen_";
    // The item's name is the page's prefix and the suffix, such as MenuItemArchive_dropbox or
    // MenuItemOpen_dropbox. The caption is set only where the item has none, so a caption from
    // elsewhere wins.
    for (const auto& [suffix, caption] : kPlaceCaptions)
        if (QAction* item = form.designed.Get<QAction>(QString(prefix) + suffix))
            if (item->text().isEmpty()) item->setText(QString::fromUtf8(caption));

    QMenu* recent = SubmenuOf(form, history);
    const char* recentTitle = archive ? "pnra0" : "pnr0";
    const char* historyTitle = archive ? "pnha0s" : "pnh0s";
    const char* crumbTitle = archive ? "pnabc0" : "pnbc0";
    ArrangeMenu(form, recent, {recentTitle});
    ArrangeFamily(form, recent, archive ? "pnra" : "pnr", 1, 8);
    ArrangeMenu(form, recent, {"-", historyTitle});
    ArrangeFamily(form, recent, archive ? "pnha" : "pnh", 1, 8);
    ArrangeMenu(form, recent, {"-", crumbTitle});
    ArrangeFamily(form, recent, archive ? "pnabc" : "pnbc", 1, 8);
    for (const char* title : {recentTitle, historyTitle, crumbTitle})
        Title(form, title);
}

// An item that is missing is passed over without a word, so a misspelt name shows only as a dead
// menu entry. The form is the context object: Qt drops the connection when the form is destroyed,
// which the handlers need because they hold a reference to it.
template <class Handler> void OnItem(TFormKivch& form, const QString& name, Handler handler) {
    if (QAction* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, handler);
}

// The families whose item's caption is the folder: for the archive page, for the extract page
// and whether the extract page takes only the folder part.
struct CaptionFamily {
    // The two names are prefixes; Numbered adds 1 to count, so the first bookmark of the archive
    // page is pnba with the number 1.
    const char* archive;
    const char* extract;
    bool extractFolderPart;
    int count;
};
constexpr CaptionFamily kCaptionFamilies[] = {{"pnba", "pnb", true, 23},
                                              {"pnra", "pnr", false, 8},
                                              {"pnha", "pnh", true, 8},
                                              {"pnabc", "pnbc", false, 8}};

void ConnectItems(TFormKivch& form) {
    for (const CaptionFamily& family : kCaptionFamilies)
        for (int k = 1; k <= family.count; ++k) {
            const QString archiveName = Numbered(family.archive, k);
            const QString extractName = Numbered(family.extract, k);
            // The caption is read at the click and not here, because the recent lists are
            // refreshed before each opening and the same item may then stand for another folder.
            // The name is captured by copy since it lives for one turn of the loop only.
            OnItem(form, archiveName, [&form, archiveName] {
                const std::string folder = Caption(form, archiveName);
                if (!folder.empty()) SetArchiveOutput(form, folder);
            });
            const bool part = family.extractFolderPart;
            OnItem(form, extractName, [&form, extractName, part] {
                const std::string folder = Caption(form, extractName);
                if (!folder.empty())
                    SetExtractOutput(form, part ? PathBeforeDelimiter(folder) : folder);
            });
        }
    // Drive items are not connected one by one: the browser view reports the chosen drive's root
    // through this callback.
    form.browserView->archiveDriveChosen = [&form](const std::string& root) {
        SetArchiveOutput(form, root);
    };
    for (const OutputPlace& place :
         OutputPlaces(form.state.places, form.state.settings.DesktopPath)) {
        // The item names are copied into strings because the handlers outlive this loop and its
        // list of places.
        const std::string archiveItem = place.archiveItem;
        const std::string extractItem = place.extractItem;
        // The folder is looked up when chosen: the places follow the settings of the run.
        auto folderOf = [&form](const std::string& item) {
            for (const OutputPlace& now :
                 OutputPlaces(form.state.places, form.state.settings.DesktopPath))
                if (item == now.archiveItem || item == now.extractItem) return now.folder;
            // Empty means that the place is no longer in the list; both handlers then leave the
            // output as it is.
            return std::string();
        };
        OnItem(form, QString::fromStdString(archiveItem), [&form, archiveItem, folderOf] {
            const std::string folder = folderOf(archiveItem);
            if (!folder.empty()) SetArchiveOutput(form, folder);
        });
        OnItem(form, QString::fromStdString(extractItem), [&form, extractItem, folderOf] {
            const std::string folder = folderOf(extractItem);
            if (!folder.empty()) SetExtractOutput(form, PathBeforeDelimiter(folder));
        });
    }
    OnItem(form, "mpathreset1", [&form] { SetArchiveOutput(form, LastUsed(form)); });
    OnItem(form, "MenuItemOpen_Last", [&form] { SetExtractOutput(form, LastUsed(form)); });
    OnItem(form, "mpathself1", [&form] { ArchiveOutputBesideItem(form); });
    OnItem(form, "MenuItemOpen_here", [&form] { ExtractOutputBesideItem(form); });
    OnItem(form, "mpathexplore1", [&form] { ExploreArchiveToCreate(form); });
    OnItem(form, "MenuItemextexplore", [&form] { ExploreExtractOutput(form); });
}

void PopUpBelow(QMenu* menu, QToolButton* button) {
    // The menu's corner goes to the button's lower left corner, (0, height) turned into screen
    // coordinates. popup returns at once, so nothing after it may count on a choice having been
    // made.
    if (menu && button) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Brings everything that can change between two openings up to date: drives, recent paths and
// places. It has to run before the menu pops up, since the handlers use the captions set here.
void PrepareOpening(TFormKivch& form) {
    form.browserView->RefreshDrives();
    UpdateRecentPathMenus(form);
    ShowPlaces(form);
}

} // namespace

void ButtonOutAddClick(TFormKivch& form) {
    PrepareOpening(form);
    if (QAction* last = form.designed.Get<QAction>("mpathreset1"))
        last->setText(QString::fromStdString(Text(form, kTextLastUsed) + " " +
                                             form.state.settings.LastOutputPath));
    PopUpBelow(MenuNamed(form, "PopupPathArchive"), form.archive->ButtonOutAdd);
}

void ButtonOutExtractClick(TFormKivch& form) {
    PrepareOpening(form);
    const QString caption =
        QString::fromStdString(Text(form, kTextLastUsed) + " " + LastUsed(form));
    // mextto_Last is not one of the items ArrangeOne places, but it carries the same caption and
    // so is renamed along with MenuItemOpen_Last.
    for (const char* name : {"MenuItemOpen_Last", "mextto_Last"})
        if (QAction* item = form.designed.Get<QAction>(name)) item->setText(caption);
    PopUpBelow(MenuNamed(form, "PopupPathExtract"), form.extract->ButtonOutExtract);
}

// Meant to run once, after the pages and the browser view exist: a second call would connect each
// handler again, and one click would then act twice.
void ConnectOutputFolderMenus(TFormKivch& form) {
    form.browserView->RefreshDrives(); // makes the drive items the menus arrange
    ArrangeOne(form, MenuNamed(form, "PopupPathArchive"), true);
    ArrangeOne(form, MenuNamed(form, "PopupPathExtract"), false);
    ShowPlaces(form);
    ConnectItems(form);
    QObject::connect(form.archive->ButtonOutAdd, &QToolButton::clicked, &form,
                     [&form] { ButtonOutAddClick(form); });
    QObject::connect(form.extract->ButtonOutExtract, &QToolButton::clicked, &form,
                     [&form] { ButtonOutExtractClick(form); });
}
