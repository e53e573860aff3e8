#include "app/frame/PageRows.h"

#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/MainWindowDesignData.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

namespace design = main_window_design;

namespace {

// A scroll area as tall as its rows when the page has the room, shorter only when it has not.
class RowsScrollArea : public QScrollArea {
public:
    explicit RowsScrollArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        if (widget() == nullptr) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }

protected:
    // Rows that show or hide change the height the area asks for.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::event(event);
    }
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::viewportEvent(event);
    }
};

} // namespace

QScrollArea* NewRowsScrollArea(QWidget* parent) {
    return new RowsScrollArea(parent);
}

namespace {

// Controls the design made, then those the window's set-up made later.
QWidget* Control(TFormKivch& form, const QString& name) {
    if (auto* control = form.designed.Get<QWidget>(name)) return control;
    return form.findChild<QWidget*>(name);
}

} // namespace

std::vector<PageRow> DesignedPageRows(TFormKivch& form) {
    std::vector<PageRow> rows;
    const auto names = design::RowControls();
    for (const design::DesignRow& row : design::Rows()) {
        PageRow out;
        out.page = QString::fromLatin1(row.page);
        out.kind = static_cast<int>(row.kind);
        out.captionName = QString::fromLatin1(row.caption);
        if (!out.captionName.isEmpty()) out.caption = Control(form, out.captionName);
        for (const char* name : names.subspan(row.firstControl, row.controlCount)) {
            out.controlNames << QString::fromLatin1(name);
            out.controls.push_back(Control(form, QString::fromLatin1(name)));
        }
        rows.push_back(std::move(out));
    }
    return rows;
}

bool InPageRows(const QString& name) {
    // Asked for each of the window's hundreds of controls: the names are gathered once.
    static const QSet<QString> named = [] {
        QSet<QString> names;
        for (const design::DesignRow& row : design::Rows())
            names.insert(QLatin1String(row.caption));
        for (const char* control : design::RowControls())
            names.insert(QLatin1String(control));
        return names;
    }();
    return named.contains(name);
}

namespace {

using design::RowKind;

// Shows a caption while one of its controls is shown, and hides it with the last of them, so no
// caption stands over an empty row whoever hides the controls.
class CaptionFollower : public QObject {
public:
    CaptionFollower(QWidget* caption, std::vector<QWidget*> controls)
        : QObject(caption), caption_(caption) {
        caption_->installEventFilter(this);
        for (QWidget* control : controls) {
            control->installEventFilter(this);
            controls_.emplace_back(control);
        }
        Follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            Follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow() {
        if (busy_) return;
        bool shown = false;
        for (const QPointer<QWidget>& control : controls_)
            shown = shown || (control != nullptr && !control->isHidden());
        if (caption_->isHidden() != !shown) {
            busy_ = true;
            caption_->setVisible(shown);
            busy_ = false;
        }
    }

    QWidget* caption_;
    std::vector<QPointer<QWidget>> controls_;
    bool busy_ = false;
};

// A long note alone in its row wraps at the page's width rather than widen the page; a short one
// (a link) keeps its line and its own width. Its text is known once the window shows.
class LongNoteWrap : public QObject {
public:
    explicit LongNoteWrap(QLabel* note) : QObject(note), note_(note) {
        note_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Polish) {
            const QFontMetrics metrics = note_->fontMetrics();
            const bool wraps = metrics.horizontalAdvance(note_->text()) >
                               metrics.averageCharWidth() * kLongNoteCharacters;
            if (wraps != note_->wordWrap()) {
                // Lines of a readable length, as wide as the row allows.
                note_->setWordWrap(wraps);
                note_->setMinimumWidth(wraps ? metrics.averageCharWidth() * kLongNoteCharacters
                                             : 0);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kLongNoteCharacters = 70;
    QLabel* note_;
};

// A row ends with a stretch, so lists keep their natural width, unless a shown field takes the
// width; a field shown later shares it with the stretch.
bool Widens(const QWidget* control) {
    return (control->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

QHBoxLayout* ControlsBox(const std::vector<QWidget*>& controls) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    bool widens = false;
    for (QWidget* control : controls) {
        if (auto* note = qobject_cast<QLabel*>(control);
            note != nullptr && controls.size() == 1 && note->pixmap().isNull())
            new LongNoteWrap(note);
        // A list with a long entry may narrow below it rather than push the page wider than the
        // window.
        if (auto* list = qobject_cast<QComboBox*>(control))
            list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 12);
        box->addWidget(control, Widens(control) ? 4 : 0);
        widens = widens || (Widens(control) && !control->isHidden());
    }
    if (!widens) box->addStretch(1);
    return box;
}

// A page title goes into the page's title bar (the frame the page marks with "titleBar").
bool PlaceTitle(QWidget* page, QLabel* title) {
    for (auto* bar : page->findChildren<QFrame*>()) {
        if (!bar->property("titleBar").toBool() || bar->layout() == nullptr) continue;
        QFont bigger = title->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
        title->setFont(bigger);
        bar->layout()->addWidget(title);
        return true;
    }
    return false;
}

QGridLayout* NewGrid(QWidget* holder) {
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);
    return grid;
}

// A panel the rows fill themselves: one without a layout of its own.
bool IsRowsPanel(const QWidget* page) {
    return page->layout() == nullptr && qobject_cast<const QScrollArea*>(page) == nullptr;
}

// Where the rows go: a panel without a layout takes them itself; a settings page in its own
// scroll area above its closing stretch; any other page at its foot in a scroll area of its own.
QGridLayout* RowsGrid(QWidget* page) {
    if (IsRowsPanel(page)) return NewGrid(page);
    auto* area = new QWidget;
    QGridLayout* grid = NewGrid(area);
    if (auto* scroll = qobject_cast<QScrollArea*>(page)) {
        auto* column = qobject_cast<QBoxLayout*>(scroll->widget()->layout());
        int at = column->count();
        if (at > 0 && column->itemAt(at - 1)->spacerItem() != nullptr) --at;
        column->insertWidget(at, area);
        return grid;
    }
    QScrollArea* scroll = NewRowsScrollArea(page);
    scroll->setWidget(area);
    auto* column = qobject_cast<QBoxLayout*>(page->layout());
    if (column == nullptr) column = new QVBoxLayout(page);
    column->addWidget(scroll);
    return grid;
}

void LayOutPage(QWidget* page, const std::vector<const PageRow*>& rows) {
    QGridLayout* grid = RowsGrid(page);
    int line = 0;
    for (const PageRow* row : rows) {
        std::vector<QWidget*> controls;
        for (QWidget* control : row->controls)
            if (control != nullptr) controls.push_back(control);
        switch (static_cast<RowKind>(row->kind)) {
        case RowKind::Title:
            if (auto* title = qobject_cast<QLabel*>(row->caption); title && PlaceTitle(page, title))
                break;
            [[fallthrough]];
        case RowKind::Heading:
            if (row->caption == nullptr) break;
            if (line > 0) grid->setRowMinimumHeight(line++, 8);
            if (auto* label = qobject_cast<QLabel*>(row->caption)) {
                QFont bold = label->font();
                bold.setBold(true);
                label->setFont(bold);
            }
            grid->addWidget(row->caption, line++, 0, 1, 2);
            break;
        case RowKind::Beside:
            if (row->caption == nullptr) break;
            grid->addWidget(row->caption, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
            grid->addLayout(ControlsBox(controls), line++, 1);
            new CaptionFollower(row->caption, controls);
            break;
        case RowKind::Above:
            if (row->caption == nullptr) break;
            grid->addWidget(row->caption, line++, 0, 1, 2);
            grid->addLayout(ControlsBox(controls), line++, 0, 1, 2);
            new CaptionFollower(row->caption, controls);
            break;
        case RowKind::Own:
            grid->addLayout(ControlsBox(controls), line++, 0, 1, 2);
            break;
        }
    }
    // The rows stand at the top of the room the page gives them.
    grid->setRowStretch(line, 1);
}

} // namespace

void LayOutPageRows(TFormKivch& form) {
    const std::vector<PageRow> rows = DesignedPageRows(form);
    QStringList pages;
    for (const PageRow& row : rows)
        if (!pages.contains(row.page)) pages << row.page;
    // A panel of rows takes the width of the rows around it: known before any row holds it.
    for (const QString& name : pages)
        if (QWidget* page = Control(form, name); page != nullptr && IsRowsPanel(page))
            page->setSizePolicy(QSizePolicy::Expanding, page->sizePolicy().verticalPolicy());
    for (const QString& name : pages) {
        QWidget* page = Control(form, name);
        if (page == nullptr) {
            qWarning("page rows: no page %s", qPrintable(name));
            continue;
        }
        std::vector<const PageRow*> own;
        for (const PageRow& row : rows)
            if (row.page == name) own.push_back(&row);
        LayOutPage(page, own);
    }
}
