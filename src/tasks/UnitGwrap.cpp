/*
 * Builds the task window and keeps its captions, sizes and events in order. The constructor
 * creates the four pages, the bottom row and the menus, with built-in English captions at first.
 * Captions are then laid over the finished controls: the default texts during construction, the
 * chosen language on the first show, and the handed-in settings whenever they are applied. Each
 * control has an object name, and link clicks are reported by that name through one signal. Tab
 * labels and the status panel have no handlers of their own; their events come to the window
 * through its event filter.
 */
#include "tasks/UnitGwrap.h"

#include "platform/ProcessControl.h"
#include "tasks/TaskReportModel.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is part of the behaviour, not just a debugging aid: LabelClicked hands out the label's
// objectName, so renaming a link label changes what its receivers get.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The menu creates and owns the action, so the pointers kept in the window must not be deleted
// separately.
QAction* NamedAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Blanks on both sides widen a caption without any size being set on the control: a two-letter
// text with 3 blanks becomes 8 characters.
QString Padded(const std::string& text, int blanks) {
    const QString pad(blanks, ' ');
    return pad + QString::fromStdString(text) + pad;
}

} // namespace

// The order matters throughout. The builders fill the pointers that the layout, the tray icon, the
// report model and the captions then use, so a step moved up would work on a null pointer. Every
// object made here has a Qt parent, which deletes it.
TFormGwrap::TFormGwrap(QWidget* parent) : QDialog(parent) {
    setObjectName("FormGwrap");
    setWindowTitle("KivLauncher");
    setMinimumSize(600, 300);
    resize(800, 400);

    // BuildStatusPage creates the NotebookTask that BuildOtherPages adds its pages to, so these
    // two cannot change places.
    BuildTitle();
    BuildStatusPage();
    BuildOtherPages();
    BuildBottomRow();
    BuildMenus();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(PanelTitle);
    column->addWidget(NotebookTask, 1);
    column->addWidget(PanelAlignBottom);

    // Only prepared here with a tick of 100 ms; creating the timer does not start it.
    TimerProgress = new QTimer(this);
    TimerProgress->setObjectName("TimerProgress");
    TimerProgress->setInterval(100);

    TrayIconTask = new QSystemTrayIcon(this);
    TrayIconTask->setObjectName("TrayIconTask");
    TrayIconTask->setToolTip("Tessaro");
    // The tray icon does not take ownership of its menu; PopupMenuTray stays a child of the
    // window.
    TrayIconTask->setContextMenu(PopupMenuTray);

    report_ = new TaskReportModel(this);
    StringGridReport->setModel(report_);
    // No system search here; the process viewer is the installed system monitor, if any.
    pmsearch->setVisible(false);
    pm2search->setVisible(false);
    pmwintm->setVisible(!platform::FindSystemMonitor().empty());
    ConnectHandlers();

    // The texts are still the built-in defaults here. showEvent loads the language later, when the
    // caller has had the chance to attach its settings.
    ApplyLauncherTexts();
    ShowTaskPage(1);
}

void TFormGwrap::BuildTitle() {
    PanelTitle = new QWidget(this);
    PanelTitle->setObjectName("PanelTitle");
    PanelTitle->setFixedHeight(45);
    auto* bar = new QHBoxLayout(PanelTitle);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretches on both sides keep the tab strip centred, and the bottom alignment sets it on
    // the panel's lower edge. Its width is fixed later by ApplyLauncherTexts.
    PanelTitlePLTabAlign = new QWidget(PanelTitle);
    PanelTitlePLTabAlign->setObjectName("PanelTitlePLTabAlign");
    auto* tabs = new QHBoxLayout(PanelTitlePLTabAlign);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(4);
    bar->addStretch(1);
    bar->addWidget(PanelTitlePLTabAlign, 0, Qt::AlignBottom);
    bar->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        // Object names and tab numbers count from 1 while the arrays count from 0: i = 2 gives
        // LabelTitle3, which is tab 3, Console.
        const QString number = QString::number(i + 1);
        auto* cell = new QWidget(PanelTitlePLTabAlign);
        auto* grid = new QGridLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // The mark first, so the label lies above it in the same cell.
        ShapeTitleb[i] = new QFrame(cell);
        ShapeTitleb[i]->setObjectName("ShapeTitleb" + number);
        ShapeTitleb[i]->setFixedHeight(40);
        LabelTitle[i] = new QLabel(cell);
        LabelTitle[i]->setObjectName("LabelTitle" + number);
        LabelTitle[i]->setAlignment(Qt::AlignCenter);
        // A QLabel has no signals for hovering or clicking, so the window watches its events
        // instead; eventFilter turns them into tab calls.
        LabelTitle[i]->installEventFilter(this);
        Shapelink[i] = new QFrame(cell);
        Shapelink[i]->setObjectName("Shapelink" + number);
        Shapelink[i]->setFixedHeight(8);
        Shapelink[i]->hide();
        grid->addWidget(ShapeTitleb[i], 0, 0);
        grid->addWidget(LabelTitle[i], 0, 0);
        grid->addWidget(Shapelink[i], 1, 0);
        tabs->addWidget(cell);
    }
}

// Creates the page stack as well as its first page. The stack index follows the order of
// addWidget, so Status has index 0 and the pages of BuildOtherPages come after it.
void TFormGwrap::BuildStatusPage() {
    NotebookTask = new QStackedWidget(this);
    NotebookTask->setObjectName("NotebookTask");
    PageStatus1 = new QWidget(NotebookTask);
    PageStatus1->setObjectName("PageStatus1");
    NotebookTask->addWidget(PageStatus1);

    auto* row = new QHBoxLayout(PageStatus1);
    ImageTask = NamedLabel(PageStatus1, "ImageTask");
    ImageTask->setFixedSize(64, 64);
    row->addWidget(ImageTask, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    row->addLayout(column, 1);

    // The sentence is placed by ArrangeStatusSentence, so the panel has no layout.
    PanelTask = new QWidget(PageStatus1);
    PanelTask->setObjectName("PanelTask");
    PanelTask->setMinimumHeight(100);
    PanelTask->installEventFilter(this);
    column->addWidget(PanelTask, 1);
    LabelPerc = NamedLabel(PanelTask, "LabelPerc");
    // font() gives a read-only reference, so the change is made on a copy and set back.
    QFont bold = LabelPerc->font();
    bold.setBold(true);
    LabelPerc->setFont(bold);
    LabelAction = NamedLabel(PanelTask, "LabelAction");
    l1 = NamedLabel(PanelTask, "l1");
    l2 = NamedLabel(PanelTask, "l2");
    // The lspac labels hold a single blank and serve as gaps between the parts of the sentence, as
    // no layout spacing applies here.
    lspac1 = NamedLabel(PanelTask, "lspac1", " ");
    l3 = NamedLabel(PanelTask, "l3");
    l4 = NamedLabel(PanelTask, "l4");
    lspac2 = NamedLabel(PanelTask, "lspac2", " ");
    l5 = NamedLabel(PanelTask, "l5");
    lspac3 = NamedLabel(PanelTask, "lspac3", " ");
    l6 = NamedLabel(PanelTask, "l6");
    l7 = NamedLabel(PanelTask, "l7");
    // Of the sentence's parts only l2 and l4 are links. The pointer is captured by value, because
    // the loop variable is gone by the time of a click.
    for (QLabel* link : {l2, l4})
        OnLabelClick(link, [this, link] { emit LabelClicked(link->objectName()); });
    LabelInfo1 = NamedLabel(PageStatus1, "LabelInfo1");
    LabelInfo2 = NamedLabel(PageStatus1, "LabelInfo2");
    LabelInfo3 = NamedLabel(PageStatus1, "LabelInfo3");
    for (QLabel* value : {LabelInfo1, LabelInfo2, LabelInfo3})
        value->hide();
    for (int i = 0; i < 4; ++i) {
        // The temporary string behind c_str() lives until the end of this statement, and
        // setObjectName makes its own copy, so no dangling name remains.
        LabelBench[i] = NamedLabel(PageStatus1, ("LabelBench" + std::to_string(i + 1)).c_str());
        LabelBench[i]->hide();
        column->addWidget(LabelBench[i]);
    }

    // The bars are sized by the progress steps, so their panel has no layout either.
    PanelBars = new QWidget(PageStatus1);
    PanelBars->setObjectName("PanelBars");
    // 12 is the 8 pixels of the upper bar plus the 4 of the lower one. ApplyTaskWindowSettings
    // replaces all three heights together; they must keep adding up.
    PanelBars->setFixedHeight(12);
    column->addWidget(PanelBars);
    ShapeProgress = new QFrame(PanelBars);
    ShapeProgress->setObjectName("ShapeProgress");
    // A plain QFrame paints no background of its own, so without this the palette colour of the
    // bar would not show.
    ShapeProgress->setAutoFillBackground(true);
    ShapeProgress->setGeometry(0, 0, 0, 8);
    ShapeGlobalProgress = new QFrame(PanelBars);
    ShapeGlobalProgress->setObjectName("ShapeGlobalProgress");
    ShapeGlobalProgress->setAutoFillBackground(true);
    ShapeGlobalProgress->setGeometry(0, 8, 0, 4);
    ShapeGlobalProgress->hide();

    PanelActivity = new QWidget(PageStatus1);
    PanelActivity->setObjectName("PanelActivity");
    // Twelve columns at a step of 5 pixels, each 4 wide with a gap of 1: the last one starts at 55
    // and ends at 59 of 60.
    PanelActivity->setFixedSize(12 * 5, 16);
    column->addWidget(PanelActivity, 0, Qt::AlignRight);
    for (int i = 0; i < 12; ++i) {
        ShapeActivity[i] = new QFrame(PanelActivity);
        // These names start with ShapeProgress, not ShapeActivity. The number keeps them apart
        // from the progress bar, which is called plain ShapeProgress.
        ShapeActivity[i]->setObjectName("ShapeProgress" + QString::number(i + 1));
        ShapeActivity[i]->setAutoFillBackground(true);
        // Each column starts with no height on the panel's bottom edge. To grow upwards it must
        // have its top moved as well: a height of 10 needs a y of 6.
        ShapeActivity[i]->setGeometry(i * 5, 16, 4, 0);
        ShapeActivity[i]->hide();
    }
}

// The pages are added in the order Report, Console, Options, giving them stack indexes 1 to 3 and
// matching tabs 2 to 4.
void TFormGwrap::BuildOtherPages() {
    PageReport2 = new QWidget(NotebookTask);
    PageReport2->setObjectName("PageReport2");
    auto* report = new QVBoxLayout(PageReport2);
    StringGridReport = new QTableView(PageReport2);
    StringGridReport->setObjectName("StringGridReport");
    StringGridReport->horizontalHeader()->hide();
    // The stretch still applies with the header hidden, so the last column fills the rest of the
    // table's width.
    StringGridReport->horizontalHeader()->setStretchLastSection(true);
    StringGridReport->verticalHeader()->hide();
    StringGridReport->setShowGrid(false);
    StringGridReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report->addWidget(StringGridReport);
    NotebookTask->addWidget(PageReport2);

    PageConsole3 = new QWidget(NotebookTask);
    PageConsole3->setObjectName("PageConsole3");
    auto* console = new QVBoxLayout(PageConsole3);
    MemoConsole = new QPlainTextEdit(PageConsole3);
    MemoConsole->setObjectName("MemoConsole");
    // Read-only still lets the user select and copy the output.
    MemoConsole->setReadOnly(true);
    console->addWidget(MemoConsole);
    NotebookTask->addWidget(PageConsole3);

    PageOpt4 = new QWidget(NotebookTask);
    PageOpt4->setObjectName("PageOpt4");
    auto* options = new QVBoxLayout(PageOpt4);
    CheckBoxHalt = new QCheckBox(PageOpt4);
    CheckBoxHalt->setObjectName("CheckBoxHalt");
    options->addWidget(CheckBoxHalt);
    LabelDeleteInput = NamedLabel(PageOpt4, "LabelDeleteInput", "Delete input");
    OnLabelClick(LabelDeleteInput, [this] { emit LabelClicked(LabelDeleteInput->objectName()); });
    options->addWidget(LabelDeleteInput);
    options->addStretch(1);
    NotebookTask->addWidget(PageOpt4);
}

// Most captions given here are placeholders that ApplyLauncherTexts replaces before the
// constructor ends. The tooltips of the two save labels are not touched there and stay as written.
void TFormGwrap::BuildBottomRow() {
    PanelAlignBottom = new QWidget(this);
    PanelAlignBottom->setObjectName("PanelAlignBottom");
    auto* row = new QHBoxLayout(PanelAlignBottom);
    LabelWarning = NamedLabel(PanelAlignBottom, "LabelWarning", "Hints about the error");
    LabelSpacer = NamedLabel(PanelAlignBottom, "LabelSpacer", "|");
    LabelKeep = NamedLabel(PanelAlignBottom, "LabelKeep", "Keep");
    LabelKeep->setToolTip("Keep files");
    LabelSaveReport = NamedLabel(PanelAlignBottom, "LabelSaveReport", "Save report");
    LabelSaveReport->setToolTip("Save job log");
    LabelSavePJ = NamedLabel(PanelAlignBottom, "LabelSavePJ", "Save task definition");
    LabelSavePJ->setToolTip("Save job definition (may include password!)");
    // A hidden widget takes no room in the layout, so the row closes up around whichever links are
    // shown.
    for (QLabel* link : {LabelWarning, LabelSpacer, LabelKeep, LabelSaveReport, LabelSavePJ}) {
        link->hide();
        row->addWidget(link);
    }
    // LabelSpacer is left out because it is only a separator and reports no clicks.
    for (QLabel* link : {LabelWarning, LabelKeep, LabelSaveReport, LabelSavePJ})
        OnLabelClick(link, [this, link] { emit LabelClicked(link->objectName()); });
    row->addStretch(1);
    ButtonOptions = new QToolButton(PanelAlignBottom);
    ButtonOptions->setObjectName("ButtonOptions");
    ButtonOptions->setText("...");
    ButtonStopAll = NamedButton(PanelAlignBottom, "ButtonStopAll", "Cancel All");
    ButtonStop = NamedButton(PanelAlignBottom, "ButtonStop", "Cancel");
    ButtonPause = NamedButton(PanelAlignBottom, "ButtonPause", "Pause");
    ButtonOK = NamedButton(PanelAlignBottom, "ButtonOK", "OK");
    // Each button sits left of the next; Pause and OK share the right edge.
    row->addWidget(ButtonOptions);
    for (QPushButton* button : {ButtonStopAll, ButtonStop, ButtonPause, ButtonOK}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one, such as Cancel, unasked.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
}

// The pm2 actions of the tray menu are separate objects from their pm counterparts in the task
// menu, so a caption or visibility change has to be made on both.
void TFormGwrap::BuildMenus() {
    PopupMenuTask = new QMenu(this);
    PopupMenuTask->setObjectName("PopupMenuTask");
    pmei = NamedAction(PopupMenuTask, "pmei", "Explore input path");
    pmet = NamedAction(PopupMenuTask, "pmet", "Explore temp path");
    pmeo = NamedAction(PopupMenuTask, "pmeo", "Explore output path");
    pmexplore = NamedAction(PopupMenuTask, "pmexplore", "Explore...");
    pmsearch = NamedAction(PopupMenuTask, "pmsearch", "Search");
    PopupMenuTask->addSeparator();
    pmwintm = NamedAction(PopupMenuTask, "pmwintm", "Task Manager");
    pmmactm = NamedAction(PopupMenuTask, "pmmactm", "Activity Monitor");
    pmgnometm = NamedAction(PopupMenuTask, "pmgnometm", "gnome-system-monitor");
    pmkdetm = NamedAction(PopupMenuTask, "pmkdetm", "KSysGuard");
    pmtop = NamedAction(PopupMenuTask, "pmtop", "top");
    // pmwintm stands for the system monitor in this menu; these other entries exist but stay out
    // of sight.
    for (QAction* hidden : {pmmactm, pmgnometm, pmkdetm, pmtop})
        hidden->setVisible(false);
    PopupMenuTask->addSeparator();
    pmCompact = NamedAction(PopupMenuTask, "pmCompact", "Compact");
    // Checkable so that ApplyTaskWindowSettings can show the compact mode as a tick.
    pmCompact->setCheckable(true);
    pmbackground = NamedAction(PopupMenuTask, "pmbackground", "Background");

    PopupMenuTray = new QMenu(this);
    PopupMenuTray->setObjectName("PopupMenuTray");
    pm2restore = NamedAction(PopupMenuTray, "pm2restore", "Tessaro");
    PopupMenuTray->addSeparator();
    pm2pause = NamedAction(PopupMenuTray, "pm2pause", "Pause");
    pm2cancel = NamedAction(PopupMenuTray, "pm2cancel", "Cancel");
    pm2cancelall = NamedAction(PopupMenuTray, "pm2cancelall", "Cancel all");
    PopupMenuTray->addSeparator();
    pm2ei = NamedAction(PopupMenuTray, "pm2ei", "Explore input path");
    pm2et = NamedAction(PopupMenuTray, "pm2et", "Explore temp path");
    pm2eo = NamedAction(PopupMenuTray, "pm2eo", "Explore output path");
    pm2explore = NamedAction(PopupMenuTray, "pm2explore", "Explore...");
    pm2search = NamedAction(PopupMenuTray, "pm2search", "Search");

    // Its captions are provisional: ApplyTaskWindowSettings overwrites all four and may hide the
    // recycle entry.
    PopupMenuDelete = new QMenu(this);
    PopupMenuDelete->setObjectName("PopupMenuDelete");
    MenuItemRecycle = NamedAction(PopupMenuDelete, "MenuItemRecycle", "recycle");
    MenuItemQuickdelete = NamedAction(PopupMenuDelete, "MenuItemQuickdelete", "quick delete");
    MenuItemZerodelete = NamedAction(PopupMenuDelete, "MenuItemZerodelete", "zero delete");
    MenuItemSecuredelete = NamedAction(PopupMenuDelete, "MenuItemSecuredelete", "secure delete");
}

void TFormGwrap::LoadTaskWindowTexts() {
    const TaskWindowSettings& settings = WindowSettings();
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function.
    texts = ::LoadTaskWindowTexts(settings.ShareFolder, settings.LanguageName);
    ApplyLauncherTexts();
}

// Copies the current texts onto the controls and may be called repeatedly, since it only
// overwrites. After any change to texts it has to run again, because the controls keep their own
// copies. It reaches controls from every builder, so all of them must have run.
void TFormGwrap::ApplyLauncherTexts() {
    auto text = [this](int number) { return QString::fromStdString(texts.Text(number)); };
    // Blanks the caption and tooltip that BuildBottomRow gave this label.
    LabelKeep->setText("");
    LabelKeep->setToolTip("");
    LabelWarning->setText(text(LtErrorHints));
    // The order must match the tab numbers, as entry i becomes the caption of tab i + 1. Six
    // blanks on each side turn a six-letter caption into 18 characters, which widens the area that
    // reacts to the mouse.
    const int tabTexts[4] = {LtStatus, LtReport, LtConsole, LtOptions};
    for (int i = 0; i < 4; ++i)
        LabelTitle[i]->setText(Padded(texts.Text(tabTexts[i]), 6));
    CheckBoxHalt->setText(text(LtHaltSystem));
    ButtonOK->setText(Padded(texts.Text(LtOk), 3));
    ButtonStop->setText(Padded(texts.Text(LtCancel), 3));
    ButtonStopAll->setText(Padded(texts.Text(LtCancelAll), 3));
    ButtonPause->setText(Padded(texts.Text(LtPause), 3));
    LabelSavePJ->setText(text(LtSaveDefinition));
    LabelSaveReport->setText(text(LtSaveLog));
    LabelBench[0]->setToolTip(text(LtBenchRatingHint));
    SaveDialogTaskTitle = text(LtSaveAs);
    pmexplore->setText(text(LtExplore) + "...");
    pm2explore->setText(text(LtExplore) + "...");
    pmsearch->setText(text(LtSearch));
    pm2search->setText(text(LtSearch));
    pm2cancel->setText(text(LtCancel));
    pm2cancelall->setText(text(LtCancelAll));
    pm2pause->setText(text(LtPause));
    // This caption comes from the settings and not from texts, the same source
    // ApplyTaskWindowSettings uses, so the two methods agree in whichever order they run.
    pmbackground->setText(QString::fromStdString(WindowSettings().Texts.ReduceToTray));
    // Comes after the tab captions are set: the strip's width is fixed, so it does not follow
    // longer or shorter words by itself.
    PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
}

// Carries the attached settings over to the controls, replacing the provisional sizes from the
// builders. The settings are read at the call only, so a later change to them needs another call.
void TFormGwrap::ApplyTaskWindowSettings() {
    const TaskWindowSettings& settings = WindowSettings();
    const TaskWindowTexts& t = settings.Texts;
    MenuItemRecycle->setText(QString::fromStdString(t.MoveToTrash));
    MenuItemQuickdelete->setText(QString::fromStdString(t.QuickDelete));
    MenuItemZerodelete->setText(QString::fromStdString(t.ZeroDelete));
    MenuItemSecuredelete->setText(QString::fromStdString(t.SecureDelete));
    MenuItemRecycle->setVisible(settings.MoveToTrashVisible);
    pmwintm->setText(QString::fromStdString(t.TaskManager));
    // Two conditions must hold: the settings allow the entry and a system monitor is installed.
    // The constructor could check only the second.
    pmwintm->setVisible(settings.TaskManagerVisible && !platform::FindSystemMonitor().empty());
    pmCompact->setText(QString::fromStdString(t.Compact));
    // setChecked emits toggled when the state changes but never triggered, which comes only from
    // the user or an explicit trigger.
    pmCompact->setChecked(settings.CompactMode);
    ImageTask->setVisible(!settings.CompactMode);
    pmbackground->setText(QString::fromStdString(t.ReduceToTray));

    PanelTitle->setFixedHeight(settings.TitlePanelHeight);
    for (QFrame* mark : ShapeTitleb)
        mark->setFixedHeight(settings.TabShapeHeight);
    PanelAlignBottom->setFixedHeight(settings.BottomPanelHeight);
    // The lower limit goes first, so that the style's own minimum section size does not stand in
    // the way of a small ReportRowHeight.
    StringGridReport->verticalHeader()->setMinimumSectionSize(1);
    StringGridReport->verticalHeader()->setDefaultSectionSize(settings.ReportRowHeight);
    // Only the heights change; the widths show progress and are kept. The job bar starts where the
    // upper one ends: heights of 10 and 5 put it at y = 10 in a panel 15 high.
    ShapeProgress->resize(ShapeProgress->width(), settings.ProgressBarHeight);
    ShapeGlobalProgress->setGeometry(ShapeGlobalProgress->x(), settings.ProgressBarHeight,
                                     ShapeGlobalProgress->width(), settings.JobBarHeight);
    PanelBars->setFixedHeight(settings.ProgressBarHeight + settings.JobBarHeight);

    // The position and size are those of the area inside the window frame. Qt holds the size to
    // the minimum from the constructor, so a width of 500 still opens at 600.
    setGeometry(settings.WindowLeft, settings.WindowTop, settings.WindowWidth,
                settings.WindowHeight);
    // The result starts with the bounds as the settings give them, so it has usable values before
    // anything records the window's later position.
    TaskResult& result = Result();
    result.WindowLeft = settings.WindowLeft;
    result.WindowTop = settings.WindowTop;
    result.WindowWidth = settings.WindowWidth;
    result.WindowHeight = settings.WindowHeight;
}

// Loading waits for the first show because the language and share folder come from settings that
// AttachValues may hand over after construction. The sentence is arranged on every show, which
// makes up for window resizes that resizeEvent skipped while hidden.
void TFormGwrap::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FirstShowDone) {
        FirstShowDone = true;
        LoadTaskWindowTexts();
    }
    ArrangeStatusSentence();
}

void TFormGwrap::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes before the window is visible are skipped; showEvent arranges the sentence then.
    if (isVisible()) ArrangeStatusSentence();
}

// Only observes: every path returns false, so the watched widget still handles its event as usual.
bool TFormGwrap::eventFilter(QObject* watched, QEvent* event) {
    // The panel can change size while the window does not, for example when compact mode hides
    // ImageTask, so resizeEvent alone is not enough for a panel without a layout.
    if (watched == PanelTask && event->type() == QEvent::Resize) {
        ArrangeStatusSentence();
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // Finds the tab by comparing pointers; i + 1 turns the array index into the tab number, so
        // LabelTitle[0] leads to tab 1.
        if (watched != LabelTitle[i]) continue;
        if (event->type() == QEvent::Enter)
            DrawTabHover(i + 1);
        else if (event->type() == QEvent::Leave)
            DrawTabNormal(i + 1);
        else if (event->type() == QEvent::MouseButtonRelease)
            SelectTab(i + 1);
        return false;
    }
    return false;
}
