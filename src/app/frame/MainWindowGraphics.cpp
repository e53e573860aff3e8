/*
 * Loads the theme's pictures into one MainWindowGraphics held by the window and hands them to the
 * controls, lists and trees that show them. LoadThemeGraphics collects the inputs, loads, builds
 * the browser's image lists and only then connects the views. The browser and job lists receive
 * callbacks that go back through GraphicsOf when called, so they use the pictures held at that
 * moment. The icon functions at the end turn a row, path or class into a bitmap name and look that
 * up, with an empty icon when there is none.
 */
#include "app/frame/MainWindowGraphics.h"

#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "appearance/ThemeFile.h"
#include "appearance/ThemeGraphicsControls.h"
#include "browser/BrowserListModel.h"
#include "config/KnownPlaces.h"
#include "options/JobListModel.h"
#include "util/UnitDlg.h"

#include <QTableView>
#include <QTreeWidget>

namespace {

// The fallback is used when the language holds an empty text under that number.
QString Text(const TFormKivch& form, int number, const char* fallback) {
    const std::string& text = form.state.language.Text(number);
    return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

void ResolvePlaces(TFormKivch& form, MainWindowGraphics& pictures) {
    // The folders are looked up once and then kept, since IconContextOf comes through here each
    // time an icon context is built.
    if (pictures.placesResolved) return;
    KnownPlaces known;
    // Needed only as an argument; what the call puts into it is dropped here.
    NamedMenuStates menus;
    ResolveBrowserPlaces(known, form.state.system.osKind, menus);
    IconPlaces& places = pictures.places;
    places.desktop = known.DesktopFolder;
    places.home = known.HomeFolder;
    places.documents = known.DocumentsFolder;
    places.downloads = known.DownloadsFolder;
    places.music = known.MusicFolder;
    places.pictures = known.PicturesFolder;
    places.videos = known.VideosFolder;
    places.cloud = {known.DropboxFolder, known.GoogleDriveFolder, known.OneDriveFolder,
                    known.WorkspacesFolder, known.YandexDiskFolder};
    pictures.placesResolved = true;
}

// The browser list shows the standard pictures of the current image list by icon class.
void ConnectBrowserIcons(TFormKivch& form, MainWindowGraphics& pictures) {
    const ThemeGraphics& graphics = pictures.graphics;
    // The icon view shows the thumbnail-sized list, the other views the list of their size.
    const BrowserImageRole role = form.state.settings.BrowserViewStyle == 2
                                      ? graphics.browserLargeList
                                      : graphics.browserSmallList;
    // The role, not the view style itself, picks the list, so a style can be served by either of
    // the two stored lists.
    const IconImageList& list =
        role == BrowserImageRole::Large ? graphics.BrowserLargeImages : graphics.BrowserSmallImages;
    // The icons are copies in list order, so a position in the list is also the index here. After
    // the lists are rebuilt this has to run again, or the old pictures stay.
    pictures.browserIcons.clear();
    for (int i = 0; i < list.Count(); ++i)
        pictures.browserIcons.emplace_back(list.Image(i));
    // Without a view the icons are still prepared; only the connection is left out.
    if (form.browserView == nullptr) return;
    TFormKivch* window = &form;
    // Captures the window and not the pictures, so a later refill of browserIcons is seen without
    // setting a new source.
    form.browserView->Model().SetIconSource([window](size_t gridRow) -> QIcon {
        MainWindowGraphics& own = GraphicsOf(*window);
        const IconContext context = IconContextOf(*window);
        const int32_t index = GetBrowserItemIconIndex(
            window->browserView->Grid(), gridRow, window->browserView->IsComputerView(), context);
        // With 12 icons, indexes 0 to 11 are valid; a negative index or one from 12 up shows no
        // picture.
        if (index < 0 || static_cast<size_t>(index) >= own.browserIcons.size()) return QIcon();
        return own.browserIcons[static_cast<size_t>(index)];
    });
}

// The job lists show the picture of each row's file type.
void ConnectJobListIcons(TFormKivch& form) {
    for (const char* name : {"StringGridAdd", "StringGridExtract"}) {
        auto* view = form.designed.Get<QTableView>(name);
        // A missing view, or one showing another model, gives null and is passed over without
        // affecting the other list.
        auto* model = view ? dynamic_cast<JobListModel*>(view->model()) : nullptr;
        if (model == nullptr) continue;
        TFormKivch* window = &form;
        // The picture follows from columns 1, 2 and 8 of the row. The texts are taken from the
        // language at each call, so a change of language needs no new connection.
        model->SetIconSource([window](const JobList& list, size_t row) -> QIcon {
            const std::string member =
                JobGridCellPicture(list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 8),
                                   IconTextsFrom(window->state.language));
            if (member.empty()) return QIcon();
            return QIcon(GraphicsOf(*window).graphics.bitmaps.Get(member));
        });
    }
}

// The places of the side panel's tree show the navigation list's pictures, by their captions.
void ShowNavigationTreeIcons(TFormKivch& form) {
    auto* tree = form.designed.Get<QTreeWidget>("TreeViewNav");
    if (tree == nullptr) return;
    const IconContext context = IconContextOf(form);
    const IconImageList& list = GraphicsOf(form).graphics.NavigationImages;
    // Only top-level items are visited; entries below them keep the icons they have.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const std::string member =
            GetPathIconBitmap(item->text(0).toStdString(), kViewPlain, context);
        // A name's position in kNavigationImageMembers is used as the image's position in
        // NavigationImages, so both must keep the same order. A caption whose bitmap is not among
        // them leaves the item's icon unchanged.
        for (size_t position = 0; position < kNavigationImageMembers.size(); ++position)
            if (member == kNavigationImageMembers[position])
                item->setIcon(0, QIcon(list.Image(static_cast<int>(position))));
    }
}

} // namespace

// Created on first use, so callers need no set-up step; the window owns the object.
MainWindowGraphics& GraphicsOf(TFormKivch& form) {
    if (!form.graphics) form.graphics = std::make_unique<MainWindowGraphics>();
    return *form.graphics;
}

// Builds a new context on each call from the current language and drive table; only the special
// folders come from an earlier lookup.
IconContext IconContextOf(TFormKivch& form) {
    MainWindowGraphics& pictures = GraphicsOf(form);
    ResolvePlaces(form, pictures);
    IconContext context;
    context.texts = IconTextsFrom(form.state.language);
    context.places = pictures.places;
    // The drive list's kinds give each mount point its picture.
    context.driveBitmaps = pictures.graphics.driveBitmaps;
    const auto& drives = form.state.browserView.DriveTable;
    // Replaces the generic picture that LoadThemeGraphics enters for each drive, in the context's
    // own copy; the stored map stays as it is.
    for (const browser::DriveEntry& drive : drives)
        context.driveBitmaps[drive.mountPoint] = DriveBitmapOfKind(drive.kind);
    // Captures a copy of the drive table, although drives is a reference here, so the function
    // still works after the table changes or the context is passed on.
    context.mountKind = [drives](const std::string& path) -> int32_t {
        for (const browser::DriveEntry& drive : drives)
            if (drive.mountPoint == path) return drive.kind;
        // Only an exact match counts: for a drive mounted at "/media/disk", the path
        // "/media/disk/" gives -1.
        return -1;
    };
    return context;
}

// Has two early ways out: a run whose window never shows only arranges for the dialog pictures,
// and a load that did not run leaves the controls as they are. Otherwise pictures go to the
// controls first, then the image lists are built, then the views are connected to them.
void LoadThemeGraphics(TFormKivch& form) {
    AppState& state = form.state;
    MainWindowGraphics& pictures = GraphicsOf(form);
    ThemeGraphics& graphics = pictures.graphics;

    ThemeGraphicsInputs inputs;
    inputs.iconsFolder = state.folders.ShareFolder + "icons/";
    inputs.themeBaseFolder =
        GetThemeFolder(state.theme, {state.folders.ShareFolder, state.folders.ConfFolder});
    inputs.themeFolder = state.theme.current.themeFolder;
    // "themes/dark" becomes "themes/dark/", ready for file names to be appended. An empty folder
    // stays empty, because a lone slash would mean the root of the file system.
    if (!inputs.themeFolder.empty() && inputs.themeFolder.back() != '/') inputs.themeFolder += '/';
    inputs.themeName = state.theme.themeName;
    inputs.windowLuminance = ColorLuminance(state.systemColors[SystemColor::Window]);
    inputs.uiSizeBase = state.sizes.UiSizeBase;
    inputs.smallIconSizeIndex = state.theme.current.digit(ThemeDigit::SmallIconSizeIndex);
    inputs.largeToolbarIconSize = state.settings.LargeToolbarIconSize;
    inputs.smallCellSize = state.sizes.SmallCellSize;
    // Gives each known drive an entry to begin with; IconContextOf later puts the picture of the
    // drive's kind in its place.
    for (const browser::DriveEntry& drive : state.browserView.DriveTable)
        graphics.driveBitmaps[drive.mountPoint] = "bmp16_file_generic";

    const auto giveDialogPictures = [&form, &graphics] {
        if (form.windows.FormDlg != nullptr)
            form.windows.FormDlg->SetPictures(graphics.bitmaps.bmpDlg_info,
                                              graphics.bitmaps.bmpDlg_warning,
                                              graphics.bitmaps.bmpDlg_error);
    };
    // A run that never shows this window shows at most message boxes and the task window: the
    // hundred-odd pictures of the window's own controls are left unmade, and the boxes' own are
    // made when the first box shows.
    if (!graphics.ThemeGraphicsLoaded && state.flags.MainWindowNeverShown) {
        // The source is called after this function has returned, so it holds its own copy of
        // inputs. The graphics it refers to belong to the window's MainWindowGraphics.
        if (form.windows.FormDlg != nullptr)
            form.windows.FormDlg->SetPictureSource([&graphics, inputs] {
                LoadDialogPictures(graphics, inputs);
                return std::array<QPixmap, 3>{graphics.bitmaps.bmpDlg_info,
                                              graphics.bitmaps.bmpDlg_warning,
                                              graphics.bitmaps.bmpDlg_error};
            });
        // Nothing is given to the window's controls on this path; a later call with
        // MainWindowNeverShown cleared goes on to the full load.
        return;
    }
    // The two arguments select the overload that does the loading, so this is not a recursive
    // call.
    const ThemeGraphicsOutcome outcome = ::LoadThemeGraphics(graphics, inputs);
    if (outcome == ThemeGraphicsOutcome::NotRun) return;

    const ControlFinder find = [&form](const QString& name) { return form.designed.Find(name); };
    GiveBitmapsToControls(graphics, find);
    giveDialogPictures();

    // Starts from lists at size 16, whatever size the view has now; the step below replaces them
    // where that does not fit.
    BuildBrowserImageList(graphics, 16, state.sizes.UiSizeBase, state.theme.current.spacing,
                          state.sizes.SmallCellSize);
    // A theme loaded while the list shows larger icons gives them at that size too.
    const int style = state.settings.BrowserViewStyle;
    const browser::BrowserViewState& view = state.browserView;
    // A list view with small icons of 24 needs the rebuild, one at 16 keeps the lists just built,
    // and the icon view (style 2) rebuilds in either case.
    if (style == 2 || view.SmallIconSize != 16)
        RebuildBrowserImageList(graphics, true, style, view.SmallIconSize, view.LargeIconSize,
                                state.sizes.UiSizeBase, state.theme.current.spacing,
                                state.sizes.SmallCellSize);
    // Must follow the builds above, because it copies the icons out of the finished lists.
    ConnectBrowserIcons(form, pictures);
    ConnectJobListIcons(form);
    ShowNavigationTreeIcons(form);
    if (form.browserView != nullptr) {
        TFormKivch* window = &form;
        form.browserView->iconBitmap = [window](const std::string& member) {
            // The bitmap is looked up by name on each call, so the view gets the picture of the
            // theme loaded at that time.
            const QPixmap& picture = GraphicsOf(*window).graphics.bitmaps.Get(member);
            return picture.isNull() ? QIcon() : QIcon(picture);
        };
    }

    // NotRun has returned above, so any other outcome than Loaded is reported as a failed load.
    const QString caption = outcome == ThemeGraphicsOutcome::Loaded
                                ? Text(form, 1233, "Theme loaded successfully.")
                                : Text(form, 1235,
                                       "Theme not loaded correctly. Try to switch to the default "
                                       "theme, or to a known working one.");
    const std::string themePath = state.theme.themePath;
    // For "dark/main.theme" the slash is at 4 and the folder part is "dark/"; a path without a
    // slash gives an empty part, and the base folder alone is shown.
    const size_t slash = themePath.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : themePath.substr(0, slash + 1);
    ShowThemeLoadState(find, caption, QString::fromStdString(inputs.themeBaseFolder + folderPart),
                       Text(form, 588, "Manage Themes"));
}

namespace {

// Shared last step of the icon functions below: an empty name, meaning no picture was chosen, and
// a null picture both give an empty icon.
QIcon IconOfMember(TFormKivch& form, const std::string& member) {
    if (member.empty()) return QIcon();
    const QPixmap& picture = GraphicsOf(form).graphics.bitmaps.Get(member);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

} // namespace

QIcon SessionHistoryRowIcon(TFormKivch& form, size_t row) {
    return LocationRowIcon(form, form.state.navigation.StringGridSessionHistory, row);
}

QIcon LocationRowIcon(TFormKivch& form, const StringGrid& grid, size_t row) {
    // Row 0 never gets a picture, nor does a row past the end: in a grid of 5 rows, only rows 1 to
    // 4 are looked up.
    if (row == 0 || row >= grid.RowCount()) return QIcon();
    return IconOfMember(form, GetSessionHistoryRowIcon(grid, row, IconContextOf(form)));
}

// The kind of list takes part in choosing the bitmap name; the row is passed on as given.
QIcon NavigationGridIcon(TFormKivch& form, LocationGridKind kind, const StringGrid& grid,
                         size_t row) {
    return IconOfMember(form, NavigationGridCellPicture(kind, grid, row, IconContextOf(form)));
}

QIcon PathIcon(TFormKivch& form, const std::string& path, int32_t kind) {
    // Returns before IconContextOf, which would otherwise copy the drive table and texts for
    // nothing.
    if (path.empty()) return QIcon();
    return IconOfMember(form, GetPathIconBitmap(path, kind, IconContextOf(form)));
}

// The class alone decides the bitmap, so no language, folder or drive context is built.
QIcon IconOfClass(TFormKivch& form, int32_t iconClass) {
    return IconOfMember(form, GetIconBitmap(iconClass));
}

// Differs from PathIcon in the function that chooses the bitmap name, and takes no kind.
QIcon MenuPathIcon(TFormKivch& form, const std::string& path) {
    if (path.empty()) return QIcon();
    return IconOfMember(form, GetMenuPathIcon(path, IconContextOf(form)));
}

// The size arguments shape the rebuilt lists, but ConnectBrowserIcons picks the list to show by
// the stored BrowserViewStyle. That setting must therefore already match viewStyle when this is
// called.
void RebuildBrowserIcons(TFormKivch& form, int viewStyle, int smallSize, int largeSize) {
    MainWindowGraphics& pictures = GraphicsOf(form);
    const AppState& state = form.state;
    RebuildBrowserImageList(pictures.graphics, true, viewStyle, smallSize, largeSize,
                            state.sizes.UiSizeBase, state.theme.current.spacing,
                            state.sizes.SmallCellSize);
    // The rebuild alone would not reach the view, which draws from the copies in browserIcons that
    // are refilled here.
    ConnectBrowserIcons(form, pictures);
}
