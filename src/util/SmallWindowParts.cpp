#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

TLinkLabel::TLinkLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TFileDialogSpec::TFileDialogSpec(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

TCheckGroup::TCheckGroup(const QString& name, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(parent) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    const int count = static_cast<int>(items.size());
    const int rows = columns > 0 ? (count + columns - 1) / columns : count;
    for (int i = 0; i < count; ++i) {
        auto* box = new QCheckBox(items[i], this);
        grid->addWidget(box, rows > 0 ? i % rows : i, rows > 0 ? i / rows : 0);
        connect(box, &QCheckBox::clicked, this, [this, i] { emit itemClicked(i); });
        boxes_.push_back(box);
    }
}

QString TCheckGroup::ItemText(int index) const {
    return boxes_.at(static_cast<size_t>(index))->text();
}

bool TCheckGroup::Checked(int index) const {
    return boxes_.at(static_cast<size_t>(index))->isChecked();
}

void TCheckGroup::SetChecked(int index, bool checked) {
    boxes_.at(static_cast<size_t>(index))->setChecked(checked);
}

std::vector<bool> TCheckGroup::Ticks() const {
    std::vector<bool> ticks;
    for (const QCheckBox* box : boxes_)
        ticks.push_back(box->isChecked());
    return ticks;
}

void TCheckGroup::SetTicks(const std::vector<bool>& ticks) {
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setChecked(i < ticks.size() && ticks[i]);
}

QWidget* MakeButtonPanel(QDialog* dialog, const QString& name, QPushButton** ok,
                         QPushButton** cancel) {
    auto* panel = new QWidget(dialog);
    panel->setObjectName(name);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    *ok = new QPushButton("OK", panel);
    (*ok)->setObjectName(name + "OK");
    (*ok)->setDefault(true);
    (*ok)->setMinimumWidth(110);
    QObject::connect(*ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    row->addWidget(*ok);
    if (cancel) {
        *cancel = new QPushButton("Cancel", panel);
        (*cancel)->setObjectName(name + "Cancel");
        (*cancel)->setMinimumWidth(110);
        QObject::connect(*cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
        row->addWidget(*cancel);
    }
    return panel;
}

QAction* NewMenuItem(QMenu* menu, const char* name) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    return item;
}

void CenterOnOwner(QWidget* window) {
    QWidget* owner = window->parentWidget();
    if (!owner || !owner->isVisible()) return;
    const QRect ownerFrame = owner->frameGeometry();
    window->move(ownerFrame.center() - QPoint(window->width() / 2, window->height() / 2));
}
