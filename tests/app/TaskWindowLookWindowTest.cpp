// The task window's tabs as drawn in the light and the dark look: every caption, the selected
// one first, stands out from what is painted behind it.
#include "AppTestSupport.h"
#include "app/window/ProgramStart.h"
#include "tasks/UnitGwrap.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace task_window_look_window_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

double Luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of any pixel of the area against the colour most of the area has: the
// caption's ink against its ground.
double CaptionContrast(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) most = count, ground = colour;
    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max(best, Contrast(entry.first, ground));
    return best;
}

// A program folder of its own that selects the look, its resources those of the build.
std::string ProgramFolderFor(const testing_support::TempFolder& root, bool light) {
    const std::string folder = root.path() + (light ? "light-program/" : "dark-program/");
    fs::create_directories(folder);
    fs::create_symlink(BuildProgramFolder() + "res", folder + "res");
    if (light) std::ofstream(folder + "light") << "";
    return folder;
}

class TaskWindowLookWindowTest : public ::testing::TestWithParam<bool> {
protected:
    ScratchUser user;
};

TEST_P(TaskWindowLookWindowTest, EveryTabCaptionReadsOnItsGround) {
    const bool light = GetParam();
    testing_support::EnsureQApplication();
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = ProgramFolderFor(user.root(), light);
    ProgramSession session = StartProgram(options);
    ASSERT_FALSE(session.ended);
    TFormKivch& main = *session.mainWindow;
    main.FormShow();
    QApplication::processEvents();

    TFormGwrap& task = *main.windows.FormGwrap;
    task.show();
    for (int selected = 1; selected <= 4; ++selected) {
        task.SelectTab(selected);
        QApplication::processEvents();
        const QImage shot = task.PanelTitle->grab().toImage();
        for (int tab = 1; tab <= 4; ++tab) {
            QLabel* label = task.LabelTitle[size_t(tab - 1)];
            const QRect area(label->mapTo(task.PanelTitle, QPoint(0, 0)), label->size());
            ASSERT_TRUE(shot.rect().contains(area)) << tab;
            EXPECT_GE(CaptionContrast(shot, area), 3.0)
                << (light ? "light" : "dark") << " look, tab " << tab
                << (tab == selected ? " (selected)" : "") << " \""
                << label->text().trimmed().toStdString() << "\" hardly reads";
        }
    }
    task.hide();
}

INSTANTIATE_TEST_SUITE_P(Looks, TaskWindowLookWindowTest, ::testing::Values(false, true));

} // namespace

} // namespace task_window_look_window_tests
