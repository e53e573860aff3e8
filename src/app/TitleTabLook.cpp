/*
 * Paints and switches the rows of title tabs on the archive, extract and applications pages, and
 * the titles of the settings page. ConnectTitleTabs puts an event filter on each label; the
 * filters pass pointer events to TitleTabHover, SelectTitleTab or OptionsTitleHover, which turn a
 * state into colours and a style sheet. The selected tab of a row is kept in form.state.pages, the
 * selected settings title in form.options. Both are written before the repaint, because the hover
 * functions skip whatever is selected. Tabs and titles count from 1, the label lists from 0.
 */
#include "app/TitleTabLook.h"

#include "app/ArchivePage.h"
#include "app/ExtractPage.h"
#include "app/MainPages.h"
#include "app/OptionsPages.h"
#include "app/ToolbarRules.h"
#include "app/UnitKivch.h"
#include "appearance/InterfaceLook.h"
#include "appearance/SystemColors.h"
#include "tasks/UnitGwrap.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace {

// Null while the page that owns the row is not made; callers test for it and leave that row alone.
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

// Returns a reference into the page state, so SelectTitleTab writes the new selection through it.
// Apps is the default branch: a group added later would share its selection until it gets a case.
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

// Colours are resolved at each call and not kept, so a repaint picks up a changed theme or
// palette.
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

// Tab n uses entry n - 1 of the row. Only the size of labels is checked, so links and markers must
// hold an entry for each label.
void Paint(TFormKivch& form, TitleTabGroup group, int n, TabState state) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr || n < 1 || size_t(n) > row->labels.size()) return;
    const int style = TabStyle(form);
    const TabPaint paint =
        TitleTabPaint(state, style, form.state.theme.current.digit(ThemeDigit::TabHighlightStyle));
    // Link styles colour the holder in links, the others the one in markers. The holder of the
    // other kind is not touched here.
    QFrame* holder =
        IsLinkTabStyle(style) ? row->links[size_t(n - 1)] : row->markers[size_t(n - 1)];
    const QString outline = ToQColor(form.state.tabColors.line, form.state.systemColors).name();
    // The button styles draw rounded tabs; tabs and links are plain rectangles.
    const int radius = style == 0 || style == 3 ? 6 : 0;
    // The selector names the holder itself because a QLabel is also a QFrame: a plain QFrame rule
    // would draw the border around the label inside too. The first arg call fills %1 to %3
    // together, the second puts the radius in %4.
    holder->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(holder->objectName(), FillColour(form, paint.fill).name(), outline)
            .arg(radius));
    QLabel* label = row->labels[size_t(n - 1)];
    // An empty style sheet removes an accent colour set earlier, so the label returns to its
    // inherited text colour.
    label->setStyleSheet(
        paint.linkTextColour
            ? QString("color: %1;")
                  .arg(ToQColor(form.state.palette.paletteTextAccent, form.state.systemColors)
                           .name())
            : QString());
}

void ShowSubPage(TFormKivch& form, TitleTabGroup group, int n) {
    switch (group) {
    case TitleTabGroup::Add:
        ShowArchiveSubPage(form, n);
        break;
    case TitleTabGroup::Extract:
        ShowExtractSubPage(form, n);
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
    // The base result is returned after the tab has reacted, so the event still reaches the label.
    // The button is not looked at: a release of any mouse button selects the tab.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            TitleTabHover(form_, group_, n_, true);
            break;
        case QEvent::Leave:
            TitleTabHover(form_, group_, n_, false);
            break;
        case QEvent::MouseButtonRelease:
            SelectTitleTab(form_, group_, n_);
            break;
        default:
            break;
        }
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
    QLabel* label = form.options->LabelTitleOptions[size_t(n - 1)];
    label->setStyleSheet(
        QString("QLabel#%1 { background-color: %2; }").arg(label->objectName(), fill.name()));
}

// The colour of the titles' panel, so a plain title blends into it.
QColor OptionsPanelColour(TFormKivch& form) {
    const QWidget* panel = form.options->PanelTitleOptions;
    return panel->palette().color(panel->backgroundRole());
}

// Stretches on both sides centre the row; one after it keeps it at the left.
void AlignTabRow(QWidget* alignPanel, bool centred) {
    if (alignPanel == nullptr || alignPanel->parentWidget() == nullptr) return;
    auto* bar = qobject_cast<QBoxLayout*>(alignPanel->parentWidget()->layout());
    if (bar == nullptr) return;
    int at = bar->indexOf(alignPanel);
    if (at < 0) return;
    // The item after the panel goes first, as its removal leaves the panel's index valid. takeAt
    // hands the item over to the caller, hence the delete.
    if (at + 1 < bar->count() && bar->itemAt(at + 1)->spacerItem() != nullptr)
        delete bar->takeAt(at + 1);
    if (at > 0 && bar->itemAt(at - 1)->spacerItem() != nullptr) {
        delete bar->takeAt(at - 1);
        // The panel moved one place down when the item before it went.
        --at;
    }
    // From stretch, panel, stretch the index is 1; both removals leave the panel alone at 0. The
    // trailing stretch goes in at 1, and for a centred row another at 0, which pushes the panel
    // back to 1. Adding the trailing one first keeps the index right for both.
    bar->insertStretch(at + 1, 1);
    if (centred) bar->insertStretch(at, 1);
    bar->setAlignment(alignPanel, Qt::AlignBottom);
}

} // namespace

// Tab styles from 3 up are centred, lower ones stay at the left. The task window's row follows the
// same rule once that window exists.
void AlignTitleTabRows(TFormKivch& form) {
    const bool centred = TabStyle(form) >= 3;
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps})
        if (const TitleTabRow* row = RowOf(form, group)) AlignTabRow(row->alignPanel, centred);
    if (form.windows.FormGwrap != nullptr)
        AlignTabRow(form.windows.FormGwrap->PanelTitlePLTabAlign, centred);
}

// The style sheets hold colours as text, so a change of theme or palette shows on the tabs only
// after this call. The settings titles are not repainted here.
void RepaintTitleTabs(TFormKivch& form) {
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps}) {
        const TitleTabRow* row = RowOf(form, group);
        if (row == nullptr) continue;
        for (int tab = 1; tab <= int(row->labels.size()); ++tab)
            Paint(form, group, tab,
                  tab == SelectedOf(form, group) ? TabState::Selected : TabState::Normal);
    }
}

// The selected tab ignores the pointer, so entering or leaving it cannot wipe its selected look.
void TitleTabHover(TFormKivch& form, TitleTabGroup group, int n, bool entered) {
    if (SelectedOf(form, group) == n) return;
    Paint(form, group, n, entered ? TabState::Hover : TabState::Normal);
}

void SelectTitleTab(TFormKivch& form, TitleTabGroup group, int n) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr) return;
    // Stored before the loop: TitleTabHover then skips tab n and returns the others, including the
    // one selected before, to normal. Stored later, the old tab would be skipped and stay
    // highlighted.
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

// A title left by the pointer takes the panel's own colour, as it has no normal fill among the tab
// colours.
void OptionsTitleHover(TFormKivch& form, int n, bool entered) {
    if (form.options == nullptr || n < 1 || n > 8) return;
    if (form.options->SelectedTitle == n) return;
    PaintOptionsTitle(form, n,
                      entered ? FillColour(form, TabFill::HoverColor) : OptionsPanelColour(form));
}

void SelectOptionsPage(TFormKivch& form, int n) {
    if (form.options == nullptr || n < 1 || n > 8) return;
    // Same order as in SelectTitleTab: the new title is stored first, so the loop clears the old
    // one.
    form.options->SelectedTitle = n;
    for (int title = 1; title <= 8; ++title)
        OptionsTitleHover(form, title, false);
    const bool links = IsLinkTabStyle(TabStyle(form));
    PaintOptionsTitle(form, n, FillColour(form, links ? TabFill::LinkColor : TabFill::TabColor));
    form.options->ShowPage(n);
}

// Call once, after the pages are made. A missing page is passed over without its events, and a
// second call would add a second filter to each label, so each event would be handled twice.
void ConnectTitleTabs(TFormKivch& form) {
    for (TitleTabGroup group : {TitleTabGroup::Add, TitleTabGroup::Extract, TitleTabGroup::Apps}) {
        const TitleTabRow* row = RowOf(form, group);
        if (row == nullptr) continue;
        for (size_t i = 0; i < row->labels.size(); ++i) {
            QLabel* label = row->labels[i];
            label->setCursor(Qt::PointingHandCursor);
            // The label is the filter's parent and deletes it. The filter keeps a reference to the
            // form, which must outlive the label.
            label->installEventFilter(new TitleTabEvents(form, group, int(i) + 1, label));
        }
    }
    if (form.options == nullptr) return;
    for (int n = 1; n <= 8; ++n) {
        QLabel* label = form.options->LabelTitleOptions[size_t(n - 1)];
        label->installEventFilter(new OptionsTitleEvents(form, n, label));
    }
}
