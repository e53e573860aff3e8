#include "app/TitleTabLook.h"

#include "app/ArchivePage.h"
#include "app/ExtractPage.h"
#include "app/MainPages.h"
#include "app/OptionsPages.h"
#include "app/ToolbarRules.h"
#include "app/UnitKivch.h"
#include "appearance/InterfaceLook.h"
#include "appearance/SystemColors.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace {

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

void Paint(TFormKivch& form, TitleTabGroup group, int n, TabState state) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr || n < 1 || size_t(n) > row->labels.size()) return;
    const int style = TabStyle(form);
    const TabPaint paint =
        TitleTabPaint(state, style, form.state.theme.current.digit(ThemeDigit::TabHighlightStyle));
    QFrame* holder =
        IsLinkTabStyle(style) ? row->links[size_t(n - 1)] : row->markers[size_t(n - 1)];
    const QString outline = ToQColor(form.state.tabColors.line, form.state.systemColors).name();
    holder->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: 1px solid %3; }")
            .arg(holder->objectName(), FillColour(form, paint.fill).name(), outline));
    QLabel* label = row->labels[size_t(n - 1)];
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

} // namespace

void TitleTabHover(TFormKivch& form, TitleTabGroup group, int n, bool entered) {
    if (SelectedOf(form, group) == n) return;
    Paint(form, group, n, entered ? TabState::Hover : TabState::Normal);
}

void SelectTitleTab(TFormKivch& form, TitleTabGroup group, int n) {
    const TitleTabRow* row = RowOf(form, group);
    if (row == nullptr) return;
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
}
