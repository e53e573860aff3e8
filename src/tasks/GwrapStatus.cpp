// The task window's tabs, status sentence, button sets and progress display.
#include "tasks/TaskModes.h"
#include "tasks/UnitGwrap.h"
#include "util/SizeFormatting.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The style sheet is replaced as a whole, so each call must give fill, border and radius together.
// QColor::name() writes plain #rrggbb, so an alpha value in either colour is dropped.
void SetFill(QWidget* widget, const QColor& fill, const QColor& line, int radius) {
    widget->setStyleSheet(
        QString("QFrame { background-color: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(fill.name(), line.name())
            .arg(radius));
}

void SetCaptionColor(QLabel* label, const QColor* color) {
    // A null colour clears the style sheet, which hands the caption back to the label's palette
    // instead of pinning it to a fixed colour.
    label->setStyleSheet(color ? QString("QLabel { color: %1; }").arg(color->name()) : QString());
}

// Relative luminance as the contrast rule of the web's accessibility guidelines weighs it.
double Luminance(const QColor& color) {
    // Undoes the sRGB curve for one channel, because luminance adds up linear light. For example
    // 128 becomes 0.502 and then about 0.216, far less than half of full light.
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1; green counts most.
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    // The order of the two colours doesn't matter, as the lighter one goes on top. The added 0.05
    // keeps the divisor above zero for black and bounds the ratio: 1 for equal colours, 1.05 /
    // 0.05 = 21 for black on white.
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The caption in its usual colour where that reads on the fill, else in black or white, which
// ever stands out more: a theme's fill can be as light as the dark look's text.
void SetCaptionColorOn(QLabel* label, const QColor& fill, const QColor* wanted) {
    const QColor usual = wanted ? *wanted : label->palette().color(QPalette::WindowText);
    // Passes on the wanted pointer, not the resolved colour, so a null still means "follow the
    // palette". White text on a fill of luminance 0.5 gives 1.05 / 0.55 = 1.9 and fails here,
    // while black gives 0.55 / 0.05 = 11 and is taken below.
    if (Contrast(usual, fill) >= 3.0) {
        SetCaptionColor(label, wanted);
        return;
    }
    const QColor black(Qt::black), white(Qt::white);
    // The better of the two reaches at least about 4.6 on any fill, so this choice meets the limit
    // of 3 without another test.
    const QColor readable = Contrast(black, fill) >= Contrast(white, fill) ? black : white;
    SetCaptionColor(label, &readable);
}

// Width of a label as it shows its caption.
int ShownWidth(QLabel* label) {
    // isHidden() tells whether the label itself was hidden, not whether the window is on screen,
    // so widths come out right before the window is shown.
    return label->isHidden() ? 0 : label->sizeHint().width();
}

} // namespace

// The fallback serves when the text doesn't yield a colour.
QColor TFormGwrap::ResolvedText(const std::string& colorText, const QColor& fallback) const {
    std::optional<ThemeColor> color = ColorFromText(colorText);
    return color ? ToQColor(*color, systemColors) : fallback;
}

// Tabs count from 1 and the arrays from 0. There is no range check here, so the caller must pass 1
// to 4.
QFrame* TFormGwrap::TabMark(int tab) const {
    return TitleTabsAreLinks(tabLook.tabStyle) ? Shapelink[tab - 1] : ShapeTitleb[tab - 1];
}

void TFormGwrap::SelectTab(int tab) {
    // A tab out of range is dropped before any state changes, which keeps CurrentTab and the array
    // indexes below valid.
    if (tab < 1 || tab > 4) return;
    // Must be set before ResetTabs(): DrawTabNormal() skips the current tab, so with the old value
    // the tab being left would keep its selected look.
    CurrentTab = tab;
    ResetTabs();
    const bool links = TitleTabsAreLinks(tabLook.tabStyle);
    const QColor line = ToQColor(tabLook.colors.line, systemColors);
    const QColor fill =
        links ? ToQColor(tabLook.colors.selected, systemColors)
              : ResolvedText(WindowSettings().FormColor, palette().color(QPalette::Window));
    SetFill(TabMark(tab), fill, line, TitleTabRadius(tabLook.tabStyle));
    const int highlight = tabLook.tabHighlightStyle;
    // In the link look the caption stands on the title bar, the mark being a line below it.
    const QColor behind = links ? PanelTitle->palette().color(QPalette::Window) : fill;
    // The accent colour is used just in the link look and for these highlight styles; otherwise
    // the null colour keeps the palette's text colour, subject to the contrast test.
    if (links && (highlight == 1 || highlight == 4 || highlight == 5)) {
        const QColor accent =
            ResolvedText(WindowSettings().TextAccentColor, palette().color(QPalette::Highlight));
        SetCaptionColorOn(LabelTitle[tab - 1], behind, &accent);
    } else {
        SetCaptionColorOn(LabelTitle[tab - 1], behind, nullptr);
    }
    ShowTaskPage(tab);
}

void TFormGwrap::DrawTabHover(int tab) {
    // The selected tab keeps the look SelectTab() gave it while the pointer passes over it.
    if (tab == CurrentTab) return;
    const QColor fill = ToQColor(tabLook.colors.hover, systemColors);
    SetFill(TabMark(tab), fill, ToQColor(tabLook.colors.line, systemColors),
            TitleTabRadius(tabLook.tabStyle));
    const bool links = TitleTabsAreLinks(tabLook.tabStyle);
    SetCaptionColorOn(LabelTitle[tab - 1],
                      links ? PanelTitle->palette().color(QPalette::Window) : fill, nullptr);
}

void TFormGwrap::DrawTabNormal(int tab) {
    if (tab == CurrentTab) return;
    const bool links = TitleTabsAreLinks(tabLook.tabStyle);
    // In the link look the mark takes the line colour for both fill and border, so an idle tab
    // shows a plain line.
    const QColor fill = ToQColor(links ? tabLook.colors.line : tabLook.colors.fill, systemColors);
    SetFill(TabMark(tab), fill, ToQColor(tabLook.colors.line, systemColors),
            TitleTabRadius(tabLook.tabStyle));
    SetCaptionColorOn(LabelTitle[tab - 1],
                      links ? PanelTitle->palette().color(QPalette::Window) : fill, nullptr);
}

void TFormGwrap::ResetTabs() {
    for (int tab = 1; tab <= 4; ++tab)
        DrawTabNormal(tab);
}

void TFormGwrap::ShowTaskPage(int page) {
    // Everything that belongs to a single page is hidden first, so each case below needs to show
    // just its own links.
    for (QLabel* link : {LabelSaveReport, LabelSavePJ, LabelSpacer, LabelKeep})
        link->hide();
    const QWidget* pages[4] = {PageStatus1, PageReport2, PageConsole3, PageOpt4};
    NotebookTask->setCurrentWidget(const_cast<QWidget*>(pages[page - 1]));
    const bool warning = !LabelWarning->isHidden();
    switch (page) {
    case 1:
        // The label's text serves as the flag: the link returns with page 1 while it holds the
        // keep-files words. RunTaskInWindow() empties the text, so a new run starts without it.
        if (LabelKeep->text() == Q(WindowSettings().Texts.KeepFiles)) {
            LabelSpacer->setVisible(warning);
            LabelKeep->show();
        }
        break;
    case 2:
        LabelSpacer->setVisible(warning);
        LabelSaveReport->show();
        break;
    case 3:
        LabelSpacer->setVisible(warning);
        LabelSavePJ->show();
        break;
    default:
        break;
    }
}

int TFormGwrap::TabStripWidth() const {
    // Four left borders of the first tab plus the left border of the last, and the four widths.
    const int border = 4;
    // The widths come from the present captions, so this has to be called after they are set, as
    // RunTaskLoop() does. Captions of 80, 80, 90 and 70 pixels give 20 + 320 = 340.
    int width = 4 * border + border;
    for (QLabel* label : LabelTitle)
        width += label->sizeHint().width();
    return width;
}

void TFormGwrap::ApplyDescription(const TaskDescription& d) {
    LabelAction->setText(Q(d.LabelAction));
    const std::pair<QLabel*, const SentencePart*> parts[] = {
        {l1, &d.l1}, {l2, &d.l2}, {l3, &d.l3}, {l4, &d.l4}};
    for (const auto& [label, part] : parts) {
        label->setText(Q(part->caption));
        label->setToolTip(Q(part->hint));
        label->setVisible(part->visible);
    }
    l7->setVisible(d.l7Visible);
    // Kept beyond this call: SetRunCaption() appends TitleText to the percentage, and
    // EstimateOutputProgress() reads both this and OutputIsFile.
    TitleText = d.TitleText;
    OutputIsFile = d.OutputIsFile;
    for (QAction* item : {pmei, pm2ei}) {
        item->setText(Q(d.exploreInput.caption));
        item->setVisible(d.exploreInput.visible);
    }
    for (QAction* item : {pmet, pm2et}) {
        item->setText(Q(d.exploreTemp.caption));
        item->setVisible(d.exploreTemp.visible);
    }
    for (QAction* item : {pmeo, pm2eo}) {
        item->setText(Q(d.exploreOutput.caption));
        item->setVisible(d.exploreOutput.visible);
    }
}

void TFormGwrap::DescribeTask() {
    // Reads the mode afresh from the request. RunTaskLoop() calls this before it may switch from
    // own-console mode to the full report; a call after that would undo the switch.
    Mode = ParseTaskMode(Request().ModeText).mode;
    DescriptionTexts words;
    words.Test = texts.Text(LtTest);
    words.Info = texts.Text(LtInfo);
    words.List = texts.Text(LtList);
    words.Extract = texts.Text(LtExtract);
    words.To = texts.Text(LtTo);
    words.Create = texts.Text(LtCreate);
    words.SystemBenchmark = texts.Text(LtSystemBenchmark);
    words.Explore = texts.Text(LtExplore);
    const TaskWindowTexts& shared = WindowSettings().Texts;
    words.RecoverArchive = shared.RecoverArchive;
    words.CreateRecoveryRecords = shared.CreateRecoveryRecords;
    words.DragAndDrop = shared.DragAndDrop;
    ApplyDescription(::DescribeTask(Request(), Mode, TaskSummaryText, words));
    // The summary is used up by one description, so the next task doesn't inherit it.
    TaskSummaryText.clear();
}

void TFormGwrap::ArrangeStatusSentence() {
    // The labels are placed by hand, so each must first be resized to its new text or it would be
    // cut off at its old size.
    for (QLabel* label :
         {LabelPerc, LabelAction, l1, l2, lspac1, l3, l4, lspac2, l5, lspac3, l6, l7})
        label->adjustSize();
    // Decided before placing, because ShownWidth() gives a hidden spacer no room.
    lspac2->setVisible(!l4->isHidden());

    const int rowHeight = l1->sizeHint().height() + 4;
    int x = 0;
    for (QLabel* label : {LabelPerc, LabelAction}) {
        label->move(x, 0);
        x += ShownWidth(label);
    }
    const int row2 = rowHeight;
    int secondHalf = ShownWidth(l3) + ShownWidth(l4) + ShownWidth(l5) + ShownWidth(l6) +
                     lspac2->sizeHint().width() + lspac3->sizeHint().width();
    int firstHalf = ShownWidth(l1) + ShownWidth(l2) + lspac1->sizeHint().width();
    // The sentence breaks before l3 when both halves don't fit side by side. With a panel of 600,
    // a second half of 350 and a first of 280, 250 is left, so it wraps.
    bool wrap = PanelTask->width() - secondHalf < firstHalf;

    x = 0;
    for (QLabel* label : {l1, l2, lspac1}) {
        label->move(x, row2);
        x += ShownWidth(label);
    }
    int y = row2;
    if (wrap) {
        x = 0;
        y = row2 + rowHeight;
    }
    for (QLabel* label : {l3, l4, lspac2, l5, lspac3, l6}) {
        label->move(x, y);
        x += ShownWidth(label);
    }
    // The sizes line follows the last row used. With rows of 20 it stands at 40, or at 60 when the
    // sentence wrapped.
    l7->move(0, y + rowHeight);
}

void TFormGwrap::ShowRunningButtons() {
    ButtonOK->hide();
    ButtonPause->show();
    ButtonStop->show();
    // An empty queue position means a single task, which has no further tasks to stop.
    const bool job = !Request().QueuePosition.empty();
    ButtonStopAll->setVisible(job);
    pm2cancelall->setVisible(job);
}

void TFormGwrap::ShowFinishedButtons() {
    ButtonOK->show();
    ButtonPause->hide();
    ButtonStop->hide();
}

void TFormGwrap::StartProgress() {
    ResetProgress(progress);
    // This clock gives both the estimates during the run and the elapsed time RunTaskLoop()
    // reports at its end.
    startTime.start();
}

void TFormGwrap::ParseProgressPercent(const std::string& chunk) {
    ::ParseProgressPercent(chunk, progress, WindowSettings().Texts.Moving);
}

void TFormGwrap::EstimateOutputProgress() {
    const TaskRequest& request = Request();
    const TaskWindowSettings& settings = WindowSettings();
    ProgressInputs in;
    // A timer that was not started has no meaningful elapsed time, so zero is used.
    in.elapsedMs = startTime.isValid() ? startTime.elapsed() : 0;
    in.backend = request.Backend;
    // A size that can't be read as a number counts as 0 and doesn't stop the estimate.
    in.inputSize = ParseUnsigned64(request.InputSizeText).value_or(0);
    in.outputIsFile = OutputIsFile;
    in.showRatio = settings.ShowRatio;
    in.byteUnit = settings.ByteUnit;
    in.windowWidth = width();
    in.globalBarVisible = !ShapeGlobalProgress->isHidden();
    in.queueBarStart = QueueBarStart;
    in.queueBarWidth = request.QueueBarWidth;
    in.queuePosition = request.QueuePosition;
    in.titleText = TitleText;
    in.texts.Moving = settings.Texts.Moving;
    in.texts.CompressionRatio = settings.Texts.CompressionRatio;
    in.texts.Compression = settings.Texts.Compression;
    in.texts.Remaining = texts.Text(LtRemaining);

    const std::string file = ProgressFileToMeasure(
        request.WrittenPath.empty() ? request.OutputPath : request.WrittenPath, Mode, OutputIsFile);
    // Minus one marks "no new width", since 0 is a real width. Without this reset, a width from
    // the previous call would be applied again below.
    progress.BarWidth = -1;
    progress.GlobalBarWidth = -1;
    ::EstimateOutputProgress(in, MeasureOutputSize(file), progress);

    if (progress.BarWidth >= 0) ShapeProgress->resize(progress.BarWidth, ShapeProgress->height());
    if (progress.GlobalBarWidth >= 0)
        ShapeGlobalProgress->resize(progress.GlobalBarWidth, ShapeGlobalProgress->height());
    LabelPerc->setText(Q(progress.LabelPerc));
    LabelInfo2->setText(Q(progress.LabelInfo2));
    LabelInfo3->setText(Q(progress.LabelInfo3));
    l5->setText(Q(progress.l5));
    // An empty caption leaves the title, tray hint and menu text as they were.
    if (!progress.Caption.empty()) {
        setWindowTitle(Q(progress.Caption));
        TrayIconTask->setToolTip(Q(progress.Caption));
        pm2restore->setText(Q(progress.Caption));
    }
    // The new texts change the label widths, so the sentence is laid out again, but not while the
    // window is hidden.
    if (isVisible()) ArrangeStatusSentence();
}

void TFormGwrap::UpdateTaskStateLine() {
    StateLineTexts words;
    words.Running = texts.Text(LtRunning);
    words.Paused = texts.Text(LtPaused);
    words.RealTime = texts.Text(LtRealTimePriority);
    words.High = texts.Text(LtHighPriority);
    words.Normal = texts.Text(LtNormalPriority);
    words.Idle = texts.Text(LtIdlePriority);
    words.Input = texts.Text(LtInput);
    words.Output = texts.Text(LtOutput);
    l6->setText(Q(TaskStateLine(Paused, Request().Priority, words)));
    // The sizes are read back from the info labels, so this line is as fresh as the last
    // EstimateOutputProgress() call.
    l7->setText(Q(TaskSizesLine(progress.StepText, LabelInfo1->text().toStdString(),
                                LabelInfo2->text().toStdString(), words)));
    ImageTask->setToolTip(l6->text());
}
