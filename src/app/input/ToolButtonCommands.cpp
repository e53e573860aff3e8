/*
 * Connects the browser's tool buttons, their compact label twins, some menu items and the hover
 * colours to the functions that do the work. Most handlers are listed as name and function pairs
 * and registered through ConnectDesignedCommands; compact labels use click events and the profile
 * menu's buttons use press events. The press handlers store the add or convert choice in the
 * form's options before the click that follows can open the shared menu. A few commands first ask
 * InFileBrowser whether they act on files or on the contents of an archive.
 */
#include "app/input/ToolButtonCommands.h"

#include "app/places/AddressBarWindow.h"
#include "app/filetools/ArchiveCommentWindow.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/extract/DirectExtraction.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/input/FunctionsMenu.h"
#include "app/filetools/ImageToolCommands.h"
#include "app/browser/ListingCommands.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/NamedMenuItems.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/browser/OpenItems.h"
#include "app/filetools/RenameCommands.h"
#include "app/archive/SelectionToArchive.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WidgetNames.h"
#include "app/frame/BrowserView.h"
#include "browser/PasteRows.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kTextAdd = 790;
constexpr int kTextConvert = 651;

using Command = std::function<void(TFormKivch&)>;

// Fills a control of the address bar's end while the pointer is over its button.
class HoverFilter : public QObject {
public:
    // The widget watched and the widget painted can differ: hovering the search button fills its
    // whole panel. The form is the QObject parent and deletes the filter with itself. The allowed
    // function is called without a test and must be set, while the entered function may be empty.
    HoverFilter(TFormKivch& form, QWidget* fill, std::function<bool()> allowed,
                std::function<void()> entered)
        : QObject(&form), form_(form), fill_(fill), allowed_(std::move(allowed)),
          entered_(std::move(entered)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            if (allowed_()) PaintAddressHover(form_, fill_);
            if (entered_) entered_();
        } else if (event->type() == QEvent::Leave) {
            // Leaving clears the fill without asking allowed_, so a button disabled while the
            // pointer was over it does not stay coloured.
            ClearAddressHover(fill_);
        }
        // The base class returns false, so the watched widget still gets its own enter and leave
        // events.
        return QObject::eventFilter(watched, event);
    }

private:
    TFormKivch& form_;
    QWidget* fill_;
    std::function<bool()> allowed_;
    std::function<void()> entered_;
};

QWidget* Control(TFormKivch& form, const char* name) {
    return form.designed.Get<QWidget>(QString::fromLatin1(name));
}

// A button's press (a mouse press or a click() of its own); a label's mouse press.
void OnPress(TFormKivch& form, const char* name, std::function<void()> run) {
    QWidget* control = Control(form, name);
    // The pressed signal comes before clicked, which lets a handler set state that the click
    // handler then reads. Labels have no such signal, so their mouse press event is used.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QObject::connect(button, &QAbstractButton::pressed, &form, std::move(run));
    else
        OnWidgetEvent(control, QEvent::MouseButtonPress, std::move(run));
}

// The same button serves two views: the file browser wipes the selection with mode 1, and the
// archive view deletes the selected items.
void DeleteFromToolbar(TFormKivch& form) {
    if (InFileBrowser(form))
        WipeSelection(form, 1);
    else
        DeleteSelectedItems(form);
}

void OpenWithFromToolbar(TFormKivch& form) {
    if (InFileBrowser(form))
        OpenMarkedWith(form, "custom");
    else
        OpenArchiveItemsWith(form, "preview", "custom");
}

// Shift+E: the archive tree's expand / collapse, while the browser offers it.
void ExpandCollapseFromKey(TFormKivch& form) {
    auto* expand = form.designed.Get<QAction>("pmbcexpand");
    // The key belongs to the separate shiftE action, which stays active whatever is on screen.
    // Both visibility tests are therefore made here, and the key does nothing when the expand item
    // or its panel is hidden.
    if (expand && expand->isVisible() && form.browser->PanelOpen->isVisible()) expand->trigger();
}

// The key of the hidden item is the window's: a hidden action takes no key.
void MakeShiftEKey(TFormKivch& form) {
    // A second call finds the item by name and stops, so the shortcut is not registered twice. Two
    // actions with one key in the same window would be ambiguous to Qt, and neither would trigger.
    if (form.designed.Get<QAction>("shiftE")) return;
    QAction* item = MakeItem(form, "shiftE", SubmenuOf(form, "mhiddennav"), nullptr);
    item->setVisible(true);
    item->setShortcut(QKeySequence(QStringLiteral("Shift+E")));
    item->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only for an action that is attached to a widget of that window, so
    // the item is added to the form as well as to its menu.
    form.addAction(item);
}

// The paste button first gives the listing grid a row per clipboard record, then pastes.
void ButtonPasteClick(TFormKivch& form) {
    const auto& records = form.state.browserView.ClipboardRecords;
    listing::ListingGrid& grid = form.browserView->Grid();
    const size_t rowsBefore = grid.RowCount();
    // The generation is remembered so that the code after the paste can tell whether the grid
    // still holds the same listing.
    const uint32_t listing = form.state.browserView.ListingGeneration;
    // While raised equals rowsBefore no row has been added, and the clean-up after the paste is
    // skipped.
    size_t raised = rowsBefore;
    if (InFileBrowser(form) && !form.browserView->IsComputerView() && !records.empty() &&
        !records.front().fullPath.empty()) {
        raised = browser::ListingRowsBeforePaste(rowsBefore, records.size());
        grid.SetRowCount(raised);
    }
    PasteFromFileClipboard(form);
    // The rows added carry nothing: when no new listing took their place, they go again.
    if (raised == rowsBefore || form.state.browserView.ListingGeneration != listing ||
        grid.RowCount() != raised)
        return;
    // Say 10 rows were raised to 13: rows 10 to 12 are looked at, and a single name among them
    // means the paste has filled rows, so all are kept. Only when every added row is still unnamed
    // does the grid go back to 10.
    for (size_t row = rowsBefore; row < raised; ++row)
        if (!grid.NamePart(row).empty()) return;
    grid.SetRowCount(rowsBefore);
}

// The tool buttons without a command of their own elsewhere, and the compact buttons (labels)
// that start the same commands.
void ConnectButtons(TFormKivch& form) {
    const std::pair<const char*, Command> buttons[] = {
        {"ButtonUn7zaTo", [](TFormKivch& f) { OpenExtractLayout(f); }},
        {"ButtonDelete", DeleteFromToolbar},
        {"ButtonCopy", CopyToFileClipboard},
        {"ButtonCut", CutToFileClipboard},
        {"ButtonPaste", ButtonPasteClick},
        {"ButtonOpenWith", OpenWithFromToolbar},
        {"ButtonNF", CreateNewFolder},
        {"ButtonRename", [](TFormKivch& f) { RenameItems(f, "rename"); }},
        {"ButtonRename1", [](TFormKivch& f) { RenameItems(f, "rename"); }},
    };
    std::vector<DesignedCommand> commands;
    // The pairs are copied into the vector type that ConnectDesignedCommands takes, so a new
    // button needs only a line in the table above.
    for (const auto& [name, run] : buttons)
        commands.push_back({name, run});
    ConnectDesignedCommands(form, commands);

    const std::pair<const char*, Command> compact[] = {
        {"ImageFlatadd", AddSelectionToArchive},
        {"ImageFlatconvert", ConvertSelection},
        {"ImageFlatext", [](TFormKivch& f) { OpenExtractLayout(f); }},
        {"ImageFlatdup", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"ImageFlatfolder", CreateNewFolder},
        {"ImageFlatren", [](TFormKivch& f) { RenameItems(f, "rename"); }},
        {"ImageFlattransform", ResizeConvertImages},
        {"ImageFlatcrop", CropImages},
    };
    TFormKivch* window = &form;
    for (const auto& [name, run] : compact)
        if (QWidget* image = Control(form, name))
            OnWidgetClick(image, [window, image, run = run] {
                // A disabled compact button follows its disabled tool button.
                if (image->isEnabled()) run(*window);
            });
}

// Which job the profile menu starts is set when its button is pressed, before the menu opens.
void ConnectConvertMenuMode(TFormKivch& form) {
    TFormKivch* window = &form;
    const std::pair<const char*, int> titled[] = {{"ButtonAddActions", 0},
                                                  {"ImageFlatadd", 0},
                                                  {"ButtonConvertActions", 1},
                                                  {"ImageFlatconvert", 1}};
    // These buttons also change the menu's title item. Add and convert share one menu, so each
    // press has to set the mode again, or the choice of the previous button would still hold.
    for (const auto& [name, mode] : titled)
        OnPress(form, name, [window, mode = mode] { SetConvertMenuMode(*window, mode, true); });
    // These two buttons set the mode alone and leave the title item's text as it was.
    const std::pair<const char*, int> plain[] = {{"ButtonUn7zaAdd", 0}, {"ButtonUn7zaConvert", 1}};
    for (const auto& [name, mode] : plain)
        OnPress(form, name, [window, mode = mode] { SetConvertMenuMode(*window, mode, false); });
}

void ConnectMenuItems(TFormKivch& form) {
    // This comes first because the table below binds a command to "shiftE", and the item has to
    // exist when ConnectDesignedCommands looks for it.
    MakeShiftEKey(form);
    const std::pair<const char*, Command> items[] = {
        {"pmsearchweb",
         [](TFormKivch& f) {
             WebSearch(f, f.browser->EditUn7zaFilterInteractive->text().toStdString());
         }},
        {"pmsoppath", ShowOpenPathDialog},
        {"pmsoparch", [](TFormKivch& f) { OpenArchiveDialog(f); }},
        {"pmsinfo", ShowDetails},
        {"pmthemes", [](TFormKivch& f) { ShowSettingsOnPage(f, 1); }},
        {"shiftE", ExpandCollapseFromKey},
    };
    std::vector<DesignedCommand> commands;
    for (const auto& [name, run] : items)
        commands.push_back({name, run});
    ConnectDesignedCommands(form, commands);
}

void ConnectHoverColours(TFormKivch& form) {
    BrowserPage& page = *form.browser;
    QWidget* search = page.ImageListSearch;
    // The reset button asks this too: both fills depend on whether the search button is enabled,
    // not on the state of the reset button itself.
    const auto searchEnabled = [search] { return search->isEnabled(); };
    search->installEventFilter(new HoverFilter(form, page.PanelListSearch, searchEnabled, {}));
    if (QWidget* reset = Control(form, "ImageListResetSearch"))
        reset->installEventFilter(new HoverFilter(form, reset, searchEnabled, {}));
    TFormKivch* window = &form;
    // The root button may light up at any time, and entering it also sets the hovered segment of
    // the address bar back to 0.
    page.PanelListRoot->installEventFilter(new HoverFilter(
        form, page.PanelListRoot, [] { return true; },
        [window] { window->state.addressBar.HoverSegment = 0; }));
}

} // namespace

void SetConvertMenuMode(TFormKivch& form, int mode, bool title) {
    // Any mode other than 1 counts as adding. The option is stored before the title test, so it
    // changes even when the caption is left alone.
    form.state.options.ConversionRequested = mode == 1 ? 1 : 0;
    if (!title) return;
    if (auto* item = form.designed.Get<QAction>("pmttitle"))
        item->setText(QString::fromStdString(Text(form, mode == 1 ? kTextConvert : kTextAdd)));
}

void ConnectToolButtonCommands(TFormKivch& form) {
    ConnectButtons(form);
    ConnectConvertMenuMode(form);
    ConnectMenuItems(form);
    ConnectHoverColours(form);
}
