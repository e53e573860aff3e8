/*
 * Joins the widgets of the archive and extract pages to functions that read the form when a signal
 * arrives, not when it is connected. ConnectTaskPageHandlers comes first and gives its lambdas a
 * reference to the form, which therefore has to outlive them. Handlers that need the option rules
 * build a new OptionsContext over the shared program state, let a rule work on it, and then show
 * or store the result. Each page's summary has two ways out: a click on a status label opens it in
 * the info window, and the pointer entering the label puts it into the tooltip.
 */
#include "app/jobpages/TaskPageHandlers.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/TaskOptions.h"
#include "options/ExtractSummary.h"
#include "options/FormatChoice.h"
#include "options/FormatTexts.h"
#include "options/TaskPageRules.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kTextWorkingDirectory = 614;

// Opens the job-list menu with its right edge at the button's lower right corner.
void OpenJobListMenu(TFormKivch& form, QToolButton* button) {
    // The menu's left edge is the button's right edge minus the menu's preferred width: with the
    // button ending at x = 900 and a menu 240 wide, it opens at x = 660.
    auto* menu = form.designed.Get<QMenu>(QStringLiteral("PopupLayout"));
    if (menu == nullptr) return;
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    menu->popup(QPoint(corner.x() - menu->sizeHint().width(), corner.y()));
}

// The combo box's live index wins over the saved setting, which counts only when the design has no
// such box. A box with nothing selected gives -1, so callers can receive that too.
int WorkDirectoryMode(TFormKivch& form) {
    if (auto* choice = form.designed.Get<QComboBox>(QStringLiteral("ComboBoxWD")))
        return choice->currentIndex();
    return form.state.settings.WorkingDirectoryMode;
}

// The text comes back through form.state.options.AddStatusHint, not as a return value, so the hint
// has to be built before it is read.
void ShowAddSummary(TFormKivch& form) {
    OptionsContext context = OptionsOf(form.state);
    BuildAddStatusHint(context);
    form.windows.FormDlg->ShowInfoMessage(form.state.options.AddStatusHint);
}

// Built again at each entry of the pointer, so the tooltip follows options changed since the last
// one. Both labels get the same text because either may be the one under the pointer.
void HintAddSummary(TFormKivch& form) {
    OptionsContext context = OptionsOf(form.state);
    BuildAddStatusHint(context);
    const QString hint = QString::fromStdString(form.state.options.AddStatusHint);
    form.archive->LabelStatusAr->setToolTip(hint);
    form.archive->LabelStatusArDetails->setToolTip(hint);
}

// Collects the page's present values into ExtractSummaryInputs and leaves the wording to
// BuildExtractSummaryText. A widget absent from the design leaves its part out of the inputs.
std::string ExtractSummary(TFormKivch& form) {
    OptionsContext context = OptionsOf(form.state);
    const OptionControls& c = context.controls();
    const ExtractPage& page = *form.extract;
    ExtractSummaryInputs in;
    in.windowCaption = form.windowTitle().toStdString();
    // A ticked box that is disabled counts as off, and so does one ticked together with
    // CheckBoxFolder.
    in.moveAfterExtraction = c.Checked("CheckBoxrelative") && c.Enabled("CheckBoxrelative") &&
                             !c.Checked("CheckBoxFolder");
    if (auto* box = form.designed.Get<QAbstractButton>(QStringLiteral("CheckBoxrelative")))
        in.moveCaption = box->text().toStdString();
    in.inputDetails = page.LabelStatusExDetails->text().toStdString();
    // A text that cannot be used as a path is said so in its place, with no free space to tell.
    if (const std::optional<std::string> output = PathBytes(page.EditOutExtract)) {
        in.outputFolder = *output;
        in.outputFree = context.services.FreeSpaceText(in.outputFolder);
    } else {
        in.outputFolder = UnusablePathMessage(page.EditOutExtract->text().toStdString());
    }
    // The work folder's free space is said under its own name.
    in.workCaption = context.Text(kTextWorkingDirectory);
    // Caption, chosen mode and custom path are joined with single spaces in this order, so
    // workCaption must already hold the caption here.
    if (auto* choice = form.designed.Get<QComboBox>(QStringLiteral("ComboBoxWD")))
        in.workCaption += " " + choice->currentText().toStdString();
    if (auto* custom = form.designed.Get<QLabel>(QStringLiteral("LabelCustomWorkPath")))
        in.workCaption += " " + custom->text().toStdString();
    in.workFree = context.services.FreeSpaceText(form.state.folders.TempFolder);
    in.inputWord = context.Text(format_text::kInput);
    in.outputWord = context.Text(format_text::kOutput);
    return BuildExtractSummaryText(in);
}

void ShowExtractSummary(TFormKivch& form) {
    form.windows.FormDlg->ShowInfoMessage(ExtractSummary(form));
}

void HintExtractSummary(TFormKivch& form) {
    const QString hint = QString::fromStdString(ExtractSummary(form));
    form.extract->LabelStatusEx->setToolTip(hint);
    form.extract->LabelStatusExDetails->setToolTip(hint);
}

// Runs on the pointer entering a widget.
class EnterWatcher : public QObject {
public:
    // The watched widget is also passed as parent, so Qt deletes the watcher together with it and
    // no other owner is needed.
    EnterWatcher(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    // The action runs before the event goes on to the widget, so the tooltip text is set by the
    // time Qt shows it. The base class returns false, which lets the widget still handle its own
    // Enter event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

int ChooseArchiveName(TFormKivch& form, std::string& chosen) {
    const OptionControls& c = form.state.options.controls;
    const std::string& word = form.state.options.FormatWord;
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SaveDialogAS");
    request.folder = c.Text("EditAddFilepath");
    request.fileName = c.Text("EditAddName");
    // With the word "7z" the filter is "7z (*.7z);;All files (*)"; with an empty word only "All
    // files (*)" is offered.
    request.filter =
        (word.empty() ? std::string() : word + " (*." + word + ");;") + "All files (*)";
    const std::string path = AskFileToSave(&form, request);
    // An empty path means the dialog was cancelled; chosen is then left as the caller had it.
    if (path.empty()) return -1;
    chosen = path;
    return 0;
}

// The options context is made only after the dialog has closed with a name, so a cancelled dialog
// changes no option.
void ButtonEditNameAddClick(TFormKivch& form) {
    std::string chosen;
    if (ChooseArchiveName(form, chosen) != 0) return;
    OptionsContext context = OptionsOf(form.state);
    ApplyChosenArchiveName(context, chosen);
}

void ButtonEditNameOutExtractClick(TFormKivch& form) {
    // The dialog starts at the folder already typed, or at the desktop when the field is empty.
    std::string start = TextBytes(form.extract->EditOutExtract);
    if (start.empty()) start = form.state.settings.DesktopPath;
    const std::string folder = ChosenExtractFolder(
        AskFolder(&form, {DesignedDialogTitle(form, "SelectDirectoryDialog1"), start, "", ""}));
    // An empty answer keeps the folder that stands in the field.
    if (!folder.empty()) SetTextKeepingBytes(form.extract->EditOutExtract, folder);
}

void ConnectTaskPageHandlers(TFormKivch& form) {
    OptionsContext install = OptionsOf(form.state);
    // The handlers get a function that makes a context for each call, because the local one ends
    // with this function and must not be captured.
    InstallTaskPageHandlers(install.controls(), [&form] { return OptionsOf(form.state); });
    ArchivePage& archive = *form.archive;
    ExtractPage& extract = *form.extract;
    QObject::connect(archive.ButtonEditNameAdd, &QToolButton::clicked, &form,
                     [&form] { ButtonEditNameAddClick(form); });
    QObject::connect(extract.ButtonEditNameOutExtract, &QToolButton::clicked, &form,
                     [&form] { ButtonEditNameOutExtractClick(form); });
    // The free space shown follows the output name as it is typed.
    QObject::connect(archive.EditAddName, &QLineEdit::textChanged, &form,
                     [&form](const QString& name) {
                         // The name can change while no browser view exists, so the pointer is
                         // tested at each change.
                         if (form.browserView != nullptr)
                             form.browserView->UpdateFreeSpaceTexts(name.toStdString());
                     });
    QObject::connect(archive.ctrlarc, &QToolButton::clicked, &form,
                     [&form] { OpenJobListMenu(form, form.archive->ctrlarc); });
    QObject::connect(extract.ctrlext, &QToolButton::clicked, &form,
                     [&form] { OpenJobListMenu(form, form.extract->ctrlext); });
    for (QLabel* label : {archive.LabelStatusAr, archive.LabelStatusArDetails}) {
        OnLabelClick(label, [&form] { ShowAddSummary(form); });
        // The label is both parent and watched object, so each of the labels owns a watcher of its
        // own.
        label->installEventFilter(new EnterWatcher(label, [&form] { HintAddSummary(form); }));
    }
    for (QLabel* label : {extract.LabelStatusEx, extract.LabelStatusExDetails}) {
        OnLabelClick(label, [&form] { ShowExtractSummary(form); });
        label->installEventFilter(new EnterWatcher(label, [&form] { HintExtractSummary(form); }));
    }
    // Two tabs set "Extract then move to destination" before they open.
    if (extract.titleTabs.labels.size() >= 3) {
        // Indexes 0 and 2 are used, hence the test for at least three labels; with fewer, neither
        // tab is connected. The work directory mode is read at the click, so a later choice in the
        // combo box counts.
        OnLabelClick(extract.titleTabs.labels[0], [&form] {
            OptionsContext context = OptionsOf(form.state);
            ApplyFirstExtractTab(context, WorkDirectoryMode(form));
        });
        OnLabelClick(extract.titleTabs.labels[2], [&form] {
            OptionsContext context = OptionsOf(form.state);
            ApplyConsoleExtractTab(context);
        });
    }
}
