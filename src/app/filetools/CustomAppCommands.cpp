/*
 * Makes, captions and connects the menu items that start configured applications on files, driven
 * by the table kFamilies, where one row describes one group of items. ConnectApplicationMenus
 * creates the actions; a triggered one goes through RunFromFamily, which either has the items
 * extracted first or ends in RunCustomApp or RunAdvancedApp. Their plan from tools:: reaches
 * StartLaunch, which warns, opens or starts a process. The Update functions set captions and
 * visibility from state.customApps and find the items by name, so creation and update must build
 * names with the same helpers.
 */
#include "app/filetools/CustomAppCommands.h"

#include "app/browser/OpenItems.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "app/places/LocationCommands.h"
#include "platform/ChildProcess.h"
#include "tools/CustomAppRun.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int kTextBadName = 683;
constexpr int kTextDangerous = 684;

// Where a family's items go and what choosing one does.
enum class AppMenuRun {
    OnSelection,   // the marked items; inside an archive each extracted for preview first
    ExtractAndRun, // extracted to the output folder first
    Preview,       // extracted to the preview folder first
    JobList,       // the focused row of the archive or extract page's list
};

// A set switched off by simple or advanced has its name field left unread: pmtestinfolist has
// simple false, so its null simpleName does not bring in slot names, and its advanced items are
// pmmore1, pmmore2 and so on.
struct AppMenuFamily {
    const char* holder;     // the item whose submenu holds the family, or a popup's name
    bool popup;             // holder names a popup menu
    const char* family;     // "owcustom": owcustom1..8, owcustom_9.._16, owcustom9..16
    const char* suffix;     // after the number ("t")
    const char* simpleName; // nullptr: the slot names above; else simple i is simpleName + i
    const char* advancedName;
    bool simple;
    bool advanced;
    AppMenuRun run;
};

// Every family of application items; the first one is the source of the tool bar's copies.
const AppMenuFamily kFamilies[] = {
    {"po_open", false, "owcustom", "", nullptr, nullptr, true, true, AppMenuRun::OnSelection},
    {"pmtopen", true, "owcustom", "t", nullptr, nullptr, true, true, AppMenuRun::OnSelection},
    {"pmapp", false, "pmapp", "", "pmapp", "pmappadv", true, true, AppMenuRun::OnSelection},
    {"MenuItemOpen_extandopenwith", false, "eowcustom", "", nullptr, nullptr, true, true,
     AppMenuRun::ExtractAndRun},
    {"MenuItemOpen_preview", false, "powcustom", "", nullptr, nullptr, true, true,
     AppMenuRun::Preview},
    {"MenuItem5b", false, "aowcustom", "", nullptr, nullptr, true, true, AppMenuRun::JobList},
    {"pmtestinfolist", true, "pmmore", "", nullptr, "pmmore", false, true, AppMenuRun::OnSelection},
};

// The underscore keeps the two sets apart where their numbers overlap: simple application 9
// becomes owcustom_9, because owcustom9 is already advanced application 1. Applications count from
// 1.
QString SimpleItemName(const AppMenuFamily& family, int app) {
    if (family.simpleName) return Numbered(family.simpleName, app, family.suffix);
    if (app <= 8) return Numbered(family.family, app, family.suffix);
    return Numbered((std::string(family.family) + "_").c_str(), app, family.suffix);
}

// Without a name of its own, the family numbers advanced applications after the eight plain simple
// slots: application 1 gives owcustom9, application 3 gives owcustom11.
QString AdvancedItemName(const AppMenuFamily& family, int app) {
    if (family.advancedName) return Numbered(family.advancedName, app, family.suffix);
    return Numbered(family.family, app + 8, family.suffix);
}

QMenu* HolderMenu(TFormKivch& form, const AppMenuFamily& family) {
    if (family.popup) return form.designed.Get<QMenu>(family.holder);
    return SubmenuOf(form, family.holder);
}

void Warn(TFormKivch& form, const std::string& text) {
    form.windows.FormDlg->ShowWarningMessage(text);
}

// Opener and Program need at least one element in arguments, since front() on an empty vector is
// undefined. For Program the first element is the executable and the rest are its parameters, so
// a, b, c runs a with b and c.
void StartLaunch(TFormKivch& form, const tools::AppLaunch& launch) {
    using Kind = tools::AppLaunch::Kind;
    switch (launch.kind) {
    case Kind::Nothing:
        return;
    case Kind::BadName:
        Warn(form, Text(form, kTextBadName) + " " + launch.refused);
        return;
    case Kind::UnsafeLine:
        Warn(form, Text(form, kTextDangerous) + " " + launch.refused);
        return;
    case Kind::Opener:
        ShellOpen(launch.arguments.front(), MainShellContext(form), *form.windows.FormDlg);
        return;
    case Kind::Program: {
        // Not waited for: the child is reaped when it ends.
        platform::ChildProcess process;
        process.executable = launch.arguments.front();
        process.parameters.assign(launch.arguments.begin() + 1, launch.arguments.end());
        process.output = platform::OutputMode::Discard;
        process.outlivesProgram = true;
        process.Start();
        return;
    }
    }
}

// Row 0 is skipped; a row counts as marked when column 16 holds "1", and column 12 supplies its
// path. The paths are copies, so a series of launches does not depend on later changes to the
// grid.
std::vector<std::string> MarkedListingPaths(TFormKivch& form) {
    std::vector<std::string> paths;
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, 16) == "1") paths.push_back(grid.Cell(row, 12));
    return paths;
}

// A second row alone does not prove an item, so row 1 must also have text in column 1. The row
// count is tested first, so the cell is read only when it exists.
bool HasListedItem(TFormKivch& form) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    return grid.RowCount() >= 2 && !grid.Cell(1, 1).empty();
}

void RunFromFamily(TFormKivch& form, const AppMenuFamily& family, bool advanced, int app) {
    switch (family.run) {
    case AppMenuRun::OnSelection:
        // An entry of an archive has no path of its own: its extracted copy is handed on.
        if (!InFileBrowser(form))
            ExtractSelectionAndRun(form, "preview", advanced ? "adv" : "cust", app);
        else
            advanced ? RunAdvancedAppOnSelection(form, app) : RunCustomAppOnSelection(form, app);
        return;
    case AppMenuRun::ExtractAndRun:
        ExtractSelectionAndRun(form, "extandrun", advanced ? "adv" : "cust", app);
        return;
    case AppMenuRun::Preview:
        ExtractSelectionAndRun(form, "preview", advanced ? "adv" : "cust", app);
        return;
    case AppMenuRun::JobList: {
        const std::string path = FocusedJobListPath(form);
        // Without this return an empty path would go on to be planned as a file name.
        if (path.empty()) return;
        advanced ? RunAdvancedApp(form, app, path) : RunCustomApp(form, app, path);
        return;
    }
    }
}

void SetItem(TFormKivch& form, const QString& name, const std::string& caption, bool visible) {
    if (auto* item = form.designed.Get<QAction>(name)) {
        item->setText(QString::fromStdString(caption));
        item->setVisible(visible);
    }
}

} // namespace

void RunCustomApp(TFormKivch& form, int app, const std::string& fileName) {
    StartLaunch(form, tools::PlanCustomApp(form.state.customApps.apps, app, fileName,
                                           form.state.settings.MetacharacterMode));
}

void RunCustomAppWithoutFile(TFormKivch& form, int app) {
    StartLaunch(form, tools::PlanCustomAppWithoutFile(form.state.customApps.apps, app,
                                                      form.state.settings.MetacharacterMode));
}

void RunAdvancedApp(TFormKivch& form, int app, const std::string& fileName) {
    StartLaunch(form, tools::PlanAdvancedApp(form.state.customApps.apps, app, fileName,
                                             form.state.settings.MetacharacterMode));
}

// Each marked row gets its own launch plan: three marked files give three plans. With nothing
// marked there is one plan without a file, and with an empty listing none.
void RunCustomAppOnSelection(TFormKivch& form, int app) {
    if (!HasListedItem(form)) return;
    if (NoSelection(form) != 0) {
        RunCustomAppWithoutFile(form, app);
        return;
    }
    for (const std::string& path : MarkedListingPaths(form))
        RunCustomApp(form, app, path);
}

// Tests in the same order as for simple applications, but with nothing marked an empty file name
// goes through PlanAdvancedApp, as there is no separate function for a start without a file.
void RunAdvancedAppOnSelection(TFormKivch& form, int app) {
    if (!HasListedItem(form)) return;
    if (NoSelection(form) != 0) {
        RunAdvancedApp(form, app, "");
        return;
    }
    for (const std::string& path : MarkedListingPaths(form))
        RunAdvancedApp(form, app, path);
}

namespace {

// Captions and visibility of one family's items from the applications.
void UpdateFamily(TFormKivch& form, const AppMenuFamily& family) {
    const CustomAppsState& apps = form.state.customApps;
    if (family.simple)
        for (int app = 1; app <= int(kCustomAppCount); ++app)
            SetItem(form, SimpleItemName(family, app), tools::CustomAppCaption(apps, app),
                    tools::CustomAppVisible(apps, app));
    if (family.advanced)
        for (int app = 1; app <= int(kAdvancedAppCount); ++app)
            SetItem(form, AdvancedItemName(family, app), tools::AdvancedAppCaption(apps, app),
                    tools::AdvancedAppVisible(apps, app));
}

// Compares the holder's text, not the pointers, since equal string literals need not share an
// address. A holder that matches no table row is passed over.
void UpdateFamiliesOf(TFormKivch& form, std::initializer_list<const char*> holders) {
    for (const AppMenuFamily& family : kFamilies)
        for (const char* holder : holders)
            if (std::string(family.holder) == holder) UpdateFamily(form, family);
}

} // namespace

void UpdateOpenWithAppMenu(TFormKivch& form) {
    // The tool bar's copies follow when that menu is shown.
    UpdateFamiliesOf(form, {"po_open", "pmtestinfolist", "pmapp"});
}

void UpdateExtractOpenWithAppMenu(TFormKivch& form) {
    UpdateFamiliesOf(form, {"MenuItemOpen_extandopenwith"});
}

void UpdatePreviewWithAppMenu(TFormKivch& form) {
    UpdateFamiliesOf(form, {"MenuItemOpen_preview"});
}

void UpdateJobListOpenWithAppMenu(TFormKivch& form) {
    UpdateFamiliesOf(form, {"MenuItem5b"});
    // The separator only makes sense next to advanced items, so it is hidden when none of them is
    // visible.
    if (auto* separator = form.designed.Get<QAction>("aowseparator2"))
        separator->setVisible(tools::AnyAdvancedAppVisible(form.state.customApps));
}

void UpdateOpenWithMenus(TFormKivch& form) {
    UpdateOpenWithAppMenu(form);
    UpdateExtractOpenWithAppMenu(form);
    UpdatePreviewWithAppMenu(form);
    UpdateJobListOpenWithAppMenu(form);
    Verbs(form).RebuildNavTree();
}

void PreparePopupOpen(TFormKivch& form) {
    // Rows 0 and 1 of kFamilies are used by position, so moving either one would make this copy
    // between the wrong menus. Items pair up by application, such as owcustom_9 to owcustom_9t; if
    // one of a pair is missing, nothing is copied.
    const AppMenuFamily& source = kFamilies[0];
    const AppMenuFamily& copy = kFamilies[1];
    auto follow = [&form](const QString& from, const QString& to) {
        auto* item = form.designed.Get<QAction>(from);
        auto* target = form.designed.Get<QAction>(to);
        if (!item || !target) return;
        target->setText(item->text());
        target->setVisible(item->isVisible());
    };
    for (int app = 1; app <= int(kCustomAppCount); ++app)
        follow(SimpleItemName(source, app), SimpleItemName(copy, app));
    for (int app = 1; app <= int(kAdvancedAppCount); ++app)
        follow(AdvancedItemName(source, app), AdvancedItemName(copy, app));
}

void ConnectApplicationMenus(TFormKivch& form) {
    for (const AppMenuFamily& family : kFamilies) {
        QMenu* menu = HolderMenu(form, family);
        auto connectItem = [&form, &family, menu](const QString& name, bool advanced, int app) {
            QAction* item = MakeItem(form, name, menu, nullptr);
            // The handler refers to the family long after the loop has ended. This holds because
            // kFamilies has static storage; the set and the number are copied.
            QObject::connect(item, &QAction::triggered, &form, [&form, &family, advanced, app] {
                RunFromFamily(form, family, advanced, app);
            });
        };
        if (family.simple)
            for (int app = 1; app <= int(kCustomAppCount); ++app)
                connectItem(SimpleItemName(family, app), false, app);
        // Created between the simple and the advanced loop, so that it stands between the two
        // sets.
        if (family.run == AppMenuRun::JobList) {
            QAction* separator = MakeItem(form, "aowseparator2", menu, nullptr);
            separator->setSeparator(true);
        }
        if (family.advanced)
            for (int app = 1; app <= int(kAdvancedAppCount); ++app)
                connectItem(AdvancedItemName(family, app), true, app);
    }
    // The Update functions leave this menu out, so it takes over the state of the po_open items
    // each time it is about to open.
    if (auto* toolBarMenu = form.designed.Get<QMenu>("pmtopen"))
        QObject::connect(toolBarMenu, &QMenu::aboutToShow, &form,
                         [&form] { PreparePopupOpen(form); });

    // The fixed items of the two submenus.
    QMenu* extract = SubmenuOf(form, "MenuItemOpen_extandopenwith");
    QMenu* preview = SubmenuOf(form, "MenuItemOpen_preview");
    // Both anchors are taken once, after the application items exist and before any fixed item
    // moves; read inside the loop, the first action could be an item just moved in. An absent or
    // empty submenu gives nullptr.
    QAction* firstExtract =
        extract && !extract->actions().isEmpty() ? extract->actions().first() : nullptr;
    QAction* firstPreview =
        preview && !preview->actions().isEmpty() ? preview->actions().first() : nullptr;
    const struct {
        const char* item;
        bool previewMenu;
        const char* kind;
    } fixed[] = {
        {"MenuItemERTessaro", false, "tessaro"}, {"MenuItemERAssociated", false, "associated"},
        {"MenuItemERCustom", false, "custom"},   {"MenuItemERBrowser", false, "browser"},
        {"MenuItemPreTessaro", true, "tessaro"}, {"MenuItemPreAssociated", true, "associated"},
        {"MenuItemPreCustom", true, "custom"},   {"MenuItemPreBrowser", true, "browser"},
    };
    for (const auto& entry : fixed) {
        MoveInto(form, entry.item, entry.previewMenu ? preview : extract,
                 entry.previewMenu ? firstPreview : firstExtract);
        // Copied into the handler as strings, because entry and the fixed array end with this
        // function while the handler runs later.
        const std::string action = entry.previewMenu ? "preview" : "extandrun";
        const std::string kind = entry.kind;
        OnAction(form, entry.item,
                 [&form, action, kind] { OpenArchiveItemsWith(form, action, kind); });
    }
    // Uses the same anchor as the fixed extract items. The 0 is no application slot, as those
    // count from 1.
    MoveInto(form, "eowrun", extract, firstExtract);
    OnAction(form, "eowrun", [&form] { ExtractSelectionAndRun(form, "extandrun", "run", 0); });
}
