/*
 * Asks for one line of text with a single dialog that serves several purposes. ShowInputDialog
 * stores the context in the form, derives the mode from the caption, sets captions, visibility and
 * choices, runs the dialog and turns its result into the returned value. The links rewrite the
 * query text while the dialog is open, using the folder, time style and initial text stored
 * beforehand. InputShownBytes keeps the raw bytes behind the displayed text, so that a name that
 * is not valid UTF-8 can survive editing.
 */
#include "util/UnitInput.h"

#include "i18n/LanguageTexts.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/InputTextActions.h"
#include "util/ShownBytes.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Spacer(const char* name, QWidget* parent) {
    auto* label = new QLabel("/", parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TFormInput::TFormInput(QWidget* parent) : QDialog(parent) {
    setObjectName("FormInput");
    setMinimumSize(700, 250);

    Editinputquery = new QComboBox(this);
    Editinputquery->setObjectName("Editinputquery");
    Editinputquery->setEditable(true);
    // Typed text must not join the list by itself; ShowInputDialog alone fills it.
    Editinputquery->setInsertPolicy(QComboBox::NoInsert);
    Editinputquery->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // Only a starting value: ShowInputDialog sets the case rule again for each mode.
    Editinputquery->completer()->setCaseSensitivity(Qt::CaseInsensitive);

    CheckBoxInputRecoursive = new QCheckBox(this);
    CheckBoxInputRecoursive->setObjectName("CheckBoxInputRecoursive");
    CheckBoxInputRecoursive->setChecked(true);

    LabelLow = new TLinkLabel("LabelLow", this);
    LabelUp = new TLinkLabel("LabelUp", this);
    LabelTimestamp = new TLinkLabel("LabelTimestamp", this);
    Labelappdirn = new TLinkLabel("Labelappdirn", this);
    Labelprepdirn = new TLinkLabel("Labelprepdirn", this);
    Labelinputspacer1 = Spacer("Labelinputspacer1", this);
    Labelinputspacer2 = Spacer("Labelinputspacer2", this);
    Labelinputspacer3 = Spacer("Labelinputspacer3", this);
    Labelinputspacer4 = Spacer("Labelinputspacer4", this);
    LabelMoveTo = new TLinkLabel("LabelMoveTo", this);
    // ShowForMode leaves this link alone and ShowInputDialog hides it after each run, so whoever
    // wants it has to show it before each call.
    LabelMoveTo->hide();
    LabelWarning = new QLabel(this);
    LabelWarning->setObjectName("LabelWarning");
    LabelWarning->setWordWrap(true);

    ButtonPanelInput =
        MakeButtonPanel(this, "ButtonPanelInput", &ButtonPanelInputOK, &ButtonPanelInputCancel);
    Labelrenamereset = new TLinkLabel("Labelrenamereset", ButtonPanelInput);
    // The cast relies on MakeButtonPanel giving the panel a QHBoxLayout. Position 0 puts the link
    // to the left of the buttons.
    static_cast<QHBoxLayout*>(ButtonPanelInput->layout())->insertWidget(0, Labelrenamereset);
    BitBtnReset = new QPushButton(this);
    BitBtnReset->setObjectName("BitBtnReset");
    BitBtnBrowse = new QPushButton(this);
    BitBtnBrowse->setObjectName("BitBtnBrowse");
    OpenDialogInput = new TFileDialogSpec("OpenDialogInput", this);

    auto* actions = new QHBoxLayout;
    for (QWidget* part : std::initializer_list<QWidget*>{
             LabelLow, Labelinputspacer1, LabelUp, Labelinputspacer2, LabelTimestamp,
             Labelinputspacer3, Labelappdirn, Labelinputspacer4, Labelprepdirn})
        actions->addWidget(part);
    actions->addStretch(1);
    actions->addWidget(LabelMoveTo);
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(Editinputquery, 1);
    queryRow->addWidget(BitBtnBrowse);
    queryRow->addWidget(BitBtnReset);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(queryRow);
    outer->addLayout(actions);
    outer->addWidget(CheckBoxInputRecoursive);
    outer->addWidget(LabelWarning);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelInput);

    connect(LabelLow, &TLinkLabel::clicked, this, &TFormInput::LabelLowClick);
    connect(LabelUp, &TLinkLabel::clicked, this, &TFormInput::LabelUpClick);
    connect(LabelTimestamp, &TLinkLabel::clicked, this, &TFormInput::LabelTimestampClick);
    connect(Labelappdirn, &TLinkLabel::clicked, this, &TFormInput::LabelappdirnClick);
    connect(Labelprepdirn, &TLinkLabel::clicked, this, &TFormInput::LabelprepdirnClick);
    connect(Labelrenamereset, &TLinkLabel::clicked, this, &TFormInput::LabelrenameresetClick);
    connect(LabelMoveTo, &TLinkLabel::clicked, this, &TFormInput::LabelMoveToClick);
    // Result 3 makes ShowInputDialog reset the search instead of accepting or cancelling.
    connect(BitBtnReset, &QPushButton::clicked, this, [this] { done(3); });
    connect(BitBtnBrowse, &QPushButton::clicked, this, &TFormInput::BitBtnBrowseClick);
}

QString TFormInput::QueryText() const {
    return Editinputquery->currentText();
}

// Changes the visible text only. InputShownBytes stays, and EditedBytes later compares the final
// text with it.
void TFormInput::SetQueryText(const QString& text) {
    Editinputquery->setEditText(text);
}

void TFormInput::LabelLowClick() {
    SetQueryText(QString::fromStdString(LowerCaseAscii(QueryText().toStdString())));
}

void TFormInput::LabelUpClick() {
    SetQueryText(QString::fromStdString(UpperCaseAscii(QueryText().toStdString())));
}

void TFormInput::LabelTimestampClick() {
    // Depends on InputTimestampMode and InputBaseFolder, which ShowInputDialog sets before the
    // dialog runs.
    SetQueryText(QString::fromStdString(AddTimestamp(QueryText().toStdString(), InputTimestampMode,
                                                     InputBaseFolder, CurrentLocalDateTime())));
}

void TFormInput::LabelappdirnClick() {
    SetQueryText(QString::fromStdString(
        AddFolderName(QueryText().toStdString(), FolderNamePlace::Append, InputBaseFolder)));
}

void TFormInput::LabelprepdirnClick() {
    SetQueryText(QString::fromStdString(
        AddFolderName(QueryText().toStdString(), FolderNamePlace::Prepend, InputBaseFolder)));
}

void TFormInput::LabelrenameresetClick() {
    // InputShownBytes needs no reset here: only browsing changes it, and the browse button shows
    // in Run mode alone, while this link shows for Rename and MoveTo.
    SetQueryText(QString::fromStdString(TextOfBytes(InputInitialText)));
}

// Shares result 2 with cancelling; the flag is what tells ShowInputDialog to start the move.
void TFormInput::LabelMoveToClick() {
    InputMoveToChosen = 1;
    done(2);
}

void TFormInput::BitBtnBrowseClick() {
    const std::string chosen = AskFileToOpen(
        this,
        {OpenDialogInput->title.toStdString(), OpenDialogInput->folder.toStdString(), {}, {}});
    // Without a chosen file, both the text and the bytes behind it stay.
    if (chosen.empty()) return;
    // The answer is one argument as it stands: the path's bytes, never quoted.
    InputShownBytes = chosen;
    SetQueryText(QString::fromStdString(TextOfBytes(chosen)));
}

void TFormInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}

// The mode is recognised by comparing the caption with the language texts, so the caption must
// come from the same texts; a literal in another language ends up as Plain. Plain shows neither
// the rename tools nor the browse button.
InputMode InputModeOfCaption(const std::string& caption, const LanguageState& texts) {
    const std::string& search = texts.Text(1173);
    // The search caption is also accepted with three dots after it, as a menu entry may carry
    // them.
    if (caption == search || caption == search + "...") return InputMode::Search;
    const std::pair<int, InputMode> byText[] = {{1152, InputMode::Rename},
                                                {1059, InputMode::MoveTo},
                                                {597, InputMode::Run},
                                                {508, InputMode::Functions},
                                                {593, InputMode::Applications}};
    // The first match wins: in a language where texts 1152 and 1059 read the same, the caption
    // means Rename.
    for (const auto& [number, mode] : byText)
        if (caption == texts.Text(number)) return mode;
    return InputMode::Plain;
}

namespace {

QString T(const LanguageState& texts, int number) {
    return QString::fromStdString(texts.Text(number));
}

// Runs at every show, so a language changed in between takes effect. Text 1155 serves both the
// search reset button and the link that restores the initial text.
void PutCaptions(TFormInput& form, const LanguageState& texts) {
    form.CheckBoxInputRecoursive->setText(T(texts, 635));
    form.BitBtnReset->setText(T(texts, 1155));
    form.BitBtnBrowse->setText(T(texts, 841));
    form.LabelLow->setText(T(texts, 392));
    form.LabelUp->setText(T(texts, 417));
    form.LabelTimestamp->setText(T(texts, 815));
    form.Labelappdirn->setText(T(texts, 339));
    form.Labelprepdirn->setText(T(texts, 348));
    form.Labelrenamereset->setText(T(texts, 1155));
    form.LabelMoveTo->setText(T(texts, 1059));
    form.ButtonPanelInputOK->setText(T(texts, 680));
    form.ButtonPanelInputCancel->setText(T(texts, 670));
    form.OpenDialogInput->title = T(texts, 1092);
}

void ShowForMode(TFormInput& form, InputMode mode, bool searchOptions) {
    // The search parts follow the caller's flag and not the mode, so a Search caption alone does
    // not bring them up.
    form.CheckBoxInputRecoursive->setVisible(searchOptions);
    form.BitBtnReset->setVisible(searchOptions);
    form.BitBtnBrowse->setVisible(mode == InputMode::Run);
    // The rename tools appear or vanish together with their separators; a part missing from this
    // list would keep the state of the previous show.
    const bool rename = mode == InputMode::Rename;
    for (QWidget* tool : std::initializer_list<QWidget*>{
             form.LabelLow, form.Labelinputspacer1, form.LabelUp, form.Labelinputspacer2,
             form.LabelTimestamp, form.Labelinputspacer3, form.Labelappdirn, form.Labelinputspacer4,
             form.Labelprepdirn})
        tool->setVisible(rename);
    form.Labelrenamereset->setVisible(rename || mode == InputMode::MoveTo);
    // Reads the label's own text, so the warning has to be set before this function is called.
    form.LabelWarning->setVisible(!form.LabelWarning->text().isEmpty());
}

void HideMoveTo(TFormInput& form) {
    form.LabelMoveTo->hide();
}

} // namespace

// On entry value is the text to start with; on return it is the answer if the result is true.
// Results 2 and 3 empty it, so a caller that needs the old text after cancelling must keep its own
// copy.
bool ShowInputDialog(TFormInput& form, const LanguageState& texts,
                     const InputDialogContext& context, const std::string& caption,
                     const std::string& prompt, const std::string& warning, std::string& value,
                     bool searchOptions) {
    form.InputTimestampMode = context.timestampStyle;
    form.InputBaseFolder = context.currentFolder;
    // The two copies serve different ends: the initial text is for the link that restores it,
    // while the shown bytes follow a file picked by browsing.
    form.InputInitialText = value;
    form.InputShownBytes = value;
    // The form is reused, and a flag left from an earlier run would turn a plain cancel into a
    // move.
    form.InputMoveToChosen = 0;

    const InputMode mode = InputModeOfCaption(caption, texts);
    PutCaptions(form, texts);
    form.LabelWarning->setText(QString::fromStdString(warning));
    ShowForMode(form, mode, searchOptions);

    form.setWindowTitle(QString::fromStdString(caption));
    // Removes the choices of the previous mode before new ones are added. Rename, MoveTo, Run and
    // Plain leave the list empty.
    form.Editinputquery->clear();
    if (context.choices && (mode == InputMode::Search || mode == InputMode::Functions ||
                            mode == InputMode::Applications))
        for (const std::string& choice : context.choices(mode))
            form.Editinputquery->addItem(QString::fromStdString(choice));
    // Function and application names are matched exactly: "add" must not become "Add".
    if (QCompleter* completer = form.Editinputquery->completer())
        completer->setCaseSensitivity(mode == InputMode::Search ? Qt::CaseInsensitive
                                                                : Qt::CaseSensitive);
    form.Editinputquery->setToolTip(QString::fromStdString(prompt));
    if (form.Editinputquery->lineEdit())
        form.Editinputquery->lineEdit()->setPlaceholderText(QString::fromStdString(prompt));
    // Must follow the filling of the list, because the first item added to an empty combo box
    // becomes current and puts its own text into the field.
    form.SetQueryText(QString::fromStdString(TextOfBytes(value)));

    // Remembered so that cancelling can undo a change to the check box; accepting keeps the user's
    // choice.
    const bool recursiveBefore = form.CheckBoxInputRecoursive->isChecked();
    form.Editinputquery->setFocus();
    const int result = form.exec();
    bool accepted = false;
    switch (result) {
    case 1:
        // A name that is not UTF-8 keeps the bytes of every character the user left as it was.
        value = EditedBytes(form.InputShownBytes, form.QueryText().toStdString());
        accepted = true;
        break;
    // Cancelling and the move link both arrive here, and both return false. The move starts only
    // now, after exec has returned and the dialog is closed.
    case 2:
        value.clear();
        form.CheckBoxInputRecoursive->setChecked(recursiveBefore);
        HideMoveTo(form);
        if (form.InputMoveToChosen != 0 && context.moveItems) context.moveItems();
        break;
    // The check box goes back to checked, its state at construction, and not to what it was before
    // this show.
    case 3:
        value.clear();
        form.CheckBoxInputRecoursive->setChecked(true);
        if (context.resetSearch) context.resetSearch();
        break;
    // Another result leaves value as it came in, and the caller still gets false.
    default:
        break;
    }
    // Covers the results that did not hide the link above, so it does not linger into the next use
    // of the form.
    HideMoveTo(form);
    return accepted;
}
