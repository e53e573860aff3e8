/*
 * Completes the schedule and console controls of the archive and extract pages and makes them
 * work. One table of control names for each page lets the same functions serve both, chosen by
 * isExtract. InstallScriptSubPages first makes the controls the design lacks and then connects
 * them, in that order because connecting looks them up by name. Scheduling reads the controls into
 * a request, builds the page's script anew, hands both to AddSchedule and reports the result in a
 * dialog. The tar pipe boxes store their setting, adjust the launch button and build the script
 * again.
 */
#include "app/jobpages/ScriptSubPages.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/jobpages/TaskScriptPages.h"
#include "app/places/LocationCommands.h"
#include "options/ScheduleLayout.h"
#include "options/UnitPW.h"
#include "platform/SystemPrograms.h"
#include "platform/XdgUserDirs.h"
#include "tasks/TaskSchedules.h"
#include "util/FileNameRules.h"
#include "util/ItemGroups.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// The names of one page's schedule controls; the extract page's are the twins.
struct ScheduleNames {
    // The widget that becomes the parent of the controls made here. It must already have a layout,
    // or BuildSchedulePage makes nothing.
    const char* page;
    // A combo box whose index is the kind of schedule, both for LayoutForScheduleKind and for the
    // request.
    const char* kind;
    const char* taskName;
    const char* hour;
    const char* minute;
    const char* startLabel;
    const char* startDate;
    const char* endDate;
    const char* startBox; // the check boxes that enable the dates
    const char* endBox;
    // With the password label, hidden for good by BuildSchedulePage; its two edit fields start
    // disabled.
    const char* userBox;
    const char* passwordLabel;
    const char* userEdit;
    const char* passwordEdit;
    const char* repeatPanel;
    const char* every;
    const char* repeat;
    const char* unit;
    const char* weekPanel;
    const char* weekGroup;
    const char* monthPanel;
    const char* monthGroup;
    // The day of the month is passed on as this combo box's index, counted from 0, not as the
    // day's number.
    const char* dayList;
    const char* dayLabel;
    const char* button;
    const char* manageScripts;
    const char* manageScheduler;
    const char* info;
    // The text field with the script: the launch button runs what it holds, and scheduling clears
    // it before building anew.
    const char* console;
    const char* jobCode;
    const char* outName;
    // Enabled only while the page's tar pipe setting is off; see ApplyPipeOption.
    const char* launch;
    const char* save;
    const char* import;
    const char* consoleInfo;
};

// Filled by position, so the order must follow the fields of ScheduleNames exactly. Every field
// has the same type, so two swapped names would compile and quietly drive the wrong controls.
const ScheduleNames kArchiveNames = {"ScheduleAdd",
                                     "schedaddschedule",
                                     "schedaddname",
                                     "schedulehh",
                                     "schedulemm",
                                     "lsa3",
                                     "DateEdit1",
                                     "DateEdit2",
                                     "schedulestart",
                                     "scheduleend",
                                     "scheduleuser",
                                     "schedulepassword",
                                     "EditScheduleUser",
                                     "EditSchedulePassword",
                                     "PanelHDW",
                                     "LabelEvery",
                                     "scheduleNN",
                                     "LabelEveryUnit",
                                     "PanelWeekly",
                                     "CheckGroupW",
                                     "PanelMonthly",
                                     "CheckGroupM1",
                                     "ComboBoxM2",
                                     "lsaday",
                                     "BSchedule",
                                     "Lmanageschedule1",
                                     "Lmanageschedule2",
                                     "ImageInfoSchedAdd",
                                     "mConsoleCreate",
                                     "lConsoleCreate_jobcode",
                                     "lConsoleCreate_outname",
                                     "BtnPjLaunchAdd",
                                     "BtnPjSaveAdd",
                                     "iConsoleCreateImport",
                                     "ImageInfoConsole"};

// A field added to ScheduleNames needs its name here and in kArchiveNames at the same position.
const ScheduleNames kExtractNames = {"ScheduleExtract",
                                     "SchedAddscheduleExt",
                                     "SchedAddnameExt",
                                     "schedulehhext",
                                     "schedulemmext",
                                     "lse3",
                                     "DateEditExt1",
                                     "DateEditExt2",
                                     "schedulestartext",
                                     "scheduleendext",
                                     "scheduleuserext",
                                     "schedulepasswordext",
                                     "EditScheduleUserExt",
                                     "EditSchedulePasswordExt",
                                     "PanelHDWExt",
                                     "LabelEveryExt",
                                     "scheduleNNext",
                                     "LabelEveryUnitExt",
                                     "PanelWeeklyExt",
                                     "CheckGroupWExt",
                                     "PanelMonthlyExt",
                                     "CheckGroupMExt",
                                     "ComboBoxMExt",
                                     "lsadayExt",
                                     "BScheduleExt",
                                     "LmanagescheduleExt1",
                                     "LmanagescheduleExt2",
                                     "ImageInfoSchedExt",
                                     "mConsoleCreateExt",
                                     "lConsoleCreate_jobcodeExt",
                                     "lConsoleCreate_outnameExt",
                                     "BtnPjLaunchExt",
                                     "BtnPjSaveExt",
                                     "iConsoleCreateImportExt",
                                     "ImageInfoConsoleExt"};

// The tables last as long as the program, which lets the handlers in ConnectPage keep a reference
// to the one returned here.
const ScheduleNames& NamesOf(bool isExtract) {
    return isExtract ? kExtractNames : kArchiveNames;
}

QString Q(const char* text) {
    return QString::fromLatin1(text);
}

// The result can be null, since a page need not have each control; callers test it unless the
// control was made just before.
template <class T> T* Get(TFormKivch& form, const char* name) {
    return form.designed.Get<T>(Q(name));
}

void SetShown(TFormKivch& form, const char* name, bool shown) {
    if (auto* widget = Get<QWidget>(form, name)) widget->setVisible(shown);
}

// Entering the control in designed.byName is what lets Get find it later, just like a control of
// the design. The parent owns it from here on, so nobody deletes it by hand.
template <class T> T* Make(TFormKivch& form, QWidget* parent, const char* name, T* control) {
    control->setObjectName(Q(name));
    control->setParent(parent);
    form.designed.byName.insert(Q(name), control);
    return control;
}

// A row of the schedule page holding the given controls; named when name is given.
QWidget* Panel(TFormKivch& form, QWidget* page, const char* name,
               std::initializer_list<QWidget*> controls) {
    // A panel that already exists is returned as it stands: the given controls are not added to
    // it.
    if (name != nullptr)
        if (QWidget* existing = Get<QWidget>(form, name)) return existing;
    auto* panel = name != nullptr ? Make(form, page, name, new QWidget) : new QWidget(page);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls)
        if (control != nullptr) row->addWidget(control);
    // The stretch takes up the spare width, so the controls keep to the left.
    row->addStretch(1);
    page->layout()->addWidget(panel);
    return panel;
}

// The spin edit of that name, made with its range and start value when the design has none.
QSpinBox* Spin(TFormKivch& form, QWidget* page, const char* name, int minimum, int maximum,
               int value) {
    // A spin edit from the design keeps its own range and value; the numbers passed in count only
    // for a new one.
    if (auto* existing = Get<QSpinBox>(form, name)) return existing;
    auto* spin = Make(form, page, name, new QSpinBox);
    // The range comes first because setValue clamps to the range in force at that moment.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// The controls of one schedule page that the design does not make.
void BuildSchedulePage(TFormKivch& form, const ScheduleNames& n) {
    QWidget* page = Get<QWidget>(form, n.page);
    // Without the page or its layout nothing is made. ConnectPage still runs afterwards and passes
    // over what it cannot find.
    if (page == nullptr || page->layout() == nullptr) return;
    if (Get<QLineEdit>(form, n.taskName) == nullptr)
        Make(form, page, n.taskName, new QLineEdit("scheduled_task_1"));
    Spin(form, page, n.hour, 0, 23, 12);
    Spin(form, page, n.minute, 0, 59, 0);
    QDateEdit* dates[2] = {Get<QDateEdit>(form, n.startDate), Get<QDateEdit>(form, n.endDate)};
    const char* dateNames[2] = {n.startDate, n.endDate};
    for (int i = 0; i < 2; ++i) {
        // Only a missing date edit is made, starting at today. After this loop both entries are
        // set, and the next loop relies on that.
        if (dates[i] != nullptr) continue;
        dates[i] = Make(form, page, dateNames[i], new QDateEdit(QDate::currentDate()));
        dates[i]->setCalendarPopup(true);
    }
    // The dates count only while their check boxes (hidden in the design) are ticked; a date
    // shows only beside its box, which names it. The page's rows place these controls.
    const char* dateBoxes[2] = {n.startBox, n.endBox};
    for (int i = 0; i < 2; ++i) {
        auto* box = Get<QCheckBox>(form, dateBoxes[i]);
        dates[i]->setEnabled(box != nullptr && box->isChecked());
        // isHidden tells whether the box itself was hidden. isVisible would not do here, as it is
        // also false for a box whose window has not been shown yet.
        dates[i]->setVisible(box != nullptr && !box->isHidden());
    }

    // The maximum of 23 is only the start value; LayOutScheduleKind sets the one that suits the
    // chosen kind.
    QSpinBox* repeat = Spin(form, page, n.repeat, 1, 23, 1);
    auto* unit = Get<QLabel>(form, n.unit);
    if (unit == nullptr) unit = Make(form, page, n.unit, new QLabel);
    // "Every" is the caption of this panel's row.
    Panel(form, page, n.repeatPanel, {repeat, unit});
    // The days and the months: the page's rows fill these panels.
    for (const char* panel : {n.weekPanel, n.monthPanel})
        if (Get<QWidget>(form, panel) == nullptr) Make(form, page, panel, new QWidget);

    // A user crontab cannot run a task as another user: the row is hidden, its password field
    // never read.
    for (const char* hidden : {n.userBox, n.passwordLabel})
        SetShown(form, hidden, false);
    // The field is made although it stays hidden, so that the lookups by name, such as the one
    // that disables it below, find a widget.
    if (Get<QWidget>(form, n.userEdit) == nullptr)
        Make(form, page, n.userEdit, new QLineEdit)->hide();
    if (Get<QWidget>(form, n.passwordEdit) == nullptr) {
        auto* password = Make(form, page, n.passwordEdit, new QLineEdit);
        password->setEchoMode(QLineEdit::Password);
        password->hide();
    }
    // Both fields exist by now, from the design or made above, so the lookup is used without a
    // null test.
    for (const char* field : {n.userEdit, n.passwordEdit})
        Get<QWidget>(form, field)->setEnabled(false);
}

// A missing group counts as one with nothing ticked, which keeps the schedule button disabled.
bool AnyTicked(TFormKivch& form, const char* group) {
    auto* boxes = Get<TCheckGroup>(form, group);
    if (boxes == nullptr) return false;
    for (int i = 0; i < boxes->Count(); ++i)
        if (boxes->Checked(i)) return true;
    return false;
}

void EnableScheduleButton(TFormKivch& form, const ScheduleNames& n, const char* group) {
    if (auto* button = Get<QWidget>(form, n.button)) button->setEnabled(AnyTicked(form, group));
}

// Fits the page to the chosen kind: which panels show, the repeat limit, its unit and whether the
// schedule button may be pressed. Without the kind box the index is -1, and LayoutForScheduleKind
// decides what that means.
void LayOutScheduleKind(TFormKivch& form, bool isExtract) {
    const ScheduleNames& n = NamesOf(isExtract);
    auto* kinds = Get<QComboBox>(form, n.kind);
    const ScheduleKindLayout layout = LayoutForScheduleKind(kinds ? kinds->currentIndex() : -1);
    SetShown(form, n.repeatPanel, layout.repeatPanel);
    SetShown(form, n.weekPanel, layout.weekPanel);
    SetShown(form, n.monthPanel, layout.monthPanel);
    for (const char* name : {n.startLabel, n.hour, n.minute})
        SetShown(form, name, layout.startTime);
    if (auto* repeat = Get<QSpinBox>(form, n.repeat)) {
        // Listeners of the spin edit are kept quiet while its value and maximum are changed by the
        // program.
        const QSignalBlocker blocker(repeat);
        // Each change of kind starts again at 1, so an interval chosen for one unit is not carried
        // over to another. The maximum changes only for a kind that shows the panel.
        repeat->setValue(1);
        if (layout.repeatPanel) repeat->setMaximum(layout.repeatMaximum);
    }
    // A unit text number of 0 stands for "no unit" and empties the label.
    if (auto* unit = Get<QLabel>(form, n.unit))
        unit->setText(layout.unitText ? QString::fromStdString(Text(form, layout.unitText)) : "");
    // The button is enabled first, and the two tests below may then disable it. In the other order
    // a weekly or monthly schedule without a tick could be submitted.
    if (auto* button = Get<QWidget>(form, n.button)) button->setEnabled(true);
    if (layout.needsTickedDay) EnableScheduleButton(form, n, n.weekGroup);
    if (layout.needsTickedMonth) EnableScheduleButton(form, n, n.monthGroup);
}

// A start date after the end date moves the end date with it.
void KeepEndAfterStart(TFormKivch& form, const ScheduleNames& n) {
    auto* start = Get<QDateEdit>(form, n.startDate);
    auto* end = Get<QDateEdit>(form, n.endDate);
    if (start == nullptr || end == nullptr) return;
    // Both date edits call this, so an end picked before the start is moved as well: start 10 May
    // and end 3 May gives end 10 May. Setting the end raises dateChanged and calls this once more,
    // but the dates are then equal and it stops.
    if (end->date() < start->date()) end->setDate(start->date());
}

void LaunchConsoleScript(TFormKivch& form, const ScheduleNames& n) {
    auto* memo = Get<QPlainTextEdit>(form, n.console);
    std::string script;
    // ConsoleScript fills script from the text field; when it returns false the launch is given up
    // before the running flag is touched.
    if (memo != nullptr && !ConsoleScript(form, memo, script)) return;
    // The window stays live while the lines run; test steps wait for their end.
    const bool wasRunning = std::exchange(form.state.ListToolRunning, true);
    RunJobLines(form, script);
    // Puts back the earlier value instead of false: the window handles events during the run, so
    // this launch may have begun inside another one that still needs the flag.
    form.state.ListToolRunning = wasRunning;
}

RenderedScript BuildPageScript(TFormKivch& form, bool isExtract) {
    return isExtract ? BuildExtractScript(form) : BuildArchiveScript(form);
}

// The script check's questions through the main window's message dialogs.
ScriptCheckHooks CheckHooks(TFormKivch& form) {
    // The first two hooks only inform the user. askProceed alone returns an answer, and only a
    // plain Yes lets the script through; any other way of leaving the dialog counts as a refusal.
    ScriptCheckHooks hooks;
    hooks.warn = [&form](const std::string& line) {
        form.windows.FormDlg->ShowWarningMessage(
            "Operation stopped, potentially dangerous command detected (i.e. command "
            "concatenation not allowed within the program): " +
            line);
    };
    hooks.splitName = [&form](const std::string& line) {
        form.windows.FormDlg->ShowWarningMessage(SplitNameMessage(VisibleName(line)));
    };
    hooks.askProceed = [&form](const std::string& line) {
        return form.windows.FormDlg->AskInfoYesNo(
                   "The script will contain potentially dangerous metacharacters (i.e. command "
                   "concatenation, variable expansion), proceed anyway? " +
                   line) == mrYes;
    };
    return hooks;
}

void ShowImageHint(TFormKivch& form, const char* image) {
    // The dialog's text is the image's own tooltip, so changing the tooltip changes both.
    if (auto* widget = Get<QWidget>(form, image))
        form.windows.FormDlg->ShowInfoMessage(widget->toolTip().toStdString());
}

// ConfFolder must end with a slash, as the name is appended directly. The result ends with one
// too.
std::string ScheduledScriptsFolder(TFormKivch& form) {
    return form.state.folders.ConfFolder + "Scheduled scripts/";
}

void OpenScheduledScriptsFolder(TFormKivch& form) {
    const std::string folder = ScheduledScriptsFolder(form);
    std::error_code error;
    // An existing folder is no error, and the error_code form does not throw on a failure. The
    // error is not looked at; opening the folder comes next either way, with the message dialogs
    // at hand.
    std::filesystem::create_directories(folder, error);
    ShellOpen(folder, MainShellContext(form), *form.windows.FormDlg);
}

// The program's entries of the user's crontab: each marker line and the line after it.
void ShowScheduledEntries(TFormKivch& form) {
    const std::string crontab =
        platform::FindSystemProgram(platform::SystemProgramKind::TaskScheduler);
    // Without a crontab program there is nothing to read. ConnectPage hides the link under the
    // same condition.
    if (crontab.empty()) return;
    const std::string table = ReadUserCrontab(crontab);
    std::string shown;
    for (const std::string& line : ProgramCrontabEntries(table))
        shown += line + "\r\n";
    form.windows.FormDlg->ShowInfoMessage(
        shown.empty() ? "No task of Tessaro is scheduled in your crontab." : shown);
}

// Looks each control up once and connects it if it is there, so it must run after
// BuildSchedulePage. Handlers take the form as context object and end with it.
void ConnectPage(TFormKivch& form, bool isExtract) {
    const ScheduleNames& n = NamesOf(isExtract);
    // activated comes only from the user's own choice. Code that sets the kind itself has to call
    // schedaddscheduleChange or SchedAddscheduleExtChange afterwards to lay out the page.
    if (auto* kinds = Get<QComboBox>(form, n.kind))
        QObject::connect(kinds, QOverload<int>::of(&QComboBox::activated), &form,
                         [&form, isExtract] { LayOutScheduleKind(form, isExtract); });
    if (auto* week = Get<TCheckGroup>(form, n.weekGroup))
        QObject::connect(week, &TCheckGroup::ItemClicked, &form, [&form, isExtract] {
            isExtract ? UpdateWeekScheduleChecksExt(form) : UpdateWeekScheduleChecks(form);
        });
    if (auto* months = Get<TCheckGroup>(form, n.monthGroup))
        QObject::connect(months, &TCheckGroup::ItemClicked, &form, [&form, isExtract] {
            isExtract ? UpdateMonthScheduleChecksExt(form) : UpdateMonthScheduleChecks(form);
        });
    // Each check box enables exactly its fields.
    const std::pair<const char*, std::vector<const char*>> switches[] = {
        {n.startBox, {n.startDate}},
        {n.endBox, {n.endDate}},
        {n.userBox, {n.userEdit, n.passwordEdit}}};
    // Each handler takes its own copy of fields, because the switches array is gone when this
    // function returns. The names inside are string literals and stay valid.
    for (const auto& [boxName, fields] : switches)
        if (auto* box = Get<QCheckBox>(form, boxName))
            QObject::connect(box, &QCheckBox::toggled, &form, [&form, fields](bool on) {
                for (const char* field : fields)
                    if (auto* widget = Get<QWidget>(form, field)) widget->setEnabled(on);
            });
    for (const char* date : {n.startDate, n.endDate})
        if (auto* edit = Get<QDateEdit>(form, date))
            QObject::connect(edit, &QDateEdit::dateChanged, &form,
                             [&form, &n] { KeepEndAfterStart(form, n); });
    if (auto* button = Get<QAbstractButton>(form, n.button))
        QObject::connect(button, &QAbstractButton::clicked, &form,
                         [&form, isExtract] { ScheduleScript(form, isExtract); });
    if (auto* launch = Get<QAbstractButton>(form, n.launch))
        QObject::connect(launch, &QAbstractButton::clicked, &form,
                         [&form, &n] { LaunchConsoleScript(form, n); });
    // Import builds the page's script again from its present options; the returned script is not
    // needed here.
    if (auto* import = Get<QWidget>(form, n.import))
        OnLabelClick(import, [&form, isExtract] { BuildPageScript(form, isExtract); });
    for (const char* image : {n.consoleInfo, n.info})
        if (auto* widget = Get<QWidget>(form, image))
            OnLabelClick(widget, [&form, image] { ShowImageHint(form, image); });
    if (auto* link = Get<QWidget>(form, n.manageScripts))
        OnLabelClick(link, [&form] { OpenScheduledScriptsFolder(form); });
    if (auto* link = Get<QWidget>(form, n.manageScheduler)) {
        // Looked up once, at connecting: a scheduler installed while the program runs brings the
        // link back only at the next start.
        link->setVisible(
            !platform::FindSystemProgram(platform::SystemProgramKind::TaskScheduler).empty());
        OnLabelClick(link, [&form] { ShowScheduledEntries(form); });
    }
    // These two labels are hidden on both pages, whatever the design says.
    for (const char* hidden : {n.jobCode, n.outName})
        SetShown(form, hidden, false);
}

// The setting is stored before the Apply function runs, because that function reads it back to set
// the box and the launch button. clicked is used since it comes only from the user, not from
// setChecked. The script is built again only if the box itself has not been disabled; a disabled
// page around it does not matter.
void ConnectPipeBox(TFormKivch& form, QCheckBox* box, bool untar) {
    if (box == nullptr) return;
    QObject::connect(box, &QAbstractButton::clicked, &form, [&form, box, untar] {
        Settings& s = form.state.settings;
        (untar ? s.UntarPipe : s.TarPipe) = box->isChecked() ? 1 : 0;
        untar ? ApplyUntarPipeOption(form) : ApplyTarPipeOption(form);
        // The console shows the task as it now runs.
        if (box->isEnabledTo(box->parentWidget())) BuildPageScript(form, untar);
    });
}

// Makes the box show the setting, with its signals blocked so that no listener takes this for a
// user's change. The launch button is the opposite of the option: on disables it, off enables it.
// Either pointer may be null.
void ApplyPipeOption(QCheckBox* box, QWidget* launch, bool on) {
    if (box != nullptr) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    if (launch != nullptr) launch->setEnabled(!on);
}

} // namespace

// Call it once, when both pages exist. A second call would find the controls already made but
// connect their handlers again, so one click would, for instance, schedule twice.
void InstallScriptSubPages(TFormKivch& form) {
    for (bool isExtract : {false, true}) {
        BuildSchedulePage(form, NamesOf(isExtract));
        ConnectPage(form, isExtract);
    }
    ConnectPipeBox(form, form.archive->cbtarpipe, false);
    ConnectPipeBox(form, form.extract->cbuntarpipe, true);
}

// For code that changes the kind without a user's click, which raises no activated signal.
void schedaddscheduleChange(TFormKivch& form) {
    LayOutScheduleKind(form, false);
}

void SchedAddscheduleExtChange(TFormKivch& form) {
    LayOutScheduleKind(form, true);
}

// The button follows the ticks of this group alone, so it is to be called only while the weekly
// kind is chosen.
void UpdateWeekScheduleChecks(TFormKivch& form) {
    EnableScheduleButton(form, kArchiveNames, kArchiveNames.weekGroup);
}

void UpdateWeekScheduleChecksExt(TFormKivch& form) {
    EnableScheduleButton(form, kExtractNames, kExtractNames.weekGroup);
}

// The monthly counterpart, which looks only at the months and not at the day list.
void UpdateMonthScheduleChecks(TFormKivch& form) {
    EnableScheduleButton(form, kArchiveNames, kArchiveNames.monthGroup);
}

void UpdateMonthScheduleChecksExt(TFormKivch& form) {
    EnableScheduleButton(form, kExtractNames, kExtractNames.monthGroup);
}

// Only the value 1 counts as on. Call it after the setting has changed by any road other than the
// box, so that box and launch button agree with it.
void ApplyTarPipeOption(TFormKivch& form) {
    ApplyPipeOption(form.archive->cbtarpipe, Get<QWidget>(form, kArchiveNames.launch),
                    form.state.settings.TarPipe == 1);
}

void ApplyUntarPipeOption(TFormKivch& form) {
    ApplyPipeOption(form.extract->cbuntarpipe, Get<QWidget>(form, kExtractNames.launch),
                    form.state.settings.UntarPipe == 1);
}

// Proposes a task name. The extract page gets text 936 and "_1"; the archive page gets text 818,
// "_" and the archive's name without folder and short extension, or "1" when nothing is left of
// it. It overwrites whatever the field held.
void SetScheduleName(TFormKivch& form, bool isExtract) {
    constexpr int kTextArchive = 818;
    constexpr int kTextExtract = 936;
    std::string name;
    if (isExtract) {
        name = Text(form, kTextExtract) + "_1";
    } else {
        std::string archive = NameAfterDelimiter(form.state.options.controls.Text("EditAddName"));
        StripShortExtension(archive);
        name = Text(form, kTextArchive) + "_" + (archive.empty() ? std::string("1") : archive);
    }
    if (auto* field = Get<QLineEdit>(form, NamesOf(isExtract).taskName))
        field->setText(QString::fromStdString(name));
}

// Runs through fixed steps, each of which can end it: the password test, the script's building,
// then AddSchedule. The password test stands first, so that a task which cannot be scheduled
// leaves the console untouched.
void ScheduleScript(TFormKivch& form, bool isExtract) {
    const ScheduleNames& n = NamesOf(isExtract);
    // A scheduled run has nobody to type the password, and a script never holds one.
    if (PasswordGiven(form)) {
        form.windows.FormDlg->ShowErrorMessage(
            "Cannot create schedule\r\nA task with a password or a keyfile cannot run "
            "unattended: a scheduled script never holds the password.");
        return;
    }
    // A control that is missing leaves the request's own default in place.
    ScheduleRequest request;
    if (auto* name = Get<QLineEdit>(form, n.taskName))
        request.taskName = name->text().toStdString();
    if (auto* kinds = Get<QComboBox>(form, n.kind)) request.kind = kinds->currentIndex();
    if (auto* repeat = Get<QSpinBox>(form, n.repeat)) request.interval = repeat->value();
    // The loop is bounded twice: by the seven days of the request and by the boxes the group
    // really has, so neither is read or written past its end.
    if (auto* week = Get<TCheckGroup>(form, n.weekGroup))
        for (int i = 0; i < 7 && i < week->Count(); ++i)
            request.weekdays[i] = week->Checked(i);
    if (auto* months = Get<TCheckGroup>(form, n.monthGroup))
        for (int i = 0; i < 12 && i < months->Count(); ++i)
            request.months[i] = months->Checked(i);
    // currentIndex is -1 while nothing is selected; that becomes 0, the first entry.
    if (auto* days = Get<QComboBox>(form, n.dayList))
        request.dayIndex = std::max(0, days->currentIndex());
    if (auto* hour = Get<QSpinBox>(form, n.hour)) request.hour = hour->value();
    if (auto* minute = Get<QSpinBox>(form, n.minute)) request.minute = minute->value();

    // The script is built afresh from the page.
    if (auto* memo = Get<QPlainTextEdit>(form, n.console)) memo->clear();
    const RenderedScript rendered = BuildPageScript(form, isExtract);
    // Only the result 1 goes on. Otherwise nothing is scheduled and no further message is shown
    // here.
    if (rendered.result != 1) return;
    const std::string& script = rendered.script;

    ScheduleEnvironment environment;
    environment.confFolder = form.state.folders.ConfFolder;
    // XdgConfigHome has to end with a slash for this to name the autostart folder inside it.
    environment.autostartFolder = platform::XdgConfigHome() + "autostart/";
    environment.metacharacterMode = form.state.settings.MetacharacterMode;
    environment.now = std::time(nullptr);
    // The hooks may open dialogs during this call, so it can wait for the user's answer.
    const ScheduleResult result = AddSchedule(request, script, environment, CheckHooks(form));
    if (result.status == ScheduleStatus::Created) {
        // The console is emptied only on success; after a failure the script stays there to be
        // looked at.
        if (auto* memo = Get<QPlainTextEdit>(form, n.console)) memo->clear();
        form.windows.FormDlg->ShowInfoMessage("Schedule created successfully\r\n" + result.entry);
    } else if (result.status != ScheduleStatus::ScriptRefused) {
        // A refused script gets no message here, as its dialogs belong to the hooks. Each other
        // failure names the task and the reason.
        form.windows.FormDlg->ShowErrorMessage("Cannot create schedule\r\n" + request.taskName +
                                               "\r\n" + ScheduleFailureReason(result));
    }
}
