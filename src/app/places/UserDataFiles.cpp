/*
 * Joins the bookmark and custom application grids held in the form's state to their table views
 * and their files. SetUpUserDataGrids comes first, since the other functions find a view by its
 * name and pass silently over one that has no StringGridModel. A load fills the grid in the state
 * and then refreshes the view; a save works from the same grid. File problems go to one reporting
 * function, which picks a dialog or standard error.
 */
#include "app/places/UserDataFiles.h"

#include "app/filetools/CustomAppCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/StringGridModel.h"
#include "app/frame/WidgetNames.h"
#include "app/places/LocationGridModel.h"
#include "util/BoundedLines.h"
#include "util/NamedMenuStates.h"
#include "util/ScriptedRun.h"
#include "util/UnitDlg.h"

#include <QHeaderView>
#include <QTableView>
#include <cerrno>
#include <cstdio>

namespace {

const char* const kBookmarksView = "StringGridBookmarks";

// Gives null for an unknown name, a view without a model or a model of another type, so callers
// must test the result.
StringGridModel* ModelOf(TFormKivch& form, const char* name) {
    auto* view = form.designed.Get<QTableView>(QString::fromLatin1(name));
    return view != nullptr ? dynamic_cast<StringGridModel*>(view->model()) : nullptr;
}

void ShowGrid(TFormKivch& form, const char* name) {
    StringGridModel* model = ModelOf(form, name);
    if (model == nullptr) return;
    // The loaders write to the grid behind the model's back, so the view is told first; the column
    // widths are then measured on the new contents.
    model->GridChanged();
    if (auto* view = form.designed.Get<QTableView>(QString::fromLatin1(name)))
        view->resizeColumnsToContents();
}

void PutOnModel(TFormKivch& form, QTableView* view, StringGridModel* model) {
    // setModel takes no ownership in Qt, which is why the callers hand the view to the model's
    // constructor as well.
    view->setModel(model);
    // The dump and the steps count the header as row 0, as the grid does.
    view->setProperty("jobListHeaderRow", true);
    // Files the view under its object name, which must therefore be set before this call; ModelOf
    // and ShowGrid look it up there.
    form.designed.byName.insert(view->objectName(), view);
}

void PutOnModel(TFormKivch& form, QTableView* view, StringGrid& grid, int firstEditable) {
    PutOnModel(form, view, new StringGridModel(grid, firstEditable, view));
}

// The result points into the form's state (language and places), so it must not outlive the form.
// An empty HomeFolder is the sign that the places are not resolved yet, so the first call does
// that.
BookmarksContext BookmarksContextOf(TFormKivch& form) {
    AppState& state = form.state;
    if (state.places.HomeFolder.empty()) {
        // The call needs an object for menu states; only the places matter here, so it is dropped
        // on return.
        NamedMenuStates menus;
        ResolveBrowserPlaces(state.places, state.system.osKind, menus);
    }
    BookmarksContext context;
    context.confFolder = state.folders.ConfFolder;
    context.historyOn = state.settings.KeepRecentHistory == 1;
    context.language = &state.language;
    context.places = &state.places;
    context.osKind = state.system.osKind;
    return context;
}

// Writes the header cells, row 0, of both grids. A text with no translation falls back to the
// built-in English one; text 1079, for example, heads column 1 in both.
void SetCustomAppsCaptions(AppState& state) {
    struct Caption {
        StringGrid* grid;
        size_t column;
        int text;
    };
    CustomAppsState& apps = state.customApps;
    const Caption captions[] = {
        {&apps.StringGridCustEdit, 1, 1079},    {&apps.StringGridCustEdit, 2, 711},
        {&apps.StringGridCustEditAdv, 1, 1079}, {&apps.StringGridCustEditAdv, 2, 721},
        {&apps.StringGridCustEditAdv, 3, 720},  {&apps.StringGridCustEditAdv, 4, 592}};
    for (const Caption& caption : captions) {
        const std::string& translated = state.language.Text(caption.text);
        caption.grid->Cell(caption.column, 0) =
            translated.empty() ? std::string(DefaultEnglishText(caption.text)) : translated;
    }
}

} // namespace

// The bookmarks view is made here, the two others come from the options form; without that form
// only the bookmarks are set up. The edit handler keeps a reference to the state, which must
// outlive the models.
void SetUpUserDataGrids(TFormKivch& form) {
    AppState& state = form.state;
    auto* bookmarks = Named(new QTableView(form.PanelBack), kBookmarksView);
    bookmarks->hide();
    PutOnModel(form, bookmarks,
               new LocationGridModel(form, LocationGridKind::Bookmarks, state.StringGridBookmarks,
                                     bookmarks));
    if (form.options == nullptr) return;
    PutOnModel(form, form.options->StringGridCustEdit, state.customApps.StringGridCustEdit, 1);
    PutOnModel(form, form.options->StringGridCustEditAdv, state.customApps.StringGridCustEditAdv,
               1);
    // What the user types in the grids is what the applications run.
    for (const char* name : {"StringGridCustEdit", "StringGridCustEditAdv"})
        if (StringGridModel* model = ModelOf(form, name))
            model->onEdited = [&state] { ReadCustomAppGrids(state.customApps); };
}

// The inner call is an overload told apart by its arguments, not a recursion. The grid is shown
// before the warning about lines left out, so the user sees what was kept.
void LoadBookmarks(TFormKivch& form) {
    const BookmarksContext context = BookmarksContextOf(form);
    size_t dropped = 0;
    ::LoadBookmarks(form.state.StringGridBookmarks, context, &dropped);
    ShowGrid(form, kBookmarksView);
    if (dropped > 0)
        ReportFileProblem(form,
                          LinesLeftOutMessage(context.confFolder + kBookmarksFileName, dropped,
                                              LongestKeptLine()),
                          false);
}

void WriteDefaultBookmarks(TFormKivch& form) {
    BookmarksContext context = BookmarksContextOf(form);
    ::WriteDefaultBookmarks(form.state.StringGridBookmarks, context);
    ShowGrid(form, kBookmarksView);
}

bool SaveBookmarks(TFormKivch& form) {
    const BookmarksContext context = BookmarksContextOf(form);
    if (::SaveBookmarks(form.state.StringGridBookmarks, context)) return true;
    ReportSaveFailure(form, context.confFolder + kBookmarksFileName);
    return false;
}

void ReportSaveFailure(TFormKivch& form, const std::string& path) {
    // Taken before anything else, because building and showing the message can overwrite errno.
    // For the same reason callers must come here straight after the failed write.
    const int reason = errno;
    ReportFileProblem(form, CannotSaveMessage(path, reason) +
                                "\r\nThe change is not kept; the file keeps its former content.");
}

void ReportFileProblem(TFormKivch& form, const std::string& message, bool isError) {
    // The dialog is used only while this flag is set; before and after that the message goes to
    // standard error or to the scripted run.
    if (form.state.flags.MainWindowActive) {
        if (isError)
            form.windows.FormDlg->ShowErrorMessage(message);
        else
            form.windows.FormDlg->ShowWarningMessage(message);
        return;
    }
    // No window to show it in: standard error, in the test steps' form while they run.
    if (scripted_run::Active())
        scripted_run::ReportMessageDialog(isError ? "Error" : "Warning", message);
    else
        std::fprintf(stderr, "tessaro: %s\n", scripted_run::OneLineText(message).c_str());
}

void LoadCustomEditors(TFormKivch& form) {
    AppState& state = form.state;
    ::LoadCustomEditors(state.customApps, state.folders.ConfFolder, DefaultAppsContext{});
    // Done before ShowGrid so that the column widths also fit the translated headers.
    SetCustomAppsCaptions(state);
    UpdateOpenWithMenus(form);
    ShowGrid(form, "StringGridCustEdit");
    ShowGrid(form, "StringGridCustEditAdv");
}

// Reads the cells into the application list first, so the file gets what the grids hold now.
// Unlike SaveBookmarks it shows no message: the caller must act on false.
bool SaveCustomEditors(TFormKivch& form) {
    ReadCustomAppGrids(form.state.customApps);
    return ::SaveCustomEditors(form.state.customApps, form.state.folders.ConfFolder);
}
