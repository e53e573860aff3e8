/*
 * Rotates, resizes, converts and crops the pictures marked in a folder listing. A menu item or a
 * dialog settles the parameters, which are wrapped in a function for one file. RunOnSelection
 * checks the selection, builds the list of paths and settles whether originals are replaced;
 * RunImageBatch then takes the files one after another off the GUI thread. The form property
 * kImageBatchRunning is set for the whole batch, so a second command started meanwhile does
 * nothing. The window can close during a batch, so MainWindowActive is tested before each file and
 * again before the final listing.
 */
#include "app/filetools/ImageToolCommands.h"

#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "tools/ImageHelpers.h"
#include "tools/ImageTools.h"
#include "tools/UnitImgCrop.h"
#include "tools/UnitImgRes.h"
#include "util/FileNameRules.h"
#include "util/GuiThreadWork.h"
#include "util/UnitDlg.h"

#include <functional>
#include <vector>

namespace {

namespace col = listing::column;

using PerFile = std::function<ImageFileResult(const std::string& path, bool replace)>;

// The marked pictures of a folder listing, counted and named; false when the tools do nothing
// (no listing, nothing editable marked, the computer view, an archive, a batch already running).
bool ImageSelectionToWorkOn(TFormKivch& form, int& count, std::string& summary) {
    // A property that was never set reads as false, so nothing has to prepare it before the first
    // batch.
    if (form.property(kImageBatchRunning).toBool()) return false;
    BrowserView& view = *form.browserView;
    if (view.ListViewFilling() || view.IsComputerView()) return false;
    if (form.state.BackendKey != "FILEBROWSER") return false;
    // The summary reports success as 0; other results mean that there is nothing to work on.
    return GetImageSelectionSummary(view.Grid(), count, summary) == 0;
}

// Runs perFile on each path off the GUI thread, the caption showing the progress; stops after the
// current file when the window closes. Ends with the folder listed again and, when files failed
// or were skipped by rule, a message that names them.
void RunImageBatch(TFormKivch& form, const std::string& caption,
                   const std::vector<std::string>& paths, bool replace, const PerFile& perFile) {
    // The progress text replaces the window's caption, so the present one is kept and put back
    // after the loop.
    const QString savedCaption = form.windowTitle();
    form.setProperty(kImageBatchRunning, true);
    form.browserView->BeginBusy();
    std::vector<std::string> failed;
    std::vector<std::string> skipped;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!form.state.flags.MainWindowActive) break;
        const std::string& path = paths[i];
        form.setWindowTitle(
            QString::fromStdString(BatchProgressCaption(caption, i + 1, paths.size(), path)));
        // Starts as Failed, so a file counts as done only when perFile says so.
        ImageFileResult result = ImageFileResult::Failed;
        // The work writes to a local variable that is read on the next line, so this call must not
        // return before the work has ended.
        RunOffGuiThread([&] { result = perFile(path, replace); });
        if (result == ImageFileResult::Failed) failed.push_back(path);
        if (result == ImageFileResult::Skipped) skipped.push_back(path);
    }
    // The busy state, caption and running mark are reset before the test for a closed window, so
    // they are undone on both ways out of the loop.
    form.browserView->EndBusy();
    form.setWindowTitle(savedCaption);
    form.setProperty(kImageBatchRunning, false);
    if (!form.state.flags.MainWindowActive) return;
    form.browserView->ReloadLocation();
    // Either text may be empty. The blank line between them is added only when both have something
    // to say.
    const std::string failures = FailedImagesMessage(form.state.language, failed);
    const std::string skips = SkippedImagesMessage(form.state.language, skipped);
    if (!failures.empty() || !skips.empty())
        form.windows.FormDlg->ShowWarningMessage(
            failures + (failures.empty() || skips.empty() ? "" : "\r\n\r\n") + skips);
}

// The shared steps of every batch: the selection, the work list, the question (when asked) and
// the run.
void RunOnSelection(TFormKivch& form, const std::string& caption, bool ask,
                    const PerFile& perFile) {
    int count = 0;
    std::string summary;
    if (!ImageSelectionToWorkOn(form, count, summary)) return;
    std::vector<std::string> paths;
    std::string badPath;
    // One name that cannot be carried stops the whole batch before the question, so no picture has
    // been changed by then. The message names it in a visible form.
    if (!BuildImageWorkList(form.browserView->Grid(), paths, badPath)) {
        form.windows.FormDlg->ShowWarningMessage(form.state.language.Text(683) + " " +
                                                 VisibleName(badPath));
        return;
    }
    if (paths.empty()) return;
    // Stays false when nothing is asked, so a batch without a question never tells perFile to
    // replace.
    bool replace = false;
    if (ask) {
        const int answer = form.windows.FormDlg->AskInfoYesNoCancel(
            ReplaceQuestion(form.state.language, caption, count, summary));
        // 6 is Yes and replaces the pictures; 7 is No and runs with replace false. Any other
        // answer, such as Cancel, ends the command before the first file.
        if (answer != 6 && answer != 7) return;
        replace = answer == 6;
    }
    RunImageBatch(form, caption, paths, replace, perFile);
}

// For three marked pictures the text is "3 ", text 1082 and a colon, with the summary on the next
// line. Without a usable selection it is empty.
std::string SelectionHint(TFormKivch& form) {
    int count = 0;
    std::string summary;
    if (GetImageSelectionSummary(form.browserView->Grid(), count, summary) != 0) return {};
    return std::to_string(count) + " " + form.state.language.Text(1082) + ":\r\n" + summary;
}

// The size of the first marked picture that can be read, for the resize dialog's aspect ratio.
bool FirstMarkedPictureSize(TFormKivch& form, int& width, int& height) {
    // Goes through the marked rows until one picture loads; a damaged one only passes the turn to
    // the next. When none loads, width and height keep the values the caller gave them.
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const std::string path(grid.Path(row));
        if (!IsEditableImage(path)) continue;
        QImage picture;
        bool loaded = false;
        // Loading a large picture takes time, so it is done off the GUI thread even though only
        // the size is needed.
        RunOffGuiThread([&] { loaded = LoadPicture(picture, path) == 0; });
        if (!loaded) continue;
        width = picture.width();
        height = picture.height();
        return true;
    }
    return false;
}

// The hook keeps a pointer to the form and looks up FormDlg at each call, so the form must outlive
// the dialog that holds the hook.
void ShowInfoHook(TFormKivch& form, std::function<void(const std::string&)>& hook) {
    TFormKivch* owner = &form;
    hook = [owner](const std::string& text) { owner->windows.FormDlg->ShowInfoMessage(text); };
}

} // namespace

// The same word picks the caption and the transformation. It is captured by value, so the function
// for one file does not depend on the caller's string.
void RotateImages(TFormKivch& form, const std::string& kind) {
    RunOnSelection(form, TransformCaption(form.state.language, kind), true,
                   [kind](const std::string& path, bool replace) {
                       return TransformImageFile(path, replace, kind);
                   });
}

// The callers here use action 1 with percentages (50, 50, 0, 0), action 2 with a size in pixels
// (0, 0, 1024, 768) and action 0 with neither for a pure conversion. The format "no" goes with the
// first two. The format also decides whether the user is asked about replacing.
void ResizeImages(TFormKivch& form, int pctW, int pctH, int w, int h, int action,
                  const std::string& format, int quality) {
    const ImageResizeRequest request{pctW, pctH, w, h, action, format, quality};
    // A conversion writes a new file beside the source, so nothing is asked.
    RunOnSelection(form, ResizeCaption(form.state.language, request), KeepsImageFormat(format),
                   [request](const std::string& path, bool replace) {
                       return ResizeImageFile(path, replace, request);
                   });
}

void CropSelectedImages(TFormKivch& form, int top, int bottom, int left, int right, bool percent) {
    const ImageCropMargins margins{top, bottom, left, right, percent};
    RunOnSelection(form, TransformCaption(form.state.language, "crop"), true,
                   [margins](const std::string& path, bool replace) {
                       return CropImageFile(path, replace, margins);
                   });
}

void ResizeConvertImages(TFormKivch& form) {
    TFormImgRes& dialog = *form.windows.FormImgRes;
    ImageEditValues& stored = form.state.settings.ImageEditParams;
    // The stored sizes serve as a fallback. If they are 1024 and 768 and the first readable
    // picture is 4000 by 3000, the dialog gets 4000 and 3000; if no picture can be read, the
    // stored pair stays.
    dialog.ImgResRefWidth = stored[2];
    dialog.ImgResRefHeight = stored[3];
    int width = 0, height = 0;
    if (FirstMarkedPictureSize(form, width, height)) {
        dialog.ImgResRefWidth = width;
        dialog.ImgResRefHeight = height;
    }
    // Comes after the reference sizes are set, so that they are in place when the dialog is
    // filled.
    AskImageResizeOptions(dialog, form.state.language, stored, SelectionHint(form));
    // Only a result of 1 goes on; otherwise no picture is touched and the stored options stay as
    // they were.
    if (dialog.exec() != 1) return;
    const ImageResizeRequest request = ImageResizeRequestOf(dialog);
    ResizeImages(form, request.pctW, request.pctH, request.w, request.h, request.action,
                 request.format, request.quality);
    // Runs after the batch. The dialog object lives on in form.windows, so its fields can still be
    // read, and stored refers directly to the program's settings.
    StoreImageResizeOptions(dialog, stored);
}

// Follows the same steps as ResizeConvertImages and keeps its values in the same ImageEditParams,
// so a change to that layout concerns both dialogs.
void CropImages(TFormKivch& form) {
    TFormImgCrop& dialog = *form.windows.FormImgCrop;
    ImageEditValues& stored = form.state.settings.ImageEditParams;
    AskCropMargins(dialog, form.state.language, stored, SelectionHint(form));
    if (dialog.exec() != 1) return;
    const ImageCropMargins margins = CropMarginsOf(dialog);
    CropSelectedImages(form, margins.top, margins.bottom, margins.left, margins.right,
                       margins.percent);
    StoreCropMargins(dialog, stored);
}

void ConnectImageTools(TFormKivch& form) {
    ShowInfoHook(form, form.windows.FormImgRes->showInfo);
    ShowInfoHook(form, form.windows.FormImgCrop->showInfo);

    // These four helpers return commands that receive the form when they are triggered. They
    // capture bare char pointers, which works because the callers pass string literals; a
    // temporary string's text would be gone by then.
    auto rotate = [](const char* kind) { return [kind](TFormKivch& f) { RotateImages(f, kind); }; };
    // The same percentage serves both sides: percent(50) resizes with 50, 50, no pixel size and
    // action 1.
    auto percent = [](int p) {
        return [p](TFormKivch& f) { ResizeImages(f, p, p, 0, 0, 1, "no", 0); };
    };
    auto fit = [](int w, int h) {
        return [w, h](TFormKivch& f) { ResizeImages(f, 0, 0, w, h, 2, "no", 0); };
    };
    auto convert = [](const char* format, int quality) {
        return
            [format, quality](TFormKivch& f) { ResizeImages(f, 0, 0, 0, 0, 0, format, quality); };
    };
    // Maps the names of buttons and menu items to commands. Several names may share one command,
    // as "pmif3" and "po_im_hd" both fit to 1920 by 1080.
    std::vector<DesignedCommand> commands = {
        {"ButtonImgRL", rotate("left")},
        {"po_im_rl", rotate("left")},
        {"ButtonImgRR", rotate("right")},
        {"po_im_rr", rotate("right")},
        {"pmir180", rotate("180")},
        {"pmirflip", rotate("flip")},
        {"pmirmirror", rotate("mirror")},
        {"po_im_50", percent(50)},
        {"po_im_75", percent(75)},
        {"po_im_200", percent(200)},
        {"pmif1", fit(1024, 768)},
        {"po_im_1024", fit(1024, 768)},
        {"pmif2", fit(1280, 800)},
        {"pmif3", fit(1920, 1080)},
        {"po_im_hd", fit(1920, 1080)},
        {"pmif4", fit(1920, 1200)},
        {"po_im_wuxga", fit(1920, 1200)},
        {"pmif5", fit(2048, 1536)},
        {"pmif6", fit(3840, 2160)},
        {"po_im_4ktv", fit(3840, 2160)},
        {"pmif7", fit(4096, 2160)},
        {"po_im_4kcinema", fit(4096, 2160)},
        {"pmif8", fit(7680, 4320)},
        {"ButtonImgResize", [](TFormKivch& f) { ResizeConvertImages(f); }},
        {"po_im_modify", [](TFormKivch& f) { ResizeConvertImages(f); }},
        {"ButtonImgCrop", [](TFormKivch& f) { CropImages(f); }},
        {"po_im_crop", [](TFormKivch& f) { CropImages(f); }},
    };
    // The names are built from the numbers, such as "pmiresize25", so a new percentage needs a
    // menu item named to match.
    for (int p : {25, 33, 50, 75, 125, 150, 200, 300, 400})
        commands.push_back({"pmiresize" + std::to_string(p), percent(p)});
    // Suffix and format differ where one format has several qualities: "JPEG75" gives the names
    // "pmisJPEG75" and "po_im_JPEG75", and both write JPEG at quality 75.
    const struct {
        const char* suffix;
        const char* format;
        int quality;
    } formats[] = {{"BMP", "BMP", 0},      {"JPEG", "JPEG", 90}, {"JPEG75", "JPEG", 75},
                   {"JPEG50", "JPEG", 50}, {"PNG", "PNG", 0},    {"TIFF", "TIFF", 0}};
    for (const auto& entry : formats) {
        commands.push_back(
            {std::string("pmis") + entry.suffix, convert(entry.format, entry.quality)});
        commands.push_back(
            {std::string("po_im_") + entry.suffix, convert(entry.format, entry.quality)});
    }

    // Connected once the loops above have added their entries; anything appended later would stay
    // unconnected.
    ConnectDesignedCommands(form, commands);
    // The two drop-down buttons open their menus at their left edge, just below them.
    ConnectDropDownMenu(form, "ButtonImgR", "pmImageRotate");
    ConnectDropDownMenu(form, "ButtonImgRes", "pmImageResize");
}
