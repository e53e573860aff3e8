/*
 * Keeps one set of include and exclude filters, held by the widgets of the FormAdvf window, in
 * step with the archive page, the extract page, the browser and the menus. The dialog's main check
 * box is the single switch: AdvancedFiltersOn reads it, and page boxes, images, menu marks and
 * browser edits are brought into line after it changes. A shared busy flag keeps the page boxes'
 * handlers quiet while code sets them and stops a second dialog from opening. CreationFilters
 * turns the memos into the lists used when an archive is created.
 */
#include "app/jobpages/AdvancedFilters.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindow.h"
#include "util/SmallWindowParts.h"
#include "util/UnitAdvf.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <array>

namespace {

constexpr int kTextFiltersApplied = 620;
constexpr int kTextExclusionPrevails = 436;

// What a cancelled dialog puts back: the switch, the three recursion boxes and the memos.
struct FilterSnapshot {
    bool on = false;
    std::array<bool, 3> recurse{};
    std::array<QString, 3> memos;
};

// The order matches Memos: index 0 is include, 1 the additional include, 2 exclude. Snapshot and
// restore walk both arrays with one index, so a change to one order must be made in the other.
std::array<QCheckBox*, 3> RecursionBoxes(TFormAdvf& filters) {
    return {filters.CheckBoxAdvRecurse, filters.CheckBoxAdvRecurseAlso,
            filters.CheckBoxAdvRecurse1};
}

std::array<QPlainTextEdit*, 3> Memos(TFormAdvf& filters) {
    return {filters.MemoAdvInclude, filters.MemoAdvIncludeAlso, filters.MemoAdvExclude};
}

// Has to run before the dialog's switch is turned on for editing, or a cancel would put back "on"
// instead of the real earlier state.
FilterSnapshot TakeSnapshot(TFormAdvf& filters) {
    FilterSnapshot snapshot;
    snapshot.on = filters.CheckBoxAdvFilters->isChecked();
    for (size_t i = 0; i < 3; ++i) {
        snapshot.recurse[i] = RecursionBoxes(filters)[i]->isChecked();
        snapshot.memos[i] = Memos(filters)[i]->toPlainText();
    }
    return snapshot;
}

void Restore(TFormKivch& form, TFormAdvf& filters, const FilterSnapshot& snapshot) {
    filters.CheckBoxAdvFilters->setChecked(snapshot.on);
    // The check box alone is not enough: the dialog's fields and the images on the pages are set
    // to match it as well.
    filters.EnableAdvancedFilters(snapshot.on);
    ShowAdvancedFilterImages(form, snapshot.on);
    for (size_t i = 0; i < 3; ++i) {
        RecursionBoxes(filters)[i]->setChecked(snapshot.recurse[i]);
        Memos(filters)[i]->setPlainText(snapshot.memos[i]);
    }
}

// The page boxes follow the filter switch; their handlers stay quiet meanwhile.
void SyncPageBoxes(TFormKivch& form) {
    bool& busy = form.state.options.AdvancedFiltersDialogBusy;
    // The earlier value is put back rather than false, because this also runs inside
    // EditAdvancedFilters, where the flag is already true and must stay so until that function
    // clears it.
    const bool wasBusy = busy;
    busy = true;
    const bool on = AdvancedFiltersOn(form);
    OptionControls& c = form.state.options.controls;
    c.SetChecked("cbAdvfAdd", on);
    c.SetChecked("cbAdvfExt", on);
    busy = wasBusy;
}

QAction* MenuItem(TFormKivch& form, const char* name) {
    return form.designed.Get<QAction>(name);
}

// Both pages share the filters: off on one page is off on the other.
void SwitchFiltersOff(TFormKivch& form) {
    TFormAdvf& filters = *form.windows.FormAdvf;
    // The switch goes off first, since SyncPageBoxes and ApplyAdvancedFilterState both read it to
    // decide what to show. Callers have already made sure that the filter window exists.
    filters.CheckBoxAdvFilters->setChecked(false);
    filters.EnableAdvancedFilters(false);
    ShowAdvancedFilterImages(form, false);
    SyncPageBoxes(form);
    ApplyAdvancedFilterState(form);
}

void ShowFilterInformation(TFormKivch& form) {
    form.windows.FormDlg->ShowInfoMessage(Text(form, kTextFiltersApplied) + "\n" +
                                          Text(form, kTextExclusionPrevails) +
                                          "\n\n(Ctrl+Shift+F9)");
}

// The browser's include filter edit. None is made here: the browser view reads the edit when it
// exists, so an edit made only for this would filter every listing.
QLineEdit* IncludeFilterEdit(TFormKivch& form) {
    return form.designed.Get<QLineEdit>("EditUn7zaFilter");
}

QLabel* BrowserFilterImage(TFormKivch& form) {
    // Only the first call creates the label. It is then entered in the form's name table, so later
    // calls find it here instead of making another.
    if (auto* image = form.designed.Get<QLabel>("Imageopenadvf")) return image;
    QWidget* bar = form.browser->PanelListBar;
    auto* image = new QLabel(bar);
    image->setObjectName("Imageopenadvf");
    image->setPixmap(bar->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    image->hide();
    // If the bar's layout is not a box layout, the label remains a child of the bar without a
    // place in a layout.
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout())) row->insertWidget(0, image);
    form.designed.byName.insert(QStringLiteral("Imageopenadvf"), image);
    return image;
}

bool& DialogBusy(TFormKivch& form) {
    return form.state.options.AdvancedFiltersDialogBusy;
}

} // namespace

bool AdvancedFiltersOn(const TFormKivch& form) {
    return form.windows.FormAdvf != nullptr &&
           form.windows.FormAdvf->CheckBoxAdvFilters->isChecked();
}

create::CreateFilters CreationFilters(const TFormKivch& form) {
    create::CreateFilters filters;
    // With the switch off the result is a default set that is not active, even if the memos still
    // hold text.
    if (!AdvancedFiltersOn(form)) return filters;
    const TFormAdvf& dialog = *form.windows.FormAdvf;
    const auto lines = [](const QPlainTextEdit* memo) {
        std::vector<std::string> out;
        // Each line is one mask and empty lines are dropped: "*.txt", a blank line and "*.md" give
        // two masks. A line of spaces is not empty and is kept as it stands.
        for (const QString& line : memo->toPlainText().split(QLatin1Char('\n')))
            if (!line.isEmpty()) out.push_back(line.toStdString());
        return out;
    };
    filters.active = true;
    filters.include = lines(dialog.MemoAdvInclude);
    filters.includeAlso = lines(dialog.MemoAdvIncludeAlso);
    filters.exclude = lines(dialog.MemoAdvExclude);
    filters.recurseInclude = dialog.CheckBoxAdvRecurse->isChecked();
    filters.recurseIncludeAlso = dialog.CheckBoxAdvRecurseAlso->isChecked();
    filters.recurseExclude = dialog.CheckBoxAdvRecurse1->isChecked();
    return filters;
}

void SetUpAdvancedFilters(TFormKivch& form) {
    BrowserFilterImage(form);
    OptionControls& c = form.state.options.controls;
    // Both boxes lead to the same function; the flag only tells it which box to read.
    c.SetHandler("cbAdvfAdd", [&form] { AdvancedFiltersBoxClick(form, true); });
    c.SetHandler("cbAdvfExt", [&form] { AdvancedFiltersBoxClick(form, false); });
    for (QLabel* image :
         {form.archive->ImageAddAdvf, form.extract->ImageExtractAdvf, BrowserFilterImage(form)})
        OnLabelClick(image, [&form] { ShowFilterInformation(form); });
    if (QAction* item = MenuItem(form, "madvfilters")) {
        item->setCheckable(true);
        item->setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F9")));
        // The key is the window's key action; the item only shows it.
        item->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(item, &QAction::triggered, &form,
                         [&form] { ToggleAdvancedFilters(form); });
    }
    if (QAction* item = MenuItem(form, "mfilterbrowser")) {
        item->setCheckable(true);
        // Qt sends triggered for a user's action but not for setChecked, so SetBrowserFilterOption
        // can set the mark without calling this handler again.
        QObject::connect(item, &QAction::triggered, &form, [&form](bool on) {
            SetBrowserFilterOption(form, on ? 1 : 0);
            ApplyAdvancedFilterState(form);
        });
    }
}

void EditAdvancedFilters(TFormKivch& form) {
    bool& busy = DialogBusy(form);
    // The flag is raised before the dialog opens and lowered at the very end, so a box click or
    // the menu key that arrives meanwhile returns here.
    if (busy || form.windows.FormAdvf == nullptr) return;
    busy = true;
    TFormAdvf& filters = *form.windows.FormAdvf;
    const FilterSnapshot snapshot = TakeSnapshot(filters);
    // The filters are switched on before the dialog opens, so its fields can be edited at once. OK
    // keeps that state, and a cancel undoes it through the snapshot.
    filters.CheckBoxAdvFilters->setChecked(true);
    filters.EnableAdvancedFilters(true);
    ShowAdvancedFilterImages(form, true);
    const std::string& key = form.state.BackendKey;
    // The additional include rows are offered only for the backends 7Z and ARC. For another key
    // they are hidden, but their text is kept.
    SetIncludeAlsoVisible(form, key == "7Z" || key == "ARC");
    // The value 1 is QDialog's Accepted; closing the window in another way counts as a cancel.
    if (filters.exec() == 1)
        ApplyAdvancedFilterState(form);
    else
        Restore(form, filters, snapshot);
    // Runs on both outcomes and while busy is still true. After a cancel it takes back the tick
    // that the user's click has just put on a page box, without that change counting as a new
    // click.
    SyncPageBoxes(form);
    busy = false;
}

void ApplyAdvancedFilterState(TFormKivch& form) {
    AppState& state = form.state;
    QAction* menu = MenuItem(form, "madvfilters");
    if (AdvancedFiltersOn(form)) {
        // The filters reach the browser only when this option is 1. Its edits are then locked,
        // except with the UN7Z backend, and the listing is labelled as found items. With another
        // value only the menu mark is set.
        if (state.settings.BrowserAdvancedFilters == 1) {
            if (state.BackendKey != "UN7Z") LockBrowserFilterEdits(form);
            state.listingState.modeLabel = "Found";
        }
        if (menu) menu->setChecked(true);
        return;
    }
    // The switch is off: the edits are free again whatever the browser option says, and the label,
    // the menu mark and the flat flag go back to plain browsing.
    UnlockBrowserFilterEdits(form);
    state.listingState.modeLabel = "Browsing";
    if (menu) menu->setChecked(false);
    state.archiveBrowser.opening.flatFlag = 0;
}

void ShowAdvancedFilterImages(TFormKivch& form, bool visible) {
    // The browser's image is fetched through its function, so it is created here if nothing has
    // asked for it yet.
    for (QLabel* image :
         {BrowserFilterImage(form), form.extract->ImageExtractAdvf, form.archive->ImageAddAdvf})
        image->setVisible(visible);
}

void SetIncludeAlsoVisible(TFormKivch& form, bool visible) {
    // The filter window is used without a test, so it must exist before this is called.
    TFormAdvf& filters = *form.windows.FormAdvf;
    for (QWidget* row : std::initializer_list<QWidget*>{filters.LabelAdvIncludeAlso,
                                                        filters.CheckBoxAdvRecurseAlso,
                                                        filters.MemoAdvIncludeAlso})
        row->setVisible(visible);
    // The window fits the rows it shows.
    filters.adjustSize();
}

void SetBrowserFilterOption(TFormKivch& form, int value) {
    // The value is stored even when the menu item does not exist. Values other than 0 and 1 are
    // stored too, but leave the mark as it is.
    form.state.settings.BrowserAdvancedFilters = static_cast<uint8_t>(value);
    QAction* menu = MenuItem(form, "mfilterbrowser");
    if (menu == nullptr) return;
    if (value == 0) menu->setChecked(false);
    if (value == 1) menu->setChecked(true);
}

void LockBrowserFilterEdits(TFormKivch& form) {
    if (QLineEdit* filter = IncludeFilterEdit(form)) {
        // The mask becomes "*" so that a hidden edit does not narrow the listing on top of the
        // advanced filters. The earlier text is not saved, and unlocking leaves the "*" in place.
        filter->setText(QStringLiteral("*"));
        filter->setEnabled(false);
        filter->hide();
    }
    QLineEdit* interactive = form.browser->EditUn7zaFilterInteractive;
    // The interactive edit keeps its text and is only made read-only and hidden.
    interactive->setReadOnly(true);
    interactive->hide();
}

void UnlockBrowserFilterEdits(TFormKivch& form) {
    if (QLineEdit* filter = IncludeFilterEdit(form)) {
        filter->setReadOnly(false);
        filter->setEnabled(true);
        filter->show();
    }
    QLineEdit* interactive = form.browser->EditUn7zaFilterInteractive;
    interactive->setReadOnly(false);
    interactive->show();
}

void AdvancedFiltersBoxClick(TFormKivch& form, bool addPage) {
    // SyncPageBoxes sets the boxes with the busy flag raised, so a handler called by that change
    // stops here instead of opening the dialog.
    if (DialogBusy(form) || form.windows.FormAdvf == nullptr) return;
    // The box has already changed when its handler runs, so a ticked box means the user has just
    // asked for the filters.
    const bool checked = form.state.options.controls.Checked(addPage ? "cbAdvfAdd" : "cbAdvfExt");
    if (checked)
        EditAdvancedFilters(form);
    else
        SwitchFiltersOff(form);
}

void ToggleAdvancedFilters(TFormKivch& form) {
    if (form.windows.FormAdvf == nullptr) return;
    // The dialog's switch decides the direction, not the menu item's mark, which Qt has already
    // flipped by the time triggered arrives.
    if (!AdvancedFiltersOn(form)) {
        EditAdvancedFilters(form);
        return;
    }
    SwitchFiltersOff(form);
}

void AppendAdvancedFilterMask(TFormKivch& form, bool exclude, const std::string& mask) {
    // The filter window must exist here; callers have to check that first.
    TFormAdvf& filters = *form.windows.FormAdvf;
    QPlainTextEdit* memo = exclude ? filters.MemoAdvExclude : filters.MemoAdvInclude;
    // A memo with no text gets its first line; otherwise the mask opens a new line.
    if (memo->toPlainText().isEmpty() && memo->document()->blockCount() <= 1)
        memo->setPlainText(QString::fromStdString(mask));
    else
        memo->appendPlainText(QString::fromStdString(mask));
    // When the filters are already on, only the memo changes and nothing is applied again.
    // Otherwise the first mask also turns them on, as an accepted dialog would.
    if (filters.CheckBoxAdvFilters->isChecked()) return;
    filters.CheckBoxAdvFilters->setChecked(true);
    filters.EnableAdvancedFilters(true);
    ShowAdvancedFilterImages(form, true);
    ApplyAdvancedFilterState(form);
    // Comes after the switch is set, because the page boxes copy its state.
    SyncPageBoxes(form);
}
