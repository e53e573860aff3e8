/*
 * Connects menu items and keyboard shortcuts to extractions whose destination is settled when the
 * item is triggered, not when it is connected. ConnectExtractToMenus does the wiring; a handler
 * then takes its folder from the item's caption, the drive table, the places or the settings, and
 * hands it to ExtractToFolder. The table of ExtractCommands drives both the hidden keys and the
 * handlers that call Run. Captions serve as data here: changing one can change where its item
 * extracts. The option items write into the form's shared settings and refresh the options
 * controls.
 */
#include "app/extract/ExtractToMenus.h"

#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ContextMenuRules.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/input/KeyboardActions.h"
#include "app/settings/OptionControlsFill.h"
#include "config/KnownPlaces.h"
#include "config/Startup.h"
#include "options/TaskMenuRules.h"
#include "util/MenuCaptions.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

constexpr int kTextLastUsed = 1030;
constexpr const char* kPlaceItemPrefix = "MenuItemOpen_";

// An item that does not exist gives an empty caption, hence an empty folder, and the callers then
// extract nothing.
std::string Caption(TFormKivch& form, const QString& name) {
    const QAction* item = form.designed.Get<QAction>(name);
    return item ? CaptionPath(item) : std::string();
}

// The folder a caption names: up to and including its last "/" (":" and "\" are name characters).
std::string CaptionFolder(TFormKivch& form, const QString& name) {
    return PathBeforeDelimiter(Caption(form, name));
}

// A name with no action is skipped silently. The form is the connection's context, so the handler,
// which refers to the form, is dropped when the form is destroyed.
void OnItem(TFormKivch& form, const QString& name, std::function<void()> handler) {
    if (QAction* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, std::move(handler));
}

// The guard matters because an empty folder is what Run passes to ExtractToFolder for the Beside
// destination; a caption without a folder must not end up there.
void ExtractSelectionTo(TFormKivch& form, const std::string& folder) {
    if (!folder.empty()) ExtractToFolder(form, folder, "*neutral", "selected");
}

// "mextto_home" for "MenuItemOpen_home1": the extract-to item of an output-menu place.
QString ExtractToPlaceItem(const OutputPlace& place) {
    // The place's item name must be at least as long as the prefix, or substr throws. One trailing
    // "1" at most is dropped.
    std::string suffix =
        std::string(place.extractItem).substr(std::string(kPlaceItemPrefix).size());
    if (!suffix.empty() && suffix.back() == '1') suffix.pop_back();
    return QString::fromStdString("mextto_" + suffix);
}

std::vector<OutputPlace> Places(TFormKivch& form) {
    return OutputPlaces(form.state.places, form.state.settings.DesktopPath);
}

// The caption is rewritten from the settings at the moment of use, so it names the same folder the
// extraction gets.
void ExtractToLastUsed(TFormKivch& form) {
    Settings& settings = form.state.settings;
    const std::string folder = LastUsedOutputFolder(settings.LastOutputPath, settings.DesktopPath);
    if (QAction* item = form.designed.Get<QAction>("mextto_Last"))
        item->setText(QString::fromStdString(Text(form, kTextLastUsed) + " " + folder));
    ExtractSelectionTo(form, folder);
}

// The cases that break leave their folder for the common call at the end; those that return have
// made their own call or given a warning.
void Run(TFormKivch& form, const ExtractCommand& command) {
    const Settings& settings = form.state.settings;
    std::string folder;
    switch (command.destination) {
    case ExtractDestination::Beside:
        // Called from here because the empty folder is meant: the check at the end would stop it.
        ExtractToFolder(form, "", command.mode, command.scope);
        return;
    case ExtractDestination::Chosen:
        ExtractToChosenFolder(form, command.scope);
        return;
    case ExtractDestination::LastSuccessful:
        // The key follows the quick-extract menu: nothing until it once showed a last path.
        if (*command.keys && CaptionFolder(form, "pmqelast").empty()) return;
        // The caption was only the gate; the destination comes from the setting. A command without
        // keys skips the gate.
        folder = settings.LastExtractPath;
        break;
    case ExtractDestination::FolderBookmark:
        folder = CaptionFolder(form, Numbered("pnb", command.bookmark));
        break;
    case ExtractDestination::Desktop:
        folder = settings.DesktopPath;
        break;
    case ExtractDestination::Documents:
        folder = PathBeforeDelimiter(form.state.places.DocumentsFolder);
        // The items and keys are there whatever the user has: a place that is not is said.
        if (folder.empty()) {
            // Second try when the places name no folder: the sought one is used if it exists,
            // otherwise the warning names it, if there is a name to give.
            const std::string sought = DocumentsFolderSought();
            if (sought.empty() || !DirExistsLoose(sought)) {
                form.windows.FormDlg->ShowWarningMessage(
                    "Nothing extracted: there is no Documents folder" +
                    (sought.empty() ? std::string() : " (" + sought + ")"));
                return;
            }
            folder = sought;
        }
        break;
    case ExtractDestination::DefaultFolder:
        folder = settings.DefaultExtractOutput;
        break;
    }
    // Still empty when a bookmark's caption or a setting names no folder: nothing runs then.
    if (!folder.empty()) ExtractToFolder(form, folder, command.mode, command.scope);
}

// The hidden keys are items of a menu that never shows: the window carries their keys.
void MakeHiddenKeys(TFormKivch& form) {
    QMenu* holder = SubmenuOf(form, "mhiddennav");
    for (const ExtractCommand& command : ExtractCommands()) {
        if (!*command.keys) continue;
        const QString name = QString::fromLatin1(command.item);
        QAction* item = form.designed.Get<QAction>(name);
        if (item == nullptr) item = MakeItem(form, name, holder, nullptr);
        item->setVisible(true); // a hidden action takes no key
        item->setShortcut(QKeySequence(QString::fromLatin1(command.keys)));
        item->setShortcutContext(Qt::WindowShortcut);
        // A window shortcut works through a widget that holds the action. The holder menu never
        // shows, so the form has to hold it as well.
        form.addAction(item);
    }
}

// setting is a reference into the form's settings: it is written first, so that the refreshed
// controls show the new value.
void SetOption(TFormKivch& form, uint8_t& setting, uint8_t value) {
    setting = value;
    RefreshOptionsControls(form);
}

void ConnectQuickExtractOptions(TFormKivch& form) {
    Settings& settings = form.state.settings;
    // Item numbers start at 1 and policies at 0: item 1 stores 0, item 5 stores 4.
    for (uint8_t policy = 0; policy < 5; ++policy)
        OnItem(form, Numbered("pmqen", policy + 1), [&form, &settings, policy] {
            SetOption(form, settings.SevenZipOverwritePolicy, policy);
        });
    OnItem(form, "pmqenopath", [&form, &settings] {
        SetOption(form, settings.SevenZipAltAction,
                  ToggledNoPathsAction(settings.SevenZipAltAction));
    });
    // Any value other than 0 turns to 0, and 0 to 1. The configuration is saved at once, which
    // SetOption alone does not do.
    OnItem(form, "pmopenout", [&form, &settings] {
        SetOption(form, settings.OpenOutputWhenDone, settings.OpenOutputWhenDone == 0 ? 1 : 0);
        ConfigurationContext configuration = form.Configuration();
        SaveConf(configuration);
    });
    OnItem(form, "pmqenewfolder", [&form] {
        ToggleExtractToNewFolderOption(form);
        RefreshOptionsControls(form);
    });
}

} // namespace

void ShowExtractToPlaces(TFormKivch& form) {
    for (const OutputPlace& place : Places(form))
        if (QAction* item = form.designed.Get<QAction>(ExtractToPlaceItem(place)))
            item->setVisible(!place.folder.empty() && DirExistsLoose(place.folder));
}

// To be called once for a form: Qt would add a second connection for each handler, and one click
// would then extract twice.
void ConnectExtractToMenus(TFormKivch& form) {
    // Comes first, since OnItem finds no action for a command whose item has yet to be made.
    MakeHiddenKeys(form);
    for (const CaptionDestinationFamily& family : ExtractToCaptionFamilies())
        for (int k = 1; k <= family.count; ++k) {
            // The handler copies the name and reads the caption on each click, so an item given a
            // new caption extracts to its new folder.
            const QString name = Numbered(family.prefix, k);
            OnItem(form, name,
                   [&form, name] { ExtractSelectionTo(form, CaptionFolder(form, name)); });
        }
    OnItem(form, "mextto_Last", [&form] { ExtractToLastUsed(form); });
    // Drive items carry their entry of the drive table: its mount point is the destination.
    for (size_t k = 1; k <= browser::kDriveMenuCount; ++k)
        if (QAction* item = form.findChild<QAction*>(Numbered("mextto", int(k))))
            QObject::connect(item, &QAction::triggered, &form, [&form, k] {
                // The menu may have more items than there are drives; a surplus item does nothing.
                // Item 1 stands for drives[0].
                const auto& drives = form.state.browserView.DriveTable;
                if (k <= drives.size()) ExtractSelectionTo(form, drives[k - 1].mountPoint);
            });
    for (const OutputPlace& place : Places(form)) {
        const QString name = ExtractToPlaceItem(place);
        // The list of places is a temporary that ends with the loop, so the handler keeps its own
        // copy of the item name and finds its place by it.
        const std::string extractItem = place.extractItem;
        // Looked up when chosen: the places follow the settings of the run.
        OnItem(form, name, [&form, extractItem] {
            for (const OutputPlace& now : Places(form))
                if (extractItem == now.extractItem)
                    ExtractSelectionTo(form, PathBeforeDelimiter(now.folder));
        });
    }
    // The handler keeps a reference to its table entry, so the table must outlive the connections.
    for (const ExtractCommand& command : ExtractCommands())
        OnItem(form, QString::fromLatin1(command.item), [&form, &command] { Run(form, command); });
    const std::string dropModes[][2] = {
        {"pmintddhere", "*here"}, {"pmintddsmart", "*smart"}, {"pmintddnew", "*new"}};
    // The mode is copied into the handler because dropModes ends with this function; the target
    // folder is read from the state when the item is chosen.
    for (const auto& [item, mode] : dropModes)
        OnItem(form, QString::fromStdString(item), [&form, mode = mode] {
            ExtractToFolder(form, form.state.DropTargetFolder, mode, "selected");
        });
    ConnectQuickExtractOptions(form);
    if (QMenu* popup = form.designed.Get<QMenu>("PopupOpen"))
        QObject::connect(popup, &QMenu::aboutToShow, &form, [&form] { ShowExtractToPlaces(form); });
}
