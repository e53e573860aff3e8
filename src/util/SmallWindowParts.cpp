/*
 * Supplies small Qt widgets and functions that add behaviour to existing controls. Plain labels
 * gain clicks or a late picture through event filters, which are children of the label and so are
 * destroyed with it. The filters pass each event on, so the label still handles it. HasLabelClick
 * relies on that same parent link to find out whether OnLabelClick was used.
 */
#include "util/SmallWindowParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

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
    // A pressed widget keeps the mouse until the release, so the release can arrive with the
    // pointer outside; dragging off the label therefore cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TCoverPanel::TCoverPanel(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

// show() and hide() both go through this virtual method, so overriding it alone catches them. The
// panel does not own the covered controls; they must still exist whenever it is shown or hidden.
void TCoverPanel::setVisible(bool visible) {
    QWidget::setVisible(visible);
    for (QWidget* control : covered)
        control->setVisible(!visible);
}

TFileDialogSpec::TFileDialogSpec(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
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
    // The result 1 equals QDialog::Accepted, but the 2 of Cancel is not QDialog::Rejected, which
    // is 0 and is what Escape gives by default. Callers should compare with 1 rather than test for
    // non-zero.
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

namespace {

class LabelClickFilter : public QObject {
public:
    LabelClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Unlike TLinkLabel, the position is not checked. The action runs before the label sees
        // the release, and the label is used again afterwards, so the action must not delete it
        // directly.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

class PictureOnShow : public QObject {
public:
    PictureOnShow(QLabel* label, QIcon icon, int size)
        : QObject(label), icon_(std::move(icon)), size_(size) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* label = static_cast<QLabel*>(watched);
            // A picture given meanwhile (a theme's) stays.
            if (label->pixmap().isNull()) label->setPixmap(icon_.pixmap(size_, size_));
            // One showing is enough, so the filter detaches itself. It is still running here,
            // hence deleteLater instead of an immediate delete.
            label->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QIcon icon_;
    int size_;
};

} // namespace

void SetPictureWhenShown(QLabel* label, const QIcon& icon, int size) {
    // The filter waits for the next Show event, so a label already visible at this call gets its
    // picture only when shown again.
    label->installEventFilter(new PictureOnShow(label, icon, size));
}

void OnLabelClick(QWidget* label, std::function<void()> action) {
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(new LabelClickFilter(label, std::move(action)));
}

void TakeOneLineOnly(QLineEdit* edit) {
    static const QRegularExpression oneLine(QStringLiteral("[^\\r\\n]*"));
    edit->setValidator(new QRegularExpressionValidator(oneLine, edit));
}

bool HasLabelClick(const QWidget* label) {
    // The filter class has no Q_OBJECT macro, so qobject_cast and findChild cannot single it out;
    // dynamic_cast can.
    for (const QObject* child : label->children())
        if (dynamic_cast<const LabelClickFilter*>(child) != nullptr) return true;
    return false;
}

void CenterOnOwner(QWidget* window) {
    QWidget* owner = window->parentWidget();
    if (!owner || !owner->isVisible()) return;
    const QRect ownerFrame = owner->frameGeometry();
    // Uses the window's present size, so it should be laid out before the call. An owner frame
    // spanning x 100 to 899 has its centre at 499, and a window 300 wide is moved to x 349.
    window->move(ownerFrame.center() - QPoint(window->width() / 2, window->height() / 2));
}
