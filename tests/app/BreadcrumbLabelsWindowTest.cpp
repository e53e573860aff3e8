// The breadcrumb's folder levels read back from a shown window: every filled level is shown,
// has the room its text needs and is drawn in a colour that stands out from what lies behind it.
#include "AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace breadcrumb_labels_window_tests {

using namespace app_test;

namespace {

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

double Luminance(const QColor& colour) {
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    const double one = Luminance(a), two = Luminance(b);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

// In a part of the window: the commonest colour (the background) and the strongest contrast
// any pixel has with it (the text's).
struct Drawn {
    QColor background;
    double contrast = 1.0;
};

Drawn Read(const QImage& shot, const QRect& area) {
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    Drawn drawn;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            drawn.background = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        drawn.contrast = std::max(drawn.contrast, Contrast(drawn.background, QColor(it.key())));
    return drawn;
}

} // namespace

TEST(BreadcrumbLabels, EveryFolderLevelShowsItsNameReadably) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string folder = temp.path() + "music/albums/";
    std::filesystem::create_directories(folder);
    std::unique_ptr<TFormKivch> form = ShownProgram();
    ASSERT_TRUE(form);
    form->resize(1024, 600);
    Settle();
    form->browserView->BrowsePath(folder);
    Settle();
    const QImage shot = form->grab().toImage();
    QWidget* panel = form->browser->PanelClickAddress;
    const QRect panelArea(panel->mapTo(form.get(), QPoint(0, 0)), panel->size());
    int shown = 0;
    for (int k = 1; k <= 8; ++k) {
        auto* label = form->findChild<QLabel*>(QString("LabelClickAddress%1").arg(k));
        ASSERT_NE(label, nullptr) << k;
        const QString text = label->text().trimmed();
        if (text.isEmpty() || !label->isVisibleTo(form.get())) continue;
        ++shown;
        const QRect area(label->mapTo(form.get(), QPoint(0, 0)), label->size());
        const std::string what = "level " + std::to_string(k) + " \"" + text.toStdString() + "\"";
        EXPECT_TRUE(panelArea.contains(area)) << what << " lies outside the address bar";
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_GE(area.width(), metrics.horizontalAdvance(label->text())) << what;
        EXPECT_GE(area.height(), metrics.height()) << what << " is cut at its foot";
        const Drawn drawn = Read(shot, area.intersected(shot.rect()));
        EXPECT_GE(drawn.contrast, 3.0)
            << what << " is drawn without contrast on " << drawn.background.name().toStdString();
    }
    // The folders of the path: at least its last two levels.
    EXPECT_GE(shown, 2);
    const auto* last = form->findChild<QLabel*>("LabelClickAddress8");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text().trimmed(), "albums");
}

} // namespace breadcrumb_labels_window_tests
