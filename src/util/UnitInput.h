#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LanguageState;

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFileDialogSpec;
class TLinkLabel;

// The one-line text prompt: renaming, new names, commands, search texts. Its link labels edit the
// query text in place; the caller sets the variables and captions, shows it modally and reads the
// modal result (1 OK, 2 Cancel or "Move to...", 3 Reset), the text, the recursion box and
// InputMoveToChosen.
class TFormInput : public QDialog {
    Q_OBJECT

public:
    explicit TFormInput(QWidget* parent = nullptr);

    // Set by the caller before each show.
    int32_t InputTimestampMode = 0; // the time-stamp style setting
    int32_t InputMoveToChosen = 0;  // becomes 1 when the user chose "Move to..."
    std::string InputBaseFolder;    // the folder holding the item, ending with "/"
    std::string InputInitialText;   // what the query box was opened with
    // The bytes the query box shows (a name that is not UTF-8 shows U+FFFD): what it was opened
    // with, or the path Browse chose.
    std::string InputShownBytes;

    QComboBox* Editinputquery = nullptr;
    QCheckBox* CheckBoxInputRecoursive = nullptr;
    TLinkLabel* LabelLow = nullptr;
    TLinkLabel* LabelUp = nullptr;
    TLinkLabel* LabelTimestamp = nullptr;
    TLinkLabel* Labelappdirn = nullptr;
    TLinkLabel* Labelprepdirn = nullptr;
    QLabel* Labelinputspacer1 = nullptr;
    QLabel* Labelinputspacer2 = nullptr;
    QLabel* Labelinputspacer3 = nullptr;
    QLabel* Labelinputspacer4 = nullptr;
    TLinkLabel* LabelMoveTo = nullptr;
    QLabel* LabelWarning = nullptr;
    QWidget* ButtonPanelInput = nullptr;
    QPushButton* ButtonPanelInputOK = nullptr;
    QPushButton* ButtonPanelInputCancel = nullptr;
    TLinkLabel* Labelrenamereset = nullptr;
    QPushButton* BitBtnReset = nullptr;
    QPushButton* BitBtnBrowse = nullptr;
    TFileDialogSpec* OpenDialogInput = nullptr;

    QString QueryText() const;
    void SetQueryText(const QString& text);

    void LabelLowClick();
    void LabelUpClick();
    void LabelTimestampClick();
    void LabelappdirnClick();
    void LabelprepdirnClick();
    void LabelrenameresetClick();
    void LabelMoveToClick();
    void BitBtnBrowseClick();

public slots:
    void reject() override { done(2); } // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;
};

// The modes of the input window, chosen by the caption passed to ShowInputDialog.
enum class InputMode {
    Search,       // text 1173 "Search" (with or without "...")
    Rename,       // text 1152
    MoveTo,       // text 1059
    Run,          // text 597
    Functions,    // text 508
    Applications, // text 593
    Plain
};

// The mode of a caption, compared with the current language's texts.
InputMode InputModeOfCaption(const std::string& caption, const LanguageState& texts);

// What ShowInputDialog takes from the program besides its arguments.
struct InputDialogContext {
    int32_t timestampStyle = 0; // the [timestamp style] setting
    std::string currentFolder;  // the browser's address at this moment
    // The drop-down choices of a mode (Search, Functions, Applications); none when unset.
    std::function<std::vector<std::string>(InputMode)> choices;
    // Reset: the filters become "*" and the location is shown again.
    std::function<void()> resetSearch;
    // "Move to..." chosen: the move runs and asks for its target.
    std::function<void()> moveItems;
};

// Asks for one line of text. Value goes in as the shown text and comes out as the entered text
// (OK), or empty (Cancel, Reset). True only for OK; an empty text confirmed is handed back as is.
bool ShowInputDialog(TFormInput& form, const LanguageState& texts,
                     const InputDialogContext& context, const std::string& caption,
                     const std::string& prompt, const std::string& warning, std::string& value,
                     bool searchOptions);
