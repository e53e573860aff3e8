// The browser's tool bar in the shown window: in every size and button set, in a folder and in an
// archive, at a small and a large window, each caption shows whole beside or under its picture,
// no button covers another and every button stands inside its group and the bar.
#include "AppTestSupport.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/places/SidePanelWindow.h"
#include "app/browser/ToolbarWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace toolbar_captions_window_tests {

using namespace app_test;

namespace {

// The width the style leaves the caption inside the button, as it draws the label: the button
// part without a menu arrow, less the frame, less the picture and its gap when it stands beside.
int CaptionSpace(const QToolButton& button) {
    // The option is filled by hand because QToolButton keeps its own initStyleOption protected.
    // Whatever affects the label's layout has to be copied here, or the measured space differs
    // from the painted one.
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    option.toolButtonStyle = button.toolButtonStyle();
    option.arrowType = button.arrowType();
    option.subControls = QStyle::SC_ToolButton;
    option.features = QStyleOptionToolButton::None;
    if (button.menu() != nullptr || button.popupMode() == QToolButton::MenuButtonPopup) {
        option.features |= QStyleOptionToolButton::HasMenu;
        if (button.popupMode() == QToolButton::MenuButtonPopup)
            option.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    const QStyle* style = button.style();
    // In MenuButtonPopup mode the style cuts the arrow's section off this rectangle, so the
    // features must be set before the call.
    const QRect part =
        style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    int space = part.width() - 2 * frame;
    // A menu without a separate arrow section has its indicator drawn inside the button part, so
    // its width comes off here. With MenuButtonPopup the rectangle has already lost it, and taking
    // it again would count the arrow twice.
    if ((option.features & QStyleOptionToolButton::HasMenu) &&
        !(option.features & QStyleOptionToolButton::MenuButtonPopup))
        space -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    // Only a picture beside the text costs width; one above it costs height. A 16 pixel picture
    // takes 16 + 4 = 20, so a part 90 wide with a frame of 2 leaves 90 - 4 - 20 = 66. The actual
    // size is asked because an icon may be smaller than the size requested.
    if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon && !option.icon.isNull())
        space -= option.icon.actualSize(option.iconSize).width() + 4;
    return space;
}

int CaptionWidth(const QToolButton& button) {
    // TextShowMnemonic keeps the ampersand that marks a shortcut out of the width, as it is not
    // drawn.
    return QFontMetrics(button.font()).size(Qt::TextShowMnemonic, button.text()).width();
}

// A widget's own geometry is relative to its parent, so buttons of different groups compare only
// after mapping to the window they share.
QRect InWindow(const QWidget& widget) {
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

struct Look {
    int size;   // 1 large, 2 medium, 3 small
    int preset; // 1 archive, 2 file, 3 images
    const char* backend;
};

// Labels a failure with its combination, for example "size 1, preset 2, UN7Z, 1024x600", since one
// test runs through them all.
std::string Named(const Look& look, const QSize& window) {
    return "size " + std::to_string(look.size) + ", preset " + std::to_string(look.preset) + ", " +
           look.backend + ", " + std::to_string(window.width()) + "x" +
           std::to_string(window.height());
}

class ToolbarCaptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
    }

    void Apply(const Look& look, const QSize& window) {
        main->showNormal();
        main->resize(window);
        // The key is in place before the preset and size are applied, so both calls run with the
        // backend under test. Events are processed last so that pending layout work is done before
        // anything is measured.
        main->state.BackendKey = look.backend;
        SetToolbarPreset(*main, look.preset);
        SetToolbarSize(*main, look.size);
        QApplication::processEvents();
    }

    // The tool buttons of the bar that show now.
    std::vector<QToolButton*> ShownButtons() const {
        std::vector<QToolButton*> shown;
        auto* bar = main->designed.Get<QWidget>("PanelBarOpen");
        if (bar == nullptr) return shown;
        // The search goes through all levels below the bar, and isVisible is false for a button
        // whose group is hidden, so such buttons drop out too.
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->isVisible()) shown.push_back(button);
        return shown;
    }

    // Declared before the window so that it is destroyed after it: the scratch user outlives the
    // program that runs on it.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

// Every size that shows the bar, every button set, in a folder and in an archive.
std::vector<Look> Looks() {
    // Gives 3 sizes x 3 presets x 2 backends = 18 looks, so a test over both window sizes checks
    // 36 combinations.
    std::vector<Look> looks;
    for (int size = 1; size <= 3; ++size)
        for (int preset = 1; preset <= 3; ++preset)
            for (const char* backend : {"FILEBROWSER", "UN7Z"})
                looks.push_back({size, preset, backend});
    return looks;
}
const QSize kWindows[] = {{1024, 600}, {1600, 1000}};

TEST_F(ToolbarCaptionsWindowTest, EveryCaptionShowsWholeWithItsPicture) {
    for (const QSize& window : kWindows)
        for (const Look& look : Looks()) {
            Apply(look, window);
            const std::string where = Named(look, window);
            const std::vector<QToolButton*> shown = ShownButtons();
            int captioned = 0;
            for (QToolButton* button : shown) {
                const std::string name = button->objectName().toStdString();
                if (button->text().isEmpty()) continue;
                ++captioned;
                EXPECT_LE(CaptionWidth(*button), CaptionSpace(*button))
                    << name << " \"" << button->text().toStdString() << "\" is cut, " << where;
                EXPECT_FALSE(button->icon().isNull()) << name << " has no picture, " << where;
            }
            // Without this minimum, a bar that is missing or shows no captions would pass, as the
            // loop would have nothing to check.
            EXPECT_GE(captioned, 4) << where;
        }
}

TEST_F(ToolbarCaptionsWindowTest, ButtonsNeitherCoverEachOtherNorLeaveTheirGroup) {
    for (const QSize& window : kWindows)
        for (const Look& look : Looks()) {
            Apply(look, window);
            const std::string where = Named(look, window);
            const std::vector<QToolButton*> shown = ShownButtons();
            auto* bar = main->designed.Get<QWidget>("PanelBarOpen");
            ASSERT_NE(bar, nullptr);
            const QRect barArea = InWindow(*bar);
            for (size_t a = 0; a < shown.size(); ++a) {
                const std::string name = shown[a]->objectName().toStdString();
                const QRect area = InWindow(*shown[a]);
                EXPECT_TRUE(InWindow(*shown[a]->parentWidget()).contains(area))
                    << name << " leaves its group, " << where;
                EXPECT_TRUE(barArea.contains(area)) << name << " leaves the bar, " << where;
                // Starting at a + 1 compares each pair once. Buttons that merely touch pass: one
                // at x 0 with width 40 ends at column 39, and its neighbour may begin at 40.
                for (size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(area.intersects(InWindow(*shown[b])))
                        << name << " covers " << shown[b]->objectName().toStdString() << ", "
                        << where;
            }
        }
}

TEST_F(ToolbarCaptionsWindowTest, ArchiveGroupHoldsThePropertiesButtonBesideItsMenuButton) {
    for (const QSize& window : kWindows) {
        Apply({1, 1, "FILEBROWSER"}, window);
        auto* group = main->designed.Get<QWidget>("PanelBarOpen1");
        auto* properties = main->designed.Get<QToolButton>("ButtonProperties");
        auto* menu = main->designed.Get<QToolButton>("ButtonPropertiesActions");
        ASSERT_TRUE(group && properties && menu);
        ASSERT_TRUE(properties->isVisible());
        EXPECT_EQ(properties->parentWidget(), group);
        int buttons = 0;
        // Only direct children count, since widgets nested in them take no further width. Children
        // of 60, 50 and 20 need a group of at least 130 + 8 = 138.
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden()) buttons += child->width();
        EXPECT_GE(group->width(), buttons + 8);
        EXPECT_LE(InWindow(*properties).right(), InWindow(*menu).left());
    }
}

} // namespace

} // namespace toolbar_captions_window_tests
