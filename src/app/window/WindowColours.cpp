/*
 * Puts a computed theme plan onto the widgets by rewriting single roles of their palettes.
 * RecolourWindows builds one Painter over the windows concerned and passes it through a fixed
 * series of steps, from the backgrounds to the colour buttons. The steps name their controls by
 * objectName and the Painter changes the widgets found under that name, on whichever window they
 * sit unless a window is given. Colours arrive as theme colours or as text, and both become a
 * QColor through the system colours kept in the program's state.
 */
#include "app/window/WindowColours.h"

#include "app/frame/MainWindow.h"
#include "app/frame/ProgramWindows.h"
#include "appearance/SystemColors.h"
#include "appearance/WidgetsByName.h"

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <vector>

namespace {

// Numbered("Bevel", 11) gives "Bevel11", the form in which numbered controls are looked up.
QString Numbered(const char* prefix, int number) {
    return QString::fromLatin1(prefix) + QString::number(number);
}

// Works on a copy of the widget's palette and sets it back, so roles given earlier survive and
// several calls can build up one look. Without a colour group the role changes for active,
// inactive and disabled alike.
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A panel, splitter or shape filled with the colour.
void Fill(QWidget* widget, const QColor& colour) {
    // A plain child widget does not paint its own background unless this is on; the palette alone
    // would change nothing visible.
    widget->setAutoFillBackground(true);
    SetRole(widget, QPalette::Window, colour);
    // Window is the background of plain widgets, Base that of views and edit fields. Setting both
    // lets one call serve either kind.
    SetRole(widget, QPalette::Base, colour);
}

// Joins the form, the plan and the name lookup, so that the steps below only say which name takes
// which colour. Form and plan are held by reference: a Painter must not outlive the call that made
// it.
class Painter {
public:
    Painter(TFormKivch& form, const ThemeColorPlan& plan)
        : form_(form), plan_(plan), widgets_(AllWindows(form)) {}

    QColor Of(ThemeColor colour) const { return ToQColor(colour, form_.state.systemColors); }
    // A shade whose text gives no colour falls back to the form colour, so the control blends into
    // the window background instead of turning black.
    QColor Shade(const std::string& text) const {
        return Of(ColorFromText(text).value_or(plan_.palette.paletteFormColor));
    }

    void FillNamed(const QString& name, const QColor& colour) const {
        for (QWidget* widget : widgets_[name])
            Fill(widget, colour);
    }
    // Shapes drawn as frames: their outline takes the pen colour.
    void PenNamed(const QString& name, const QColor& colour) const {
        // Touches only WindowText, so a shape can be filled and outlined separately, as
        // AddressField does with ShapeListBar.
        for (QWidget* widget : widgets_[name])
            SetRole(widget, QPalette::WindowText, colour);
    }
    // Only the controls of the window named, when one is: other windows use the same names.
    void FontColourNamed(const QString& name, const QColor& colour,
                         const char* window = nullptr) const {
        for (QWidget* widget : widgets_[name]) {
            // The name of the widget's top-level window has to match exactly, upper and lower case
            // included; with a null window no widget is passed over.
            if (window != nullptr && widget->window()->objectName() != QLatin1String(window))
                continue;
            SetRole(widget, QPalette::WindowText, colour);
            // Anchors in a label's rich text are drawn with Link, the rest of its text with
            // WindowText; both are set so the whole label has one colour.
            SetRole(widget, QPalette::Link, colour);
        }
    }
    void ButtonColourNamed(const QString& name, const QColor& colour) const {
        for (QWidget* widget : widgets_[name])
            SetRole(widget, QPalette::Button, colour);
    }
    void ShowNamed(const QString& name, bool shown) const {
        for (QWidget* widget : widgets_[name])
            widget->setVisible(shown);
    }
    void BoldNamed(const QString& name) const {
        for (QWidget* widget : widgets_[name]) {
            // Starts from the widget's present font, so family and size stay and a repeated
            // recolouring changes nothing more.
            QFont font = widget->font();
            font.setBold(true);
            widget->setFont(font);
        }
    }

private:
    // A run that never shows the main window leaves its thousands of controls uncoloured.
    static std::vector<QWidget*> AllWindows(TFormKivch& form) {
        std::vector<QWidget*> windows = WindowsFollowingOpacity(form);
        if (!form.state.flags.MainWindowNeverShown) windows.insert(windows.begin(), &form);
        return windows;
    }

    TFormKivch& form_;
    const ThemeColorPlan& plan_;
    WidgetsByName widgets_;
};

// Top-level windows get only the Window role, which leaves the Base behind their lists and edit
// fields alone. The clipboard grid is named separately because it needs its Base changed as well.
void WindowBackgrounds(TFormKivch& form, const Painter& paint, const QColor& window) {
    // Top-level windows do not inherit a palette: each gets the main window's colour.
    if (!form.state.flags.MainWindowNeverShown) {
        SetRole(&form, QPalette::Window, window);
        form.setAutoFillBackground(true);
    }
    paint.FillNamed("StringGridClipboard", window);
    for (QWidget* other : WindowsFollowingOpacity(form))
        if (other != nullptr) SetRole(other, QPalette::Window, window);
}

void FixedPanels(const Painter& paint, const ThemePalette& p) {
    paint.FillNamed("PanelInfoGeneral", paint.Shade(p.formShade6Text));
    paint.FillNamed("SplitterSide", paint.Shade(p.formShade3Text));
    paint.PenNamed("Shapecsb", paint.Shade(p.formShade3Text));
    paint.FillNamed("PanelClipboard", paint.Shade(p.formShade2Text));
    for (const char* shape : {"ShapeThemes", "ShapeThemes1", "ShapeThemes2"})
        paint.FillNamed(shape, paint.Shade(p.formShade2Text));
}

// Toolbar and list bar colours are optional in the plan. Where one is absent, its widgets are not
// reset but keep the palette they already have.
void Bars(const Painter& paint, const ThemeColorPlan& plan) {
    if (plan.toolbar) {
        paint.FillNamed("PanelBarOpen", paint.Of(plan.toolbar->background));
        paint.FillNamed("BtnStyle", paint.Of(plan.toolbar->background));
        // Both ends count: Bevel11 to Bevel18, eight separators.
        for (int bevel = 11; bevel <= 18; ++bevel)
            paint.PenNamed(Numbered("Bevel", bevel), paint.Of(plan.toolbar->separator));
    }
    if (plan.listBar) paint.FillNamed("PanelListBar", paint.Of(plan.listBar->background));
}

void AddressField(const Painter& paint, const ThemeColorPlan& plan) {
    const AddressFieldColors& field = plan.addressField;
    // Set in both directions, so the frame comes back when a theme with a frame follows one
    // without.
    paint.ShowNamed("Bevel21", plan.addressFrameVisible);
    if (plan.addressFrameVisible) paint.PenNamed("Bevel21", paint.Of(field.framePen));
    for (const char* name : {"ShapeListBar", "PanelAddress"})
        paint.FillNamed(name, paint.Of(field.fieldBrush));
    paint.PenNamed("ShapeListBar", paint.Of(field.fieldPen));
    paint.FillNamed("splitsearch", paint.Of(field.searchSplitter));
}

void TitlesAndSplitters(TFormKivch& form, const Painter& paint, const ThemePalette& p,
                        const QColor& window) {
    const QColor shade2 = paint.Shade(p.formShade2Text);
    const QColor shade3 = paint.Shade(p.formShade3Text);
    // Each prefix is numbered from 1 up to its count: Shapelinkpm with 2 means Shapelinkpm1 and
    // Shapelinkpm2, and the list makes 16 names in all. The first entry spells out std::pair so
    // the list's type can be deduced; the others convert to it.
    for (const auto& [prefix, count] : {std::pair{"Shapelinkadd", 4},
                                        {"Shapelinkextract", 4},
                                        {"Shapelinkapps", 2},
                                        {"Shapelinkpm", 2},
                                        {"Shapelink", 4}})
        for (int k = 1; k <= count; ++k)
            paint.FillNamed(Numbered(prefix, k), shade2);
    paint.FillNamed("SplitterOptions", shade3);
    for (int page = 1; page <= 8; ++page)
        paint.FillNamed(Numbered("BevelTitleOptions", page), shade3);
    paint.FillNamed("PanelBottom", window);
    // Under the status bar the splitter is the window; above a side view it is a step darker.
    paint.FillNamed("SplitterBottom", form.state.settings.StatusBarView == 0
                                          ? window
                                          : paint.Shade(p.formShade6Text));
}

void LabelColours(const Painter& paint, const ThemePalette& p) {
    const QColor quiet = paint.Of(p.formShade128);
    for (const char* name :
         {"LabelStatus", "LabelStatusdisplayed", "LabelErrors", "LabelStatusClip", "LabelComment",
          "LabelPanelHintAdd", "LabelPanelHintExtract"})
        paint.FontColourNamed(name, quiet);
    // These two labels are also in the link table, so they end up bold and in the link colour;
    // font and palette do not disturb each other.
    paint.BoldNamed("LabelExtHere");
    paint.BoldNamed("LabelGoExtract");
    const QColor link = paint.Of(p.paletteTextAccent);
    // The window goes along with the name, so a control of the same name elsewhere keeps its
    // colour. To make another label a link, add it to LinkColouredLabels.
    for (const LinkLabel& label : LinkColouredLabels())
        paint.FontColourNamed(label.name, link, label.window);
}

// The buttons show the theme's own choices as their face colour: accent, form colour and text
// accent, in that order.
void ColourButtons(const Painter& paint, const ThemePalette& p) {
    const std::pair<const char*, ThemeColor> buttons[] = {{"ColorButton1", p.paletteAccent},
                                                          {"ColorButton2", p.paletteFormColor},
                                                          {"ColorButton3", p.paletteTextAccent}};
    for (const auto& [name, colour] : buttons)
        paint.ButtonColourNamed(name, paint.Of(colour));
}

} // namespace

// Can be run again after each theme change, since the steps overwrite the same roles. The window
// colour is worked out once here and shared by the backgrounds and the bottom panel, so the two
// match.
void RecolourWindows(TFormKivch& form, const ThemeColorPlan& plan) {
    const Painter paint(form, plan);
    const ThemePalette& p = plan.palette;
    const QColor window = paint.Of(p.paletteFormColor);
    WindowBackgrounds(form, paint, window);
    FixedPanels(paint, p);
    Bars(paint, plan);
    AddressField(paint, plan);
    TitlesAndSplitters(form, paint, p, window);
    LabelColours(paint, p);
    ColourButtons(paint, p);
}

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// The entries point at string literals and own nothing.
const std::vector<LinkLabel>& LinkColouredLabels() {
    static const std::vector<LinkLabel> labels = [] {
        std::vector<LinkLabel> all;
        const auto add = [&all](const char* window, std::initializer_list<const char*> names) {
            for (const char* name : names)
                all.push_back({window, name});
        };
        // The first argument must equal the window's objectName as FontColourNamed compares it. A
        // misspelt window or label raises no error; the label just stays uncoloured.
        add("Formkivch", {"LabelExtHere",          "LabelmoreoptExt",
                          "LabelmoreoptAdd",       "Lmanageschedule1",
                          "Lmanageschedule2",      "LmanagescheduleExt1",
                          "LmanagescheduleExt2",   "LabelGoExtract",
                          "LabelResetApp1",        "Labelsetwork",
                          "LabelConfigurePw",      "LabelConfigurearc",
                          "LabelConfigureext",     "lsetdefaultout_arc",
                          "lsetdefaultout_ext",    "LabelLang",
                          "LabelResetOpenWith",    "LabelResetHistory",
                          "LabelResetBookmarks",   "LabelWD",
                          "LabelUpdates",          "LabelDoc",
                          "LabelResetPM",          "LabelResetQtmp",
                          "LabelConfigureTessaro", "LabelOpenDesktop",
                          "LabelCustomDesktop",    "LabelOpenConf",
                          "LabelAppPath",          "LabelConfigureSendTo",
                          "themesave_label",       "LabelDefaultColor1",
                          "LabelColPresets",       "LabelDefaultOpacity",
                          "LabelDefaultColor2",    "Labellightpresets",
                          "LabelDefaultColor3",    "LabelTheme",
                          "LabelAddFiles",         "LabelAddFolder"});
        add("FormPW", {"LabelPWkeyfile"});
        add("FormPM", {"LabelPMadd", "LabelPMremove", "LableListPath2"});
        add("FormComment", {"LabelResetComment", "LabelLoadfromfile", "LabelSavetofile"});
        add("FormInput", {"LabelLow", "LabelUp", "LabelTimestamp", "LabelMoveTo", "Labelappdirn",
                          "Labelprepdirn", "Labelrenamereset"});
        add("FormSelect", {"LabelSelectAll", "LabelSelectInvert", "LabelSelectSort"});
        // Names as short as l2 could easily occur on another window too, which is why each entry
        // carries its window.
        add("FormGwrap",
            {"LabelWarning", "LabelSaveReport", "LabelSavePJ", "LabelDeleteInput", "l2", "l4"});
        return all;
    }();
    return labels;
}
