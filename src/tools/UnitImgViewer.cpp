/*
 * Shows one picture at a time from a list of rows in a scrolling window, with zooming, stepping,
 * deleting and renaming. Stepping picks a row and calls ShowImageInViewer, which finds the path,
 * decodes the file, works out the display size and hands the image to the TViewerPicture widget.
 * ViewerBusy covers that whole run: pending events are processed inside it, so stepping, deleting
 * and renaming asked for meanwhile wait in pendingCommand_ until EndBusy. Deleting and renaming
 * need hooks filled in from outside, and a close with kResultReselect leaves a path in
 * ViewerReturnPath.
 */
#include "tools/UnitImgViewer.h"

#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "tools/Deletion.h"
#include "tools/ImageViewerLogic.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/MessageDialog.h"
#include "util/SizeFormatting.h"
#include "util/SmallWindowParts.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kEdgeBand = 64; // clicks this close to the left or right edge step through images
const char kCrLf[] = "\r\n";

// Positions in values.Texts and in kDefaultTexts alike, so the numbers must match the order of the
// table below: 7 is "Rename", 16 the text for a taken name.
enum TextIndex : size_t {
    kCannotDisplay = 0,
    kFileNotFound = 1,
    kRefused = 2,
    kRenameCaption = 7,
    kResetCaption = 8,
    kLowercase = 9,
    kUppercase = 10,
    kTimestamp = 11,
    kAppendFolder = 12,
    kPrependFolder = 13,
    kNameRules = 14,
    kNotValidName = 15,
    kNameTaken = 16,
};

// English defaults of the viewer's texts while no language has been put on the window.
const char* const kDefaultTexts[] = {"Cannot display image",
                                     "File not found",
                                     "Operation stopped, potentially dangerous command detected "
                                     "(i.e. command concatenation not allowed within the program):",
                                     "Quick delete?",
                                     "Secure delete?",
                                     "Zero delete?",
                                     "Move to Trash",
                                     "Rename",
                                     "Reset",
                                     "Lowercase",
                                     "Uppercase",
                                     "Append timestamp to name",
                                     "Append directory name",
                                     "Prepend directory name",
                                     "\\ / : * ? ' \" < > | characters are not allowed in file "
                                     "names",
                                     "is not a valid name.",
                                     "already exists, please provide a different path"};

// Events run nested inside the caller here, so a key or click can re-enter the viewer's methods
// before this returns. ViewerBusy is still set where it is called and holds back stepping,
// zooming, deleting and renaming.
void ProcessPendingEvents() {
    QApplication::processEvents();
}

} // namespace

TViewerPicture::TViewerPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("ImageViewer");
    // Qt does not erase the background first, so paintEvent has to cover the exposed area itself.
    // Mouse tracking delivers moves with no button held, which the edge cursor needs.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Keeps the full picture for later zooms and prepares the painting. 4000 by 3000 shown at 1000 by
// 750 gets a shrunk copy; at its own size, or larger in either direction, shrunk_ stays null and
// paintEvent works from picture_.
void TViewerPicture::SetPicture(QImage picture, int displayW, int displayH, bool smooth) {
    picture_ = std::move(picture);
    smooth_ = smooth;
    // A shrunk picture is made once, averaged (never larger than the picture itself); an
    // enlarged one is scaled part by part as it is painted.
    shrunk_ = QImage();
    if (displayW <= picture_.width() && displayH <= picture_.height() &&
        (displayW < picture_.width() || displayH < picture_.height()))
        shrunk_ = StretchedCopy(picture_, displayW, displayH, smooth);
    setFixedSize(displayW, displayH);
    // ClearPicture hides the widget, so it is shown again; update covers a new picture of the same
    // size, where no resize would cause a repaint.
    show();
    update();
}

void TViewerPicture::ClearPicture() {
    picture_ = QImage();
    shrunk_ = QImage();
    hide();
}

void TViewerPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (picture_.isNull() || width() <= 0 || height() <= 0) return;
    const QRect exposed = event->rect();
    const QImage& whole = shrunk_.isNull() ? picture_ : shrunk_;
    // The sizes agree for a shrunk copy and for a picture at its own size; the exposed pixels are
    // then copied one to one.
    if (whole.width() == width() && whole.height() == height()) {
        painter.drawImage(exposed.topLeft(), whole, exposed);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    // Only the exposed part is scaled: the source rectangle under it, drawn into it.
    const double sx = static_cast<double>(picture_.width()) / width();
    const double sy = static_cast<double>(picture_.height()) / height();
    // A picture 100 wide on a widget 300 wide has sx = 1/3: exposed x 150, width 30 reads source x
    // 50, width 10. QRectF keeps the fractions between source pixels.
    const QRectF source(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx,
                        exposed.height() * sy);
    painter.drawImage(QRectF(exposed), picture_, source);
}

TFormImgViewer::TFormImgViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgViewer");
    setMinimumSize(320, 240);
    ScrollBoxViewer = new QScrollArea(this);
    ScrollBoxViewer->setAlignment(Qt::AlignCenter);
    ScrollBoxViewer->setFrameShape(QFrame::NoFrame);
    // The scroll area must leave the widget's size alone, since SetPicture fixes it to the zoomed
    // size.
    ScrollBoxViewer->setWidgetResizable(false);
    ImageViewer = new TViewerPicture(ScrollBoxViewer);
    ScrollBoxViewer->setWidget(ImageViewer);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBoxViewer);
    ScrollBoxViewer->viewport()->setMouseTracking(true);
    // Both widgets get the filter because the mouse may be over the picture or over the empty area
    // around it.
    ScrollBoxViewer->viewport()->installEventFilter(this);
    ImageViewer->installEventFilter(this);
    BuildActions();
}

// All the viewer's commands are made here. The object name is what ActionText and ShowFileItems
// search for later; without a menu the action is reachable by key only. run is called unchecked,
// so it must not be empty.
QAction* TFormImgViewer::AddAction(const char* name, std::initializer_list<QKeySequence> keys,
                                   std::function<void()> run, QMenu* menu) {
    QAction* action = menu ? NewMenuItem(menu, name) : new QAction(this);
    action->setObjectName(name);
    action->setShortcuts(QList<QKeySequence>(keys));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action); // the window's keys work whether or not the menu is open
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void TFormImgViewer::BuildActions() {
    PopupViewer = NewNamed<QMenu>(this, "PopupViewer");
    // Keypad keys arrive with KeypadModifier, which makes them different sequences from the main
    // row's digits and signs.
    const auto keypad = [](int key, int modifiers = 0) {
        return QKeySequence(static_cast<int>(Qt::KeypadModifier) | modifiers | key);
    };
    AddAction(
        "mfwd", {Qt::Key_Space}, [this] { ViewNextImage(); }, PopupViewer);
    AddAction(
        "mback", {Qt::Key_Backspace}, [this] { ViewPreviousImage(); }, PopupViewer);
    AddAction(
        "mfirst", {Qt::Key_Home}, [this] { ViewFirstImage(); }, PopupViewer);
    AddAction(
        "mlast", {Qt::Key_End}, [this] { ViewLastImage(); }, PopupViewer);
    PopupViewer->addSeparator()->setObjectName("Separator2");
    mzoom = NewNamed<QMenu>(PopupViewer, "mzoom");
    PopupViewer->addMenu(mzoom);
    // The handler keeps the mode as a bare pointer and uses it long after BuildActions has ended,
    // so the modes must be string literals.
    auto zoom = [this](const char* mode) { return [this, mode] { ShowImageInViewer(mode); }; };
    AddAction("mzoomin", {Qt::Key_Up}, zoom("in"), mzoom);
    AddAction("mzoomout", {Qt::Key_Down}, zoom("out"), mzoom);
    AddAction("mzoomfit", {Qt::Key_0}, zoom("fit"), mzoom);
    AddAction("mzoomfitw", {QKeySequence(Qt::CTRL | Qt::Key_0)}, zoom("fitw"), mzoom);
    AddAction("mzoomfith", {QKeySequence(Qt::SHIFT | Qt::Key_0)}, zoom("fith"), mzoom);
    mzoom->addSeparator();
    struct Fixed {
        const char* item;
        const char* key;
        const char* mode;
        int digit;
        bool ctrl;
    };
    // A plain digit multiplies and Ctrl divides: 3 is 300%, Ctrl+3 is 100 / 3, or 33%.
    const Fixed fixed[] = {
        {"mzoom20", "Zoom20n", "20", 5, true},     {"mzoom25", "Zoom25n", "25", 4, true},
        {"mzoom33", "Zoom33n", "33", 3, true},     {"mzoom50", "Zoom50n", "50", 2, true},
        {"mzoom100", "Zoom100n", "100", 1, false}, {"mzoom200", "Zoom200n", "200", 2, false},
        {"mzoom300", "Zoom300n", "300", 3, false}, {"mzoom400", "Zoom400n", "400", 4, false},
        {"mzoom500", "Zoom500n", "500", 5, false}};
    for (const Fixed& f : fixed) {
        const int key = Qt::Key_0 + f.digit;
        const int ctrl = f.ctrl ? static_cast<int>(Qt::CTRL) : 0;
        // Each row makes two actions: a menu item for the main-row digit, captioned from its mode
        // such as "33%", and an action without a menu for the keypad.
        QAction* item = AddAction(f.item, {QKeySequence(ctrl | key)}, zoom(f.mode), mzoom);
        item->setText(QString::fromLatin1(f.mode) + "%");
        AddAction(f.key, {keypad(key, ctrl)}, zoom(f.mode));
    }
    AddAction("ZoomInplus", {Qt::Key_Plus}, zoom("in"));
    AddAction("ZoomInplusn", {keypad(Qt::Key_Plus)}, zoom("in"));
    AddAction("ZoomOutplus", {Qt::Key_Minus}, zoom("out"));
    AddAction("ZoomOutplusn", {keypad(Qt::Key_Minus)}, zoom("out"));
    AddAction("ZoomFitn", {keypad(Qt::Key_0)}, zoom("fit"));
    AddAction("OpenNextarrow", {Qt::Key_Right}, [this] { ViewNextImage(); });
    AddAction("OpenPrevarrow", {Qt::Key_Left}, [this] { ViewPreviousImage(); });
    AddAction("EnterImmersive", {Qt::Key_Return, Qt::Key_Enter}, [this] { ToggleImmersive(); });
    // Escape steps back one level: full screen goes to maximized and the picture is loaded again
    // for the changed area; otherwise the window closes.
    AddAction("ExitImmersive", {Qt::Key_Escape}, [this] {
        if (Immersive()) {
            showMaximized();
            ShowImageInViewer("open");
        } else {
            reject();
        }
    });
    PopupViewer->addSeparator();
    mdelete = NewNamed<QMenu>(PopupViewer, "mdelete");
    PopupViewer->addMenu(mdelete);
    // The numbers are DeleteViewedImage modes: 3 trash, 0 quick, 2 zero, 1 secure. They do not
    // follow the menu order, and both the question and the engine's wipe word depend on them.
    AddAction(
        "mtrash", {Qt::Key_Delete}, [this] { DeleteViewedImage(3); }, mdelete);
    AddAction(
        "mquickdelete", {QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        [this] { DeleteViewedImage(0); }, mdelete);
    AddAction(
        "mzerodelete", {QKeySequence(Qt::ALT | Qt::Key_Delete)}, [this] { DeleteViewedImage(2); },
        mdelete);
    AddAction(
        "msecuredelete", {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        [this] { DeleteViewedImage(1); }, mdelete);
    AddAction(
        "mrename", {Qt::Key_F2}, [this] { RenameViewedImage(); }, PopupViewer);
    AddAction("renamevieweritem", {QKeySequence(Qt::CTRL | Qt::Key_R)},
              [this] { RenameViewedImage(); });
    AddAction(
        "mrefresh", {Qt::Key_F5}, [this] { ShowImageInViewer("open"); }, PopupViewer);
    // Leaves the shown path in ViewerReturnPath before done ends the dialog, so the path is there
    // when the result arrives.
    AddAction(
        "mupdate", {QKeySequence(Qt::SHIFT | Qt::Key_F5)},
        [this] {
            if (!InFileBrowser()) return;
            ViewerReturnPath = ViewedPath();
            done(kResultReselect);
        },
        PopupViewer);
    AddAction(
        "mexplorepath", {QKeySequence(Qt::ALT | Qt::Key_F7)},
        [this] {
            if (hooks.explorePath) hooks.explorePath(ViewedPath());
        },
        PopupViewer);
    AddAction(
        "mproperties", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F7)},
        [this] {
            if (hooks.showProperties) hooks.showProperties(ViewedPath());
        },
        PopupViewer);
}

// An empty or missing language text falls back to the English default at the same index; an index
// past both gives an empty string.
std::string TFormImgViewer::Text(size_t index) const {
    if (index < values.Texts.size() && !values.Texts[index].empty()) return values.Texts[index];
    return index < std::size(kDefaultTexts) ? kDefaultTexts[index] : std::string();
}

bool TFormImgViewer::InFileBrowser() const {
    return ViewerBackendKey == "FILEBROWSER";
}

bool TFormImgViewer::Immersive() const {
    return isFullScreen();
}

// Column 12 of the row holds the path. Row 0 or below and rows past the end give an empty path,
// which ShowImageInViewer reports as a missing file, while deleting and renaming take it as
// nothing to do.
std::string TFormImgViewer::ViewedPath() const {
    if (ViewerRow < 1 || static_cast<size_t>(ViewerRow) >= StringGridImgViewer.RowCount())
        return {};
    return StringGridImgViewer.Cell(12, static_cast<size_t>(ViewerRow));
}

// Full screen may use the whole screen, other states only the part the desktop leaves free. 800 by
// 600 stands in when no screen is known.
QSize TFormImgViewer::AvailableArea() const {
    QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) return {800, 600};
    return Immersive() ? shown->geometry().size() : shown->availableGeometry().size();
}

// A name may belong to a submenu or to a plain item, so both are looked up; a submenu is hidden
// through its menuAction. The commands also test InFileBrowser themselves, so they do not depend
// on being hidden.
void TFormImgViewer::ShowFileItems(bool visible) {
    for (const char* name : {"mdelete", "mrename", "mupdate", "mfwd", "mback", "mfirst", "mlast"}) {
        if (auto* menu = findChild<QMenu*>(name)) menu->menuAction()->setVisible(visible);
        if (auto* action = findChild<QAction*>(name)) action->setVisible(visible);
    }
    if (auto* separator = findChild<QAction*>("Separator2")) separator->setVisible(visible);
}

// Ends a failed ShowImageInViewer run, with the title as the message: reason 0 is a missing file,
// other numbers a picture that cannot be shown. It calls EndBusy itself, so the caller just
// returns. Clearing shownPath_ makes a later zoom read the file again.
void TFormImgViewer::ShowImageInfo(int reason) {
    shownPath_.clear();
    const size_t row = static_cast<size_t>(std::max(ViewerRow, 0));
    ViewerItemText item;
    if (row < StringGridImgViewer.RowCount()) {
        item.name = StringGridImgViewer.Cell(1, row);
        item.size = FormatByteSize(StringGridImgViewer.Cell(3, row), values.ByteUnit);
        item.modified = StringGridImgViewer.Cell(5, row);
    }
    ImageViewer->ClearPicture();
    setWindowTitle(QString::fromStdString(
        ImageInfoCaption(item, Text(reason == 0 ? kFileNotFound : kCannotDisplay))));
    ProcessPendingEvents();
    EndBusy();
}

// Shows the picture of ViewerRow; mode is "open" or a zoom word for ApplyZoomMode. A call during a
// run is dropped, not deferred. Each way out after ViewerBusy is set must reach EndBusy, or the
// viewer would refuse all later pictures.
void TFormImgViewer::ShowImageInViewer(const std::string& mode) {
    if (ViewerBusy) return;
    ViewerBusy = true;
    const std::string path = ViewedPath();
    if (path.empty() || !platform::Exists(path)) {
        ShowImageInfo(0);
        return;
    }
    ViewerSized = false;
    const QSize area = AvailableArea();
    if (!ApplyZoomMode(mode, ViewerZoomLevel)) {
        EndBusy();
        return;
    }
    const auto row = static_cast<size_t>(ViewerRow);
    ViewerItemText item{StringGridImgViewer.Cell(1, row),
                        FormatByteSize(StringGridImgViewer.Cell(3, row), values.ByteUnit),
                        StringGridImgViewer.Cell(5, row)};
    // The title goes up before the decoding, which holds the window until the file is read.
    setWindowTitle(QString::fromStdString(LoadingCaption(item)));
    ProcessPendingEvents();

    // A zoom of the picture on screen keeps its decoded pixels; any other mode reads the file.
    QImage picture;
    const bool zoomOnly = mode != "open" && shownPath_ == path && !ImageViewer->Picture().isNull();
    if (zoomOnly) {
        picture = ImageViewer->Picture();
    } else {
        shownPath_.clear();
        ImageViewer->ClearPicture(); // one picture held at a time
        if (AssignPictureFromFile(picture, path) != 0) {
            ShowImageInfo(1);
            return;
        }
    }
    ViewerImageWidth = picture.width();
    ViewerImageHeight = picture.height();
    const FitLabels labels{ActionText("mzoomfit"), ActionText("mzoomfith"),
                           ActionText("mzoomfitw")};
    const DisplaySize size = ComputeDisplaySize(
        ViewerZoomLevel, ViewerImageWidth, ViewerImageHeight, area.width(), area.height(), labels);
    setWindowTitle(QString::fromStdString(
        PictureCaption(item, ViewerImageWidth, ViewerImageHeight, ColourDepthText(picture),
                       DetectImageBySignature(path), size.label)));
    const ImageLook look = hooks.look ? hooks.look() : ImageLook{};
    QPalette palette = ScrollBoxViewer->viewport()->palette();
    palette.setColor(QPalette::Window, look.ImageBackColor);
    ScrollBoxViewer->viewport()->setPalette(palette);
    ScrollBoxViewer->viewport()->setAutoFillBackground(true);
    // The move gives the pixels away, so size, colour depth and caption are taken from picture
    // above. Render style 1 turns smoothing off.
    ImageViewer->SetPicture(std::move(picture), size.w, size.h, look.ImageRenderStyle != 1);
    // Set only once the picture is up, as it marks whose pixels a later zoom may reuse.
    shownPath_ = path;
    SizeViewerToImage();
    // A picture wider than the screen starts scrolled to its middle.
    QScrollBar* horizontal = ScrollBoxViewer->horizontalScrollBar();
    // A picture 3000 wide on an area of 1920 starts at 540.
    if (size.w > area.width() && isMaximized()) horizontal->setValue((size.w - area.width()) / 2);
    // A normal window whose corner lies past the left or top of the coordinates is brought back to
    // 0.
    if (!isMaximized() && !Immersive() && isVisible() && (x() < 0 || y() < 0))
        move(std::max(x(), 0), std::max(y(), 0));
    ProcessPendingEvents();
    EndBusy();
}

// The commands call this early: true means the command is stored and the caller must return. Three
// presses of Right that arrive during a load leave one step, not three.
bool TFormImgViewer::DeferredWhileBusy(std::function<void()> command) {
    if (!ViewerBusy) return false;
    pendingCommand_ = std::move(command); // the latest command wins, as the last key pressed
    return true;
}

// The flag is cleared first, since the stored command would otherwise defer itself again. The zero
// timer runs it from the event loop, after the current method has returned, and exchange empties
// the slot for the next one.
void TFormImgViewer::EndBusy() {
    ViewerBusy = false;
    if (!pendingCommand_) return;
    QTimer::singleShot(0, this,
                       [this, command = std::exchange(pendingCommand_, {})] { command(); });
}

std::string TFormImgViewer::ActionText(const char* name) const {
    const auto* action = findChild<QAction*>(name);
    return action ? action->text().toStdString() : std::string();
}

// Fits the window once per run of ShowImageInViewer and not below the minimum: a 100 by 50 picture
// gets 320 by 240. A maximized, full-screen or hidden window is left alone.
void TFormImgViewer::SizeViewerToImage() {
    if (ViewerSized || isMaximized() || Immersive() || !isVisible()) return;
    resize(std::max(ImageViewer->width(), minimumWidth()),
           std::max(ImageViewer->height(), minimumHeight()));
    ViewerSized = true;
}

void TFormImgViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMaximized() || Immersive()) ViewerSized = false;
}

// The row searches report nothing found with a negative row, which ends here without changing the
// picture.
void TFormImgViewer::ShowRow(int row) {
    if (row < 1) return;
    ViewerRow = row;
    ShowImageInViewer("open");
}

namespace {
bool PictureFileExists(const std::string& path) {
    return platform::Exists(path);
}
} // namespace

// When no image follows, the last one is shown. That also serves deletion: with the last picture
// removed, the viewer goes back to the last one still there.
void TFormImgViewer::ViewNextImage() {
    if (!InFileBrowser() || DeferredWhileBusy([this] { ViewNextImage(); })) return;
    const int row = NextImageRow(StringGridImgViewer, ViewerRow, PictureFileExists);
    if (row < 0)
        ViewLastImage();
    else
        ShowRow(row);
}

void TFormImgViewer::ViewPreviousImage() {
    if (!InFileBrowser() || DeferredWhileBusy([this] { ViewPreviousImage(); })) return;
    ShowRow(PreviousImageRow(StringGridImgViewer, ViewerRow, PictureFileExists));
}

void TFormImgViewer::ViewFirstImage() {
    if (!InFileBrowser() || DeferredWhileBusy([this] { ViewFirstImage(); })) return;
    ShowRow(FirstImageRow(StringGridImgViewer, PictureFileExists));
}

void TFormImgViewer::ViewLastImage() {
    if (!InFileBrowser() || DeferredWhileBusy([this] { ViewLastImage(); })) return;
    const int row = LastImageRow(StringGridImgViewer, PictureFileExists);
    // With no image left the current row is loaded again, which ends in the "File not found" title
    // if its file is gone.
    ShowRow(row < 0 ? ViewerRow : row);
}

// Asks, has the engine remove the file, then steps on. The request is deferred before the path is
// read, so it acts on the row that is current when it finally runs.
void TFormImgViewer::DeleteViewedImage(int mode) {
    if (!InFileBrowser() || !hooks.deletionContext) return;
    if (DeferredWhileBusy([this, mode] { DeleteViewedImage(mode); })) return;
    const std::string path = ViewedPath();
    if (path.empty()) return;
    DeletionContext context = hooks.deletionContext();
    std::string quoted;
    if (!AppendEnginePath(context, path, quoted)) return;
    quoted.pop_back(); // the blank after the path
    const std::string name = StringGridImgViewer.Cell(1, static_cast<size_t>(ViewerRow));
    const std::string question =
        DeletionText(context, ViewerDeleteQuestionNumber(mode)) + kCrLf + kCrLf + name;
    if (context.dialogs.AskWarningYesNo(question) != mrYes) return;
    const std::string command =
        EngineCommand(context) + " WIPE " + WipeModeWord(mode, values.EraseLevel) + " " + quoted;
    // Waits with the window painting; a failure shows the engine's message.
    const int code = RunEngineCommand(context, command, true);
    // A failure code alone does not hold the viewer: if the file is gone all the same, it moves on
    // as after a success.
    if (code != 0 && platform::Exists(path)) return; // still there: stay on it
    ViewNextImage();
}

// Borrows the shared input form for the new name, checks it, renames on disk and closes the viewer
// with the new path in ViewerReturnPath.
void TFormImgViewer::RenameViewedImage() {
    if (!InFileBrowser() || !hooks.inputForm) return;
    if (DeferredWhileBusy([this] { RenameViewedImage(); })) return;
    const std::string path = ViewedPath();
    if (path.empty()) return;
    const size_t slash = path.rfind('/');
    const std::string oldName = slash == std::string::npos ? path : path.substr(slash + 1);
    TFormInput& input = *hooks.inputForm;
    // The prompt in its rename layout: no move-to, recursion, browse or reset button.
    const QList<QWidget*> hiddenHere = {input.LabelMoveTo, input.CheckBoxInputRecoursive,
                                        input.BitBtnBrowse, input.BitBtnReset};
    const QList<QWidget*> shownHere = {input.LabelLow,          input.LabelUp,
                                       input.LabelTimestamp,    input.Labelappdirn,
                                       input.Labelprepdirn,     input.Labelrenamereset,
                                       input.Labelinputspacer1, input.Labelinputspacer2,
                                       input.Labelinputspacer3, input.Labelinputspacer4};
    // isHidden reads each widget's own flag; isVisible would be false for all of them while the
    // form itself is closed.
    std::vector<bool> wasHidden;
    for (QWidget* w : hiddenHere + shownHere)
        wasHidden.push_back(w->isHidden());
    for (QWidget* w : hiddenHere)
        w->hide();
    for (QWidget* w : shownHere)
        w->show();
    input.setWindowTitle(QString::fromStdString(Text(kRenameCaption)));
    input.Editinputquery->setToolTip(QString::fromStdString(Text(kNameRules)));
    input.LabelWarning->clear();
    input.Labelrenamereset->setText(QString::fromStdString(Text(kResetCaption)));
    input.LabelLow->setText(QString::fromStdString(Text(kLowercase)));
    input.LabelUp->setText(QString::fromStdString(Text(kUppercase)));
    input.LabelTimestamp->setText(QString::fromStdString(Text(kTimestamp)));
    input.Labelappdirn->setText(QString::fromStdString(Text(kAppendFolder)));
    input.Labelprepdirn->setText(QString::fromStdString(Text(kPrependFolder)));
    // "/a/b/c.png" gives the folder "/a/b/", slash kept, and the name "c.png"; a path with no
    // slash gives an empty folder.
    input.InputBaseFolder = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
    input.InputInitialText = oldName;
    input.InputMoveToChosen = 0;
    input.SetQueryText(QString::fromStdString(oldName));
    const bool accepted = input.exec() == 1;
    const std::string newName = input.QueryText().toStdString();
    // The flags go back in the order they were saved, hiddenHere then shownHere, and before any
    // return, so a cancelled prompt restores the form too.
    int i = 0;
    for (QWidget* w : hiddenHere + shownHere)
        w->setHidden(wasHidden[static_cast<size_t>(i++)]);
    if (!accepted) return;
    MessageDialogs* dialogs = hooks.dialogs;
    // The checks go from the name alone to the disk. Each refusal leaves the file and the viewer
    // as they are, and is silent when hooks.dialogs is null.
    if (IsInvalidItemName(newName) != 0) {
        if (dialogs)
            dialogs->ShowWarningMessage("\"" + newName + "\" " + Text(kNotValidName) + kCrLf +
                                        Text(kNameRules));
        return;
    }
    if (newName == oldName) return;
    const std::string target = RenamedPath(path, newName);
    // Linux rename replaces silently: an existing name is refused and both files stay.
    const platform::TransferResult result = platform::RenameNoReplace(path, target);
    if (result == platform::TransferResult::Exists) {
        if (dialogs) dialogs->ShowWarningMessage("\"" + newName + "\" " + Text(kNameTaken));
        return;
    }
    if (result != platform::TransferResult::Done) {
        if (dialogs) dialogs->ShowWarningMessage(path);
        return;
    }
    ViewerReturnPath = target;
    done(kResultReselect);
}

// Leaving full screen gives a maximized window, whatever came before. The picture is loaded again
// as "open" because AvailableArea has changed.
void TFormImgViewer::ToggleImmersive() {
    if (Immersive())
        showMaximized();
    else
        showFullScreen(); // borderless over the whole screen
    ShowImageInViewer("open");
}

void TFormImgViewer::done(int result) {
    ImageViewer->ClearPicture(); // only one picture is held, and only while shown
    shownPath_.clear();
    QDialog::done(result);
}

bool TFormImgViewer::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::ContextMenu)
        return QDialog::eventFilter(watched, event);
    if (type == QEvent::ContextMenu) {
        PopupViewer->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The position is mapped to the window, because the watched widget may be scrolled or wider
    // than it. In a window 1000 wide, x 0 to 63 steps back and 937 to 999 steps forward; the
    // minimum width of 320 keeps the two bands apart.
    const int x = mapFromGlobal(mouse->globalPosition().toPoint()).x();
    const bool left = x < kEdgeBand;
    const bool right = x > width() - kEdgeBand;
    if (type == QEvent::MouseMove) {
        static_cast<QWidget*>(watched)->setCursor(left || right ? Qt::PointingHandCursor
                                                                : Qt::ArrowCursor);
        return false;
    }
    if (mouse->button() != Qt::LeftButton) return false;
    // A double click brings two releases, so at an edge each of them steps; the double-click event
    // itself counts only between the bands.
    if (type == QEvent::MouseButtonRelease) {
        if (left) ViewPreviousImage();
        if (right) ViewNextImage();
    } else if (!left && !right) {
        ToggleImmersive();
    }
    return true;
}
