/*
 * Draws the current location as clickable folder and archive levels, repeats them in menus, and
 * turns clicks, menu choices and typed text into navigation. ConnectAddressBar makes the controls
 * and the menu items before connecting them, because handlers and drawing find them by name. After
 * a listing, UpdateBreadcrumb fills the folder levels; for UN7Z, UpdateAddressBar then adds the
 * archive's. Menu handlers read paths back from the pmbc and abc captions and from the shared
 * AddressBarState, so a drop-down's names and folder must be stored before it opens.
 * NavigateToAddress chooses between the computer view, a folder and an archive.
 */
#include "app/places/AddressBarWindow.h"

#include "app/browser/SearchCommands.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/ProgramWindows.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/SessionCommands.h"
#include "app/places/TabsWindow.h"
#include "appearance/IconClasses.h"
#include "appearance/SystemColors.h"
#include "browser/AddressBar.h"
#include "config/NewWindowNote.h"
#include "i18n/LanguageTexts.h"
#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/TestEnvironment.h"
#include "util/ByteTexts.h"
#include "util/MenuCaptions.h"
#include "util/PathTextHelpers.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

using browser::kArchiveLabels;
using browser::kDropDownEntries;
using browser::kFolderLabels;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives null when the name is unknown or belongs to another type. Most drawing code below tests
// the result and skips the control, so a design lacking some of them still works.
template <class T> T* Control(TFormKivch& form, const QString& name) {
    return form.designed.Get<T>(name);
}

QAction* Item(TFormKivch& form, const char* family, int k) {
    return form.designed.Get<QAction>(Numbered(family, k));
}

// Reads the path kept with the item's caption, which need not equal the text drawn in the menu. A
// missing item gives an empty string, the same as an item without a path.
std::string Caption(TFormKivch& form, const char* family, int k) {
    QAction* item = Item(form, family, k);
    return item ? CaptionPath(item) : std::string();
}

constexpr int kFileNotFoundText = 34;

std::string Text(TFormKivch& form, int number) {
    const std::string& translated = form.state.language.Text(number);
    return translated.empty() ? std::string(DefaultEnglishText(number)) : translated;
}

// This is a display text used as an address, not a path on disk. Compare an address with it before
// handing that address to file functions, as UpdateBreadcrumb and NavigateToAddress do.
std::string ComputerRoot(TFormKivch& form) {
    return form.browserView->Texts().computerRoot;
}

browser::AddressBarState& Bar(TFormKivch& form) {
    return form.state.addressBar;
}

// The families that repeat the level paths of pmbc1..pmbc8 in other menus, after their headers.
const struct {
    // The items are numbered 1 to 8 like pmbc, so item k of a family repeats pmbc k. MakeMenuItems
    // makes them after the header, and CopyLevelItems keeps their paths, icons and visibility in
    // step.
    const char* family;
    const char* header;
} kLevelCopies[] = {{"pmnavbc", "pmnavbc0"}, {"mbc", "mbc0"},     {"pnabc", "pnabc0"},
                    {"pnbc", "pnbc0"},       {"pnbcf", "pnbcf0"}, {"pnbce", "pnbce0"},
                    {"mexttoc", "mexttoc0"}};

// --- making the controls

// What a breadcrumb control is to the mouse.
enum class Part {
    Panel,
    RootImage,
    Label,
    Arrow,
    ArchiveLabel,
    ArchiveArrow,
    EndButton
};
// The number k follows the control names: labels run from 1 and arrows from 0, where arrow k
// stands to the right of label k. The panel, the root image and the end button have a single
// control and leave it at 0.
struct PartOf {
    Part part = Part::Panel;
    int k = 0;
};

// Gives the widget its name and makes it findable through the designed table. It owns nothing: the
// widget's parent does. Callers cast the result back to the type they have just created.
QWidget* Register(TFormKivch& form, QWidget* widget, const QString& name) {
    widget->setObjectName(name);
    form.designed.byName.insert(name, widget);
    return widget;
}

// The action right after `item` in its menu (nullptr: the end).
QAction* NextAction(QMenu* menu, QAction* item) {
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(item);
    // An item that is not in the menu has index -1 and gives null as well, so a caller inserting
    // before the result then appends at the end.
    return at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
}

// One filter object serves all the breadcrumb widgets, telling them apart by the table of parts.
// The table is keyed by widget address and entries are not removed, so a watched widget has to
// live as long as the window. The form is the parent and deletes this object.
class AddressBarEvents : public QObject {
public:
    explicit AddressBarEvents(TFormKivch& form) : QObject(&form), form_(form) {}
    void Watch(QWidget* widget, PartOf part) {
        parts_.insert(widget, part);
        widget->installEventFilter(this);
        // With this policy Qt delivers the right button as ordinary mouse events and does not pass
        // a context menu request on to the parent, so RightClick decides which menu opens.
        widget->setContextMenuPolicy(Qt::PreventContextMenu);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Click(const PartOf& part);
    void RightClick(const PartOf& part, const QPoint& global);
    void Enter(const PartOf& part);
    void Leave(const PartOf& part);

    TFormKivch& form_;
    QHash<QObject*, PartOf> parts_;
};

QLabel* ArrowImage(QWidget* holder, const char* text) {
    auto* image = new QLabel(QString::fromUtf8(text), holder);
    image->setAlignment(Qt::AlignCenter);
    image->setContentsMargins(3, 0, 3, 0);
    // The layout belongs to the holder, and MakeBreadcrumbControls fetches it again to add the
    // caption and the line beside the arrow.
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(image);
    return image;
}

// The shape behind a level's label: showing or hiding it shows or hides the level.
class CrumbPanel : public QFrame {
public:
    using QFrame::QFrame;
    // The label is a sibling of this shape, not its child, so hiding the shape alone would leave
    // the text on screen. Passing the state to the parent cell hides both. show() and hide() go
    // through this virtual method too.
    void setVisible(bool visible) override {
        QFrame::setVisible(visible);
        if (parentWidget() != nullptr) parentWidget()->setVisible(visible);
    }
};

// A separator's caption, drawn instead of its arrow by the styles that have one.
QLabel* SeparatorCaption(QWidget* holder) {
    // Found by the name the arrow maker gives it, the holder's own name followed by "Caption". The
    // end button has none, so the result can be null.
    return holder->findChild<QLabel*>(holder->objectName() + "Caption", Qt::FindDirectChildrenOnly);
}

// Builds the row once, from left to right: computer picture, drive arrow, folder labels with
// arrows between them, then archive arrow 0, archive label 1 and so on, and the end button. Later
// updates just change text and visibility, so this order is the order on screen.
void MakeBreadcrumbControls(TFormKivch& form, AddressBarEvents* events) {
    QFrame* panel = form.browser->PanelClickAddress;
    // The levels sit on a strip of their own width inside the panel: when they need more room
    // than the panel has, the strip is moved left so that the deepest levels stay in sight.
    auto* strip = new QWidget(panel);
    // PlaceBreadcrumbStrip finds the strip by this name; with another name it would return without
    // placing anything.
    strip->setObjectName("BreadcrumbStrip");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Keeps the strip at the size its visible contents ask for, whatever the panel's width. That
    // is what lets it become wider than the panel and be shifted left.
    row->setSizeConstraint(QLayout::SetFixedSize);
    events->Watch(panel, {Part::Panel, 0});

    // The computer's picture at the left end.
    auto* root = static_cast<QLabel*>(Register(form, new QLabel(strip), "ImageAddress"));
    SetPictureWhenShown(root, QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), 16);
    root->setContentsMargins(2, 0, 2, 0);
    root->setCursor(Qt::PointingHandCursor);
    events->Watch(root, {Part::RootImage, 0});
    row->addWidget(root);

    // Counts across both kinds of arrow: the folder arrows 0 to 7 take ShapeAddress0 to
    // ShapeAddress7, and PanelAdArchive0 gets ShapeAddress8. DecorateBreadcrumb uses the same
    // numbering, so folder arrows must be made before archive arrows.
    int separators = 0;
    auto arrow = [&](const QString& panelName, const QString& imageName, const char* glyph,
                     Part part, int k) {
        auto* holder = Register(form, new QFrame(strip), panelName);
        QLabel* image = ArrowImage(holder, glyph);
        Register(form, image, imageName);
        // Holder and image are watched as the same part, because Qt sends the event to the
        // innermost widget under the mouse. A click on the glyph and one on the margin around it
        // then act alike.
        events->Watch(holder, {part, k});
        events->Watch(image, {part, k});
        if (part == Part::Arrow || part == Part::ArchiveArrow) {
            // The arrow-less styles draw a separator line or a caption in its place.
            auto* caption = new QLabel(holder);
            caption->setObjectName(panelName + "Caption");
            caption->setAlignment(Qt::AlignCenter);
            caption->hide();
            events->Watch(caption, {part, k});
            auto* line = static_cast<QFrame*>(
                Register(form, new QFrame(holder), Numbered("ShapeAddress", separators++)));
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Plain);
            line->setFixedSize(9, 16);
            line->hide();
            auto* box = static_cast<QHBoxLayout*>(holder->layout());
            box->addWidget(caption);
            box->addWidget(line, 0, Qt::AlignCenter);
        }
        row->addWidget(holder);
        return holder;
    };
    auto label = [&](const QString& shapeName, const QString& labelName, Part part, int k) {
        // The crumb panel lies behind its label, as high as the label or as a line under it.
        auto* cell = new QWidget(strip);
        auto* grid = new QGridLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // Shape and text share one grid cell, and the text is created second so that it is stacked
        // above the shape. The hover colour of the shape therefore shows behind the words.
        auto* shape = Register(form, new CrumbPanel(cell), shapeName);
        auto* text = static_cast<QLabel*>(Register(form, new QLabel(cell), labelName));
        text->setTextFormat(Qt::PlainText);
        // The field's text colour: the bar's window-text colour is the pen of its frame.
        text->setForegroundRole(QPalette::Text);
        text->setContentsMargins(1, 0, 1, 0);
        grid->addWidget(shape, 0, 0);
        grid->addWidget(text, 0, 0);
        events->Watch(shape, {part, k});
        events->Watch(text, {part, k});
        row->addWidget(cell);
        // Goes through CrumbPanel::setVisible and so hides the whole cell. A level appears once a
        // drawing routine shows its shape.
        shape->hide();
        return shape;
    };

    arrow("PanelAddress0", "ImageAddress0", "\u25BE", Part::Arrow, 0);
    for (int k = 1; k <= kFolderLabels; ++k) {
        label(Numbered("PanelLCA", k), Numbered("LabelClickAddress", k), Part::Label, k);
        // The last folder label has no folder arrow after it: the separator following it is
        // archive arrow 0, which belongs to the archive levels.
        if (k < kFolderLabels)
            arrow(Numbered("PanelAddress", k), Numbered("ImageAddress", k), "\u203A", Part::Arrow,
                  k)
                ->hide();
    }
    for (int k = 0; k <= kArchiveLabels; ++k) {
        if (k > 0)
            label(Numbered("PanelLCAa", k), Numbered("LabelClickAdArchive", k), Part::ArchiveLabel,
                  k);
        if (k < kArchiveLabels)
            arrow(Numbered("PanelAdArchive", k), Numbered("ImageAdArchive", k), "\u203A",
                  Part::ArchiveArrow, k)
                ->hide();
    }
    QWidget* end = arrow("PanelAdArchive4", "ImageBCtext", "  ", Part::EndButton, 0);
    end->setMinimumWidth(18);
    // The arrow style has no end button: the empty bar beside the levels leads to the typed
    // address.
    end->hide();
}

// Creates the numbered items that the drawing code later fills. Items are made with their menus
// here and afterwards just shown, hidden and recaptioned, which keeps their handlers valid for the
// life of the window.
void MakeMenuItems(TFormKivch& form) {
    // The level paths, in the history submenu of the breadcrumb's menu.
    QAction* owner = form.designed.Get<QAction>("pmbc");
    if (owner && owner->menu() == nullptr) owner->setMenu(new QMenu(&form));
    QMenu* history = owner ? owner->menu() : nullptr;
    if (history) {
        if (QAction* heading = form.designed.Get<QAction>("pmhbc0")) {
            // The heading is taken out of the widgets that hold it before it joins the history
            // submenu, otherwise the same action would show in both places. The loop runs over a
            // returned list, so removing the action does not disturb it.
            for (QObject* holder : heading->associatedObjects())
                if (auto* widget = qobject_cast<QWidget*>(holder)) widget->removeAction(heading);
            history->addSeparator();
            history->addAction(heading);
            heading->setEnabled(false);
        }
        for (int k = 1; k <= kFolderLabels; ++k)
            MakeItem(form, Numbered("pmbc", k), history, nullptr);
    }
    for (const auto& copy : kLevelCopies) {
        QAction* header = form.designed.Get<QAction>(copy.header);
        // The header only titles the levels below it.
        if (header != nullptr) header->setEnabled(false);
        QMenu* menu = MenuHolding(header);
        // Found once, before the loop: inserting each new item in front of this same action leaves
        // them in the order 1 to 8 directly below the header.
        QAction* before = menu ? NextAction(menu, header) : nullptr;
        for (int k = 1; k <= kFolderLabels; ++k)
            MakeItem(form, Numbered(copy.family, k), menu, before);
    }

    // The archive levels: abc0 the archive, abc1..abc8 its folder levels.
    QMenu* crumbs = form.designed.Get<QMenu>("pmbreadcrumb");
    QAction* expand = form.designed.Get<QAction>("pmbcexpand");
    if (crumbs) {
        // The separator and abc0 to abc8 go in front of the expand item, which stays below them.
        // ClearAddressBar and UpdateAddressBar hide and show the separator by its name, together
        // with the expand items.
        QAction* separator = MakeItem(form, "pmbce", crumbs, expand);
        separator->setSeparator(true);
        for (int k = 0; k <= kFolderLabels; ++k)
            MakeItem(form, Numbered("abc", k), crumbs, expand);
    }
    QMenu* nav = form.designed.Get<QMenu>("pmnavbreadcrumb");
    QAction* navExpand = form.designed.Get<QAction>("apmbcexpand");
    if (nav) {
        QAction* separator = MakeItem(form, "Separator25", nav, navExpand);
        separator->setSeparator(true);
        for (int k = 1; k <= kFolderLabels; ++k)
            MakeItem(form, Numbered("aabc", k), nav, navExpand);
    }
    // These make sense just for an open archive, so they start hidden and UpdateAddressBar shows
    // them when there is an archive name.
    for (QAction* item : {expand, navExpand})
        if (item) item->setVisible(false);

    // The drop-down: nineteen entries, "...", then the quick places.
    QMenu* dropDown = form.designed.Get<QMenu>("pmbcdir");
    if (dropDown) {
        // The action that was first in the design stays the insertion point throughout, so the new
        // entries, the dots and the spacer end up above it in the order they are made.
        QAction* first = dropDown->actions().isEmpty() ? nullptr : dropDown->actions().first();
        for (int k = 1; k <= kDropDownEntries; ++k)
            MakeItem(form, Numbered("pmbcd", k), dropDown, first);
        MakeItem(form, "pmbcd0", dropDown, first)->setText("...");
        MakeItem(form, "pmbcspacer", dropDown, first)->setSeparator(true);
    }
}

// --- colours

QColor HoverColour(TFormKivch& form) {
    return ToQColor(form.state.palette.addressHoverColor, form.state.systemColors);
}

QColor IdleColour(TFormKivch& form) {
    return ToQColor(form.state.palette.addressRestColor, form.state.systemColors);
}

void Fill(QWidget* widget, const QColor& colour) {
    if (widget == nullptr) return;
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    // A child widget does not paint its window colour by default; without this the palette change
    // would have no visible effect.
    widget->setAutoFillBackground(true);
}

// Back to the colour of the breadcrumb panel.
void Unfill(QWidget* widget) {
    if (widget == nullptr) return;
    widget->setAutoFillBackground(false);
    // A default palette drops the colours set by Fill, so the widget takes them from its parent
    // again.
    widget->setPalette(QPalette());
}

// --- drawing

void SetLabel(TFormKivch& form, const QString& name, const std::string& caption) {
    if (auto* label = Control<QLabel>(form, name)) label->setText(Q(caption));
}

// The theme's picture of a level path (a place, a drive, a folder or an archive by its type); the
// style's standard one while the theme has none.
QIcon LevelIcon(TFormKivch& form, const std::string& path, QStyle::StandardPixmap fallback) {
    QIcon icon = PathIcon(form, path, 0);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

// The theme's folder picture, for folders inside an archive.
QIcon ArchiveFolderIcon(TFormKivch& form) {
    QIcon icon = IconOfClass(form, kIconFolder);
    return icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirIcon) : icon;
}

// Brings the menus of kLevelCopies in line with pmbc, which has to be filled first. Hidden levels
// are copied as hidden and get an empty icon, which saves looking up a picture for a stale path.
void CopyLevelItems(TFormKivch& form) {
    // An archive's level and the folder holding it give one extraction folder: offered once.
    std::string previousFolder;
    for (int k = 1; k <= kFolderLabels; ++k) {
        QAction* source = Item(form, "pmbc", k);
        if (source == nullptr) continue;
        const QIcon folder = source->isVisible()
                                 ? LevelIcon(form, CaptionPath(source), QStyle::SP_DirIcon)
                                 : QIcon();
        source->setIcon(folder);
        for (const auto& copy : kLevelCopies) {
            QAction* item = Item(form, copy.family, k);
            if (item == nullptr) continue;
            std::string caption = CaptionPath(source);
            bool shown = source->isVisible();
            // This family offers folders to extract to, so the path is cut after its last slash:
            // "/home/a/b.7z" becomes "/home/a/", while "/home/a/" stays as it is. When those two
            // levels follow each other, the second is hidden as a repeat.
            if (std::string(copy.family) == "mexttoc") {
                const size_t slash = caption.find_last_of('/');
                caption = slash == std::string::npos ? std::string() : caption.substr(0, slash + 1);
                if (shown && caption == previousFolder) shown = false;
                // Just a level that is shown counts as offered, so a hidden one cannot suppress
                // the next.
                if (shown) previousFolder = caption;
            }
            SetPathCaption(item, caption);
            item->setVisible(shown);
            item->setIcon(folder);
        }
    }
}

// Which folder groups (label k with the arrow after it) show: the filled ones the width leaves
// room for; label 8 always.
void ApplyFolderChain(TFormKivch& form) {
    const std::string rootCaption = browser::LabelCaption(ComputerRoot(form));
    auto* first = Control<QLabel>(form, "LabelClickAddress1");
    // In the computer view label 1 carries the root's caption. No level is then dropped for lack
    // of width, and the arrows after the labels stay hidden because that caption is not a folder
    // with subfolders to list.
    const bool computer = first && PlainCaption(first->text()) == rootCaption;
    const int scale = form.state.sizes.UiSizeBase > 0 ? form.state.sizes.UiSizeBase : 100;
    const int hidden = computer
                           ? 0
                           : browser::HiddenLevelGroups(Bar(form).AddressBarCompact == 1,
                                                        form.isMaximized(), scale, form.width());
    const bool device =
        IsDevicePath(form.browserView->Location()) && form.state.BackendKey != "FILEBROWSER";
    for (int k = 1; k <= kFolderLabels; ++k) {
        auto* label = Control<QLabel>(form, Numbered("LabelClickAddress", k));
        const bool filled = label && !label->text().isEmpty();
        // With 3 groups hidden, labels 4 to 8 show if they have text. For a device opened as an
        // archive just label 8 can show. An empty label stays hidden in each case, number 8
        // included.
        const bool shown = filled && (k == kFolderLabels || (k > hidden && !device));
        if (auto* shape = Control<QWidget>(form, Numbered("PanelLCA", k))) shape->setVisible(shown);
        if (k < kFolderLabels)
            if (auto* arrow = Control<QWidget>(form, Numbered("PanelAddress", k)))
                arrow->setVisible(shown && !computer);
    }
}

// The shapes without arrows draw the bar only as wide as its levels (at most the field).
void SizeBreadcrumbPanel(TFormKivch& form, QWidget* strip) {
    QFrame* panel = form.browser->PanelClickAddress;
    QFrame* field = form.browser->ShapeListBar;
    if (form.state.browserView.AddressBarShape > 0) {
        const QMargins margins = field->layout()->contentsMargins();
        // At least 1, so that a field not yet laid out cannot ask for a negative width. With a
        // field of 600 and margins of 4 on each side the room is 592; a strip of 300 with a frame
        // of 1 then makes the panel 302 wide.
        const int room = std::max(1, field->width() - margins.left() - margins.right());
        panel->setFrameShape(QFrame::StyledPanel);
        field->setFrameShape(QFrame::NoFrame);
        panel->setFixedWidth(std::min(room, strip->width() + 2 * panel->frameWidth()));
        field->layout()->setAlignment(panel, Qt::AlignLeft);
    } else {
        panel->setFrameShape(QFrame::NoFrame);
        field->setFrameShape(QFrame::StyledPanel);
        // Both limits have to be reset, because the fixed width of the other branch set minimum
        // and maximum alike and would otherwise keep the panel from filling the field.
        panel->setMinimumWidth(0);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
        field->layout()->setAlignment(panel, Qt::Alignment());
    }
}

// Left-aligned when the levels fit, else the deepest ones at the right edge.
void PlaceBreadcrumbStrip(TFormKivch& form) {
    QWidget* panel = form.browser->PanelClickAddress;
    auto* strip = panel->findChild<QWidget*>("BreadcrumbStrip", Qt::FindDirectChildrenOnly);
    if (strip == nullptr) return;
    // Texts, fonts and visibility may just have changed, so the layout is brought up to date and
    // the strip resized before its width is used below.
    strip->layout()->activate();
    strip->adjustSize();
    // Has to come before the position is worked out, since it can change the panel's width. That
    // change brings a Resize event which calls this function again; the new width depends on strip
    // and field, not on the panel, so it settles.
    SizeBreadcrumbPanel(form, strip);
    // A panel of 400 and a strip of 550 give -150, which cuts off the leftmost 150 pixels. A strip
    // of 300 gives 0 and stays at the left edge.
    const int x = std::min(0, panel->width() - strip->width());
    strip->move(x, std::max(0, (panel->height() - strip->height()) / 2));
}

// An archive group is a label with the arrow before it, unlike a folder group, whose arrow comes
// after. Group 1 is PanelLCAa1 with PanelAdArchive0, so k starts at 1.
void ShowArchiveGroup(TFormKivch& form, int k, bool shown) {
    if (auto* shape = Control<QWidget>(form, Numbered("PanelLCAa", k))) shape->setVisible(shown);
    if (auto* arrow = Control<QWidget>(form, Numbered("PanelAdArchive", k - 1)))
        arrow->setVisible(shown);
}

// --- opening

// A level of the open archive ("a/b/", empty for its root): the search box takes its filter and
// the archive is listed again through it.
void BrowseArchiveLevel(TFormKivch& form, const std::string& level) {
    if (form.state.BackendKey != "UN7Z") return;
    form.browser->EditUn7zaFilterInteractive->setText(QString::fromStdString(level + "*"));
    ApplyInteractiveFilter(form);
}

// An in-archive filter of the menus ("a/b/*"): the level it names.
void ApplyArchiveLevelFilter(TFormKivch& form, const std::string& filter) {
    // The star is cut off because BrowseArchiveLevel adds its own. Text without a final star, such
    // as the empty caption of a cleared item, is ignored.
    if (filter.empty() || filter.back() != '*') return;
    BrowseArchiveLevel(form, filter.substr(0, filter.size() - 1));
}

// The deepest label stands for what is already open, so there is nothing to navigate to. A folder
// is reloaded, and an archive is either refreshed with "noreload" or, when ArchiveBrowserStyle is
// not 0, shown as a flat listing.
void ClickDeepestLabel(TFormKivch& form) {
    AppState& state = form.state;
    if (state.BackendKey == "FILEBROWSER") {
        ReloadAfterTask(form, "reload");
        return;
    }
    if (state.settings.ArchiveBrowserStyle == 0) {
        ReloadAfterTask(form, "noreload");
        return;
    }
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    browser.backendKey = state.BackendKey;
    browser.ShowFlatListing();
}

void ClickFolderLabel(TFormKivch& form, int k) {
    if (k == kFolderLabels) {
        ClickDeepestLabel(form);
        return;
    }
    auto* label = Control<QLabel>(form, Numbered("LabelClickAddress", k));
    // Tested before the menu path is used: in the computer view the pmbc items are just hidden and
    // keep the paths of the folder shown earlier, so reading pmbc8 here would lead back there.
    if (k == 1 && label &&
        label->text().toStdString() == browser::LabelCaption(ComputerRoot(form))) {
        form.browserView->ShowComputerRoot();
        return;
    }
    // Labels count towards the deepest level, menu items away from it, so label k pairs with pmbc
    // 9 - k. Label 6 opens the path of pmbc3.
    NavigateToAddress(form, Caption(form, "pmbc", 9 - k));
}

// The path a segment of the breadcrumb stands for (the last one entered by the mouse).
std::string SegmentPath(TFormKivch& form) {
    // Enter stores this number: 0 for the panel or the picture, k for label k, and k + 1 for the
    // arrow after it. A value outside 0 to 8 gives an empty path, which the callers take as
    // nothing to open.
    const int segment = Bar(form).HoverSegment;
    if (segment == 0) return form.browserView->Location();
    if (segment == 1) {
        auto* label = Control<QLabel>(form, "LabelClickAddress1");
        if (label && label->text().toStdString() == browser::LabelCaption(ComputerRoot(form)))
            return ComputerRoot(form);
        return Caption(form, "pmbc", 8);
    }
    if (segment >= 2 && segment <= 8) return Caption(form, "pmbc", 9 - segment);
    return {};
}

void OpenSegmentInNewTab(TFormKivch& form) {
    // Worked out before the new tab exists, because segment 0 reads the view's location, which a
    // new tab may change.
    const std::string segment = SegmentPath(form);
    if (segment.empty()) return;
    SetTabsOption(form, 1);
    NewTab(form);
    // The new tab should list the whole folder, so a filter left from the previous view is set
    // back before browsing. The computer root is passed on whole below, as it is no path that
    // could be cut at a slash.
    form.browserView->SetIncludeFilter("*");
    form.browserView->BrowsePath(segment == ComputerRoot(form) ? segment
                                                               : PathBeforeDelimiter(segment));
}

void OpenSegmentInNewWindow(TFormKivch& form) {
    const std::string folder = PathBeforeDelimiter(SegmentPath(form));
    if (!folder.empty()) OpenPathInNewWindow(form, folder);
}

// The client point under the address bar where its pop-ups open, at the left of `anchor`.
QPoint PopupPoint(TFormKivch& form, QWidget* anchor) {
    QWidget* bar = form.browser->PanelListBar;
    // Without an anchor the menu opens at the window's left edge. Vertically it starts 4 pixels
    // above the bar's lower edge: a bar ending at 90 gives 86. Both are worked out in window
    // coordinates and mapped to the screen at the end.
    const int x = anchor ? anchor->mapTo(&form, QPoint(0, 0)).x() : 0;
    const int y = bar->mapTo(&form, QPoint(0, bar->height())).y() - 4;
    return form.mapToGlobal(QPoint(x, y));
}

void PopUp(TFormKivch& form, const char* menuName, QWidget* anchor) {
    if (auto* menu = form.designed.Get<QMenu>(menuName)) menu->popup(PopupPoint(form, anchor));
}

std::string ResetText(TFormKivch& form) {
    const auto& texts = form.state.language.texts;
    constexpr size_t kReset = 1155;
    // Text numbers start at 1 and the list at 0, so number 1155 is read from index 1154. The size
    // is tested first, and a short list or an empty translation falls back to the English word.
    return kReset <= texts.size() && !texts[kReset - 1].empty() ? texts[kReset - 1] : "Reset";
}

// --- the events

bool AddressBarEvents::eventFilter(QObject* watched, QEvent* event) {
    const auto found = parts_.constFind(watched);
    if (found == parts_.constEnd()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is swallowed and the action waits for the release. If it were passed on, Qt
        // would offer it to the parents of the label, among them the panel, which is watched as
        // well.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton ||
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            Click(*found);
        else if (mouse->button() == Qt::RightButton)
            RightClick(*found, mouse->globalPosition().toPoint());
        else
            return false;
        // Stops the release from travelling up to the panel, whose own part would otherwise open
        // the typed address on top of the level just clicked.
        return true;
    }
    case QEvent::Resize:
        // The strip's children send Resize events too, but just the panel's width decides where
        // the strip sits.
        if (found->part == Part::Panel) PlaceBreadcrumbStrip(form_);
        return false;
    case QEvent::Enter:
        Enter(*found);
        return false;
    case QEvent::Leave:
        Leave(*found);
        return false;
    default:
        return false;
    }
}

// Turns a part and its number into an action. Numbers are used as indexes without checking, since
// they come from the parts registered in MakeBreadcrumbControls.
void AddressBarEvents::Click(const PartOf& part) {
    TFormKivch& form = form_;
    switch (part.part) {
    case Part::Panel:
    case Part::EndButton:
        EditAddress(form);
        return;
    case Part::RootImage:
        GoToPlace(form, "root");
        return;
    case Part::Label:
        ClickFolderLabel(form, part.k);
        return;
    case Part::Arrow:
        // The drive arrow, number 0, lists the computer. Another arrow lists the folder to its
        // left: arrow 6 follows label 6, whose path is held by pmbc3.
        ShowSubfolderMenu(
            form, part.k == 0 ? ComputerRoot(form) : Caption(form, "pmbc", 9 - part.k), part.k);
        return;
    case Part::ArchiveLabel:
        // Label 1 uses entry 0 of the targets that UpdateAddressBar stored with the captions. An
        // empty target would mean the archive's root.
        BrowseArchiveLevel(form, Bar(form).ArchiveLevelTargets[size_t(part.k - 1)]);
        return;
    case Part::ArchiveArrow:
        ShowArchiveLevelMenu(form, part.k);
        return;
    }
}

void AddressBarEvents::RightClick(const PartOf& part, const QPoint& global) {
    // Records the clicked segment even if no Enter event came first. The menu's new tab and new
    // window commands look at that number after the menu has closed.
    Enter(part);
    const char* name = part.part == Part::EndButton ? "pmnavbreadcrumb" : "pmbreadcrumb";
    if (auto* menu = form_.designed.Get<QMenu>(name)) menu->popup(global);
}

// Colours the part under the mouse and remembers which segment it stands for. Leave does not reset
// the number, so a menu opened from a segment can still use it after the mouse has moved away.
void AddressBarEvents::Enter(const PartOf& part) {
    TFormKivch& form = form_;
    browser::AddressBarState& bar = Bar(form);
    switch (part.part) {
    case Part::Panel:
    case Part::RootImage:
        bar.HoverSegment = 0;
        return;
    case Part::Label:
        Fill(Control<QWidget>(form, Numbered("PanelLCA", part.k)), HoverColour(form));
        bar.HoverSegment = part.k;
        return;
    case Part::Arrow:
        Fill(Control<QWidget>(form, Numbered("PanelAddress", part.k)), HoverColour(form));
        // An arrow counts as the level after it: the drive arrow gives segment 1 and arrow 7 gives
        // segment 8.
        bar.HoverSegment = part.k + 1;
        return;
    case Part::ArchiveLabel:
        if (auto* label = Control<QLabel>(form, Numbered("LabelClickAdArchive", part.k));
            label && !label->text().isEmpty())
            Fill(Control<QWidget>(form, Numbered("PanelLCAa", part.k)), HoverColour(form));
        // The archive's inner levels have no path on disk, so they count as segment 8, the deepest
        // folder label, which then holds the archive itself.
        bar.HoverSegment = 8;
        return;
    case Part::ArchiveArrow:
        Fill(Control<QWidget>(form, Numbered("PanelAdArchive", part.k)), HoverColour(form));
        bar.HoverSegment = 8;
        return;
    case Part::EndButton:
        Fill(Control<QWidget>(form, "PanelAdArchive4"), HoverColour(form));
        if (auto* image = Control<QLabel>(form, "ImageBCtext"))
            image->setText(QString::fromUtf8("\u270E"));
        return;
    }
}

void AddressBarEvents::Leave(const PartOf& part) {
    TFormKivch& form = form_;
    switch (part.part) {
    case Part::Panel:
    case Part::RootImage:
        return;
    case Part::Label: {
        QWidget* shape = Control<QWidget>(form, Numbered("PanelLCA", part.k));
        // While an archive is open, UpdateAddressBar paints label 8 in the rest colour like the
        // archive's own levels. Leaving it has to bring back that colour and not the bare panel.
        if (part.k == kFolderLabels && form.state.BackendKey != "FILEBROWSER")
            Fill(shape, IdleColour(form));
        else
            Unfill(shape);
        return;
    }
    case Part::Arrow:
        Unfill(Control<QWidget>(form, Numbered("PanelAddress", part.k)));
        return;
    case Part::ArchiveLabel:
        if (auto* label = Control<QLabel>(form, Numbered("LabelClickAdArchive", part.k));
            label && !label->text().isEmpty())
            Fill(Control<QWidget>(form, Numbered("PanelLCAa", part.k)), IdleColour(form));
        return;
    case Part::ArchiveArrow:
        Fill(Control<QWidget>(form, Numbered("PanelAdArchive", part.k)), IdleColour(form));
        return;
    case Part::EndButton:
        Unfill(Control<QWidget>(form, "PanelAdArchive4"));
        if (auto* image = Control<QLabel>(form, "ImageBCtext")) image->setText("  ");
        return;
    }
}

// The typed address: Enter opens it, Esc leaves it, every released key filters the list.
class AddressEditEvents : public QObject {
public:
    explicit AddressEditEvents(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        switch (event->type()) {
        // Qt asks with this event before a shortcut fires; accepting it makes the key arrive as a
        // normal KeyPress, which is handled below.
        case QEvent::ShortcutOverride: {
            // Enter and Esc belong to the typed address, not to the window's shortcuts.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const std::optional<std::string> typed = TypedAddressPath(form_);
                if (!typed) {
                    // The text stays to be corrected.
                    form_.windows.FormDlg->ShowWarningMessage(UnusablePathMessage(
                        form_.browser->EditOpenInInteractive->text().toStdString()));
                    return true;
                }
                // NavigateToAddress reports no result, so success is read from EditOpenIn: if its
                // bytes differ afterwards, something was opened and the breadcrumb returns.
                const std::string before = TextBytes(form_.browser->EditOpenIn);
                NavigateToAddress(form_, *typed);
                // What was opened shows in the breadcrumb; an address that opened nothing stays
                // to be corrected.
                if (TextBytes(form_.browser->EditOpenIn) != before) EndAddressEdit(form_, 0);
                return true;
            }
            if (key == Qt::Key_Escape) {
                EndAddressEdit(form_, 1);
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease: {
            // Enter and Esc were answered on their press: the text left in the edit is an
            // address that opened nothing, not a filter to type ahead with.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
                QuickFilterFromAddressBox(form_);
            return false;
        }
        case QEvent::FocusOut:
            // Mode 0 closes the edit but leaves a quick filter in force, so a click into the
            // filtered list does not bring the hidden items back. Esc uses mode 1, which undoes
            // the filter.
            EndAddressEdit(form_, 0);
            return false;
        default:
            return false;
        }
    }

private:
    TFormKivch& form_;
};

void ConnectMenuItems(TFormKivch& form) {
    TFormKivch* window = &form;
    // Skips names without an action, so a menu missing from the design costs just its own
    // commands. The handlers capture the window pointer and the loop value by copy, because they
    // run after this function has returned.
    auto connect = [&](const QString& name, std::function<void()> handler) {
        if (QAction* item = form.designed.Get<QAction>(name))
            QObject::connect(item, &QAction::triggered, &form, std::move(handler));
    };
    for (int k = 1; k <= kFolderLabels; ++k) {
        // Each of these families reads the path from pmbc when it is chosen, not from its own
        // caption, so they cannot disagree. In the same way aabc reads its filter from abc below.
        for (const char* family : {"pmbc", "pmnavbc", "mbc"})
            connect(Numbered(family, k),
                    [window, k] { NavigateToAddress(*window, Caption(*window, "pmbc", k)); });
        for (const char* family : {"abc", "aabc"})
            connect(Numbered(family, k),
                    [window, k] { ApplyArchiveLevelFilter(*window, Caption(*window, "abc", k)); });
    }
    connect("abc0", [window] { NavigateToAddress(*window, window->browserView->Location()); });
    // Item 0 is the one with the dots. OpenBreadcrumbSubfolder finds out from the stored drop-down
    // state which kind of level the menu was opened for.
    for (int n = 0; n <= kDropDownEntries; ++n)
        connect(Numbered("pmbcd", n), [window, n] { OpenBreadcrumbSubfolder(*window, n); });
    for (const char* name : {"pmbcexpand", "apmbcexpand"})
        connect(name, [window] { ExpandCollapseArchiveTree(*window); });
    connect("pmhnewtab", [window] { OpenSegmentInNewTab(*window); });
    connect("pmbcnw", [window] { OpenSegmentInNewWindow(*window); });
    connect("MenuItemShowColMenu",
            [window] { PopUp(*window, "PopupHeader", window->browser->PanelListRoot); });
}

} // namespace

// --- the routines

void ConnectAddressBar(TFormKivch& form) {
    // Run once per window, after the browser page exists: the controls are created here and stored
    // by name, and a second run would create them again. Clearing comes last among the setup
    // steps, so that the freshly made archive items start hidden and without text.
    auto* events = new AddressBarEvents(form);
    MakeBreadcrumbControls(form, events);
    MakeMenuItems(form);
    ConnectMenuItems(form);
    ClearAddressBar(form);

    QLineEdit* typed = form.browser->EditOpenInInteractive;
    typed->installEventFilter(new AddressEditEvents(form));
    TFormKivch* window = &form;
    // The typed edit follows the location edit: whenever EditOpenIn changes, its text is replaced
    // by the current location. The typed edit is the connection's context, so the connection ends
    // with it.
    QObject::connect(form.browser->EditOpenIn, &QLineEdit::textChanged, typed,
                     [window] { ShowLocationInTypedAddress(*window); });
    // The order matters: UpdateBreadcrumb clears the archive levels before drawing the folder
    // ones, so the archive's have to be drawn after it. The path passed is the shown address,
    // which for a nested copy differs from the location on disk.
    form.browserView->listingShown = [window] {
        UpdateBreadcrumb(*window, ShownAddress(*window));
        if (window->state.BackendKey == "UN7Z") UpdateAddressBar(*window);
    };
}

// Clears just the archive side of the bar: its menu items, labels, arrows and click targets.
// Folder labels and pmbc items stay as they are and are handled by UpdateBreadcrumb.
void ClearAddressBar(TFormKivch& form) {
    for (int k = 0; k <= kFolderLabels; ++k)
        for (const char* family : {"abc", "aabc"})
            if (QAction* item = Item(form, family, k)) {
                item->setText(QString());
                item->setVisible(false);
            }
    for (int k = 1; k <= kArchiveLabels; ++k) {
        SetLabel(form, Numbered("LabelClickAdArchive", k), std::string());
        ShowArchiveGroup(form, k, false);
    }
    for (const char* name : {"pmbcexpand", "apmbcexpand", "pmbce", "Separator25"})
        if (QAction* item = form.designed.Get<QAction>(name)) item->setVisible(false);
    // The targets go with the labels, so that a cleared bar keeps no level of the previous
    // archive.
    Bar(form).ArchiveLevelTargets = {};
}

void UpdateBreadcrumb(TFormKivch& form, const std::string& path) {
    const std::string computer = ComputerRoot(form);
    // The computer view comes first because its address is not a path and would not be found on
    // disk below. Just label 1 gets text; the other labels are emptied and the pmbc items hidden.
    if (path == computer) {
        ClearAddressBar(form);
        SetLabel(form, "LabelClickAddress1", browser::LabelCaption(computer));
        for (int k = 2; k <= kFolderLabels; ++k)
            SetLabel(form, Numbered("LabelClickAddress", k), std::string());
        for (int k = 1; k <= kFolderLabels; ++k)
            if (QAction* item = Item(form, "pmbc", k)) item->setVisible(false);
        CopyLevelItems(form);
        ApplyFolderChain(form);
        LayoutBreadcrumb(form);
        return;
    }
    // An address that names nothing leaves the previous levels in place instead of blanking the
    // bar.
    if (!platform::DescribeItem(path)) return;
    ClearAddressBar(form);
    const browser::FolderLevels levels = browser::ComputeFolderLevels(path);
    for (int k = 1; k <= kFolderLabels; ++k) {
        const std::string& segment = levels.labels[size_t(k - 1)];
        SetLabel(form, Numbered("LabelClickAddress", k), browser::LabelCaption(segment));
        // The levels come ordered like the labels, the menu the other way round: entry 7 fills
        // label 8 and pmbc1, so the menu lists the deepest folder first. An unused level hides its
        // item.
        if (QAction* item = Item(form, "pmbc", 9 - k)) {
            SetPathCaption(item, levels.paths[size_t(k - 1)]);
            item->setVisible(!segment.empty());
        }
    }
    // Removes the rest colour that UpdateAddressBar gives label 8 for an archive; for an open
    // archive it is painted again right after this.
    Unfill(Control<QWidget>(form, "PanelLCA8"));
    CopyLevelItems(form);
    ApplyFolderChain(form);
    LayoutBreadcrumb(form);
}

void UpdateAddressBar(TFormKivch& form) {
    ClearAddressBar(form);
    browser::AddressBarState& bar = Bar(form);
    std::string filter = form.state.archiveBrowser.browse.includeFilter;
    // Text in the filter edit takes precedence over the filter the archive was listed with. An
    // empty or missing edit leaves the latter in force.
    if (auto* edit = form.designed.Get<QLineEdit>("EditUn7zaFilter");
        edit && !edit->text().isEmpty())
        filter = edit->text().toStdString();
    const browser::ArchiveLevels levels = browser::ComputeArchiveLevels(filter);
    // Kept for the clicks on archive labels and for the prefix of their subfolder menus. It must
    // come after ClearAddressBar, which empties the same field.
    bar.ArchiveLevelTargets = levels.targets;

    const QColor idle = IdleColour(form);
    Fill(Control<QWidget>(form, "PanelLCA8"), idle);
    int deepest = 0;
    for (int k = 1; k <= kArchiveLabels; ++k) {
        const std::string& caption = levels.captions[size_t(k - 1)];
        SetLabel(form, Numbered("LabelClickAdArchive", k), browser::LabelCaption(caption));
        Fill(Control<QWidget>(form, Numbered("PanelLCAa", k)), idle);
        // Label k is painted together with the arrow to its left, hence k - 1, so the archive's
        // part of the bar forms one coloured run.
        Fill(Control<QWidget>(form, Numbered("PanelAdArchive", k - 1)), idle);
        ShowArchiveGroup(form, k, !caption.empty());
        if (!caption.empty()) deepest = k;
    }
    // Only the deepest level in the compact style.
    if (bar.AddressBarCompact == 1 && deepest > 0) {
        // With three levels filled, groups 1 and 2 are hidden and group 3 stays together with the
        // arrow before it.
        for (int k = 1; k < deepest; ++k)
            ShowArchiveGroup(form, k, false);
        if (auto* shape = Control<QWidget>(form, "PanelLCA8")) shape->hide();
    }

    for (int k = 1; k <= kFolderLabels; ++k) {
        const std::string& levelFilter = levels.levelFilters[size_t(k - 1)];
        for (const char* family : {"abc", "aabc"})
            if (QAction* item = Item(form, family, k)) {
                // Holds the level as a filter with its star, which ApplyArchiveLevelFilter reads
                // back from abc when an item of either family is chosen. Levels the archive path
                // does not reach have an empty filter and are hidden.
                SetPathCaption(item, levelFilter);
                item->setVisible(!levelFilter.empty());
                item->setIcon(ArchiveFolderIcon(form));
            }
    }
    const std::string archiveName = NameAfterDelimiter(ShownAddress(form));
    if (QAction* item = Item(form, "abc", 0)) {
        SetPathCaption(item, archiveName);
        // The archive's own item, the separators and the expand items share one condition: without
        // a name after the last slash none of them shows.
        item->setVisible(!archiveName.empty());
        item->setIcon(LevelIcon(form, ShownAddress(form), QStyle::SP_FileIcon));
    }
    for (const char* name : {"pmbcexpand", "apmbcexpand", "pmbce", "Separator25"})
        if (QAction* item = form.designed.Get<QAction>(name))
            item->setVisible(!archiveName.empty());

    // A block device opened as an archive shows its whole path as the deepest level.
    if (IsDevicePath(form.browserView->Location())) {
        // Just label 8 keeps text, so ApplyFolderChain has a single folder level to show. It is
        // called again because emptying the labels changes which groups are filled.
        for (int k = 1; k < kFolderLabels; ++k)
            SetLabel(form, Numbered("LabelClickAddress", k), std::string());
        SetLabel(form, "LabelClickAddress8", browser::LabelCaption(form.browserView->Location()));
        Unfill(Control<QWidget>(form, "PanelLCA8"));
        ApplyFolderChain(form);
    }
    LayoutBreadcrumb(form);
}

// Settles what the filled labels look like: which groups fit, which separators carry an arrow,
// which level is bold and where the strip sits. It sets no text, so it can run again after a
// change of width or style.
void LayoutBreadcrumb(TFormKivch& form) {
    ApplyFolderChain(form);
    // The shapes without arrows keep the separators but show no arrow in them; the compact
    // style has no drive arrow either.
    const bool arrows = form.state.browserView.AddressBarShape == 0;
    const bool compact = Bar(form).AddressBarCompact == 1;
    for (int k = 0; k < kFolderLabels; ++k)
        if (auto* image = Control<QWidget>(form, Numbered("ImageAddress", k)))
            image->setVisible(arrows && !(k == 0 && compact));
    if (auto* root = Control<QWidget>(form, "PanelAddress0")) root->setVisible(!compact);
    for (int k = 0; k < kArchiveLabels; ++k)
        if (auto* image = Control<QWidget>(form, Numbered("ImageAdArchive", k)))
            image->setVisible(arrows);
    const std::string rootCaption = browser::LabelCaption(ComputerRoot(form));
    // The level the user is in: the last filled archive label, or else the last folder label that
    // shows. Just one of them becomes bold, apart from the computer's caption in label 1.
    QLabel* deepest = nullptr;
    for (int k = kArchiveLabels; k >= 1 && !deepest; --k)
        if (auto* label = Control<QLabel>(form, Numbered("LabelClickAdArchive", k));
            label && !label->text().isEmpty())
            deepest = label;
    // isHidden tells whether the shape itself was hidden, which holds even before the window is on
    // screen. isVisible would be false for each level at that time and no label would be chosen.
    for (int k = kFolderLabels; k >= 1 && !deepest; --k)
        if (auto* shape = Control<QWidget>(form, Numbered("PanelLCA", k));
            shape && !shape->isHidden())
            deepest = Control<QLabel>(form, Numbered("LabelClickAddress", k));
    auto setBold = [](QLabel* label, bool bold) {
        if (label == nullptr) return;
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
    };
    for (int k = 1; k <= kFolderLabels; ++k) {
        auto* label = Control<QLabel>(form, Numbered("LabelClickAddress", k));
        setBold(label, label == deepest ||
                           (k == 1 && label && label->text().toStdString() == rootCaption));
    }
    for (int k = 1; k <= kArchiveLabels; ++k) {
        auto* label = Control<QLabel>(form, Numbered("LabelClickAdArchive", k));
        setBold(label, label == deepest);
    }
    // Comes last because bold text is wider and the choices above change which levels show, and
    // both alter the strip's width.
    PlaceBreadcrumbStrip(form);
}

namespace {

// height 0: the crumb panel is as high as its label; else a line of that height under it.
void SetCrumbHeight(QWidget* shape, int height) {
    if (shape == nullptr || shape->parentWidget() == nullptr) return;
    auto* cell = qobject_cast<QGridLayout*>(shape->parentWidget()->layout());
    if (height > 0) {
        shape->setFixedHeight(height);
        if (cell) cell->setAlignment(shape, Qt::AlignBottom);
    } else {
        // Undoes setFixedHeight, which had set both limits, so the shape can fill its cell behind
        // the label again.
        shape->setMinimumHeight(0);
        shape->setMaximumHeight(QWIDGETSIZE_MAX);
        if (cell) cell->setAlignment(shape, Qt::Alignment());
    }
}

} // namespace

// Applies the bar's style: AddressBarShape 0 separates the levels by arrows, 1 by lines and 2 by a
// "/" caption. It returns at once if the page or the breadcrumb controls do not exist yet. Call it
// again after a change of shape, compactness or colours.
void DecorateBreadcrumb(TFormKivch& form) {
    if (form.browser == nullptr || Control<QWidget>(form, "PanelAddress0") == nullptr) return;
    const int layout = form.state.browserView.AddressBarShape;
    const bool compact = Bar(form).AddressBarCompact == 1;
    // The compact style shows the current level alone: no computer picture, no drive arrow.
    for (const char* name : {"ImageAddress", "PanelAddress0"})
        if (auto* widget = Control<QWidget>(form, name)) widget->setVisible(!compact);

    // The address field's pen colour stays on its frame: the levels and separators inside it are
    // written in the windows' text colour.
    QFrame* panel = form.browser->PanelClickAddress;
    QPalette text = panel->palette();
    text.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    panel->setPalette(text);

    const QColor pen = ToQColor(form.state.palette.accentShade1, form.state.systemColors);
    const QString caption = layout == 2 ? QStringLiteral("/") : QString();
    // Runs through the separators in the order they were numbered when made: 0 to 7 belong to the
    // folder arrows, and number 8 maps back to PanelAdArchive0.
    for (int k = 0; k < kFolderLabels + kArchiveLabels; ++k) {
        if (auto* line = Control<QWidget>(form, Numbered("ShapeAddress", k))) {
            line->setVisible(layout == 1);
            QPalette colours = line->palette();
            colours.setColor(QPalette::WindowText, pen);
            line->setPalette(colours);
        }
        const QString holder = k < kFolderLabels ? Numbered("PanelAddress", k)
                                                 : Numbered("PanelAdArchive", k - kFolderLabels);
        if (auto* separator = Control<QWidget>(form, holder))
            if (QLabel* shown = SeparatorCaption(separator)) {
                shown->setText(caption);
                // Line and caption exclude each other: the line shows just for shape 1, the
                // caption just for shape 2, and shape 0 hides both in favour of the arrow image.
                shown->setVisible(!caption.isEmpty());
            }
    }
    for (int k = 0; k < kFolderLabels; ++k)
        if (auto* image = Control<QWidget>(form, Numbered("ImageAddress", k)))
            image->setVisible(layout == 0 && !(k == 0 && compact));
    if (auto* end = Control<QWidget>(form, "PanelAdArchive4")) end->setVisible(layout == 1);

    // The arrow-less styles underline the levels; the compact one keeps the full highlight.
    const int crumbHeight =
        layout == 2 || (layout == 1 && !compact) ? std::max(1, form.state.sizes.LinkLineSize) : 0;
    // A height of 0 means the full highlight. Shape 2, or shape 1 when not compact, uses
    // LinkLineSize but at least 1, so a size of 0 still draws a line one pixel high.
    for (int k = 1; k <= kFolderLabels; ++k)
        SetCrumbHeight(Control<QWidget>(form, Numbered("PanelLCA", k)), crumbHeight);
    for (int k = 1; k <= kArchiveLabels; ++k)
        SetCrumbHeight(Control<QWidget>(form, Numbered("PanelLCAa", k)), crumbHeight);

    if (layout == 0) {
        PlaceBreadcrumbStrip(form);
        return;
    }
    LayoutBreadcrumb(form);
    if (layout != 1) return;
    UpdateBreadcrumb(form, ShownAddress(form));
    // Drawing the folder levels again clears the archive's: they are drawn again too.
    if (form.state.BackendKey == "UN7Z") UpdateAddressBar(form);
}

// Fills the pmbcd items with the subfolders of a path, or with the drives for the computer, and
// opens the menu under the given arrow. A folder that cannot be read falls back to the drives. The
// names and the folder are stored, as the chosen entry arrives as a bare number.
void ShowSubfolderMenu(TFormKivch& form, const std::string& path, int arrow) {
    browser::AddressBarState& bar = Bar(form);
    // These two values tell OpenBreadcrumbSubfolder what the entries mean: level -1 says it is not
    // an archive level, and the offset is 0 for a folder or -1 for the computer.
    bar.DropDownLevel = -1;
    bar.DropDownNodeOffset = 0;
    bar.dropDownNames.clear();
    const std::string computer = ComputerRoot(form);
    bool folderRead = path != computer && browser::ReadSubfolderNames(path, bar.dropDownNames);
    bool quickPlaces = false;
    if (folderRead) {
        // Stored with a final slash, so that a path is formed by adding a name: "/home" and "a"
        // give "/home/a/".
        bar.dropDownFolder = path.back() == '/' ? path : path + "/";
        for (int k = 1; k <= kDropDownEntries; ++k) {
            QAction* entry = Item(form, "pmbcd", k);
            if (entry == nullptr) continue;
            // With 25 subfolders the nineteen entries are filled and the dots appear below them;
            // with 4, entries 5 to 19 are hidden and keep their old captions unseen.
            const bool shown = size_t(k) <= bar.dropDownNames.size();
            entry->setVisible(shown);
            if (!shown) continue;
            const std::string& name = bar.dropDownNames[size_t(k - 1)];
            SetPathCaption(entry, name);
            entry->setIcon(LevelIcon(form, bar.dropDownFolder + name + "/", QStyle::SP_DirIcon));
        }
        if (QAction* more = Item(form, "pmbcd", 0))
            more->setVisible(bar.dropDownNames.size() > size_t(kDropDownEntries));
        quickPlaces = path == "/";
    } else {
        // The computer: its drive menu's entries.
        bar.DropDownNodeOffset = -1;
        bar.dropDownFolder.clear();
        // The drive items pmjd are the source of the entries copied below, so they have to be
        // brought up to date first.
        form.browserView->RefreshDrives();
        int drives = 0;
        for (int k = 1; k <= kDropDownEntries; ++k) {
            QAction* entry = Item(form, "pmbcd", k);
            QAction* drive = Item(form, "pmjd", k);
            if (entry == nullptr) continue;
            const bool shown = drive && drive->isVisible();
            entry->setVisible(shown);
            if (!shown) continue;
            ++drives;
            entry->setText(drive->text());
            entry->setIcon(drive->icon());
        }
        if (QAction* more = Item(form, "pmbcd", 0))
            more->setVisible(Item(form, "pmjd", kDropDownEntries + 1) &&
                             Item(form, "pmjd", kDropDownEntries + 1)->isVisible());
        quickPlaces = true;
    }
    for (const char* name : {"pmbcspacer", "pmquickhome", "pmquickdesk", "pmquickdownloads",
                             "pmquickop", "pmquickoa", "pmquicksd"})
        if (QAction* item = form.designed.Get<QAction>(name)) item->setVisible(quickPlaces);
    PopUp(form, "pmbcdir", Control<QWidget>(form, Numbered("PanelAddress", arrow)));
}

void ShowArchiveLevelMenu(TFormKivch& form, int level) {
    browser::AddressBarState& bar = Bar(form);
    // Guards the index into the targets as well as the arrow's name: valid levels run from 0 for
    // the archive's root to one below the number of archive labels.
    if (level < 0 || level >= kArchiveLabels) return;
    bar.DropDownLevel = level;
    // Level 0 has no prefix. Level 2 uses entry 1 of the targets, the folder of the label to the
    // left of the clicked arrow.
    bar.dropDownPrefix = level == 0 ? std::string() : bar.ArchiveLevelTargets[size_t(level - 1)];
    const listing::ListingGrid& folders = form.state.listing.StringGridAddressAllFolders;
    std::vector<std::string_view> paths;
    paths.reserve(folders.RowCount());
    // Row 0 is passed over; the quick filter likewise treats a grid with a single row as empty.
    for (size_t row = 1; row < folders.RowCount(); ++row)
        paths.push_back(folders.Path(row));
    bar.dropDownNames = browser::ArchiveSubfolderNames(paths, bar.dropDownPrefix);
    const QIcon folderIcon = ArchiveFolderIcon(form);
    for (int k = 1; k <= kDropDownEntries; ++k) {
        QAction* entry = Item(form, "pmbcd", k);
        if (entry == nullptr) continue;
        const bool shown = size_t(k) <= bar.dropDownNames.size();
        entry->setVisible(shown);
        if (!shown) continue;
        SetPathCaption(entry, bar.dropDownNames[size_t(k - 1)]);
        entry->setIcon(folderIcon);
    }
    if (QAction* more = Item(form, "pmbcd", 0))
        more->setVisible(bar.dropDownNames.size() > size_t(kDropDownEntries));
    for (const char* name : {"pmbcspacer", "pmquickhome", "pmquickdesk", "pmquickdownloads",
                             "pmquickop", "pmquickoa", "pmquicksd"})
        if (QAction* item = form.designed.Get<QAction>(name)) item->setVisible(false);
    PopUp(form, "pmbcdir", Control<QWidget>(form, Numbered("PanelAdArchive", level)));
}

void OpenBreadcrumbSubfolder(TFormKivch& form, int entry) {
    const browser::AddressBarState& bar = Bar(form);
    // The archive level is tested before the offset, because ShowArchiveLevelMenu sets just the
    // level and leaves the offset of an earlier folder or computer menu behind.
    if (bar.DropDownLevel >= 0) {
        if (form.state.BackendKey != "UN7Z") return;
        if (entry == 0) {
            BrowseArchiveLevel(form, bar.dropDownPrefix);
        } else if (size_t(entry) <= bar.dropDownNames.size()) {
            BrowseArchiveLevel(form,
                               bar.dropDownPrefix + bar.dropDownNames[size_t(entry - 1)] + "/");
        }
        return;
    }
    if (bar.DropDownNodeOffset == -1) {
        // The computer level: a drive, or "..." for the computer view with every drive.
        if (entry == 0)
            form.browserView->ShowComputerRoot();
        else
            form.browserView->JumpToDrive(size_t(entry));
        return;
    }
    if (bar.dropDownFolder.empty()) return;
    if (entry == 0) {
        // The dots stand for the entries that did not fit, so they open the folder itself, where
        // its whole content can be seen.
        NavigateToAddress(form, bar.dropDownFolder);
    } else if (size_t(entry) <= bar.dropDownNames.size()) {
        NavigateToAddress(form, bar.dropDownFolder + bar.dropDownNames[size_t(entry - 1)] + "/");
    }
}

// The common way in for typed addresses, folder labels and level menus. It shows the address in
// the edit and then tries the computer root, a folder and an archive in that order. While the view
// is busy the request is dropped without touching the edit.
void NavigateToAddress(TFormKivch& form, const std::string& address) {
    AppState& state = form.state;
    if (state.browserView.InBusyState) return;
    SetTextKeepingBytes(form.browser->EditOpenInInteractive, address);
    if (address == ComputerRoot(form)) {
        state.BackendKey = "FILEBROWSER";
        form.browserView->ShowComputerRoot();
        return;
    }
    std::string trimmed = address;
    // "/home/a/" is looked up as "/home/a", because a final slash after a file's name makes the
    // system refuse the path. The size test keeps "/" itself from becoming empty.
    if (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto item = platform::DescribeItem(trimmed);
    // A link is followed by looking at its target's kind, so a link to a folder is browsed and not
    // opened as an archive.
    const bool folder = item && (item->kind == platform::ItemKind::Folder ||
                                 (item->kind == platform::ItemKind::Link &&
                                  item->targetKind == platform::ItemKind::Folder));
    if (folder) {
        // The backend key is switched before browsing starts, and the filter goes back to "*" so
        // that one used inside an archive does not hide the folder's items.
        state.BackendKey = "FILEBROWSER";
        form.browserView->SetIncludeFilter("*");
        form.browserView->BrowsePath(address);
        return;
    }
    // A file (or a block device) opens as an archive; an address naming nothing opens nothing
    // and stays in the edit to be corrected: the list comes back whole from the quick filter of
    // the typing, and the status line says why it stayed.
    if (item || IsDevicePath(trimmed)) {
        OpenArchiveOrFolder(state, trimmed);
        return;
    }
    browser::AddressBarState& bar = Bar(form);
    // Nothing was opened, so the list the user sees is still the old one, perhaps narrowed by the
    // typing. It is restored just if a quick filter is in force and the list is not in owner data
    // mode.
    if (!bar.QuickFilterText.empty() && !state.browserView.OwnerDataMode) {
        form.browserView->RestoreListFromAddressCopy();
        // The reset button came with the typing; a search still in force keeps it.
        if (form.browserView->IncludeFilter() == "*")
            if (auto* reset = form.designed.Get<QWidget>("ImageListResetSearch")) reset->hide();
    }
    bar.QuickFilterText.clear();
    form.browser->LabelStatusdisplayed->setText(Q(Text(form, kFileNotFoundText) + ": " + address));
}

void EditAddress(TFormKivch& form) {
    QLineEdit* typed = form.browser->EditOpenInInteractive;
    form.browser->PanelClickAddress->hide();
    // Fills in the location before selectAll, as setting the text would drop the selection. With
    // all of it selected, the first key typed replaces the address.
    ShowLocationInTypedAddress(form);
    // The enabled state also marks that editing is under way: EndAddressEdit does nothing while
    // the edit is disabled.
    typed->setEnabled(true);
    typed->show();
    typed->selectAll();
    if (form.isVisible()) typed->setFocus(Qt::OtherFocusReason);
}

void EndAddressEdit(TFormKivch& form, int mode) {
    QLineEdit* typed = form.browser->EditOpenInInteractive;
    // In the "Text" style the typed address is the address bar itself.
    if (form.state.settings.BreadcrumbAddress == 0) return;
    // Makes a repeated call harmless. Closing the edit takes the focus away from it, and the
    // FocusOut that follows calls this function again.
    if (!typed->isEnabled()) return;
    typed->setEnabled(false);
    typed->hide();
    form.browser->PanelClickAddress->show();
    form.browser->ShapeListBar->show();
    if (mode != 1) return;
    // Esc: the filters back to "*", the text back to the location, every item back.
    browser::AddressBarState& bar = Bar(form);
    ShowLocationInTypedAddress(form);
    // Restoring depends on the remembered filter text, so that text is cleared just afterwards.
    // Without a quick filter the list is already whole.
    if (!bar.QuickFilterText.empty() && !form.state.browserView.OwnerDataMode)
        form.browserView->RestoreListFromAddressCopy();
    bar.QuickFilterText.clear();
    if (form.state.BackendKey == "FILEBROWSER") form.browserView->SetIncludeFilter("*");
    if (auto* reset = form.designed.Get<QWidget>("ImageListResetSearch")) reset->hide();
}

// Narrows the list already loaded to the items matching the typed text, without reading the folder
// again. It keeps the text for the next key, so that a longer filter can build on the present list
// and a removed one can bring the items back.
void QuickFilterFromAddressBox(TFormKivch& form) {
    AppState& state = form.state;
    browser::BrowserViewState& view = state.browserView;
    browser::AddressBarState& bar = Bar(form);
    // ShowingListing is also set by this function while it works, so a call arriving in the middle
    // of its own update ends here.
    if (view.OwnerDataMode || view.ShowingListing || view.ListingInProgress) return;
    const std::string typed = TypedAddress(form);
    const std::string location = ShownAddress(form);
    // The text typed after the location (or in its place) is the filter; the location alone is
    // no filter at all.
    const std::string text =
        typed == location ? std::string() : browser::QuickFilterTextOf(typed, location);
    // No filter now and none before means nothing to do. If there was one before, the empty text
    // goes on, so that the full list is restored below.
    if (text.empty() && bar.QuickFilterText.empty()) return;
    if (form.browserView->AddressGrid().RowCount() <= 1) return;

    view.ShowingListing = true;
    if (auto* reset = form.designed.Get<QWidget>("ImageListResetSearch")) {
        reset->show();
        reset->setToolTip(Q(ResetText(form)));
    }
    QTableView* list = form.browser->ListViewBrowser;
    // Drawing is held back while rows are restored and removed, so the user does not see the steps
    // between; it is switched on again before the status is updated.
    list->setUpdatesEnabled(false);
    list->viewport()->setCursor(Qt::WaitCursor);
    // Narrowing can only take items away. Unless the new text continues the old one, as "abc" does
    // "ab", the full list has to come back first, or items dropped by the old filter would be
    // missing.
    if (!browser::QuickFilterIsIncremental(text, bar.QuickFilterText))
        form.browserView->RestoreListFromAddressCopy();
    if (!text.empty())
        form.browserView->NarrowList([&text](std::string_view caption) {
            return browser::QuickFilterMatches(caption, text);
        });
    list->viewport()->unsetCursor();
    list->setUpdatesEnabled(true);
    bar.QuickFilterText = text;
    view.ShowingListing = false;
    form.browserView->UpdateSelectionStatus();
}

namespace {

// The location's own text (its bytes kept) unless a nested copy is shown as its origin.
std::string ShownAddressBytes(TFormKivch& form) {
    const listing::ListingState& listing = form.state.listingState;
    const std::string location = form.browserView->Location();
    // A nested copy is an archive taken out of another one, opened from its own file on disk. If
    // that is the location, the remembered path is given instead of the copy's.
    if (!listing.nestedCopy.empty() && location == listing.nestedCopy)
        return listing.nestedShownPath;
    return location;
}

} // namespace

std::string ShownAddress(TFormKivch& form) {
    return listing::ShownLocation(form.state.listingState, form.browserView->Location());
}

bool TypedAddressIsLocation(TFormKivch& form) {
    // Compares what both would look like on screen, since the edit holds text while the location
    // may contain bytes that are not UTF-8.
    return form.browser->EditOpenInInteractive->text() ==
           QString::fromStdString(TextOfBytes(ShownAddressBytes(form)));
}

std::optional<std::string> TypedAddressPath(TFormKivch& form) {
    // An untouched edit answers with the address itself and skips the way from text back to bytes.
    // After an edit the result is empty if the text names no usable path, and the caller has to
    // tell the user.
    if (TypedAddressIsLocation(form)) return ShownAddress(form);
    // What the user typed after a location whose name is not UTF-8 keeps that name's bytes; a
    // U+FFFD typed names the item on disk shown that way.
    return PathBytes(form.browser->EditOpenInInteractive);
}

std::string TypedAddress(TFormKivch& form) {
    // For uses that need some text in each case, such as the quick filter: if the text cannot be
    // turned into path bytes, the characters shown in the edit stand in for them.
    return TypedAddressPath(form).value_or(
        form.browser->EditOpenInInteractive->text().toStdString());
}

void ShowLocationInTypedAddress(TFormKivch& form) {
    SetTextKeepingBytes(form.browser->EditOpenInInteractive, ShownAddressBytes(form));
}

// Starts a second instance of the program on a folder. Window position, size and state travel in a
// note, while the start switch and the folder are passed as parameters.
void OpenPathInNewWindow(TFormKivch& form, const std::string& folder, const char* startSwitch) {
    // The new window learns where this one stands, and what a copy from the work folder is.
    NewWindowNote note;
    const QRect box = form.geometry();
    note.window = {box.x(), box.y(), box.width(), box.height()};
    note.maximized = form.isMaximized();
    const ProgramFolders& folders = form.state.folders;
    // Applies when an archive is open and the folder lies in the work or temporary folder: such a
    // path means little to the user, so the note carries the address shown here.
    if (form.state.BackendKey != "FILEBROWSER" && (PathInsideFolder(folder, folders.WorkFolder) ||
                                                   PathInsideFolder(folder, folders.TempFolder)))
        note.shownPath = ShownAddress(form);
    // Written before the process is started, so that the note is there when the new window looks
    // for it.
    WriteNewWindowNote(folders, folder, note);
    platform::ChildProcess process;
    process.executable = ProgramPathForRestart(form.state);
    // Switch and folder are separate parameters, so a folder name containing spaces needs no
    // quoting here.
    process.parameters = {startSwitch, folder};
    process.output = platform::OutputMode::Inherit;
    // The new window must stay open when this one is closed.
    process.outlivesProgram = true;
    process.extraEnvironment = platform::NewInstanceTestEnvironment();
    process.Start();
}

// Gives code outside this file the hover colour of the breadcrumb. ClearAddressHover is its
// counterpart and returns the widget to its parent's colours, not to a colour it had before.
void PaintAddressHover(TFormKivch& form, QWidget* widget) {
    Fill(widget, HoverColour(form));
}

void ClearAddressHover(QWidget* widget) {
    Unfill(widget);
}
