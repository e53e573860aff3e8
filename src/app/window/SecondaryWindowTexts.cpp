/*
 * Puts the texts of the current language on the windows beside the main one and hands them the
 * settings, folders and messages they use later. Most functions follow one path: ApplyTexts maps
 * the window's named objects, composes each entry of a text table and lets PutText choose the
 * setter by target and runtime type. Values that no control shows yet are stored in the window's
 * own fields. The functions read the shared AppState through the main form, so language, settings,
 * folders, sizes and theme have to be loaded before they run. They copy what they read, so a later
 * change there needs another call.
 */
#include "app/window/SecondaryWindowTexts.h"

#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "appearance/Scaling.h"
#include "i18n/SecondaryWindowTexts.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "platform/SystemPrograms.h"
#include "tasks/UnitGwrap.h"
#include "tools/UnitImgViewer.h"
#include "util/ItemGroups.h"
#include "util/SmallWindowParts.h"
#include "util/UnitAdvf.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"
#include "util/UnitPaths.h"
#include "util/UnitSelect.h"
#include "util/UnitWeb.h"
#include "util/WebSearchSites.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <algorithm>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Every named object inside window, found once per call.
QHash<QString, QObject*> NamedObjects(QObject* window) {
    QHash<QString, QObject*> named;
    // The search goes through all levels of children. When two objects share a name, the first one
    // found keeps it and the other gets no text through this map.
    for (QObject* object : window->findChildren<QObject*>())
        if (!object->objectName().isEmpty() && !named.contains(object->objectName()))
            named.insert(object->objectName(), object);
    return named;
}

// The general widget branch comes last and takes windows alone, so a plain panel inside a window
// gets no caption. A TFileDialogSpec stores the text as the title for its dialog.
void PutCaption(QObject* object, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* dialog = qobject_cast<TFileDialogSpec*>(object))
        dialog->title = text;
    else if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
        widget->setWindowTitle(text);
}

void PutText(QObject* object, TextTarget target, const QString& text) {
    switch (target) {
    case TextTarget::Caption:
        PutCaption(object, text);
        break;
    case TextTarget::Hint:
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->setToolTip(text);
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setToolTip(text);
        break;
    // Content is put on line edits; other kinds of object are left as they are.
    case TextTarget::Content:
        if (auto* edit = qobject_cast<QLineEdit*>(object)) edit->setText(text);
        break;
    }
}

// The texts of one window, put on by name; a control the window does not have is passed over.
void ApplyTexts(QWidget* window, const std::vector<ControlText>& texts,
                const LanguageState& language) {
    const QHash<QString, QObject*> named = NamedObjects(window);
    for (const ControlText& entry : texts) {
        const QString text = Q(ComposeText(language, entry.recipe));
        // An entry without a control name is the title of the window itself.
        if (entry.control.empty()) {
            window->setWindowTitle(text);
            continue;
        }
        // value() gives a null pointer for a name that is not in the map, which is how an absent
        // control is passed over.
        if (QObject* object = named.value(Q(entry.control))) PutText(object, entry.target, text);
    }
}

// The texts fill StrengthWords by position, so their order here must follow the order of its
// fields, not that of the text numbers.
StrengthWords StrengthWordsOf(const LanguageState& language) {
    return {language.Text(23), language.Text(24), language.Text(14), language.Text(22)};
}

void FillList(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    list->setEditText(QString());
    for (const std::string& item : items)
        list->addItem(Q(item));
    // The first item becomes the choice, whatever was chosen before the refill. With no items the
    // box stays without a choice.
    list->setCurrentIndex(0);
}

// Gives null when no child has that name or when the child with it is of another type, so callers
// test the result.
template <class T> T* Named(QObject* window, const char* name) {
    return window->findChild<T*>(name);
}

} // namespace

void ApplyTextsComment(TFormKivch& form) {
    TFormComment& window = *form.windows.FormComment;
    ApplyTexts(&window, CommentWindowTexts(), form.state.language);
    // Kept as a copy of the desktop path at the time of the call.
    window.CommentFolder = form.state.settings.DesktopPath;
    window.SaveFailedText = form.state.language.Text(851);
}

void ApplyTextsPaths(TFormKivch& form) {
    ApplyTexts(form.windows.FormPaths, PathsWindowTexts(), form.state.language);
}

void ApplyTextsPW(TFormKivch& form) {
    TFormPW& window = *form.windows.FormPW;
    const LanguageState& language = form.state.language;
    ApplyTexts(&window, PasswordWindowTexts(), language);
    // The value 1 ticks the box; any other value clears it.
    window.CheckBoxKeepPW->setChecked(form.state.settings.KeepSessionPassword == 1);
    window.values.RefusedCommandText = language.Text(684);
    window.values.PasswordWord = language.Text(1114);
    window.values.Strength = StrengthWordsOf(language);
    window.values.CannotOpenText = language.Text(1249);
    // Runs last, once the strength words and the other values above are in place.
    UpdatePasswordIndicators(form);
}

void ApplyTextsPM(TFormKivch& form) {
    TFormPM& window = *form.windows.FormPM;
    const LanguageState& language = form.state.language;
    ApplyTexts(&window, PasswordManagerTexts(), language);
    window.values.RefusedCommandText = language.Text(684);
    window.values.Strength = StrengthWordsOf(language);
    window.values.ExportFolder = form.state.settings.DesktopPath;
    window.values.ConfFolder = form.state.folders.ConfFolder;
    // Joins two texts into one question: the words "A" and "B" give "A / B?".
    window.values.ResetQuestion = language.Text(560) + " / " + language.Text(855) + "?";
    window.values.PasswordWord = language.Text(1114);
    window.values.NoteWord = language.Text(1079);
    window.values.MismatchText = language.Text(757);
    window.values.KeyfileUnreadableText = language.Text(1027);
    window.values.InfoHint = language.Text(553);
    window.values.CannotOpenText = language.Text(1249);
    QTableWidget& grid = *window.StringGridPM;
    // The table takes ownership of a header item and deletes the one it replaces, so running this
    // again for another language leaks nothing.
    grid.setHorizontalHeaderItem(1, new QTableWidgetItem(Q(language.Text(1114))));
    grid.setHorizontalHeaderItem(2, new QTableWidgetItem(Q(language.Text(1079))));
    grid.resizeColumnsToContents();
    // Has to follow resizeColumnsToContents, which would give column 3 a width again. At width 0
    // the column stays in the table, and its cells can be read, but it is not seen.
    grid.setColumnWidth(3, 0);
    // Loaded after the values above are set, among them the configuration folder.
    window.LoadPasswordList();
}

void ApplyTextsKF(TFormKivch& form) {
    TFormKF& window = *form.windows.FormKF;
    const LanguageState& language = form.state.language;
    ApplyTexts(&window, KeyfileWindowTexts(), language);
    window.values.SeedFilePath = form.state.folders.RandomSeedPath;
    window.values.NotCreatedText = language.Text(1028);
    window.values.CannotOpenText = language.Text(1249);
    window.values.InfoHint = language.Text(1058);
}

void ApplyTextsAdvf(TFormKivch& form) {
    ApplyTexts(form.windows.FormAdvf, FilterWindowTexts(), form.state.language);
}

void ApplyTextsWeb(TFormKivch& form) {
    TFormWeb& window = *form.windows.FormWeb;
    ApplyTexts(&window, WebWindowTexts(), form.state.language);
    // The site's enum value serves as the row number in the group, so the enum and the rows must
    // keep the same order.
    window.CheckGroupWeb->SetChecked(static_cast<int>(kDefaultWebSearchSite), true);
}

void ApplyTextsImgViewer(TFormKivch& form) {
    TFormImgViewer& window = *form.windows.FormImgViewer;
    const AppState& state = form.state;
    window.values.ByteUnit = state.settings.SizeUnitMode;
    window.values.DesktopKind = state.system.desktopKind;
    if (auto* properties = Named<QAction>(&window, "mproperties")) properties->setVisible(true);
    ApplyTexts(&window, ImageViewerTexts(), state.language);
    window.values.EraseLevel = state.settings.EraseLevel;
    window.values.ProgramFolder = state.folders.ProgramFolder;
    // Emptied first, so a second run replaces the texts instead of adding to them. A text is found
    // by its position, which follows kImageViewerTextNumbers: the first number listed gives entry
    // 0.
    window.values.Texts.clear();
    for (int number : kImageViewerTextNumbers)
        window.values.Texts.push_back(state.language.Text(number));
}

void ApplyTextsAboutButtons(TFormKivch& form) {
    // These buttons sit on the main window, so the names are looked up there and not in a
    // secondary window.
    const QHash<QString, QObject*> named = NamedObjects(&form);
    const int height = ScaleByPercent(40, form.state.sizes.UiSizeBase);
    for (const ControlText& entry : AboutButtonTexts()) {
        auto* button = qobject_cast<QAbstractButton*>(named.value(Q(entry.control)));
        if (!button) continue;
        button->setText(Q(ComposeText(form.state.language, entry.recipe)));
        // Comes after setText, because the fit is made to the caption the button has at that
        // moment. The common height is fixed afterwards.
        FitButtonToCaption(form, button, 16, true);
        button->setFixedHeight(height);
    }
}

// These words go straight into the message window's texts and not through ApplyTexts, as they are
// kept in a structure and not in named controls.
void ApplyTextsDlg(TFormKivch& form) {
    const LanguageState& language = form.state.language;
    DialogTexts& texts = form.windows.FormDlg->texts;
    texts.InfoTitle = language.Text(1001);
    texts.WarningTitle = language.Text(334);
    texts.ErrorTitle = language.Text(327);
    texts.OkCaption = language.Text(680);
    texts.YesToAllCaption = language.Text(336);
    texts.YesCaption = language.Text(335);
    texts.NoCaption = language.Text(1068);
    texts.CancelCaption = language.Text(670);
    texts.AbortCaption = language.Text(322);
    texts.ClearWord = language.Text(855);
    texts.UpdateClearHint = language.Text(299);
    texts.DiscardHint = language.Text(166);
    texts.KeepNoUpdateHint = language.Text(167);
    texts.UpdateKeepHint = language.Text(169);
    // One scaled length serves as both width and height, so the picture area stays square.
    const int picture = ScaleByPercent(40, form.state.sizes.UiSizeBase);
    form.windows.FormDlg->ImageDlg->setFixedSize(picture, picture);
}

// Gathers what the task window needs from the settings, folders, theme, sizes and language into
// state.tasks.settings. The window gets this copy when ApplyTaskWindowSettings is called, so the
// filling has to come first.
void FillTaskWindowSettings(AppState& state) {
    TaskWindowSettings& out = state.tasks.settings;
    const Settings& settings = state.settings;
    out.ProgramFolder = state.folders.ProgramFolder;
    out.BinFolder = state.folders.BinFolder;
    out.ShareFolder = state.folders.ShareFolder;
    out.ConfFolder = state.folders.ConfFolder;
    out.LanguageName = settings.LanguageName;
    out.OpenOutputWhenDone = settings.OpenOutputWhenDone;
    out.StopAllMarkerPath = StopAllMarkerPath(state.folders);
    out.ThemeIconFolder = state.theme.themePath;
    out.AccentColor = state.theme.current.color1;
    out.FormColor = state.theme.current.color2;
    out.TextAccentColor = state.theme.current.color3;
    out.ThemeColor4 = state.theme.current.color4;
    out.ThemeColor5 = state.theme.current.color5;
    out.ThemeTemperature = state.theme.current.temperature;
    out.ThemeContrast = state.theme.current.digit(ThemeDigit::Contrast);
    // Builds one character per style digit, so a digit's position in the string is its position in
    // the theme. Values are clamped to 0..9 to stay one character wide: 3, 12 and -1 give "390".
    // The string is emptied first, or a second run would append to it.
    out.ThemeStyleDigits.clear();
    for (int digit : state.theme.current.styleDigits)
        out.ThemeStyleDigits += char('0' + std::clamp(digit, 0, 9));
    out.ByteUnit = settings.SizeUnitMode;
    out.WindowLeft = settings.LauncherLeft;
    out.WindowTop = settings.LauncherTop;
    out.WindowWidth = settings.LauncherWidth;
    out.WindowHeight = settings.LauncherHeight;
    // A base size of zero or less would leave the panels and bars below without a usable height,
    // so 100 stands in for it.
    const int base = state.sizes.UiSizeBase > 0 ? state.sizes.UiSizeBase : 100;
    out.BaseSize = base;
    out.TitlePanelHeight = ScaleByPercent(45, base);
    out.TabShapeHeight = ScaleByPercent(40, base);
    out.BottomPanelHeight = ScaleByPercent(40, base);
    out.ReportRowHeight = ScaleByPercent(20, base);
    out.ProgressBarHeight = ScaleByPercent(8, base);
    out.JobBarHeight = ScaleByPercent(4, base);
    out.CompactMode = settings.TaskWindowCompact;
    // The main table's texts the task window shows; an empty table keeps the English defaults.
    TaskWindowTexts& t = out.Texts;
    // Pairs the address of a field in out.Texts with its text number; the loop below writes
    // through the pointer, so a new word needs one more pair here.
    const std::pair<std::string*, int> texts[] = {
        {&t.ReduceToTray, 716},   {&t.CompressionRatio, 7},        {&t.Compression, 864},
        {&t.RecoverArchive, 274}, {&t.CreateRecoveryRecords, 880}, {&t.DragAndDrop, 223},
        {&t.KeepFiles, 193},      {&t.KeepFilesHint, 39},          {&t.Delete, 707},
        {&t.Moving, 54},          {&t.DeleteConfirm, 906},         {&t.StopAllQuestion, 1280},
        {&t.MoveToTrash, 530},    {&t.QuickDelete, 1139},          {&t.ZeroDelete, 448},
        {&t.SecureDelete, 1178},  {&t.TaskManager, 1223},          {&t.Compact, 111}};
    // Tested for each entry, so one empty text leaves that single word as it was and the rest are
    // still replaced.
    for (const auto& [into, number] : texts)
        if (!state.language.Text(number).empty()) *into = state.language.Text(number);
}

// Prepares the task window from the current state. The settings copy is filled and the dialogs and
// process options are attached before ApplyTaskWindowSettings runs; the menu texts and the
// visibility of single items come after it.
void PassSettingsToTaskRunner(TFormKivch& form) {
    TFormGwrap& window = *form.windows.FormGwrap;
    const Settings& settings = form.state.settings;
    FillTaskWindowSettings(form.state);
    form.state.tasks.request.FromDropInstance = false;
    window.AttachDialogs(*form.windows.FormDlg);
    window.AttachProcessOptions(form.state.processOptions);
    window.ApplyTaskWindowSettings();
    // Looked up once and used for the items below; the pointers hold as long as none of these
    // objects is deleted in between.
    const QHash<QString, QObject*> named = NamedObjects(&window);
    window.setGeometry(settings.LauncherLeft, settings.LauncherTop, settings.LauncherWidth,
                       settings.LauncherHeight);
    ApplyTexts(&window, TaskWindowMenuTexts(), form.state.language);
    const bool compact = settings.TaskWindowCompact;
    if (auto* item = qobject_cast<QAction*>(named.value("pmCompact"))) {
        // An action shows its tick only while it is checkable, so this goes with setChecked. The
        // compact flag also decides the picture below: compact on means ticked and no picture.
        item->setCheckable(true);
        item->setChecked(compact);
    }
    if (auto* picture = qobject_cast<QWidget*>(named.value("ImageTask")))
        picture->setVisible(!compact);
    if (auto* recycle = qobject_cast<QAction*>(named.value("MenuItemRecycle")))
        recycle->setVisible(true);
    // Of the task monitors only the system monitor item stays, and only when one is installed.
    for (const char* name : kTaskMonitorItems)
        if (auto* item = qobject_cast<QAction*>(named.value(name))) item->setVisible(false);
    if (auto* item = qobject_cast<QAction*>(named.value("pmwintm")))
        item->setVisible(
            !platform::FindSystemProgram(platform::SystemProgramKind::SystemMonitor).empty());
}

// Both lists are filled anew with translated items, which puts each back on its first item, so a
// choice made earlier is lost when the language is applied.
void ApplyTextsSelect(TFormKivch& form) {
    TFormSelect& window = *form.windows.FormSelect;
    ApplyTexts(&window, SelectWindowTexts(), form.state.language);
    FillList(window.ComboBoxSelect2, SelectModeItems(form.state.language));
    FillList(window.ComboBoxSelect1, SelectCriterionItems(form.state.language));
}
