/*
 * Connects the input fields of the archive and extract pages to the plain rules in
 * InputFieldRules. Each check reads a field's text, lets a rule judge it, and writes the verdict
 * back as a colour, a hint or a replaced folder. The level choice goes the same way: the widgets'
 * values are gathered into a LevelChoice, and the rule calls back through hooks where a format
 * keeps its level in its own list.
 */
#include "app/jobpages/InputFieldChecks.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/InputFieldRules.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "appearance/SystemColors.h"
#include "appearance/ThemeColorPlan.h"
#include "util/ByteTexts.h"
#include "util/FileSignatures.h"
#include "util/MenuCaptions.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Changes the Base role in a copy of the field's own palette, so its other colours stay as they
// were.
void SetFieldColor(QLineEdit* field, const QColor& color) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, color);
    field->setPalette(palette);
}

QColor FieldColor(const TFormKivch& form, bool warning) {
    const AppState& state = form.state;
    if (warning) return ToQColor(kWorkFolderWarningColor, state.systemColors);
    return ToQColor(FormColorOf(state.theme.current), state.systemColors);
}

// Selects the level in the format's own list first, then has it stored from the form's state, so
// that list and the stored level agree. It borrows the form and must not outlive it.
class ArchiveLevelHooks : public LevelChoiceHooks {
public:
    explicit ArchiveLevelHooks(TFormKivch& form) : form_(form) {}
    void SelectArcLevel(int index) override {
        form_.archive->ComboBoxARCLevel->setCurrentIndex(index);
        ReadComboBoxARCLevel(form_.state);
    }
    void SelectSevenZipLevel(int index) override {
        form_.archive->ComboBox7zLevel->setCurrentIndex(index);
        StoreLevelForFormat(form_.state);
    }
    // The leading "::" reaches the free function; without it the name would find this method.
    void UpdateTaskSummaryCaption(const std::string& format) override {
        ::UpdateTaskSummaryCaption(form_.state, format);
    }

private:
    TFormKivch& form_;
};

} // namespace

void CheckArchiveNameField(TFormKivch& form) {
    if (!form.isVisible()) return;
    QLineEdit* field = form.archive->EditAddName;
    SetFieldColor(field, FieldColor(form, IsWorkTempName(field->text().toStdString())));
}

void CheckOutputFolderField(TFormKivch& form) {
    QLineEdit* field = form.extract->EditOutExtract;
    if (form.isVisible()) {
        const OutputFieldLook look =
            OutputFolderFieldLook(field->text().toStdString(), form.state.language.Text(309));
        SetFieldColor(field, FieldColor(form, look.warning));
        // Without a new hint the field keeps the tool tip it already has.
        if (look.hint) field->setToolTip(QString::fromStdString(*look.hint));
    }
    RefreshExtractPanel(form);
}

void CheckOutputFolderHistory(TFormKivch& form) {
    if (!form.isVisible()) return;
    std::vector<std::string> history;
    // The menu order is kept, because the rule takes the first folder that qualifies; a missing
    // item is skipped.
    for (int i = 1; i <= 8; ++i)
        if (QAction* item = form.menus->Item(QString("pnha%1").arg(i)))
            history.push_back(CaptionPath(item));
    QLineEdit* field = form.extract->EditOutExtract;
    if (auto folder = HistoryFolderInsteadOf(TextBytes(field), history))
        SetTextKeepingBytes(field, *folder);
}

void ApplyLevelChoice(TFormKivch& form) {
    LevelChoice choice;
    choice.index = form.archive->cbLevel->currentIndex();
    choice.backendKey = form.state.BackendKey;
    choice.formatText = form.archive->cbType->currentText().toStdString();
    choice.customText = form.state.language.Text(883);
    choice.rarAvailable = form.state.RarAvailable;
    ArchiveLevelHooks hooks(form);
    StoreLevelChoice(choice, form.state.settings, hooks);
}
