// The image viewer and the batch image tools of the started program's browser, driven by its
// test steps.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace image_viewer_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// The steps reach the program through the environment of the test process, so they are set just
// before the start and removed once it has ended; otherwise a program started later in the same
// process would find them too. The call returns only after the program has ended, so a test can
// read its dumps and the changed pictures at once.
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
        // The tab belongs to the prefix: without it the line of a window or control whose name
        // merely begins with FormImgViewer would match as well.
        if (line.rfind("FormImgViewer\t", 0) != 0) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        // The caption is field 8, so a line needs at least nine fields, and field 1 must be "1"
        // for a viewer on show. The two results in parentheses tell a hidden viewer from a dump
        // without one when a comparison fails.
        if (fields.size() < 9 || fields[1] != "1") return "(hidden)";
        return fields[8];
    }
    return "(none)";
}

// Each test gets a scratch user and a folder with three pictures, all 30 high and 40, 50 and 60
// wide for a.png, b.png and c.png. The differing widths let a test tell from the size alone which
// picture a file holds, so changing them means changing the sizes expected below.
class ImageViewerProgram : public ::testing::Test {
protected:
    ImageViewerProgram() {
        folder = user.root().path() + "pics/";
        fs::create_directories(folder);
        int width = 40;
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(width, 30, QImage::Format_RGB32);
            image.fill(qRgb(width, 100, 200));
            // A constructor cannot use the ASSERT macros, which return from the function they
            // stand in, so a failed save is recorded here and the test body still runs.
            EXPECT_TRUE(image.save(QString::fromStdString(folder + name)));
            width += 10;
        }
    }
    ScratchUser user;
    std::string folder;
};

TEST_F(ImageViewerProgram, ViewImageOpensTheFirstPictureOfTheFolderAtItsSize) {
    const std::string dump = user.root().path() + "d.txt";
    // The dump has to come after the wait, or it could be written before the viewer has its
    // caption, and before Escape, which ends the viewer. Nothing is marked here, so the viewer
    // starts with the first picture.
    auto outcome = RunWithSteps("click MenuItemViewImage; waitfor FormImgViewer=a.png; dump " +
                                    dump + "; key Escape; close",
                                {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string caption = ViewerCaption(dump);
    EXPECT_EQ(caption.rfind("a.png ", 0), 0u) << caption;
    EXPECT_NE(caption.find("40*30@24"), std::string::npos) << caption;
    // The ending compared is six characters long. "(none)" has exactly six and "(hidden)" eight,
    // so a viewer that did not show fails the comparison rather than making substr throw.
    EXPECT_EQ(caption.substr(caption.size() - 6), "| 100%") << caption;
}

// A marked text file is shown as text (the engine's report reaches the opener), not as a picture.
TEST_F(ImageViewerProgram, ViewImageOnAMarkedTextFileShowsItsText) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the program starts.
    std::ofstream(folder + "notes.txt") << "plain words to read";
    const std::string log = user.root().path() + "opener.log";
    const std::string opener = user.root().path() + "opener";
    // The script stands in for the opener: it appends the content of each argument that is a file
    // to a ".part" file and then renames that to the log. The rename makes the log appear only
    // when whole, so the step waiting for it cannot go on with half a report.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do [ -f \"$a\" ] && cat \"$a\"; done >> '"
                          << log << ".part'\n/bin/mv '" << log << ".part' '" << log << "'\n";
    // The script must be executable, and closed for writing by now, or the system would refuse to
    // run it.
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("TESSARO_OPENER", opener.c_str(), 1);
    // Marking all takes in the three pictures as well as notes.txt, so the check below only asks
    // that the words of the text file occur somewhere in the log.
    auto outcome =
        RunWithSteps("click po_selectall; click MenuItemViewImage; waitfor file " + log + "; close",
                     {"-ext2open", folder});
    ::unsetenv("TESSARO_OPENER");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::ifstream in(log);
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find("plain words to read"), std::string::npos) << report.str();
}

// Inside an archive the marked picture is extracted and shown in the viewer.
TEST_F(ImageViewerProgram, ViewImageInsideAnArchiveShowsTheExtractedPicture) {
    const std::string archive = user.root().path() + "pics.7z";
    // Running in the picture folder with a bare name stores b.png at the top of the archive, so it
    // is in the first list the browser shows.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", archive, "b.png"}, {}, folder).exitCode,
              0);
    const std::string dump = user.root().path() + "d.txt";
    // The wait for the first row comes before the marking, because marking everything in a list
    // still empty would leave no picture to view.
    auto outcome =
        RunWithSteps("waitfor ListViewBrowser[0]; click po_selectall; click MenuItemViewImage; "
                     "waitfor FormImgViewer=b.png; dump " +
                         dump + "; key Escape; close",
                     {"-ext2open", archive});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ViewerCaption(dump).rfind("b.png ", 0), 0u) << ViewerCaption(dump);
}

TEST_F(ImageViewerProgram, RenamedPictureIsShownAgainAndATakenNameKeepsBothFiles) {
    const std::string dump = user.root().path() + "d.txt";
    // The first rename asks for the name of an existing file and has to end in a message box,
    // which is answered before the second try. The second try takes a free name, and waiting for
    // it in the caption proves that the viewer came back on the renamed file.
    auto outcome = RunWithSteps(
        "click MenuItemViewImage; waitfor FormImgViewer=a.png; click FormImgViewer/mrename; "
        "set Editinputquery=b.png; click ButtonPanelInputOK; waitfor FormDlg/bok; click bok; "
        "click FormImgViewer/mrename; set Editinputquery=new.png; click ButtonPanelInputOK; "
        "waitfor FormImgViewer=new.png; dump " +
            dump + "; key Escape; close",
        {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("already exists"), std::string::npos) << outcome.output;
    // b.png was made 50 wide and a.png 40, so a width of 40 here would mean the rename had
    // overwritten it.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "b.png")).width(), 50); // not replaced
    EXPECT_TRUE(fs::exists(folder + "new.png"));
    EXPECT_FALSE(fs::exists(folder + "a.png"));
    // The folder is listed again and the viewer opens once more on the renamed picture.
    EXPECT_EQ(ViewerCaption(dump).rfind("new.png ", 0), 0u) << ViewerCaption(dump);
}

// The twelve values of the [image editing parameters] entry of conf.txt.
std::vector<std::string> ImageEditingValues(const std::string& conf) {
    std::ifstream in(conf);
    std::vector<std::string> values;
    for (std::string line; std::getline(in, line);) {
        if (line != "[image editing parameters]") continue;
        // The values are told apart only by their position after the header. The count is tested
        // before reading, so no thirteenth line is consumed; a file that ends early gives fewer
        // values, and a missing file or entry gives none.
        while (values.size() < 12 && std::getline(in, line))
            values.push_back(line);
    }
    return values;
}

// The steps go on while a batch runs (closing stops it after the current file): each run waits
// long enough for the few small pictures even on a loaded machine.
TEST_F(ImageViewerProgram, RotateRightAnsweredNoWritesRotatedCopiesBesideTheOriginals) {
    // The bytes are kept rather than the decoded picture, so even saving the same image again over
    // the original would show up in the comparison below.
    std::ifstream in(folder + "a.png", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    auto outcome =
        RunWithSteps("click po_selectall; click po_im_rr; click bno; close", {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // A quarter turn swaps the sides: 40 x 30 becomes 30 x 40, and the 60 x 30 of c.png becomes 30
    // x 60.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "a - 1.png")).size(), QSize(30, 40));
    EXPECT_EQ(QImage(QString::fromStdString(folder + "c - 1.png")).size(), QSize(30, 60));
    std::ifstream again(folder + "a.png", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), original);
    EXPECT_NE(outcome.output.find("Rotate right 3 object(s):"), std::string::npos)
        << outcome.output;
}

TEST_F(ImageViewerProgram, ResizeDialogRunsOnOkAndStoresOnlyThen) {
    // Cancel: nothing written, nothing stored.
    auto outcome = RunWithSteps("click po_selectall; click po_im_modify; "
                                "set FormImgRes/SpinEditW=20; click ButtonPanelImgResCancel; close",
                                {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // Values 1 and 2 are the width and height of the resize dialog. They still read 1024 and 768,
    // although 20 was typed before Cancel.
    EXPECT_EQ(ImageEditingValues(user.ConfFile()),
              (std::vector<std::string>{"1", "1024", "768", "0", "1", "0", "90", "10", "10", "10",
                                        "10", "1"}));
    // Three entries are the three original pictures, so no copy was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

    // OK: the first marked picture (40 x 30) sets the aspect; 20 wide gives 20 x 15 copies.
    outcome =
        RunWithSteps("click po_selectall; click po_im_modify; "
                     "set FormImgRes/SpinEditW=20; click ButtonPanelImgResOK; click bno; close",
                     {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(QImage(QString::fromStdString(folder + "a - 1.png")).size(), QSize(20, 15));
    // By its own aspect b.png, 50 x 30, would become 20 x 12; 20 x 15 shows that the size worked
    // out from the first picture is used for the others too.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "b - 1.png")).size(), QSize(20, 15));
    const std::vector<std::string> stored = ImageEditingValues(user.ConfFile());
    // This has to stop the test on a short entry, since the lines below index into the vector.
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_EQ(stored[1], "20");
    EXPECT_EQ(stored[2], "15");
}

TEST_F(ImageViewerProgram, CropDialogCropsInPlaceOnYes) {
    auto outcome = RunWithSteps("click po_selectall; click po_im_crop; "
                                "click ButtonPanelImgCropOK; click byes; close",
                                {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // The margins start at 10 percent on each side: 40 loses 4 + 4 and 30 loses 3 + 3, leaving 32
    // x 24. Taken as pixels they would leave 20 x 10.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "a.png")).size(), QSize(32, 24));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

// Margins that leave nothing of a picture leave it as it is, and the end of the batch names it.
TEST_F(ImageViewerProgram, CropMarginsThatMeetNameThePicturesTheyLeaveAlone) {
    struct Case {
        const char* what;
        std::string margins;
        std::vector<std::string> skipped;
        QSize bSize; // b.png is 50 x 30
    };
    // Both cases work on the same folder, so their order matters: the first changes no picture,
    // while the second crops b.png and c.png in place. Its 20 + 25 pixels use up the 40 of a.png
    // but leave 5 of the 50 of b.png and 15 of the 60 of c.png.
    const Case cases[] = {
        {"left and right 50 %",
         "set FormImgCrop/SpinEditL=50; set FormImgCrop/SpinEditR=50; ",
         {"a.png", "b.png", "c.png"},
         QSize(50, 30)},
        {"45 pixels of the width",
         "set FormImgCrop/CheckBoxPercent=0; set FormImgCrop/SpinEditT=0; "
         "set FormImgCrop/SpinEditB=0; set FormImgCrop/SpinEditR=25; "
         "set FormImgCrop/SpinEditL=20; ",
         {"a.png"},
         QSize(5, 30)},
    };
    for (const Case& c : cases) {
        // The message box comes at the end of the batch, so waiting for it also keeps the close
        // step from stopping the batch early.
        auto outcome = RunWithSteps(
            "click po_selectall; click po_im_crop; " + c.margins +
                "click ButtonPanelImgCropOK; click byes; waitfor FormDlg/bok; click bok; close",
            {"-ext2open", folder});
        ASSERT_EQ(outcome.exitCode, 0) << c.what << outcome.output;
        const size_t told = outcome.output.find("dialog: Warning: Crop: the margins leave nothing");
        ASSERT_NE(told, std::string::npos) << c.what << outcome.output;
        // The message is cut at its line end, so that names printed later do not count. Without a
        // line end the length is still huge and substr stops at the end of the output.
        const std::string message =
            outcome.output.substr(told, outcome.output.find('\n', told) - told);
        // The check works both ways: a picture left alone must be named with its full path, and
        // one that was cropped must not be.
        for (const char* name : {"a.png", "b.png", "c.png"})
            EXPECT_EQ(message.find(folder + name) != std::string::npos,
                      std::find(c.skipped.begin(), c.skipped.end(), name) != c.skipped.end())
                << c.what << ": " << name << " in " << message;
        EXPECT_EQ(QImage(QString::fromStdString(folder + "a.png")).size(), QSize(40, 30)) << c.what;
        EXPECT_EQ(QImage(QString::fromStdString(folder + "b.png")).size(), c.bSize) << c.what;
    }
}

} // namespace

} // namespace image_viewer_program_tests
