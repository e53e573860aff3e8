/*
 * Builds a dialog for editing three lists of file filters, laid out as columns of a label, a memo
 * and a recursion box. A hidden check box acts as the switch: turning it on enables the columns,
 * turning it off disables them and closes the dialog with result 2. Local files dropped on the
 * dialog are turned into filter lines and appended to the memo that holds the focus. Nothing is
 * stored apart from the widgets, so their contents are the state.
 */
#include "util/UnitAdvf.h"

#include "platform/FileUrls.h"
#include "util/MessageDialog.h"
#include "util/ShownBytes.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <tuple>

namespace {

QPlainTextEdit* FilterMemo(const char* name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setMinimumHeight(90);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QCheckBox* RecursionBox(const char* name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

QLabel* NamedLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// The dropped local paths as filter lines: a byte of a name that is not UTF-8 becomes "?", the
// wildcard of one character, so the line still matches the name it came from.
QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    for (const std::string& path : platform::LocalPathsOfUrls(data->urls())) {
        QString line = QString::fromStdString(TextOfBytes(path));
        // A name that really contains U+FFFD gets the wildcard too and still matches, since "?"
        // stands for that character as well.
        line.replace(QChar(0xFFFD), QLatin1Char('?'));
        paths << line;
    }
    return paths;
}

} // namespace

TFormAdvf::TFormAdvf(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAdvf");
    setMinimumSize(750, 375);
    setAcceptDrops(true);

    // Hidden explicitly, so showing the dialog does not reveal it and the layout gives it no room.
    CheckBoxAdvFilters = new QCheckBox(this);
    CheckBoxAdvFilters->setObjectName("CheckBoxAdvFilters");
    CheckBoxAdvFilters->hide();
    LabelAdvInclude = NamedLabel("LabelAdvInclude", this);
    MemoAdvInclude = FilterMemo("MemoAdvInclude", this);
    CheckBoxAdvRecurse = RecursionBox("CheckBoxAdvRecurse", this);
    LabelAdvIncludeAlso = NamedLabel("LabelAdvIncludeAlso", this);
    MemoAdvIncludeAlso = FilterMemo("MemoAdvIncludeAlso", this);
    CheckBoxAdvRecurseAlso = RecursionBox("CheckBoxAdvRecurseAlso", this);
    LabelAdvExclude = NamedLabel("LabelAdvExclude", this);
    MemoAdvExclude = FilterMemo("MemoAdvExclude", this);
    CheckBoxAdvRecurse1 = RecursionBox("CheckBoxAdvRecurse1", this);
    ButtonClearFilters = new QPushButton(this);
    ButtonClearFilters->setObjectName("ButtonClearFilters");
    ButtonClearFilters->setMinimumWidth(120);
    ImageInfoAdvf = new TLinkLabel("ImageInfoAdvf", this);
    SetPictureWhenShown(ImageInfoAdvf, style()->standardIcon(QStyle::SP_MessageBoxInformation), 16);
    ButtonPanelAdvf =
        MakeButtonPanel(this, "ButtonPanelAdvf", &ButtonPanelAdvfOK, &ButtonPanelAdvfCancel);
    // The cast is unchecked: the panel must come with a QHBoxLayout. Inserting at 0 and then 1
    // puts the picture first and the clear button second, ahead of what the panel already holds.
    auto* panelRow = static_cast<QHBoxLayout*>(ButtonPanelAdvf->layout());
    panelRow->insertWidget(0, ImageInfoAdvf);
    panelRow->insertWidget(1, ButtonClearFilters);

    auto* grid = new QGridLayout;
    // The order inside each tuple sets the grid row (label 0, memo 1, box 2), and the order of the
    // tuples sets the column.
    const std::initializer_list<std::tuple<QLabel*, QPlainTextEdit*, QCheckBox*>> columns = {
        {LabelAdvInclude, MemoAdvInclude, CheckBoxAdvRecurse},
        {LabelAdvIncludeAlso, MemoAdvIncludeAlso, CheckBoxAdvRecurseAlso},
        {LabelAdvExclude, MemoAdvExclude, CheckBoxAdvRecurse1}};
    int column = 0;
    for (const auto& [label, memo, recurse] : columns) {
        grid->addWidget(label, 0, column);
        grid->addWidget(memo, 1, column);
        grid->addWidget(recurse, 2, column);
        ++column;
    }
    // Only the memo row stretches, so extra height goes to the filter text.
    grid->setRowStretch(1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(CheckBoxAdvFilters);
    outer->addLayout(grid, 1);
    outer->addWidget(ButtonPanelAdvf);

    // The signal is toggled, not clicked, because the box is hidden: a setChecked from code runs
    // the handler too, but only when it changes the state.
    connect(CheckBoxAdvFilters, &QCheckBox::toggled, this, &TFormAdvf::CheckBoxAdvFiltersClick);
    connect(ImageInfoAdvf, &TLinkLabel::clicked, this, &TFormAdvf::ImageInfoAdvfClick);
    connect(ButtonClearFilters, &QPushButton::clicked, this, &TFormAdvf::ButtonClearFiltersClick);
}

void TFormAdvf::EnableAdvancedFilters(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             MemoAdvExclude, MemoAdvInclude, MemoAdvIncludeAlso, LabelAdvExclude, LabelAdvInclude,
             LabelAdvIncludeAlso, CheckBoxAdvRecurse1, CheckBoxAdvRecurse, CheckBoxAdvRecurseAlso})
        control->setEnabled(enabled);
}

void TFormAdvf::CheckBoxAdvFiltersClick() {
    if (CheckBoxAdvFilters->isChecked()) {
        EnableAdvancedFilters(true);
        return;
    }
    EnableAdvancedFilters(false);
    // 2 differs from QDialog's Accepted (1) and Rejected (0), and equals what reject() gives, so
    // the result alone does not tell switching off from Esc.
    done(2);
}

void TFormAdvf::FormDropFiles(const QStringList& fileNames) {
    for (QPlainTextEdit* memo : {MemoAdvInclude, MemoAdvIncludeAlso, MemoAdvExclude}) {
        // focusWidget() remembers the dialog's focused child even while another window is active,
        // as it may be during a drag from a file manager.
        if (focusWidget() != memo) continue;
        for (const QString& name : fileNames)
            memo->appendPlainText(name);
        return;
    }
}

void TFormAdvf::ImageInfoAdvfClick() {
    // The tool tip doubles as the message text; without a messageDialogs the click does nothing.
    if (messageDialogs) messageDialogs->ShowInfoMessage(ImageInfoAdvf->toolTip().toStdString());
}

void TFormAdvf::ButtonClearFiltersClick() {
    // Clearing also drops each memo's undo history, so the lines cannot be brought back. The
    // recursion boxes keep their state.
    MemoAdvInclude->clear();
    MemoAdvIncludeAlso->clear();
    MemoAdvExclude->clear();
}

void TFormAdvf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}

void TFormAdvf::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted here, so data without local paths is
    // turned away early.
    if (!LocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormAdvf::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) return;
    FormDropFiles(paths);
    event->acceptProposedAction();
}
