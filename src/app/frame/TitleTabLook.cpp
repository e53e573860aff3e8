/*
 * Turns mouse events and theme changes into fills, borders and text margins for the page tabs and
 * the eight settings titles. ConnectTitleTabs puts an event filter on each label; the filters call
 * the hover and selection functions, which end in Paint or PaintOptionsTitle. The selected number
 * lives in form.state.pages for the tab groups and in form.options->SelectedTitle for the settings
 * titles. Hover code reads it to leave the selected one alone, so a selection must store the new
 * number before it repaints the others. After a change of tab style or colours, RepaintTitleTabs
 * applies margins, holders and paint again.
 */
#include "app/frame/TitleTabLook.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/ToolbarRules.h"
#include "app/frame/WindowVerbs.h"
#include "appearance/InterfaceLook.h"
#include "appearance/SystemColors.h"
#include "options/UnitPM.h"
#include "tasks/UnitGwrap.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace {

// The result points into the page object and is null while that page does not exist, so callers
// test it before use. It must not be kept beyond the life of the page.
const TitleTabRow* RowOf(TFormKivch& form, TitleTabGroup group) {
    switch (group) {
    case TitleTabGroup::Add:
        return form.archive ? &form.archive->titleTabs : nullptr;
    case TitleTabGroup::Extract:
        return form.extract ? &form.extract->titleTabs : nullptr;
    case TitleTabGroup::Apps:
        return form.options ? &form.options->appsTitleTabs : nullptr;
    }
    return nullptr;
}

// Returns a reference, so the same call reads the selection and, in SelectTitleTab, sets it. The
// numbers count from 1, like the tabs, and are there even when the page itself is not.
int& SelectedOf(TFormKivch& form, TitleTabGroup group) {
    PageState& pages = form.state.pages;
    switch (group) {
    case TitleTabGroup::Add:
        return pages.SelectedAddTitle;
    case TitleTabGroup::Extract:
        return pages.SelectedExtractTitle;
    default:
        return pages.SelectedAppsTitle;
    }
}

int TabStyle(TFormKivch& form) {
    return form.state.theme.current.digit(ThemeDigit::TabStyle);
}

// Second half of the colour choice: TitleTabPaint names a role, and this looks the role up in the
// current theme. The role names differ from the fields, for example BarColor is colors.line and
// LinkColor is colors.selected.
QColor FillColour(TFormKivch& form, TabFill fill) {
    const TabColors& colors = form.state.tabColors;
    const SystemColors& system = form.state.systemColors;
    switch (fill) {
    case TabFill::BarColor:
        return ToQColor(colors.line, system);
    case TabFill::TabColor:
        return ToQColor(colors.fill, system);
    case TabFill::LinkColor:
        return ToQColor(colors.selected, system);
    case TabFill::HoverColor:
        return ToQColor(colors.hover, system);
    case TabFill::WindowColor:
        return ToQColor(form.state.palette.paletteFormColor, system);
    }
    return {};
}

// Draws one tab in a given state without changing the selection. A missing page or a number
// outside the row is ignored: in a row of 3 tabs, 0 and 4 do nothing, and 3 uses index 2. Testing
// n < 1 first keeps a negative number out of the cast to size_t.
void Paint(TFormKivch& form, TitleTabGroup group, int n, TabState state) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr || n < 1 || size_t(n) > row->labels.size()) return;
    const int style = TabStyle(form);
    const TabPaint paint =
        TitleTabPaint(state, style, form.state.theme.current.digit(ThemeDigit::TabHighlightStyle));
    // Only one of the two frames is coloured: the underline in the link styles, the marker behind
    // the label in the others.
    QFrame* holder =
        IsLinkTabStyle(style) ? row->links[size_t(n - 1)] : row->markers[size_t(n - 1)];
    const QString outline = ToQColor(form.state.tabColors.line, form.state.systemColors).name();
    const int radius = TitleTabRadius(style);
    // The selector names the holder by its object name, so the rule hits this frame only. The
    // first arg call fills %1 to %3 together, which leaves %4 for the radius.
    holder->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(holder->objectName(), FillColour(form, paint.fill).name(), outline)
            .arg(radius));
    QLabel* label = row->labels[size_t(n - 1)];
    // An empty style sheet takes away the accent colour of an earlier selection and gives the
    // label its default text colour back.
    label->setStyleSheet(
        paint.linkTextColour
            ? QString("color: %1;")
                  .arg(ToQColor(form.state.palette.paletteTextAccent, form.state.systemColors)
                           .name())
            : QString());
}

// Archive and extraction pages switch through the window's verbs, while the Applications page has
// two panels looked up by name. One of them is shown for n 1 or 2, and any other n hides both.
void ShowSubPage(TFormKivch& form, TitleTabGroup group, int n) {
    switch (group) {
    case TitleTabGroup::Add:
        Verbs(form).ShowArchiveSubPage(n);
        break;
    case TitleTabGroup::Extract:
        Verbs(form).ShowExtractSubPage(n);
        break;
    case TitleTabGroup::Apps:
        if (auto* basic = form.designed.Get<QWidget>("PanelApps1")) basic->setVisible(n == 1);
        if (auto* advanced = form.designed.Get<QWidget>("PanelApps2")) advanced->setVisible(n == 2);
        break;
    }
}

// Hover, leave and click of one tab label.
class TitleTabEvents : public QObject {
public:
    TitleTabEvents(TFormKivch& form, TitleTabGroup group, int n, QObject* parent)
        : QObject(parent), form_(form), group_(group), n_(n) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            TitleTabHover(form_, group_, n_, true);
            break;
        case QEvent::Leave:
            TitleTabHover(form_, group_, n_, false);
            break;
        case QEvent::MouseButtonRelease:
            // There is no check for the tab already selected, so clicking it paints the row and
            // shows its sub-page again.
            SelectTitleTab(form_, group_, n_);
            break;
        default:
            break;
        }
        // The base class returns false, so the label still gets the event after the tab has
        // reacted to it.
        return QObject::eventFilter(watched, event);
    }

private:
    TFormKivch& form_;
    TitleTabGroup group_;
    int n_;
};

// Hover and leave of one settings title (its click is the navigation's).
class OptionsTitleEvents : public QObject {
public:
    OptionsTitleEvents(TFormKivch& form, int n, QObject* parent)
        : QObject(parent), form_(form), n_(n) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) OptionsTitleHover(form_, n_, true);
        if (event->type() == QEvent::Leave) OptionsTitleHover(form_, n_, false);
        return QObject::eventFilter(watched, event);
    }

private:
    TFormKivch& form_;
    int n_;
};

// A settings title sits on a holder of this colour; the text keeps the default colour.
void PaintOptionsTitle(TFormKivch& form, int n, const QColor& fill) {
    // No range check here: n must be 1 to 8 and form.options must be set, which OptionsTitleHover
    // and SelectOptionsPage check before they call.
    QFrame* holder = form.options->ShapeOptions[size_t(n - 1)];
    holder->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: none; border-radius: %3px; }")
            .arg(holder->objectName(), fill.name())
            .arg(TitleTabRadius(TabStyle(form))));
    holder->show();
}

const QString kHolderPlaceName = QStringLiteral("OptionsHolderPlace");

// Keeps a settings title's holder on its place in the title: behind the whole title (inset for
// the buttons) or, for the links, a bar along its left side.
class OptionsHolderPlace : public QObject {
public:
    // The title is the parent, so the placer is deleted with it, and Set can find the title again
    // through parent().
    OptionsHolderPlace(QFrame* holder, QWidget* title) : QObject(title), holder_(holder) {}
    void Set(int inset, int width) {
        inset_ = inset;
        width_ = width;
        // Places the holder at once, because a change of tab style need not resize the title and
        // so might bring no Resize event.
        Place(static_cast<QWidget*>(parent()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) Place(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void Place(QWidget* title) {
        // The inset shrinks the title's area on all four sides. A width above 0 then cuts it to a
        // bar at the left, while 0 keeps the full width.
        QRect area = title->rect().adjusted(inset_, inset_, -inset_, -inset_);
        if (width_ > 0) area.setWidth(width_);
        holder_->setGeometry(area);
        // Puts the holder beneath its sibling widgets, so that it does not cover the title's text.
        holder_->lower();
    }

    QFrame* holder_;
    int inset_ = 0;
    int width_ = 0;
};

// The settings titles' holders by the tab style.
void ShapeOptionsHolders(TFormKivch& form) {
    if (form.options == nullptr) return;
    const int style = TabStyle(form);
    const bool links = IsLinkTabStyle(style);
    const bool buttons = TitleTabRadius(style) > 0;
    const int barWidth = form.state.sizes.LinkLineSize + 2;
    for (size_t i = 0; i < form.options->ShapeOptions.size(); ++i) {
        QFrame* holder = form.options->ShapeOptions[i];
        QWidget* title = holder->parentWidget();
        if (title == nullptr) continue;
        // The placer has no meta-object of its own: it is found by its name.
        auto* place = static_cast<OptionsHolderPlace*>(
            title->findChild<QObject*>(kHolderPlaceName, Qt::FindDirectChildrenOnly));
        if (place == nullptr) {
            // From now on the holder is placed by hand, over the whole title if need be.
            if (title->layout() != nullptr) title->layout()->removeWidget(holder);
            // setGeometry keeps to a widget's minimum and maximum size, so old limits would stop
            // the holder from following the title.
            holder->setMinimumSize(0, 0);
            holder->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            place = new OptionsHolderPlace(holder, title);
            place->setObjectName(kHolderPlaceName);
            title->installEventFilter(place);
        }
        QLabel* label = form.options->LabelTitleOptions[i];
        label->setStyleSheet(QString());
        if (links) {
            // The text starts 4 pixels after the bar: with a LinkLineSize of 2 the bar is 4 wide
            // and the left margin 8.
            label->setContentsMargins(barWidth + 4, 0, 4, 0);
            place->Set(0, barWidth);
        } else if (buttons) {
            const int inside = kTitleTabSpacing + 6;
            label->setContentsMargins(inside, kTitleTabSpacing, inside, kTitleTabSpacing);
            place->Set(kTitleTabSpacing, 0);
        } else {
            label->setContentsMargins(6, 0, 6, 0);
            place->Set(0, 0);
        }
    }
}

// The tab labels of the button styles keep a spacing from their marker's edges.
void SpaceTabLabels(TFormKivch& form) {
    // A radius above 0 marks the button styles. The 10 below is the side margin BuildTitleTabRow
    // gives its labels, so the other styles return to that value.
    const int spacing = TitleTabRadius(TabStyle(form)) > 0 ? kTitleTabSpacing : 0;
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps})
        if (const TitleTabRow* row = RowOf(form, group))
            for (QLabel* label : row->labels)
                label->setContentsMargins(10 + spacing, 0, 10 + spacing, 0);
    if (TFormGwrap* tasks = form.windows.FormGwrap)
        for (QLabel* label : tasks->LabelTitle)
            label->setContentsMargins(spacing, 0, spacing, 0);
}

// The colour of the titles' panel, so a plain title blends into it.
QColor OptionsPanelColour(TFormKivch& form) {
    const QWidget* panel = form.options->PanelTitleOptions;
    return panel->palette().color(panel->backgroundRole());
}

// Stretches on both sides centre the row; one after it keeps it at the left.
void AlignTabRow(QWidget* alignPanel, bool centred) {
    // Spacers next to the panel are removed before new ones go in, so repeated calls do not pile
    // them up. For stretch, panel, stretch the panel is at 1; both spacers go and it moves to 0.
    // One stretch is inserted at 1 and, if centred, another at 0.
    if (alignPanel == nullptr || alignPanel->parentWidget() == nullptr) return;
    auto* bar = qobject_cast<QBoxLayout*>(alignPanel->parentWidget()->layout());
    if (bar == nullptr) return;
    int at = bar->indexOf(alignPanel);
    if (at < 0) return;
    // The right spacer goes first, since removing the left one shifts the panel's index. takeAt
    // hands over the item, hence the delete.
    if (at + 1 < bar->count() && bar->itemAt(at + 1)->spacerItem() != nullptr)
        delete bar->takeAt(at + 1);
    if (at > 0 && bar->itemAt(at - 1)->spacerItem() != nullptr) {
        delete bar->takeAt(at - 1);
        --at;
    }
    bar->insertStretch(at + 1, 1);
    if (centred) bar->insertStretch(at, 1);
    bar->setAlignment(alignPanel, Qt::AlignBottom);
}

} // namespace

void AlignTitleTabRows(TFormKivch& form) {
    const bool centred = TabStyle(form) >= 3;
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps})
        if (const TitleTabRow* row = RowOf(form, group)) AlignTabRow(row->alignPanel, centred);
    if (form.windows.FormGwrap != nullptr)
        AlignTabRow(form.windows.FormGwrap->PanelTitlePLTabAlign, centred);
    if (form.windows.FormPM != nullptr)
        AlignTabRow(form.windows.FormPM->PanelTitlePMTabAlign, centred);
}

// Margins and holder places come first, then the colours. Selecting the current settings title
// again repaints all eight, and also calls ShowPage for the page already chosen; with no title
// selected yet, that step is left out.
void RepaintTitleTabs(TFormKivch& form) {
    SpaceTabLabels(form);
    ShapeOptionsHolders(form);
    if (form.windows.FormPM != nullptr) form.windows.FormPM->ApplyTabLook();
    if (form.options != nullptr && form.options->SelectedTitle >= 1)
        SelectOptionsPage(form, form.options->SelectedTitle);
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps}) {
        const TitleTabRow* row = RowOf(form, group);
        if (row == nullptr) continue;
        for (int tab = 1; tab <= int(row->labels.size()); ++tab)
            Paint(form, group, tab,
                  tab == SelectedOf(form, group) ? TabState::Selected : TabState::Normal);
    }
}

void TitleTabHover(TFormKivch& form, TitleTabGroup group, int n, bool entered) {
    if (SelectedOf(form, group) == n) return;
    Paint(form, group, n, entered ? TabState::Hover : TabState::Normal);
}

void SelectTitleTab(TFormKivch& form, TitleTabGroup group, int n) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr) return;
    // Stored before the loop, so TitleTabHover skips the new tab and sets the others, the former
    // selection among them, back to normal. The new tab is then painted by itself.
    SelectedOf(form, group) = n;
    for (int tab = 1; tab <= int(row->labels.size()); ++tab)
        TitleTabHover(form, group, tab, false);
    Paint(form, group, n, TabState::Selected);
    ShowSubPage(form, group, n);
}

void SelectAddTitleTab(TFormKivch& form, int n) {
    SelectTitleTab(form, TitleTabGroup::Add, n);
}

void SelectExtractTitleTab(TFormKivch& form, int n) {
    SelectTitleTab(form, TitleTabGroup::Extract, n);
}

void SelectAppsTitleTab(TFormKivch& form, int n) {
    SelectTitleTab(form, TitleTabGroup::Apps, n);
}

// A title left by the mouse gets the panel's own colour, so its holder seems to vanish although it
// stays shown.
void OptionsTitleHover(TFormKivch& form, int n, bool entered) {
    if (form.options == nullptr || n < 1 || n > 8) return;
    if (form.options->SelectedTitle == n) return;
    PaintOptionsTitle(form, n,
                      entered ? FillColour(form, TabFill::HoverColor) : OptionsPanelColour(form));
}

void SelectOptionsPage(TFormKivch& form, int n) {
    if (form.options == nullptr || n < 1 || n > 8) return;
    // Must precede the loop for the same reason as in SelectTitleTab: the hover function passes
    // over the stored title and clears the rest.
    form.options->SelectedTitle = n;
    for (int title = 1; title <= 8; ++title)
        OptionsTitleHover(form, title, false);
    const bool links = IsLinkTabStyle(TabStyle(form));
    PaintOptionsTitle(form, n, FillColour(form, links ? TabFill::LinkColor : TabFill::TabColor));
    form.options->ShowPage(n);
}

// Call it once, when the pages exist: a row whose page is null gets no filters, and a second call
// would add a second filter to each label, so one click would select twice. Each filter is a child
// of its label and is deleted with it.
void ConnectTitleTabs(TFormKivch& form) {
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps}) {
        const TitleTabRow* row = RowOf(form, group);
        if (row == nullptr) continue;
        for (size_t i = 0; i < row->labels.size(); ++i) {
            QLabel* label = row->labels[i];
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(new TitleTabEvents(form, group, int(i) + 1, label));
        }
    }
    if (form.options == nullptr) return;
    for (int n = 1; n <= 8; ++n) {
        QLabel* label = form.options->LabelTitleOptions[size_t(n - 1)];
        label->installEventFilter(new OptionsTitleEvents(form, n, label));
    }
}
