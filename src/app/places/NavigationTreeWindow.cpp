/*
 * Fills the navigation tree, acts on clicks in it and takes browser items dropped on the tree, the
 * tabs or the address labels. RebuildNavTree refills it from the settings, the menus and the
 * archive's folder index. Items carry a kind, a number and sometimes a keyword, which NavNodeOf
 * reads back for NavTreeOpenNode and for the drop code. DropOnNavigationTarget stores
 * DropTargetFolder, and the drop menu's commands work from that stored folder later. The settings
 * hold which groups are open: SaveNavTreeGroupStates writes them when nodes open or close, and the
 * refill applies them.
 */
#include "app/places/NavigationTreeWindow.h"

#include "app/archive/SelectionToArchive.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/CustomAppCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/AppState.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/ProgramWindows.h"
#include "app/input/BrowserListInput.h"
#include "app/input/FunctionsMenu.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/NavigationPlaces.h"
#include "browser/SessionHistory.h"
#include "util/ByteTexts.h"
#include "util/FileNameRules.h"
#include "util/MenuCaptions.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"
#include "util/UnitFileOp.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

using browser::NavNodeKind;

namespace {

// Text numbers of the group captions.
enum GroupText : int {
    kBookmarksText = 840,
    kFilesystemText = 963,
    kComputerRootText = 1060,
    kHistoryText = 990,
    kOpenText = 1087,
    kFunctionsText = 508,
    kApplicationsText = 593,
    kRunText = 597,
    kNoMatchText = 1073,
    kNoMatchAdviceText = 667,
    kInvalidNameText = 683,
    kExistsText = 932,
};

// The three slots that make an item readable by NavNodeOf. They start at Qt::UserRole, because the
// roles below it belong to Qt.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;
constexpr int kKeywordRole = Qt::UserRole + 2;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTreeWidget* Tree(TFormKivch& form) {
    return form.browser->TreeViewNav;
}

QAction* Action(TFormKivch& form, const QString& name) {
    return form.designed.Get<QAction>(name);
}

// Numbered(form, "mRecent", 3, "f") looks up "mRecent3f". The result is null when the form has no
// such item, so callers test it.
QAction* Numbered(TFormKivch& form, const char* prefix, int k, const char* suffix = "") {
    return Action(form, QString::fromLatin1(prefix) + QString::number(k) + suffix);
}

const std::string& Text(TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

// The archive folder tree is shown for this many folder rows at most.
size_t FolderTreeLimit(const Settings& settings) {
    switch (settings.BrowserSpeedLevel) {
    case 0:
    case 1:
        return 4096;
    case 2:
        return 3072;
    // Levels outside 0 to 2, negative ones included, get the smallest limit.
    default:
        return 2048;
    }
}

// The state of a group: open when its setting is 1.
int32_t& FilesystemOpen(Settings& s) {
    // These helpers return references, so the same name serves the refill, which reads the state,
    // and SaveNavTreeGroupStates, which writes it. The slots used start at 1 in both arrays.
    return s.NavigationGroupState[1];
}
int32_t& ComputerOpen(Settings& s) {
    return s.NavigationGroupState[2];
}
int32_t& BookmarksOpen(Settings& s) {
    return s.NavigationGroupState[3];
}
int32_t& HistoryOpen(Settings& s) {
    return s.NavigationGroupState[4];
}
int32_t& MorePlacesOpen(Settings& s) {
    return s.NavigationGroupState[5];
}
int32_t& OpenOpen(Settings& s) {
    return s.RunGroupState[1];
}
int32_t& ApplicationsOpen(Settings& s) {
    return s.RunGroupState[2];
}
int32_t& FunctionsOpen(Settings& s) {
    return s.RunGroupState[3];
}

class NavItemBuilder {
public:
    explicit NavItemBuilder(TFormKivch& form) : form_(form) {}

    // The new item has no parent yet: the caller must add it to the tree or to another item, which
    // then owns and deletes it. An empty keyword is not stored and reads back as empty.
    QTreeWidgetItem* Make(NavNodeKind kind, const std::string& caption, const QIcon& icon,
                          int number = 0, const std::string& keyword = {}) const {
        auto* item = new QTreeWidgetItem(QStringList{Q(caption)});
        item->setData(0, kKindRole, static_cast<int>(kind));
        item->setData(0, kNumberRole, number);
        if (!keyword.empty()) item->setData(0, kKeywordRole, Q(keyword));
        if (!icon.isNull()) item->setIcon(0, icon);
        if (!caption.empty()) item->setToolTip(0, Q(caption));
        return item;
    }
    QIcon Image(int index) const {
        const QPixmap& picture = GraphicsOf(form_).graphics.NavigationImages.Image(index);
        // A null picture becomes an empty icon, which Make then leaves off the item.
        return picture.isNull() ? QIcon() : QIcon(picture);
    }
    QTreeWidgetItem* Group(NavNodeKind kind, int text, int image) const {
        QTreeWidgetItem* item = Make(kind, Text(form_, text), Image(image));
        Tree(form_)->addTopLevelItem(item);
        return item;
    }
    void Spacer() const {
        QTreeWidgetItem* item = Make(NavNodeKind::Spacer, "", QIcon());
        // Enabled is the only flag kept, so the blank row cannot be selected or dragged.
        item->setFlags(Qt::ItemIsEnabled);
        Tree(form_)->addTopLevelItem(item);
    }

private:
    TFormKivch& form_;
};

// --- the groups

bool ShowsArchiveFolders(TFormKivch& form) {
    const AppState& state = form.state;
    // Row 0 of both indexes is the header, so a count of 1 means no folders. One index with a data
    // row is enough: with omitted folders only, the archive still gets its node, without children.
    const listing::ListingTables& tables = state.listing;
    if (tables.StringGridAddressAllFolders.RowCount() <= 1 &&
        tables.StringGridAddressOmittedFolders.RowCount() <= 1)
        return false;
    if (state.BackendKey != "UN7Z") return false;
    // A search without result is recognised by its summary text, the two texts joined with nothing
    // between them. If the summary were put together differently, the comparison would no longer
    // find it.
    const std::string noMatch =
        state.language.Text(kNoMatchText) + state.language.Text(kNoMatchAdviceText);
    return state.listingState.summaryText != noMatch && state.listingState.listingStyle != "l";
}

void AddArchiveFolders(TFormKivch& form, const NavItemBuilder& make) {
    QTreeWidget* tree = Tree(form);
    AppState& state = form.state;
    // RebuildNavTree does not clear the tree itself and the groups added after this call append to
    // it. So each way out of this function has to leave the tree empty or holding just the
    // archive's node and its spacer.
    if (!ShowsArchiveFolders(form)) {
        tree->clear();
        return;
    }
    const std::string address = TextBytes(form.browser->EditOpenIn);
    const std::string name = NameAfterDelimiter(address);
    if (!state.listingState.FolderIndexChanged) {
        // Same folder index: the archive's nodes stay as the user left them.
        QTreeWidgetItem* first = tree->topLevelItem(0);
        if (name.empty()) {
            tree->clear();
            return;
        }
        if (first != nullptr && NavNodeOf(first).kind == NavNodeKind::ArchiveNode &&
            first->text(0) == Q(name)) {
            // Items 0 and 1 are the archive and the spacer below it; the groups from index 2 on
            // are made anew after this call. Taking an item out hands it to the caller, so the
            // delete frees it together with its children.
            while (tree->topLevelItemCount() > 2)
                delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
            return;
        }
    }
    // Taking the flag down here loses nothing if the name turns out empty: the tree is then empty,
    // and a later call finds no archive node to keep and builds it again.
    state.listingState.FolderIndexChanged = false;
    tree->clear();
    if (name.empty()) return;
    QTreeWidgetItem* archive =
        make.Make(NavNodeKind::ArchiveNode, name, MenuPathIcon(form, address));
    tree->addTopLevelItem(archive);

    listing::ListingGrid& folders = state.listing.StringGridAddressAllFolders;
    // The paths are views into the grid, so the nodes have to be built before the grid is cleared
    // further down.
    std::vector<std::string_view> paths;
    paths.reserve(folders.RowCount());
    for (size_t row = 1; row < folders.RowCount(); ++row)
        paths.push_back(folders.Path(row));
    const std::vector<browser::ArchiveFolderNode> nodes =
        browser::BuildArchiveFolderNodes(std::move(paths), FolderTreeLimit(state.settings));
    if (!nodes.empty()) {
        const QIcon folderIcon = make.Image(browser::navimage::kFolder);
        // Slot 0 is the archive and slot i + 1 is node i, so a parent of 0 hangs a folder directly
        // on the archive and a parent of 3 puts it under nodes[2]. The children are gathered first
        // and added in one insertion per parent, as there can be thousands.
        std::vector<QTreeWidgetItem*> items(nodes.size() + 1, nullptr);
        std::vector<QList<QTreeWidgetItem*>> children(nodes.size() + 1);
        items[0] = archive;
        for (size_t i = 0; i < nodes.size(); ++i) {
            items[i + 1] = make.Make(NavNodeKind::ArchiveFolder, NameAfterDelimiter(nodes[i].path),
                                     folderIcon, static_cast<int>(i + 1));
            children[nodes[i].parent].append(items[i + 1]);
        }
        for (size_t i = 0; i < items.size(); ++i)
            if (!children[i].isEmpty()) items[i]->addChildren(children[i]);
        // From now on row n of the folder index is the folder of node n.
        folders.Clear();
        // nodes[0] carries the number 1 and goes to the first appended row. NavTreeOpenNode looks
        // the clicked number up in this grid, so the order must stay that of the nodes.
        for (const browser::ArchiveFolderNode& node : nodes)
            folders.SetCell(folders.AppendRow(), listing::column::kPath, node.path);
    }
    archive->setExpanded(false);
    // ExpandCollapseArchiveTree goes by this flag and not by the tree, so it has to be reset
    // together with the node.
    state.addressBar.ArchiveTreeExpanded = false;
    make.Spacer();
}

void AddBookmarks(TFormKivch& form, const NavItemBuilder& make) {
    QTreeWidgetItem* group =
        make.Group(NavNodeKind::BookmarksGroup, kBookmarksText, browser::navimage::kBookmarks);
    // The nodes copy the items "mb1" to "mb23", so the bookmark menus must be up to date before
    // the refill. A hidden item is skipped without renumbering: node 5 opens bookmark 5 even when
    // item 4 is not shown.
    for (int n = 1; n <= 23; ++n) {
        const QAction* item = Numbered(form, "mb", n);
        if (item == nullptr || !item->isVisible()) continue;
        group->addChild(make.Make(NavNodeKind::Bookmark,
                                  browser::ShortLocationCaption(CaptionPath(item)), item->icon(),
                                  n));
    }
    group->setExpanded(BookmarksOpen(form.state.settings) == 1);
    make.Spacer();
}

bool FolderExistsHere(const std::string& folder) {
    return DirExistsLoose(folder);
}

void AddFilesystem(TFormKivch& form, const NavItemBuilder& make) {
    AppState& state = form.state;
    QTreeWidgetItem* group =
        make.Group(NavNodeKind::FilesystemGroup, kFilesystemText, browser::navimage::kFilesystem);
    QTreeWidgetItem* computer = make.Make(NavNodeKind::ComputerRoot, Text(form, kComputerRootText),
                                          make.Image(browser::navimage::kComputer));
    group->addChild(computer);
    const auto& drives = state.browserView.DriveTable;
    for (size_t n = 1; n <= drives.size() && n <= 26; ++n) {
        const QAction* jump = Numbered(form, "pmjd", int(n));
        // Only an item that exists and is hidden takes its drive out; a drive without a menu item
        // is still listed, just without an icon. The number stays the drive's place in DriveTable,
        // counted from 1.
        if (jump != nullptr && !jump->isVisible()) continue;
        const QIcon icon = jump != nullptr ? jump->icon() : QIcon();
        computer->addChild(
            make.Make(NavNodeKind::Drive, drives[n - 1].caption, icon, static_cast<int>(n)));
    }
    computer->setExpanded(ComputerOpen(state.settings) == 1);

    // Made before the loop, which fills it, but added to the group after it, so that "..." stands
    // below the other places.
    QTreeWidgetItem* more =
        make.Make(NavNodeKind::MorePlaces, "...", make.Image(browser::navimage::kFolder));
    for (const browser::NavPlace& place : browser::FilesystemPlaces(
             state.places, state.settings.DesktopPath, state.language, FolderExistsHere)) {
        QTreeWidgetItem* item =
            make.Make(NavNodeKind::Place, place.caption, make.Image(place.image), 0, place.keyword);
        (place.more ? more : group)->addChild(item);
    }
    group->addChild(more);
    // setExpanded works only on an item that is already in a tree, so it has to follow addChild.
    more->setExpanded(MorePlacesOpen(state.settings) == 1);
    group->setExpanded(FilesystemOpen(state.settings) == 1);
    make.Spacer();
}

// The recent folders, then the recent archives, as the recent grid lists them.
std::vector<std::pair<std::string, bool>> RecentEntries(const Settings& settings) {
    // The bool is true for an archive. Empty slots are left out and do not count: with the folders
    // /a and /b and the archive /c.7z, the entries 1, 2 and 3 are those three, wherever they stand
    // in their lists.
    std::vector<std::pair<std::string, bool>> entries;
    for (const std::string& folder : settings.RecentFolders)
        if (!folder.empty()) entries.emplace_back(folder, false);
    for (const std::string& archive : settings.RecentArchives)
        if (!archive.empty()) entries.emplace_back(archive, true);
    return entries;
}

void AddHistory(TFormKivch& form, const NavItemBuilder& make) {
    QTreeWidgetItem* group =
        make.Group(NavNodeKind::HistoryGroup, kHistoryText, browser::navimage::kHistory);
    const Settings& settings = form.state.settings;
    // k counts the non-empty paths in the order of RecentEntries, where a clicked or dropped-on
    // number is looked up later. Changing the order or the skipping in one of the two alone would
    // make a node open another entry.
    int k = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 1; n <= 8; ++n) {
            const auto& entries = pass == 0 ? settings.RecentFolders : settings.RecentArchives;
            // Slots 0 to 7 of both lists are read without a size test, so each list must hold at
            // least eight.
            const std::string& path = entries[size_t(n - 1)];
            if (path.empty()) continue;
            // Slot 2 takes its icon from "mRecent2f" for a folder and from "mRecent2" for an
            // archive.
            const QAction* item = Numbered(form, "mRecent", n, pass == 0 ? "f" : "");
            group->addChild(make.Make(NavNodeKind::Recent, browser::ShortLocationCaption(path),
                                      item ? item->icon() : QIcon(), ++k));
        }
    group->setExpanded(HistoryOpen(form.state.settings) == 1);
    make.Spacer();
}

void AddFunctions(TFormKivch& form, const NavItemBuilder& make) {
    AppState& state = form.state;
    QTreeWidgetItem* open =
        make.Group(NavNodeKind::OpenGroup, kOpenText, browser::navimage::kCommand);
    QTreeWidgetItem* functions = make.Make(NavNodeKind::FunctionsGroup, Text(form, kFunctionsText),
                                           make.Image(browser::navimage::kFunctions));
    open->addChild(functions);
    const bool toNewFolder = state.settings.ExtractToNewFolder != 0;
    // These nodes carry no number: a click hands the caption itself to RunFunctionByCaption, so
    // the caption works as the key and must not be shortened or decorated here.
    for (const std::string& caption : browser::FunctionCaptions(state.language))
        functions->addChild(
            make.Make(NavNodeKind::Function, caption,
                      make.Image(browser::FunctionImage(caption, state.language, toNewFolder))));
    functions->setExpanded(FunctionsOpen(state.settings) == 1);

    QTreeWidgetItem* apps = make.Make(NavNodeKind::ApplicationsGroup, Text(form, kApplicationsText),
                                      make.Image(browser::navimage::kApplication));
    open->addChild(apps);
    apps->addChild(make.Make(NavNodeKind::RunApplication, Text(form, kRunText),
                             make.Image(browser::navimage::kCommand)));
    const QIcon appIcon = make.Image(browser::navimage::kApplication);
    const CustomAppsState& custom = state.customApps;
    for (size_t n = 1; n <= kCustomAppCount; ++n) {
        const std::string name = custom.StringGridCustEdit.Cell(1, n);
        // n is both the row in the grid and the index of the command, and it becomes the node's
        // number for RunCustomApp. A row needs a name and a command to be listed; the advanced
        // rows below need just a name.
        if (name.empty() || custom.apps.commands[n].empty()) continue;
        apps->addChild(make.Make(NavNodeKind::CustomApplication, name, appIcon, int(n)));
    }
    for (size_t n = 1; n <= kAdvancedAppCount; ++n) {
        const std::string name = custom.StringGridCustEditAdv.Cell(1, n);
        if (name.empty()) continue;
        apps->addChild(make.Make(NavNodeKind::AdvancedApplication, name, appIcon, int(n)));
    }
    apps->setExpanded(ApplicationsOpen(state.settings) == 1);
    open->setExpanded(OpenOpen(state.settings) == 1);
    make.Spacer();
}

QTreeWidgetItem* FolderNodeItem(QTreeWidgetItem* item, int number) {
    // Searches depth first and does not test the start item itself. The folder nodes are numbered
    // without repeats, so the first match is the only one.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (NavNodeOf(child).number == number) return child;
        if (QTreeWidgetItem* found = FolderNodeItem(child, number)) return found;
    }
    return nullptr;
}

void RevealCurrentFolder(TFormKivch& form) {
    QTreeWidget* tree = Tree(form);
    const size_t current = form.state.archiveBrowser.browse.archiveTreeIndex;
    QTreeWidgetItem* archive = tree->topLevelItem(0);
    if (form.state.BackendKey != "UN7Z" || current == 0 || archive == nullptr ||
        NavNodeOf(archive).kind != NavNodeKind::ArchiveNode)
        return;
    QTreeWidgetItem* node = FolderNodeItem(archive, static_cast<int>(current));
    // The folder may have no node, for instance when the limit on the tree's size cut it off; the
    // view then stays where it is.
    if (node == nullptr) return;
    for (QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(node);
}

// --- the drop

void ToggleGroup(TFormKivch& form, size_t group) {
    int32_t& value = form.state.settings.SideBarGroups[group];
    value = value == 0 ? 1 : 0;
    // The rebuild applies the new value and also sets the tick of the menu item.
    RebuildNavTree(form);
}

bool Inside(const QWidget* widget, QPoint globalPos) {
    if (widget == nullptr || !widget->isVisible()) return false;
    const QPoint p = widget->mapFromGlobal(globalPos);
    // A point exactly on the left or top edge, with x or y of 0, counts as outside.
    return p.x() > 0 && p.y() > 0 && p.x() < widget->width() && p.y() < widget->height();
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // Blanks and control characters are the bytes below 33. Without the cast, bytes of 128 and up,
    // as in UTF-8 letters, could be negative as plain char and would be trimmed as well.
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    return text.substr(begin, end - begin);
}

struct DropTarget {
    std::string folder;
    std::string name;
};

DropTarget AddressBarTarget(TFormKivch& form, QPoint globalPos) {
    const QAction* textStyle = Action(form, "mbtext");
    if (textStyle != nullptr && textStyle->isChecked()) return {};
    for (int k = 8; k >= 1; --k) {
        const auto* label = form.designed.Get<QLabel>("LabelClickAddress" + QString::number(k));
        if (!Inside(label, globalPos)) continue;
        // Labels and breadcrumb items count in opposite directions: label 8 belongs to "pmbc1",
        // the deepest level, and label 1 to "pmbc8".
        const QAction* level = Numbered(form, "pmbc", 9 - k);
        std::string target = level ? CaptionPath(level) : std::string();
        // With an archive open the deepest level is the archive file and not a folder that can
        // take a drop.
        if (k == 8 && form.state.BackendKey != "FILEBROWSER") target.clear();
        const std::string caption = label->text().toStdString();
        // The label pads its caption with a blank on each side, so the name is compared in that
        // form. The computer view has no folder to drop into.
        if (k == 1 && caption == " " + Text(form, kComputerRootText) + " ") target.clear();
        if (!target.empty()) return {target, Trimmed(caption)};
    }
    return {};
}

DropTarget TabTarget(TFormKivch& form, QPoint globalPos) {
    const auto* bar = form.designed.Get<QTabBar>("TabBar");
    const auto* panel = form.designed.Get<QWidget>("PanelTabBar");
    if (bar == nullptr || !bar->isVisible() || (panel != nullptr && !panel->isVisible())) return {};
    if (!Inside(bar, globalPos)) return {};
    const int index = bar->tabAt(bar->mapFromGlobal(globalPos));
    if (index < 0) return {};
    const StringGrid& tabs = form.state.navigation.StringGridTabs;
    // The tab's data is its row in StringGridTabs, which need not be its position on the bar.
    // Unset data reads as 0, the header row, and is refused with the other values out of range.
    const int row = bar->tabData(index).toInt();
    if (row < 1 || row >= static_cast<int>(tabs.RowCount())) return {};
    return {tabs.Cell(browser::kPathColumn, size_t(row)), bar->tabText(index).toStdString()};
}

DropTarget TreeTarget(TFormKivch& form, QPoint globalPos) {
    QTreeWidget* tree = Tree(form);
    if (!Inside(tree->viewport(), globalPos)) return {};
    const QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFromGlobal(globalPos));
    // Groups, spacers and the archive's own node are top-level items without a parent, and none of
    // them is a target.
    if (item == nullptr || item->parent() == nullptr) return {};
    const browser::NavNode node = NavNodeOf(item);
    const AppState& state = form.state;
    std::string folder;
    switch (node.kind) {
    case NavNodeKind::Bookmark:
        if (size_t(node.number) < state.StringGridBookmarks.RowCount())
            folder = state.StringGridBookmarks.Cell(2, size_t(node.number));
        break;
    case NavNodeKind::Recent: {
        // An archive among the recent entries leaves the folder empty, as items can be dropped
        // only into a folder.
        const auto entries = RecentEntries(state.settings);
        if (node.number >= 1 && size_t(node.number) <= entries.size() &&
            !entries[size_t(node.number - 1)].second)
            folder = entries[size_t(node.number - 1)].first;
        break;
    }
    case NavNodeKind::Place:
        folder =
            browser::PlaceOfKeyword(node.keyword, state.places, state.settings.DesktopPath).folder;
        break;
    default:
        break;
    }
    // Kinds not handled above come back with an empty folder, which the caller takes as no target.
    return {folder, node.caption};
}

std::string WithoutAngles(std::string name) {
    std::erase(name, '<');
    std::erase(name, '>');
    return name;
}

// Drags of browser items are welcome over the navigation targets; the drop itself is handled
// when the drag has ended.
class NavDropFilter : public QObject {
public:
    NavDropFilter(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // Only a drag that began in the browser list is taken over; others go on to the widget's
        // own handling.
        if (form_.listInput == nullptr || !form_.listInput->DragOutStarted)
            return QObject::eventFilter(watched, event);
        // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves the
        // three types.
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Returning true ends the event here, so a drop on the tree does not reach the tree
        // widget's own drop code, which works on its items.
        return true;
    }

private:
    TFormKivch& form_;
};

} // namespace

// The node is a plain copy, usable after its item has been deleted. A null item gives a default
// node.
browser::NavNode NavNodeOf(const QTreeWidgetItem* item) {
    browser::NavNode node;
    if (item == nullptr) return node;
    node.kind = static_cast<NavNodeKind>(item->data(0, kKindRole).toInt());
    node.number = item->data(0, kNumberRole).toInt();
    node.keyword = item->data(0, kKeywordRole).toString().toStdString();
    node.caption = item->text(0).toStdString();
    return node;
}

void RebuildNavTree(TFormKivch& form) {
    QTreeWidget* tree = Tree(form);
    const Settings& settings = form.state.settings;
    const NavItemBuilder make(form);
    // The expand and collapse of the refill are not the user's.
    const QSignalBlocker quiet(tree);
    tree->setUpdatesEnabled(false);
    // The archive part comes first because it clears or trims the tree; the rest is appended, so
    // the order of the calls is the order on screen.
    AddArchiveFolders(form, make);
    const struct {
        size_t group;
        const char* item;
        void (*add)(TFormKivch&, const NavItemBuilder&);
    } groups[] = {
        {1, "mshowb", AddBookmarks}, {2, "mshowfs", AddFilesystem}, {3, "mshowh", AddHistory}};
    for (const auto& group : groups) {
        const bool shown = settings.SideBarGroups[group.group] == 1;
        if (shown) group.add(form, make);
        if (QAction* item = Action(form, QString::fromLatin1(group.item))) {
            item->setCheckable(true);
            item->setChecked(shown);
        }
    }
    AddFunctions(form, make);
    // To the top first, since RevealCurrentFolder may then scroll down again to the archive's
    // current folder.
    tree->scrollToTop();
    RevealCurrentFolder(form);
    // The archive's nodes can survive a refill together with their selection, so it is cleared for
    // them too.
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    tree->setUpdatesEnabled(true);
}

void ExpandCollapseArchiveTree(TFormKivch& form) {
    AppState& state = form.state;
    if (state.BackendKey != "UN7Z") return;
    QTreeWidget* tree = Tree(form);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    // The first item counts as the archive only if its text is the last part of the shown address;
    // otherwise it is a group, and nothing happens.
    const std::string name = NameAfterDelimiter(ShownAddress(form));
    if (first == nullptr || name.empty() || first->text(0) != Q(name)) return;
    tree->setCurrentItem(first);
    bool& expanded = state.addressBar.ArchiveTreeExpanded;
    if (expanded) {
        // The stack visits each item below the archive, so the inner folders are closed as well.
        // Closing the archive's node alone would bring them back open the next time it is
        // expanded.
        std::vector<QTreeWidgetItem*> open{first};
        while (!open.empty()) {
            QTreeWidgetItem* item = open.back();
            open.pop_back();
            item->setExpanded(false);
            for (int i = 0; i < item->childCount(); ++i)
                open.push_back(item->child(i));
        }
    } else {
        tree->expandRecursively(tree->indexFromItem(first));
    }
    expanded = !expanded;
}

void SaveNavTreeGroupStates(TFormKivch& form) {
    QTreeWidget* tree = Tree(form);
    Settings& s = form.state.settings;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        const int open = group->isExpanded() ? 1 : 0;
        switch (NavNodeOf(group).kind) {
        case NavNodeKind::FilesystemGroup:
            FilesystemOpen(s) = open;
            // A closed file system group stores "..." as closed too, and the test of open in the
            // child loop below keeps that value from being overwritten.
            if (open == 0) MorePlacesOpen(s) = 0;
            break;
        case NavNodeKind::BookmarksGroup:
            BookmarksOpen(s) = open;
            break;
        case NavNodeKind::HistoryGroup:
            HistoryOpen(s) = open;
            break;
        case NavNodeKind::OpenGroup:
            OpenOpen(s) = open;
            break;
        default:
            // The archive's node and the spacers have no stored state, so their children are not
            // looked at either.
            continue;
        }
        for (int c = 0; c < group->childCount(); ++c) {
            const QTreeWidgetItem* child = group->child(c);
            const int childOpen = child->isExpanded() ? 1 : 0;
            switch (NavNodeOf(child).kind) {
            case NavNodeKind::MorePlaces:
                if (open == 1) MorePlacesOpen(s) = childOpen;
                break;
            case NavNodeKind::ComputerRoot:
                ComputerOpen(s) = childOpen;
                break;
            case NavNodeKind::ApplicationsGroup:
                ApplicationsOpen(s) = childOpen;
                break;
            case NavNodeKind::FunctionsGroup:
                FunctionsOpen(s) = childOpen;
                break;
            default:
                break;
            }
        }
    }
}

void NavTreeOpenNode(TFormKivch& form, const browser::NavNode& node, bool labelClicked) {
    AppState& state = form.state;
    browser::NavClickContext context;
    context.labelClicked = labelClicked;
    const std::string location = TextBytes(form.browser->EditOpenIn);
    // The computer view can be named by the translated text or by the fixed English one, so both
    // are compared.
    context.computerViewShown =
        location == Text(form, kComputerRootText) || location == "Computer's root";
    const listing::ListingGrid& list = state.listing.StringGridList;
    // A grid with just its header row, or with an empty first data row, counts as an empty
    // listing.
    context.listingEmpty = list.RowCount() < 2 || list.Cell(1, 1).empty();
    context.sevenZipBrowse = state.BackendKey == "UN7Z";
    context.advancedFiltersApply = state.archiveBrowser.options.advancedFiltersApplyToBrowser &&
                                   state.archiveBrowser.options.advancedFiltersTicked;
    switch (browser::NavTreeActionOf(node, context)) {
    case browser::NavAction::None:
        return;
    case browser::NavAction::JumpToDrive:
        form.browserView->JumpToDrive(size_t(node.number));
        return;
    case browser::NavAction::GoToPlace:
        // The computer node is made without a keyword, so "root" is supplied for it here.
        GoToPlace(form, node.kind == NavNodeKind::ComputerRoot ? "root" : node.keyword);
        return;
    case browser::NavAction::RunFunction:
        RunFunctionByCaption(form, node.caption);
        return;
    case browser::NavAction::OpenWith:
        OpenWithApplication(form, "");
        return;
    case browser::NavAction::RunApplication: {
        const bool custom = node.kind == NavNodeKind::CustomApplication;
        const std::vector<std::string> marked =
            form.listInput ? form.listInput->MarkedPaths() : std::vector<std::string>();
        // With nothing marked the application runs once, with an empty name; with three marked
        // items it runs three times, once for each path.
        const std::vector<std::string> names =
            marked.empty() ? std::vector<std::string>{""} : marked;
        for (const std::string& name : names) {
            if (custom)
                RunCustomApp(form, node.number, name);
            else
                RunAdvancedApp(form, node.number, name);
        }
        return;
    }
    case browser::NavAction::OpenBookmark:
        OpenBookmark(form, size_t(node.number));
        return;
    case browser::NavAction::OpenRecent: {
        const auto entries = RecentEntries(state.settings);
        // The settings may have changed since the tree was filled, so the node's number is checked
        // against the list as it is now.
        if (node.number < 1 || size_t(node.number) > entries.size()) return;
        const auto& [path, archive] = entries[size_t(node.number - 1)];
        if (archive)
            OpenArchiveOrFolder(state, path);
        else
            BrowseFolder(form, path);
        return;
    }
    case browser::NavAction::OpenArchiveFolder: {
        const listing::ListingGrid& folders = state.listing.StringGridAddressAllFolders;
        if (size_t(node.number) >= folders.RowCount()) return;
        const std::string path(folders.Path(size_t(node.number)));
        // The path becomes part of a wildcard filter below, where a "*" or "?" of its own would
        // match other folders as well.
        if (IsBadOrWildcardName(path) != 0) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kInvalidNameText) + " " +
                                                     VisibleName(path));
            return;
        }
        state.archiveBrowser.SetFilters(path + "/*", path + "/*/*");
        state.archiveBrowser.ShowBrowseListing();
        return;
    }
    case browser::NavAction::ReturnToArchiveView: {
        const std::string level = state.listingState.currentLevel;
        state.archiveBrowser.SetFilters(level + "*", level.empty() ? "*/*" : level + "*/*");
        state.archiveBrowser.ShowBrowseListing();
        return;
    }
    }
}

bool DropOnNavigationTarget(TFormKivch& form, QPoint globalPos) {
    AppState& state = form.state;
    DropTarget target = AddressBarTarget(form, globalPos);
    // The labels are asked first, then the tabs, then the tree; a later one is asked only while no
    // folder has been found.
    if (target.folder.empty()) target = TabTarget(form, globalPos);
    if (target.folder.empty()) target = TreeTarget(form, globalPos);
    // A target that is gone returns before anything is stored, so DropTargetFolder still holds the
    // folder of the last accepted drop.
    if (target.folder.empty() || !DirExistsLoose(target.folder)) return false;
    // Stored before the menu opens: popup() returns at once, and the commands chosen from it later
    // have only this field to go by.
    state.DropTargetFolder = target.folder;
    std::string name = WithoutAngles(target.name);
    // A drop on the folder already on screen shows its name in brackets, as in "-> [ docs ]".
    if (target.folder == TextBytes(form.browser->EditOpenIn)) name = "[ " + name + " ]";
    if (QAction* title = Action(form, "pmintdddest")) {
        title->setText(Q("-> " + name));
        // The first item only names the destination, so it is disabled and cannot be chosen.
        title->setEnabled(false);
    }
    // Copy, move and add work on files on disk, so they are hidden while an archive is shown.
    const bool files = state.BackendKey == "FILEBROWSER";
    for (const char* item : {"pmintddcopy", "pmintddmove", "pmintddadd"})
        if (QAction* action = Action(form, QString::fromLatin1(item))) action->setVisible(files);
    if (auto* popup = form.designed.Get<QMenu>("pmintdd")) popup->popup(globalPos);
    return true;
}

// "Copy here" and "Move here" of the drop menu; the browser returns to where the drag started
// unless it is set to show the destination.
void CopyOrMoveHere(TFormKivch& form, bool move) {
    if (form.state.DropTargetFolder.empty()) return; // no drag ended on a target yet
    // Read before the transfer, which may move the browser; comparing with it afterwards shows
    // whether there is anything to go back from.
    const std::string started = TextBytes(form.browser->EditOpenIn);
    if (move)
        MoveItemsTo(form, form.state.DropTargetFolder);
    else
        CopyItemsTo(form, form.state.DropTargetFolder);
    if (form.state.settings.BrowseOutputWhenDone == 0 &&
        TextBytes(form.browser->EditOpenIn) != started)
        GoBackInHistory(form, 2);
}

// "Add" of the drop menu: the marked files go to a new archive in the drop's folder.
void AddToDropTarget(TFormKivch& form) {
    if (!InFileBrowser(form)) return;
    // The folder is put into the archive page's field first, so that it is in place when the
    // selection is added.
    form.archive->EditAddFilepath->setText(QString::fromStdString(form.state.DropTargetFolder));
    AddSelectionToArchive(form);
}

// "Extract" of the drop menu: the extraction page, set to extract into the drop's folder.
void ExtractToDropTarget(TFormKivch& form) {
    SetTextKeepingBytes(form.extract->EditOutExtract, form.state.DropTargetFolder);
    OpenExtractLayout(form);
}

// Meant to run once per window: a second call would connect the handlers again, and one click
// would then act twice.
void ConnectNavigationTree(TFormKivch& form) {
    QTreeWidget* tree = Tree(form);
    tree->clear();
    tree->setRootIsDecorated(true);
    tree->setItemsExpandable(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setAcceptDrops(true);
    // In a scroll area the viewport is the widget that gets the drag events, so it needs the
    // switch, and further down the filter, itself.
    tree->viewport()->setAcceptDrops(true);
    TFormKivch* window = &form;
    QObject::connect(tree, &QTreeWidget::itemClicked, &form, [window](QTreeWidgetItem* item, int) {
        // Read now and passed on as a copy, since the item may have been deleted by the time the
        // timer fires.
        const browser::NavNode node = NavNodeOf(item);
        // The action may rebuild the tree: it runs after the click's handling.
        QTimer::singleShot(0, window, [window, node] { NavTreeOpenNode(*window, node, true); });
    });
    // Saves the states of the whole tree, whichever item changed. RebuildNavTree blocks the tree's
    // signals, so a half-filled tree is not written over the settings.
    const auto saveStates = [window](QTreeWidgetItem*) { SaveNavTreeGroupStates(*window); };
    QObject::connect(tree, &QTreeWidget::itemExpanded, &form, saveStates);
    QObject::connect(tree, &QTreeWidget::itemCollapsed, &form, saveStates);
    const struct {
        const char* item;
        size_t group;
    } switches[] = {{"mshowb", 1}, {"mshowfs", 2}, {"mshowh", 3}};
    for (const auto& entry : switches)
        if (QAction* item = Action(form, QString::fromLatin1(entry.item))) {
            // Copied out of the loop's entry, because the table is gone when the menu item is
            // used.
            const size_t group = entry.group;
            QObject::connect(item, &QAction::triggered, &form,
                             [window, group] { ToggleGroup(*window, group); });
        }
    const auto connect = [&](const char* name, std::function<void()> action) {
        if (QAction* item = Action(form, QString::fromLatin1(name)))
            QObject::connect(item, &QAction::triggered, &form, std::move(action));
    };
    connect("pmintddcopy", [window] { CopyOrMoveHere(*window, false); });
    connect("pmintddmove", [window] { CopyOrMoveHere(*window, true); });
    // Copy and move act on a drag's target: the menu opened without one offers neither.
    if (auto* popup = form.designed.Get<QMenu>("pmintdd"))
        QObject::connect(popup, &QMenu::aboutToShow, &form, [window] {
            const bool target = !window->state.DropTargetFolder.empty();
            for (const char* item : {"pmintddcopy", "pmintddmove"})
                if (QAction* action = Action(*window, QString::fromLatin1(item)))
                    action->setEnabled(target);
        });
    // The three extract-here items are the extract-to menus' (ExtractToMenus).
    connect("pmintddadd", [window] { AddToDropTarget(*window); });
    connect("pmintddextract", [window] { ExtractToDropTarget(*window); });
    // The window is the filter's parent and deletes it; the widgets it is installed on do not own
    // it, so one filter can serve them all.
    auto* filter = new NavDropFilter(form);
    tree->viewport()->installEventFilter(filter);
    if (auto* bar = form.designed.Get<QTabBar>("TabBar")) {
        bar->setAcceptDrops(true);
        bar->installEventFilter(filter);
    }
    for (int k = 1; k <= 8; ++k)
        if (auto* label = form.designed.Get<QLabel>("LabelClickAddress" + QString::number(k))) {
            // Qt sends no drag events to a widget that does not accept drops, and the filter would
            // then have nothing to see.
            label->setAcceptDrops(true);
            label->installEventFilter(filter);
        }
}
