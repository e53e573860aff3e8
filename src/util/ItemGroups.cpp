/*
 * Keeps a list of buttons in step with a grid, so that an item's position is its index throughout.
 * Add gets the button from the subclass through MakeButton, then appends and places it; during
 * MakeButton, Count() is therefore still the index the new item will have. Check groups report
 * clicks by that index, while radio groups use it as the button's id in a QButtonGroup and read
 * the choice back from there.
 */
#include "util/ItemGroups.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

TItemGroup::TItemGroup(QWidget* parent) : QGroupBox(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(8, 4, 8, 4);
    grid_->setVerticalSpacing(2);
}

QString TItemGroup::Item(int index) const {
    const QAbstractButton* button = Button(index);
    return button != nullptr ? button->text() : QString();
}

QStringList TItemGroup::Items() const {
    QStringList items;
    for (const QAbstractButton* button : buttons_)
        items << button->text();
    return items;
}

// Deleting a button also takes it out of the layout and out of its button group, so the next Add
// starts again at index 0.
void TItemGroup::Clear() {
    for (QAbstractButton* button : buttons_)
        delete button;
    buttons_.clear();
}

void TItemGroup::Add(const QString& text) {
    buttons_.push_back(MakeButton(text));
    Place(Count() - 1);
}

void TItemGroup::SetItem(int index, const QString& text) {
    if (QAbstractButton* button = Button(index)) button->setText(text);
}

void TItemGroup::SetColumns(int columns) {
    // Place divides by columns_, so it must not fall below 1.
    columns_ = std::max(1, columns);
    for (int i = 0; i < Count(); ++i)
        Place(i);
}

QAbstractButton* TItemGroup::Button(int index) const {
    return index >= 0 && index < Count() ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void TItemGroup::Place(int index) {
    // Rows fill from left to right: with 3 columns, item 4 goes to row 1, column 1.
    grid_->addWidget(buttons_[static_cast<size_t>(index)], index / columns_, index % columns_);
}

bool TCheckGroup::Checked(int index) const {
    const QAbstractButton* button = Button(index);
    return button != nullptr && button->isChecked();
}

void TCheckGroup::SetChecked(int index, bool checked) {
    if (QAbstractButton* button = Button(index)) button->setChecked(checked);
}

std::vector<bool> TCheckGroup::Ticks() const {
    std::vector<bool> ticks;
    for (int i = 0; i < Count(); ++i)
        ticks.push_back(Checked(i));
    return ticks;
}

void TCheckGroup::SetTicks(const std::vector<bool>& ticks) {
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, static_cast<size_t>(i) < ticks.size() && ticks[static_cast<size_t>(i)]);
}

QAbstractButton* TCheckGroup::MakeButton(const QString& text) {
    auto* box = new QCheckBox(text, this);
    const int index = Count();
    // clicked comes from the user's click, not from setChecked, so SetChecked and SetTicks emit no
    // ItemClicked. The captured index stays right because items are only appended or cleared
    // together.
    connect(box, &QCheckBox::clicked, this, [this, index] { emit ItemClicked(index); });
    return box;
}

TRadioGroup::TRadioGroup(QWidget* parent) : TItemGroup(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { emit ItemIndexChanged(id); });
}

int TRadioGroup::ItemIndex() const {
    // Qt gives -1 when no button is checked, which is the group's own value for none.
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = Button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: none chosen.
    group_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity has to be
    // off during this loop.
    for (QAbstractButton* button : group_->buttons())
        button->setChecked(false);
    group_->setExclusive(true);
}

QAbstractButton* TRadioGroup::MakeButton(const QString& text) {
    auto* radio = new QRadioButton(text, this);
    group_->addButton(radio, Count());
    return radio;
}
