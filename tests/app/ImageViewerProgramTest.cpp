// The image viewer opened from the browser of the started program, driven by its test steps.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace app_test;
namespace fs = std::filesystem;

namespace {

platform::ProcessOutcome RunWithSteps(const std::string& steps,
                                      const std::vector<std::string>& arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    std::vector<std::string> command = {BuildProgramFolder() + "tessaro"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto outcome = platform::RunAndCapture(command);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

// The title column of the viewer's own line in a dump.
std::string ViewerCaption(const std::string& dump) {
    std::ifstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("FormImgViewer\t", 0) != 0) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() < 9 || fields[1] != "1") return "(hidden)";
        return fields[8];
    }
    return "(none)";
}

class ImageViewerProgram : public ::testing::Test {
protected:
    ImageViewerProgram() {
        folder = user.root().path() + "pics/";
        fs::create_directories(folder);
        int width = 40;
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(width, 30, QImage::Format_RGB32);
            image.fill(qRgb(width, 100, 200));
            EXPECT_TRUE(image.save(QString::fromStdString(folder + name)));
            width += 10;
        }
    }
    ScratchUser user;
    std::string folder;
};

TEST_F(ImageViewerProgram, ViewImageOpensTheFirstPictureOfTheFolderAtItsSize) {
    const std::string dump = user.root().path() + "d.txt";
    auto outcome =
        RunWithSteps("click MenuItemViewImage; wait 500; dump " + dump + "; key Escape; close",
                     {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string caption = ViewerCaption(dump);
    EXPECT_EQ(caption.rfind("a.png ", 0), 0u) << caption;
    EXPECT_NE(caption.find("40*30@24"), std::string::npos) << caption;
    EXPECT_EQ(caption.substr(caption.size() - 6), "| 100%") << caption;
}

TEST_F(ImageViewerProgram, RenamedPictureIsShownAgainAndATakenNameKeepsBothFiles) {
    const std::string dump = user.root().path() + "d.txt";
    auto outcome = RunWithSteps(
        "click MenuItemViewImage; wait 300; click FormImgViewer/mrename; wait 200; "
        "set Editinputquery=b.png; click ButtonPanelInputOK; wait 200; click bok; wait 200; "
        "click FormImgViewer/mrename; wait 200; set Editinputquery=new.png; "
        "click ButtonPanelInputOK; wait 800; dump " +
            dump + "; key Escape; close",
        {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("yet exists"), std::string::npos) << outcome.output;
    EXPECT_EQ(QImage(QString::fromStdString(folder + "b.png")).width(), 50); // not replaced
    EXPECT_TRUE(fs::exists(folder + "new.png"));
    EXPECT_FALSE(fs::exists(folder + "a.png"));
    // The folder is listed again and the viewer opens once more on the renamed picture.
    EXPECT_EQ(ViewerCaption(dump).rfind("new.png ", 0), 0u) << ViewerCaption(dump);
}

} // namespace
