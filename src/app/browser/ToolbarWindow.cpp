/*
 * Puts the browser tool bar into one of three states chosen by ToolbarModeActive: large buttons
 * (0), compact buttons (4) or no bar (7). BuildToolbarGroups has to run first, because it makes
 * and registers the group panels that the other functions look up by name. ApplyToolbarStyle then
 * drives the rest: it shows the group of the stored preset, lets the large or compact function
 * style, caption and size the buttons, and at last fits the panel around them. Widgets and menu
 * items are found by name, and a missing one is skipped. The password indicators are refreshed
 * separately through UpdatePasswordIndicators.
 */
#include "app/browser/ToolbarWindow.h"

#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/ToolbarRules.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/input/MenuCopies.h"
#include "options/UnitPW.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

QWidget* WidgetNamed(TFormKivch& form, const char* name) {
    return form.designed.Get<QWidget>(QString::fromLatin1(name));
}

// An action shows its tick only while it is checkable, so that is set first. Setting the tick
// emits toggled but not triggered, so handlers connected to triggered do not run from here.
void Tick(TFormKivch& form, const char* name, bool on) {
    if (auto* action = form.designed.Get<QAction>(QString::fromLatin1(name))) {
        action->setCheckable(true);
        action->setChecked(on);
    }
}

// The theme's picture of an icon file ("32-test.png" is the member bmp32_test).
QPixmap ThemeGlyph(TFormKivch& form, std::string file) {
    // The last four characters are taken to be the extension; a name of four characters or fewer
    // is kept whole. The string is a copy, so the caller's table entry stays as it was.
    if (file.size() > 4) file.resize(file.size() - 4);
    for (char& c : file)
        if (c == '-') c = '_';
    return GraphicsOf(form).graphics.bitmaps.Get("bmp" + file);
}

int Scale(TFormKivch& form) {
    return form.state.sizes.UiSizeBase;
}

// Follows the screen's DPI, not the UI scale, in whole numbers: at 125 percent 40 * 125 / 100
// gives 50.
int CompactBarHeight(TFormKivch& form) {
    return 40 * form.state.sizes.DpiPercent / 100;
}

// Buttons of the table and the drop-downs get their look; the pictures only when the look or the
// scale changed since the last time, so that a listing does not read files.
void StyleButtons(TFormKivch& form, bool large) {
    const int scale = Scale(form);
    // The large size comes from the UI scale and the compact one from the DPI: 16 * 125 / 100
    // gives 20 pixels.
    const int icon = large ? ToolbarIconSize(scale) : 16 * form.state.sizes.DpiPercent / 100;
    QWidget* bar = WidgetNamed(form, "PanelBarOpen");
    // The key joins look and scale, "0/100" for large buttons at scale 100 and "4/100" for compact
    // ones. It is kept as a property on the bar itself, so it lasts between calls. Without a bar
    // there is nowhere to keep it and each call counts as a new look.
    const QString look = QStringLiteral("%1/%2").arg(large ? 0 : 4).arg(scale);
    const bool newLook = bar == nullptr || bar->property("toolbarLook").toString() != look;
    if (bar) bar->setProperty("toolbarLook", look);

    for (const ToolbarButtonLook& entry : ToolbarButtons()) {
        auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(entry.name));
        if (button == nullptr) continue;
        button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon
                                         : Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(icon, icon));
        // The pictures loaded after the first look (or a theme's new ones) reach the button too.
        const QPixmap glyph = ThemeGlyph(form, large ? entry.largeGlyph : entry.compactGlyph);
        const QVariant glyphKey = QVariant::fromValue(glyph.cacheKey());
        // Skipped only when look, scale and picture are all unchanged. A pixmap's cache key
        // changes with its contents, so a new theme picture gets through even under the same look
        // key.
        if (!newLook && button->property("toolbarGlyph") == glyphKey) continue;
        button->setProperty("toolbarGlyph", glyphKey);
        if (!glyph.isNull()) button->setIcon(QIcon(glyph));
        // Comes after the theme's picture so that the maker's icon replaces it when its file
        // loads; otherwise the theme's picture stays. The change to compact makes a new look key,
        // which puts the theme's picture back.
        if (large && *entry.makerIcon) LoadToolbarIcon(form, button, entry.makerIcon);
    }
}

void SetToolbarCaptions(TFormKivch& form) {
    for (const ToolbarButtonLook& entry : ToolbarButtons()) {
        auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(entry.name));
        if (button == nullptr) continue;
        // An entry without a positive text number keeps the caption it has.
        if (entry.text > 0) button->setText(QString::fromStdString(Text(form, entry.text)));
        const std::string_view name = entry.name;
        // These four buttons keep their tooltips; the other buttons of the table have theirs
        // emptied.
        if (name != "ButtonUn7zaAdd" && name != "ButtonUn7zaTo" && name != "ButtonUn7zaTest" &&
            name != "ButtonUn7zaConvert")
            button->setToolTip(QString());
    }
    if (auto* item = form.designed.Get<QAction>("pmttitle"))
        item->setText(QString::fromStdString(Text(form, 790)));
    if (auto* item = form.designed.Get<QAction>("pmtypeswap"))
        item->setText(QString::fromStdString(Text(form, 790) + " <> " + Text(form, 651)));
}

// Needs the button style, icon size and captions already in place, because the widths are worked
// out from them. Both callers therefore run StyleButtons and SetToolbarCaptions first.
void SizeToolbarButtons(TFormKivch& form, int margin, bool bothSides) {
    for (const ToolbarButtonLook& entry : ToolbarButtons()) {
        QWidget* button = WidgetNamed(form, entry.name);
        FitButtonToCaption(form, button, margin, bothSides);
        // Never narrower than the style draws the caption in the button's own font: a zoomed
        // font or a wider frame would cut it.
        if (button != nullptr)
            button->setFixedWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    }
    // The drop-down arrows grow with the scale but never go below 16 pixels: scale 150 gives 24,
    // while scale 75 would give 12 and is raised to 16.
    const int narrow = std::max(16, 16 * Scale(form) / 100);
    for (const char* name : ToolbarDropDownButtons())
        if (QWidget* button = WidgetNamed(form, name)) button->setFixedWidth(narrow);
}

void SetBarHeight(TFormKivch& form, int height) {
    if (QWidget* bar = WidgetNamed(form, "PanelBarOpen")) bar->setFixedHeight(height);
}

void ShowPresetGroup(TFormKivch& form) {
    // One group at most is shown. A ToolbarVisible value outside 1 to 3 matches none and hides all
    // three.
    for (int preset = 1; preset <= 3; ++preset)
        if (QWidget* group = WidgetNamed(form, ToolbarGroupOf(preset).panel))
            group->setVisible(preset == form.state.settings.ToolbarVisible);
}

} // namespace

void BuildToolbarGroups(TFormKivch& form) {
    QWidget* bar = WidgetNamed(form, "PanelBarOpen");
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (row == nullptr) return;
    int at = 0;
    // Steps over the labels at the start of the row, so the panels go in behind them. The first
    // spacer, nested layout or other widget ends the search.
    while (at < row->count() && row->itemAt(at)->widget() != nullptr &&
           qobject_cast<QLabel*>(row->itemAt(at)->widget()) != nullptr)
        ++at;
    for (int preset = 1; preset <= 3; ++preset) {
        ToolbarGroup group = ToolbarGroupOf(preset);
        // Goes in as the fourth button, so the archive group must already list at least three.
        if (preset == 1) group.buttons.insert(group.buttons.begin() + 3, "ButtonProperties");
        if (preset == 3) group.buttons.insert(group.buttons.end(), {"ButtonImgR", "ButtonImgRes"});
        auto* panel = new QWidget(bar);
        panel->setObjectName(QString::fromLatin1(group.panel));
        auto* buttons = new QHBoxLayout(panel);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        for (const char* name : group.buttons) {
            QWidget* button = WidgetNamed(form, name);
            if (button == nullptr) continue;
            // Taken out of the bar's row before it changes parent, so that the old layout no
            // longer manages a widget that belongs to the panel.
            row->removeWidget(button);
            button->setParent(panel);
            buttons->addWidget(button);
            // Qt hides a widget when its parent changes, so it has to be shown again. Whether the
            // user sees it then depends on the panel.
            button->show();
        }
        row->insertWidget(at++, panel);
        // Registered like the designed widgets, since ShowPresetGroup and FitToolbarGroups ask for
        // the panels by name.
        form.designed.byName.insert(panel->objectName(), panel);
    }
}

int GetToolbarIconSize(TFormKivch& form) {
    return ToolbarIconSize(Scale(form));
}

void LoadToolbarIcon(TFormKivch& form, QWidget* button, const std::string& name) {
    auto* tool = qobject_cast<QToolButton*>(button);
    if (tool == nullptr) return;
    const std::string path =
        MakerIconPath(form.state.folders.ShareFolder, name, GetToolbarIconSize(form));
    // With no such file, or one that does not read as PNG, the button keeps its present icon. The
    // size asked for is the large one, whatever look the button has.
    if (!QFileInfo(QString::fromStdString(path)).isFile()) return;
    QPixmap picture;
    if (picture.load(QString::fromStdString(path), "PNG")) tool->setIcon(QIcon(picture));
}

// Sets a fixed width from the caption as the hidden-away label Labelbsize would draw it. The label
// is only borrowed: it gets the text, gives its size hint and is emptied again. If the widget is
// no button or the label is missing, the width stays as it was.
void FitButtonToCaption(TFormKivch& form, QWidget* button, int margin, bool bothSides) {
    auto* caption = qobject_cast<QAbstractButton*>(button);
    auto* measure = form.designed.Get<QLabel>("Labelbsize");
    if (caption == nullptr || measure == nullptr) return;
    measure->setText(caption->text());
    const int width = measure->sizeHint().width();
    measure->clear();
    int fitted = FittedButtonWidth(width, margin, bothSides);
    // The picture stands beside the caption: on push buttons always, on tool buttons in the
    // compact look.
    auto* tool = qobject_cast<QToolButton*>(button);
    const bool beside =
        tool ? tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon : !caption->icon().isNull();
    // Only a picture beside the caption takes extra width: a fitted width of 60 with a 16-pixel
    // icon becomes 76. Under the large look the picture stands above the text and adds nothing.
    if (beside) fitted += caption->iconSize().width();
    caption->setFixedWidth(fitted);
}

// The order matters: style and icon size first, then captions, then widths, which depend on both.
// Also stores 0 as the mode, so the next ApplyToolbarStyle comes back to this look.
void ApplyLargeToolbar(TFormKivch& form) {
    const int scale = Scale(form);
    SetBarHeight(form, LargeToolbarHeight(scale));
    StyleButtons(form, true);
    SetToolbarCaptions(form);
    SizeToolbarButtons(form, PercentOfScale(scale, 26), false);
    for (const char* name : {"ButtonAddActions", "ButtonConvertActions", "ButtonExtractActions",
                             "ButtonTestActions", "ButtonPropertiesActions"})
        if (auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(name)))
            button->setAutoRaise(true);
    form.state.settings.ToolbarMode = 0;
    form.state.settings.ToolbarModeActive = 0;
}

// Same order of steps as the large look, but with the margin counted on both sides and the bar's
// height taken from the DPI. Stores 4 as the mode.
void ApplyCompactToolbar(TFormKivch& form) {
    SetBarHeight(form, CompactBarHeight(form));
    StyleButtons(form, false);
    SetToolbarCaptions(form);
    SizeToolbarButtons(form, PercentOfScale(Scale(form), 24), true);
    form.state.settings.ToolbarMode = 4;
    form.state.settings.ToolbarModeActive = 4;
}

// Fixes the width of the current preset's panel to the sum of its shown buttons plus 8 pixels. It
// has to run after the buttons are sized, shown and hidden, so ApplyToolbarStyle calls it near its
// end.
void FitToolbarGroups(TFormKivch& form) {
    const int preset = form.state.settings.ToolbarVisible;
    const ToolbarGroup group = ToolbarGroupOf(preset);
    QWidget* panel = WidgetNamed(form, group.panel);
    if (panel == nullptr) return;
    // Every button the group holds counts, the properties button beside its menu button too:
    // a group narrower than its buttons squeezes them and cuts their captions.
    int width = 8;
    int shown = 0;
    for (QWidget* button : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden tells whether the button itself was hidden, so the sum is right even while the
        // window or the panel is not on screen yet. isVisible would then count no button.
        if (button->isHidden()) continue;
        ++shown;
        // Equal minimum and maximum mean a fixed width, which is taken as it is. Fixed buttons of
        // 60, 70 and 16 pixels with no spacing give 8 + 146 = 154.
        width += button->minimumWidth() == button->maximumWidth() ? button->minimumWidth()
                                                                  : button->sizeHint().width();
    }
    if (QLayout* buttons = panel->layout())
        width += std::max(0, shown - 1) * std::max(0, buttons->spacing());
    panel->setFixedWidth(width);
    // Centred buttons: the groups stand in the middle of the bar, else at its left.
    QWidget* bar = WidgetNamed(form, "PanelBarOpen");
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (row == nullptr) return;
    const bool centred = form.state.theme.current.digit(ThemeDigit::CenteredToolbar) == 1;
    // All three panels get the alignment, though only one was sized, so it is already right when
    // another preset is shown.
    for (int preset3 = 1; preset3 <= 3; ++preset3)
        if (QWidget* each = WidgetNamed(form, ToolbarGroupOf(preset3).panel))
            row->setAlignment(each, centred ? Qt::AlignHCenter : Qt::Alignment());
}

void ApplyToolbarHighlight(TFormKivch& form) {
    const bool highlight = form.state.settings.ToolbarHighlight;
    // An auto-raise button draws its frame only under the mouse, so the highlight is auto-raise
    // turned off.
    for (const char* name : HighlightedToolbarButtons())
        if (auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(name)))
            button->setAutoRaise(!highlight);
    Tick(form, "mthl", highlight);
}

// Starts from the shown state, with bar visible, flat image hidden and size items unticked, and
// lets the mode change it from there. That way nothing of the previous mode is left over in these
// parts, and one size item at most ends up ticked.
void ApplyToolbarStyle(TFormKivch& form) {
    Settings& settings = form.state.settings;
    QWidget* bar = WidgetNamed(form, "PanelBarOpen");
    QWidget* flat = WidgetNamed(form, "ImageFlat");
    Tick(form, "MenuItemOrganizeToolbar", true);
    Tick(form, "mshowtoolbar", true);
    if (bar) bar->setVisible(true);
    ShowPresetGroup(form);
    SetToolbarCaptionsForMode(form);
    if (flat) flat->hide();
    for (const char* item :
         {"pmtoollarge", "pmtoolmedium", "pmtoolsmall", "pmtoolcompact", "pmtoolnone"})
        Tick(form, item, false);

    switch (settings.ToolbarModeActive) {
    case 0:
        ApplyLargeToolbar(form);
        Tick(form, settings.LargeToolbarIconSize == 1 ? "pmtoollarge" : "pmtoolmedium", true);
        break;
    case 4:
        ApplyCompactToolbar(form);
        Tick(form, "pmtoolsmall", true);
        break;
    case 7:
        Tick(form, "MenuItemOrganizeToolbar", false);
        Tick(form, "mshowtoolbar", false);
        if (bar) {
            // The height is set to 0 as well as hiding the bar; the large and compact looks set
            // their own height again when they return.
            bar->setFixedHeight(0);
            bar->hide();
        }
        if (flat) flat->show();
        if (settings.ToolbarStyle == 4) Tick(form, "pmtoolcompact", true);
        if (settings.ToolbarStyle == 5) Tick(form, "pmtoolnone", true);
        break;
    default:
        break;
    }

    // Read after the switch, since only mode 7 shows the flat image. The test item and the gap
    // beside the address follow it.
    const bool flatShown = flat != nullptr && !flat->isHidden();
    SetControlShown(form, "pmmoretest", flatShown);
    // Hidden first and shown again below only when the compact bar's rules ask for them.
    for (const char* item : {"pmmoreadd", "pmmoreconvert", "pmmoreextract"})
        SetControlShown(form, item, false);
    if (QWidget* gap = WidgetNamed(form, "PanelSPaddress")) gap->setFixedWidth(flatShown ? 1 : 8);

    const CompactBar compact = CompactBarOf(settings.ToolbarStyle, settings.ToolbarVisible);
    for (const char* name : compact.shown)
        SetControlShown(form, name, true);
    // The hidden list is applied last, so a name in both lists ends up hidden.
    for (const char* name : compact.hidden)
        SetControlShown(form, name, false);
    if (compact.moreItemsShown)
        for (const char* item : {"pmmoreadd", "pmmoreconvert", "pmmoreextract"})
            SetControlShown(form, item, true);

    FitToolbarGroups(form);
    ApplyToolbarHighlight(form);
    SetExtractMenuCaptions(form, settings.ExtractToNewFolder == 1 ? 1 : 0);
}

// Call it again after the password, key file, format or backend changes, as nothing here watches
// them. While no password dialog exists both strings are empty, and the look is the one for
// nothing set.
void UpdatePasswordIndicators(TFormKivch& form) {
    std::string password, keyfile;
    if (const TFormPW* dialog = form.windows.FormPW) {
        password = dialog->Password();
        keyfile = dialog->Keyfile();
    }
    const PasswordIndicators look = PasswordIndicatorsFor(
        password, keyfile, form.state.options.FormatWord, form.state.BackendKey);
    password.assign(password.size(), '\0');
    const QPixmap picture = ThemeGlyph(form, look.picture);
    const QIcon icon = picture.isNull() ? QIcon() : QIcon(picture);
    // Only the menu items carry the " *" mark; the archive and extract buttons get the plain text
    // 672 further down.
    const QString caption =
        QString::fromStdString(Text(form, look.caption) + (look.set ? " *" : ""));
    for (const char* name : PasswordMenuItems())
        if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name))) {
            item->setText(caption);
            // If the theme has no such picture, the old icon stays instead of being blanked.
            if (!icon.isNull()) item->setIcon(icon);
        }
    for (const char* name : {"BtnPassword", "BtnPasswordArchive", "BtnPasswordExtract"})
        if (auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(name)))
            if (!icon.isNull()) button->setIcon(icon);
    if (QWidget* status = WidgetNamed(form, "BtnPassword"))
        status->setToolTip(QString::fromStdString(Text(form, look.statusHint)));
    const QString plain = QString::fromStdString(Text(form, 672));
    if (auto* archive = form.designed.Get<QToolButton>("BtnPasswordArchive")) {
        archive->setText(plain);
        archive->setToolTip(QString::fromStdString(Text(form, look.archiveHint)));
        // Only the archive button is shown or hidden by the rules; the extract button keeps its
        // visibility and gets a fixed hint.
        archive->setVisible(look.archiveButtonShown);
    }
    if (auto* extract = form.designed.Get<QToolButton>("BtnPasswordExtract")) {
        extract->setText(plain);
        extract->setToolTip(QString::fromStdString(Text(form, 914)));
    }
}
