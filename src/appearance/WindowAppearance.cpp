/*
 * Gives the windows their look: an application-wide style and palette, then sizes, fonts and
 * colours on single controls. ApplyProgramLook installs a style that hands out standard icons at
 * once and builds their pictures when they are first used. The functions that take windows find
 * controls by object name and skip null windows and names that are absent. ScaleWindowBy
 * multiplies what is there, so repeated calls add up, while ApplyScaledSizes sets absolute sizes
 * and can be repeated with the same result.
 */
#include "appearance/WindowAppearance.h"

#include "appearance/WidgetsByName.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QIconEngine>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace {

// A standard picture made when it is first drawn, measured or asked for: the style reads and
// decodes its files at once, and most of the pictures the windows are given at their start are
// never shown in a run.
class DeferredIconEngine : public QIconEngine {
public:
    // Stores the maker without running it; the first call that needs the picture runs it through
    // Made().
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        QIcon& icon = Made();
        // The rectangle is already fitted to the picture; fitting it again can round it smaller.
        if (icon.actualSize(rect.size(), mode, state) == rect.size()) {
            icon.paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        // The pixmap is made for the pixel ratio of the device it is drawn on, so that it stays
        // sharp on a dense screen: a 16 by 16 rectangle at ratio 2 asks for up to 32 by 32 pixels.
        // A painter without a device falls back on the application's ratio.
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, icon.pixmap(rect.size(), scale, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The size counts in device pixels here, so the ratio is fixed at 1.0 and the screen's
        // ratio is not applied on top.
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // QIcon passes an engine the size in device pixels but takes device-independent ones
        // itself, hence the division: 32 at scale 2 is asked for as 16 at ratio 2. Without it the
        // scale would count twice.
        return Made().pixmap(size / scale, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        // Builds the picture first, so the addition goes into the finished icon and is not
        // overwritten when the maker runs later.
        Made().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
        Made().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Made().availableSizes(mode, state);
    }
    QString iconName() override { return Made().name(); }
    bool isNull() override { return Made().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy taken before the first use carries the maker along and builds its own picture; one
    // taken afterwards shares the finished icon.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    // Runs the maker at the first call, keeps its icon and drops the maker, which also releases
    // what it captured. An empty maker thus means that icon_ is ready. A null icon counts as made
    // too and is not asked for again.
    QIcon& Made() {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    // While this is set, icon_ has not been filled yet.
    std::function<QIcon()> make_;
    QIcon icon_;
};

// Fusion, with the standard pictures it has made kept: it builds each one from several files at
// every request, and the windows ask for the same few dozens of times at every start. Each is
// made when first drawn.
class ProgramStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style and forwards to it whatever is not overridden
    // here.
    ProgramStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    // Takes one of three routes. A request with an option goes straight to the base style; one
    // with a widget gets a new deferred icon that is not kept, since the widget may influence the
    // picture; one with neither gets a deferred icon that icons_ keeps and hands out again.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // A request with options may depend on them: made afresh.
        if (option != nullptr) return QProxyStyle::standardIcon(which, option, widget);
        // One for a control too, when it is first drawn; the control may have gone by then.
        if (widget != nullptr) {
            // Guarded pointers, because the icon can outlive both objects. Once the control is
            // gone, data() gives null and the picture is made without it; once this style is gone,
            // the application's present style makes it.
            const QPointer<const ProgramStyle> style(this);
            const QPointer<const QWidget> control(widget);
            return QIcon(new DeferredIconEngine([style, control, which] {
                return style ? style->MadeIcon(which, control.data())
                             : QApplication::style()->standardIcon(which, nullptr, control.data());
            }));
        }
        // Arrows follow the writing direction, and a desktop icon theme may take over.
        const QString key = QString::number(int(which)) + '/' +
                            QString::number(int(QGuiApplication::layoutDirection())) + '/' +
                            QIcon::themeName();
        // The slashes keep the numbers apart: picture 1 in direction 0 has a key of "1/0/" and the
        // theme name. After a change of direction or icon theme the lookup misses and a new entry
        // is added; the older entries stay and are found again if the change is undone.
        const auto kept = icons_.constFind(key);
        if (kept != icons_.constEnd()) return *kept;
        // A style replaced before the picture is drawn leaves it to the style in use.
        const QPointer<const ProgramStyle> style(this);
        const QIcon icon(new DeferredIconEngine([style, which] {
            return style ? style->MadeIcon(which) : QApplication::style()->standardIcon(which);
        }));
        // Kept before its picture exists. Copies of a QIcon share one engine, so the first use of
        // one copy builds the picture for the others as well.
        icons_.insert(key, icon);
        return icon;
    }

private:
    // Names the base class to get past the override above. A plain call to standardIcon would
    // bring back a deferred icon, which would again have no picture of its own.
    QIcon MadeIcon(StandardPixmap which, const QWidget* widget = nullptr) const {
        return QProxyStyle::standardIcon(which, nullptr, widget);
    }

    // Mutable because standardIcon is const yet fills it. Entries are added and not removed, one
    // for each combination of picture, direction and icon theme asked for.
    mutable QHash<QString, QIcon> icons_;
};

// Multiplies in 64 bits, so the product cannot overflow before the division. The fraction is cut
// off: 25 at 125 / 100 is 3125 / 100 = 31. The divider must not be 0, which ScaleWindowBy checks
// before it calls anything that leads here.
int Scaled(int value, int multiplier, int divider) {
    return static_cast<int>(static_cast<int64_t>(value) * multiplier / divider);
}

// A QFont holds its size either in points or in pixels and reports -1 for the other, so just the
// one in use is scaled. Points keep their fraction (9 at 125 / 100 gives 11.25); pixels are whole
// numbers and are held at 1 or more, because QFont does not accept a pixel size of 0.
void ScaleFont(QWidget* widget, int multiplier, int divider) {
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * multiplier / divider);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, Scaled(font.pixelSize(), multiplier, divider)));
    widget->setFont(font);
}

// Treats height and width separately. Equal minimum and maximum mean a fixed size, and both limits
// then move together so that it stays fixed: 24 at 150 / 100 becomes 36. Otherwise just a minimum
// above 0 is scaled and the maximum is left as it is.
void ScaleControlSizes(QWidget* widget, int multiplier, int divider) {
    const QSize min = widget->minimumSize();
    const QSize max = widget->maximumSize();
    if (min.height() > 0 && min.height() == max.height())
        widget->setFixedHeight(Scaled(min.height(), multiplier, divider));
    else if (min.height() > 0)
        widget->setMinimumHeight(Scaled(min.height(), multiplier, divider));
    if (min.width() > 0 && min.width() == max.width())
        widget->setFixedWidth(Scaled(min.width(), multiplier, divider));
    else if (min.width() > 0)
        widget->setMinimumWidth(Scaled(min.width(), multiplier, divider));
    if (QLayout* layout = widget->layout()) {
        QMargins m = layout->contentsMargins();
        layout->setContentsMargins(
            Scaled(m.left(), multiplier, divider), Scaled(m.top(), multiplier, divider),
            Scaled(m.right(), multiplier, divider), Scaled(m.bottom(), multiplier, divider));
        // A grid layout reports -1 when its horizontal and vertical spacing differ; such a layout
        // keeps its spacing, and a spacing of 0 has nothing to scale.
        if (layout->spacing() > 0)
            layout->setSpacing(Scaled(layout->spacing(), multiplier, divider));
    }
    // A table keeps its row height in the vertical header, where the size limits handled above do
    // not reach it.
    if (auto* table = qobject_cast<QTableView*>(widget)) {
        QHeaderView* rows = table->verticalHeader();
        rows->setDefaultSectionSize(Scaled(rows->defaultSectionSize(), multiplier, divider));
    }
}

// Changes one role in a copy of the widget's palette and hands the copy back, so the other roles
// are kept. setColor without a colour group covers the active, inactive and disabled states
// together.
void SetColorRole(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

// Both branches must set the same roles: one that is set in a single branch would keep the default
// palette's colour in the other look.
QPalette ProgramPalette(bool light) {
    QPalette p;
    // Inactive takes the active colour, so a window does not change its colours when it loses the
    // focus; just the disabled state has a colour of its own.
    const auto set = [&p](QPalette::ColorRole role, QColor active, QColor disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    // Base and Window are kept apart in both looks so that entry fields stand out: 255 against 240
    // in the light one, about 30 against 43 in the dark one.
    if (light) {
        set(QPalette::Window, QColor(240, 240, 240), QColor(240, 240, 240));
        set(QPalette::WindowText, QColor(20, 20, 20), QColor(150, 150, 150));
        set(QPalette::Base, QColor(255, 255, 255), QColor(245, 245, 245));
        set(QPalette::AlternateBase, QColor(245, 245, 247), QColor(245, 245, 245));
        set(QPalette::ToolTipBase, QColor(255, 255, 225), QColor(255, 255, 225));
        set(QPalette::ToolTipText, QColor(20, 20, 20), QColor(20, 20, 20));
        set(QPalette::PlaceholderText, QColor(128, 128, 128), QColor(170, 170, 170));
        set(QPalette::Text, QColor(20, 20, 20), QColor(150, 150, 150));
        set(QPalette::Button, QColor(232, 232, 232), QColor(236, 236, 236));
        set(QPalette::ButtonText, QColor(20, 20, 20), QColor(150, 150, 150));
        set(QPalette::BrightText, QColor(200, 0, 0), QColor(200, 0, 0));
        set(QPalette::Light, QColor(255, 255, 255), QColor(255, 255, 255));
        set(QPalette::Midlight, QColor(227, 227, 227), QColor(227, 227, 227));
        set(QPalette::Mid, QColor(160, 160, 160), QColor(160, 160, 160));
        set(QPalette::Dark, QColor(160, 160, 160), QColor(160, 160, 160));
        set(QPalette::Shadow, QColor(105, 105, 105), QColor(105, 105, 105));
        set(QPalette::Highlight, QColor(48, 140, 198), QColor(200, 200, 200));
        set(QPalette::HighlightedText, QColor(255, 255, 255), QColor(255, 255, 255));
        set(QPalette::Link, QColor(0, 100, 200), QColor(120, 120, 120));
        set(QPalette::LinkVisited, QColor(100, 60, 160), QColor(120, 120, 120));
    } else {
        set(QPalette::Window, QColor(43, 43, 46), QColor(43, 43, 46));
        set(QPalette::WindowText, QColor(228, 228, 228), QColor(120, 120, 120));
        set(QPalette::Base, QColor(30, 30, 32), QColor(38, 38, 40));
        set(QPalette::AlternateBase, QColor(38, 38, 41), QColor(38, 38, 40));
        set(QPalette::ToolTipBase, QColor(60, 60, 64), QColor(60, 60, 64));
        set(QPalette::ToolTipText, QColor(228, 228, 228), QColor(228, 228, 228));
        set(QPalette::PlaceholderText, QColor(140, 140, 140), QColor(100, 100, 100));
        set(QPalette::Text, QColor(228, 228, 228), QColor(120, 120, 120));
        set(QPalette::Button, QColor(56, 56, 60), QColor(48, 48, 51));
        set(QPalette::ButtonText, QColor(228, 228, 228), QColor(120, 120, 120));
        set(QPalette::BrightText, QColor(255, 90, 90), QColor(255, 90, 90));
        set(QPalette::Light, QColor(75, 75, 80), QColor(75, 75, 80));
        set(QPalette::Midlight, QColor(62, 62, 66), QColor(62, 62, 66));
        set(QPalette::Mid, QColor(40, 40, 43), QColor(40, 40, 43));
        set(QPalette::Dark, QColor(25, 25, 27), QColor(25, 25, 27));
        set(QPalette::Shadow, QColor(10, 10, 10), QColor(10, 10, 10));
        set(QPalette::Highlight, QColor(45, 105, 190), QColor(70, 70, 74));
        set(QPalette::HighlightedText, QColor(255, 255, 255), QColor(200, 200, 200));
        set(QPalette::Link, QColor(90, 170, 255), QColor(120, 120, 120));
        set(QPalette::LinkVisited, QColor(170, 130, 230), QColor(120, 120, 120));
    }
    return p;
}

// Unwraps the Fusion style when ProgramStyle is in use; before ApplyProgramLook has run, or under
// another style, the application's style itself is returned. The caller does not own the result,
// which goes when the application's style is replaced.
QStyle* ProgramBaseStyle() {
    QStyle* style = QApplication::style();
    // ProgramStyle has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    if (auto* program = dynamic_cast<ProgramStyle*>(style)) return program->baseStyle();
    return style;
}

// QApplication takes ownership of the new style and deletes the one it replaces, which is why the
// deferred icons hold their style by a guarded pointer. The palette comes second, so that the
// program's colours and not the style's own standard palette decide.
void ApplyProgramLook(bool light) {
    QApplication::setStyle(new ProgramStyle);
    QApplication::setPalette(ProgramPalette(light));
}

// First gathers the controls and those with a font size of their own, then changes fonts, then
// sizes. Because fractions are cut off, scaling back need not restore the old value: 25 at 125 /
// 100 gives 31, and 31 at 100 / 125 gives 24. Equal factors return early, so no font is set on the
// window needlessly.
void ScaleWindowBy(QWidget* window, int multiplier, int divider) {
    if (window == nullptr || divider == 0 || multiplier == divider) return;
    // Only the window's own controls: the windows it owns (dialogs, menus) and their controls are
    // scaled by their own call, so nothing is scaled twice.
    std::vector<QWidget*> children;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->window() == window) children.push_back(child);
    // Controls with a font size of their own keep it when the window's font changes: scale them
    // separately, the others follow the window.
    std::vector<QWidget*> ownSizedFonts;
    // WA_SetFont tells that the control was given a font, the resolve mask whether a size was part
    // of it. A font set for its weight alone lacks the size bit, so that control follows the
    // window.
    for (QWidget* child : children)
        if (child->testAttribute(Qt::WA_SetFont) &&
            (child->font().resolveMask() & (QFont::SizeResolved)))
            ownSizedFonts.push_back(child);
    // This passes the new size down to the controls without one of their own; the listed ones are
    // then scaled once, from their own unchanged size.
    ScaleFont(window, multiplier, divider);
    for (QWidget* child : ownSizedFonts)
        ScaleFont(child, multiplier, divider);
    ScaleControlSizes(window, multiplier, divider);
    for (QWidget* child : children)
        ScaleControlSizes(child, multiplier, divider);
    window->resize(Scaled(window->width(), multiplier, divider),
                   Scaled(window->height(), multiplier, divider));
}

// Walks the whole tree of each window at every call, so WidgetsByName is the cheaper way to look
// up many names. findChildren searches below a window and does not return the window itself, hence
// the separate test of its name.
std::vector<QWidget*> FindNamedWidgets(const std::vector<QWidget*>& windows, const QString& name) {
    std::vector<QWidget*> found;
    for (QWidget* window : windows) {
        if (window == nullptr) continue;
        if (window->objectName() == name) found.push_back(window);
        for (QWidget* child : window->findChildren<QWidget*>(name))
            found.push_back(child);
    }
    return found;
}

void SetFixedHeightByName(const std::vector<QWidget*>& windows, const QString& name, int height) {
    for (QWidget* widget : FindNamedWidgets(windows, name))
        widget->setFixedHeight(height);
}

void SetFixedWidthByName(const std::vector<QWidget*>& windows, const QString& name, int width) {
    for (QWidget* widget : FindNamedWidgets(windows, name))
        widget->setFixedWidth(width);
}

namespace {

// Names with a number from first to last appended ("Shapelinkadd1" .. "Shapelinkadd4").
std::vector<QString> Numbered(const char* prefix, int first, int last) {
    std::vector<QString> names;
    for (int i = first; i <= last; ++i)
        names.push_back(QString(prefix) + QString::number(i));
    return names;
}

// Gives 4 + 4 + 2 + 2 + 4 = 16 names, as many per group as TabMarkerNames. ApplyTitleStyle shows
// one of the two sets and hides the other, so a tab added here needs its marker there.
std::vector<QString> LinkUnderlineNames() {
    std::vector<QString> names;
    for (const auto& group : {Numbered("Shapelinkextract", 1, 4), Numbered("Shapelinkadd", 1, 4),
                              Numbered("Shapelinkapps", 1, 2), Numbered("Shapelinkpm", 1, 2),
                              Numbered("Shapelink", 1, 4)})
        names.insert(names.end(), group.begin(), group.end());
    return names;
}

// The counterpart of LinkUnderlineNames: the markers that are shown while the underlines are
// hidden.
std::vector<QString> TabMarkerNames() {
    std::vector<QString> names;
    for (const auto& group :
         {Numbered("ShapeTitleAddb", 1, 4), Numbered("ShapeTitleExtractb", 1, 4),
          Numbered("ShapeTitleAppsb", 1, 2), Numbered("ShapeTitlePMb", 1, 2),
          Numbered("ShapeTitleb", 1, 4)})
        names.insert(names.end(), group.begin(), group.end());
    return names;
}

void ApplyTitleStyle(const WidgetsByName& widgets, const ScaledSizes& sizes, int tabStyle) {
    // The tab styles run buttons, links, tabs and then the same three centred, so links are 1 and
    // 1 + 3 = 4.
    const bool links = tabStyle == 1 || tabStyle == 4;
    for (const QString& name : TabMarkerNames())
        for (QWidget* marker : widgets[name]) {
            // Hidden markers get the height too, so it already fits when another style shows them.
            marker->setFixedHeight(sizes.TabHeight);
            marker->setVisible(!links);
        }
    for (const QString& name : LinkUnderlineNames())
        for (QWidget* underline : widgets[name])
            underline->setVisible(links);
}

} // namespace

// Looks everything up in one name table, which stays valid because nothing here makes, renames or
// deletes a widget. Sizes are set outright and not multiplied, but a ScaleWindowBy that runs
// afterwards would scale them again.
void ApplyScaledSizes(const std::vector<QWidget*>& windows, const ScaledSizes& sizes,
                      int tabStyle) {
    const WidgetsByName widgets(windows);
    widgets.SetFixedHeight("PanelProgress", sizes.ProgressPanelHeight);
    widgets.SetFixedHeight("PanelListBar", sizes.BarHeight);
    widgets.SetFixedHeight("ShapeListBar", sizes.ListBarButtonSize);
    for (const QString& name : Numbered("BevelTitleOptions", 1, 8))
        widgets.SetFixedHeight(name, sizes.PageTitleHeight);
    widgets.SetFixedHeight("PanelInfoGeneral", sizes.BarHeight);
    for (const QString& name : LinkUnderlineNames())
        widgets.SetFixedHeight(name, sizes.LinkLineSize + 2);

    // Shared by the bar's buttons and pictures; the address panels below take 2 less, so 28 gives
    // them 26.
    const int b = sizes.ListBarButtonSize;
    for (const char* name : {"ctrlback", "ctrlfwd", "ctrlup", "ctrlwarning"})
        widgets.SetFixedWidth(name, b);
    std::vector<QString> crumbs = {"PanelListRoot", "PanelListResetSearch", "PanelListSearch"};
    for (const auto& group : {Numbered("PanelAddress", 0, 7), Numbered("PanelAdArchive", 0, 3)})
        crumbs.insert(crumbs.end(), group.begin(), group.end());
    for (const QString& name : crumbs)
        widgets.SetFixedWidth(name, b - 2);
    widgets.SetFixedWidth("PanelAdArchive4", b - 2);
    for (const char* name : {"ImageFlat", "ImageFlatadd", "ImageFlatconvert", "ImageFlatext",
                             "ImageFlatdup", "ImageFlatfolder", "ImageFlatren",
                             "ImageFlattransform", "ImageFlatcrop", "ImageFlattestmore"})
        widgets.SetFixedWidth(name, b);
    widgets.SetFixedWidth("BtnPassword", sizes.PasswordButtonWidth);
    for (const char* name : {"csbroot", "csbhome", "csbdesk", "csbdownloads", "csbdoc", "csbmusic",
                             "csbpic", "csbvid"})
        widgets.SetFixedHeight(name, b);

    for (const char* name : {"PanelBottom", "PanelTitleAdd", "PanelTitleExtract", "PanelTitleApps",
                             "PanelTitlePM", "PanelTitle"})
        widgets.SetFixedHeight(name, sizes.TitleBarHeight);
    for (const char* name : {"PanelActAdd", "PanelActExt", "PanelActOptions"})
        widgets.SetFixedHeight(name, sizes.ActionBarHeight);
    ApplyTitleStyle(widgets, sizes, tabStyle);

    for (const char* name :
         {"StringGridAdd", "StringGridExtract", "StringGridSessionHistory", "StringGridBookmarks",
          "StringGridClipboard", "StringGridCustEdit", "StringGridCustEditAdv", "StringGridRecent",
          "StringGridPM", "StringGridPM1"})
        for (QWidget* widget : widgets[name])
            if (auto* table = qobject_cast<QTableView*>(widget)) {
                // A header's own minimum section size depends on font and style and could lie
                // above a small RowHeight. Lowering it to 1 first leaves the row height to
                // RowHeight alone.
                table->verticalHeader()->setMinimumSectionSize(1);
                table->verticalHeader()->setDefaultSectionSize(sizes.RowHeight);
            }
    widgets.SetFixedWidth("BtnStyle", sizes.StyleButtonWidth);

    // Used for item views only: a widget that has one of these names but is of another class fails
    // the cast and is left alone.
    const QSize small(sizes.SmallCellSize, sizes.SmallCellSize);
    for (const char* name :
         {"ListViewBrowser", "ShellTreeViewTmp", "ShellTreeViewNav", "TreeViewNav", "TabBar"})
        for (QWidget* widget : widgets[name])
            if (auto* view = qobject_cast<QAbstractItemView*>(widget)) view->setIconSize(small);
}

// For a change of tab style alone: it builds a name table of its own and touches just the markers
// and the underlines.
void ApplyTitleStyleToWindows(const std::vector<QWidget*>& windows, const ScaledSizes& sizes,
                              int tabStyle) {
    ApplyTitleStyle(WidgetsByName(windows), sizes, tabStyle);
}

void ApplyTitleBarColor(const std::vector<QWidget*>& windows, const QColor& color) {
    const WidgetsByName widgets(windows);
    for (const char* name : {"PanelTitleOptions", "PanelTitleAdd", "PanelTitleExtract",
                             "PanelTitleApps", "PanelTitle", "PanelTitlePM"})
        for (QWidget* panel : widgets[name]) {
            // A plain child widget does not fill its background and lets its parent show through;
            // without this flag the Window colour set next would not be seen.
            panel->setAutoFillBackground(true);
            SetColorRole(panel, QPalette::Window, color);
        }
}

void ApplyGridAlternateColor(const std::vector<QWidget*>& windows, const QColor& color) {
    const WidgetsByName widgets(windows);
    for (const char* name :
         {"StringGridAdd", "StringGridExtract", "StringGridCustEdit", "StringGridCustEditAdv",
          "StringGridRecent", "StringGridSessionHistory", "StringGridBookmarks",
          "StringGridClipboard"})
        for (QWidget* view : widgets[name])
            if (auto* list = qobject_cast<QAbstractItemView*>(view)) {
                // Item views have alternating rows off by default, and the AlternateBase colour
                // shows only while they are on.
                list->setAlternatingRowColors(true);
                SetColorRole(list, QPalette::AlternateBase, color);
            }
}

// Turns alpha into Qt's 0.0 to 1.0 scale: 128 becomes 128 / 255.0, about 0.5. The divisor is
// floating-point because whole-number division would give 0 for each alpha below 255. When off,
// alpha is ignored.
void SetWindowBlend(QWidget* window, bool on, int alpha) {
    if (window == nullptr) return;
    window->setWindowOpacity(on ? alpha / 255.0 : 1.0);
}
