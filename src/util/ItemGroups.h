#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;

// A framed list of buttons whose position is the value: the base of check groups and radio
// groups. The frame's title is the group's caption.
class TItemGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TItemGroup(QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(buttons_.size()); }
    QString Item(int index) const;
    QStringList Items() const;
    void Clear();
    void Add(const QString& text);
    // Replaces the text at index; nothing when there is no such item.
    void SetItem(int index, const QString& text);
    // How many columns the items fill (1 by default).
    void SetColumns(int columns);

    // The button of an item; null when there is no such item.
    QAbstractButton* Button(int index) const;

protected:
    virtual QAbstractButton* MakeButton(const QString& text) = 0;

private:
    void Place(int index);
    QGridLayout* grid_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    int columns_ = 1;
};

// Check boxes: each item ticked on its own.
class TCheckGroup : public TItemGroup {
    Q_OBJECT

public:
    using TItemGroup::TItemGroup;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    std::vector<bool> Ticks() const;
    // Ticks item i when ticks[i] is true; items past the end of ticks are cleared.
    void SetTicks(const std::vector<bool>& ticks);

signals:
    void ItemClicked(int index);

protected:
    QAbstractButton* MakeButton(const QString& text) override;
};

// Radio buttons: at most one item chosen; -1 for none.
class TRadioGroup : public TItemGroup {
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void ItemIndexChanged(int index);

protected:
    QAbstractButton* MakeButton(const QString& text) override;

private:
    QButtonGroup* group_ = nullptr;
};
