#include "AppTestSupport.h"
#include "app/archive/ArchiveJobRun.h"
#include "app/archive/CompressionSettingsCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/MainMenu.h"
#include "app/jobpages/JobListPages.h"
#include "app/window/MainPages.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/TreeSnapshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace compression_settings_window_tests {

namespace {

namespace fs = std::filesystem;
using Outcome = CompressionSettingsReadResult::Outcome;

using testing_support::ReadWholeFile;

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Puts the line end after the last line too, unlike a file saved by the page; an empty list gives
// a file of zero bytes.
void WriteLines(const std::string& path, const std::vector<std::string>& lines,
                const char* end = "\n") {
    // Binary mode keeps the given line ends byte for byte.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << end;
}

// The archive page of the real window, with settings files in a scratch folder.
class CompressionSettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // form without checking it again.
        ASSERT_TRUE(form);
        dir = user.root().path() + "settings/";
        fs::create_directories(dir);
        form->state.settings.TaskWindowKeepOpenMode = 4;
        SetMainPage(*form, "archive");
    }

    OptionControls& Controls() { return form->state.options.controls; }

    // A file written from the page as it stands.
    std::vector<std::string> Saved(const std::string& name) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns the lines.
        EXPECT_TRUE(WriteArchivePageSettings(*form, dir + name));
        return Lines(dir + name);
    }

    // The saved lines with line 4 (the date) left out.
    std::vector<std::string> SavedWithoutDate(const std::string& name) {
        std::vector<std::string> lines = Saved(name);
        // The line is emptied, not erased, so that the later lines keep their numbers and two
        // saves can still be compared whole.
        if (lines.size() > 3) lines[3].clear();
        return lines;
    }

    // A file saved from the page with some lines replaced (1-based).
    std::string Edited(const std::string& name, const std::map<int, std::string>& values,
                       size_t keep = kCompressionSettingsLineCount) {
        // The base is the page at this moment, so earlier loads and control changes in the same
        // test show up in the lines that aren't replaced.
        std::vector<std::string> lines = Saved(name);
        // The numbers must lie between 1 and the saved line count, as nothing checks the index:
        // {74, "5"} writes to lines[73].
        for (const auto& [number, text] : values)
            lines[static_cast<size_t>(number - 1)] = text;
        lines.resize(keep);
        WriteLines(dir + name, lines);
        return dir + name;
    }

    // Declared before the form, so it is destroyed after it: members are torn down in reverse
    // order.
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
};

TEST_F(CompressionSettingsWindowTest, SavedFileRestoresThePageAndSavesAgainTheSame) {
    OptionControls& c = Controls();
    c.UserSetIndex("cbType", c.IndexOf("cbType", "ZIP"));
    c.SetChecked("CheckBoxsni", true);
    c.SetText("Edit7zOpt", "-mtc=on");
    c.SetValue("seRARrr", 7);
    c.SetIndex("cbRARlastmodtime", 2);
    c.SetChecked("CheckBoxDate", true);
    const std::string zip = dir + "F1.txt";
    ASSERT_TRUE(WriteArchivePageSettings(*form, zip));

    const std::string content = ReadWholeFile(zip);
    const std::vector<std::string> lines = Lines(zip);
    // Fatal on a wrong count, since the checks below index up to lines[164].
    ASSERT_EQ(lines.size(), 224u);
    // A UTF-8 byte-order mark would take up exactly these three bytes.
    EXPECT_EQ(content.substr(0, 3), "TES"); // no byte-order mark
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_NE(content.back(), '\n'); // no empty line after line 224
    EXPECT_EQ(lines[3].rfind("ZIP ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[7], "ZIP");
    EXPECT_EQ(lines[8], "15");
    EXPECT_EQ(lines[67], "-mtc=on");
    EXPECT_EQ(lines[68], "Include NT secutity info (WIM)");
    EXPECT_EQ(lines[69], "1");
    EXPECT_EQ(lines[138], "0");
    EXPECT_EQ(lines[164], "7");

    // Another state, then the file back: every stored control as it was.
    const std::vector<std::string> before = SavedWithoutDate("before.txt");
    // Each of the six controls set at the top gets a different value here, so the file has
    // something to restore in all of them.
    c.UserSetIndex("cbType", c.IndexOf("cbType", "7Z"));
    c.SetChecked("CheckBoxsni", false);
    c.SetText("Edit7zOpt", "");
    c.SetValue("seRARrr", 3);
    c.SetIndex("cbRARlastmodtime", 0);
    c.SetChecked("CheckBoxDate", false);
    // Without this check the last comparison could pass even if the load did nothing.
    ASSERT_NE(SavedWithoutDate("other.txt"), before);
    EXPECT_EQ(ReadArchivePageSettings(*form, zip, false).outcome, Outcome::Applied);
    EXPECT_EQ(c.ItemText("cbType"), "ZIP");
    EXPECT_EQ(form->archive->cbType->currentText(), "ZIP"); // the window shows it
    EXPECT_EQ(SavedWithoutDate("F2.txt"), before);
}

TEST_F(CompressionSettingsWindowTest, FilesThatAreNoSettingsChangeNothing) {
    const std::vector<std::string> before = SavedWithoutDate("before.txt");
    // These lines form a loadable file: the CR LF case below applies them, so a rejection in the
    // loop comes from the edit alone.
    std::vector<std::string> lines = Saved("seven.txt");
    lines[8] = "15"; // ZIP, so that an applied file would show
    const struct {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
    } cases[] = {
        {"bom", [](auto& l) { l[0] = "\xEF\xBB\xBF" + l[0]; }},
        {"lower case", [](auto& l) { l[0] = "tessaro custom compression settings"; }},
        {"line 6", [](auto& l) { l[5] = "GENERAL"; }},
        {"empty", [](auto& l) { l.clear(); }},
    };
    for (const auto& entry : cases) {
        // Edits a fresh copy each time, so that one case's damage doesn't carry over into the
        // next.
        std::vector<std::string> edited = lines;
        entry.edit(edited);
        WriteLines(dir + "bad.txt", edited);
        EXPECT_EQ(ReadArchivePageSettings(*form, dir + "bad.txt", false).outcome, Outcome::Rejected)
            << entry.name;
        // Comparing a full save catches a file that is reported as rejected but has already
        // altered some control.
        EXPECT_EQ(SavedWithoutDate("after.txt"), before) << entry.name;
    }
    EXPECT_EQ(ReadArchivePageSettings(*form, dir + "missing.txt", false).outcome,
              Outcome::Rejected);
    // CR LF line ends read like LF, extra lines after 224 are never read.
    lines.push_back("garbage");
    WriteLines(dir + "crlf.txt", lines, "\r\n");
    EXPECT_EQ(ReadArchivePageSettings(*form, dir + "crlf.txt", false).outcome, Outcome::Applied);
    EXPECT_EQ(Controls().ItemText("cbType"), "ZIP");
}

TEST_F(CompressionSettingsWindowTest, SingleLineRules) {
    OptionControls& c = Controls();
    // A file cut after line 140: the flags up to the first index line are cleared, and the
    // empty line 155 stops the load with the RAR dictionary as it was.
    for (const char* flag : {"CheckBoxstl", "CheckBoxBrotli", "CheckBoxZstd", "cbRAR5"})
        c.SetChecked(flag, true);
    c.SetIndex("comboRARdict", 3);
    const std::string cut = Edited("cut.txt", {}, 140);
    const CompressionSettingsReadResult result = ReadArchivePageSettings(*form, cut, false);
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_EQ(result.stopLine, 155);
    // A stopped load isn't undone: what was read before the stop line stays applied, here the
    // cleared flags.
    for (const char* flag : {"CheckBoxstl", "CheckBoxBrotli", "CheckBoxZstd", "cbRAR", "cbRAR5"})
        EXPECT_FALSE(c.Checked(flag)) << flag;
    EXPECT_EQ(c.Index("comboRARdict"), 3);

    // Line 74 beyond the offered ciphers selects AES256; line 11 beyond the levels keeps the level.
    c.SetIndex("ComboBox7zalgo", 0);
    const int level = c.Index("cbLevel");
    // With no level selected the later comparison would be -1 against -1 and prove nothing.
    ASSERT_GE(level, 0);
    ASSERT_EQ(
        ReadArchivePageSettings(*form, Edited("algo.txt", {{74, "5"}, {11, "99"}}), false).outcome,
        Outcome::Applied);
    EXPECT_EQ(c.ItemText("ComboBox7zalgo"), "AES256");
    EXPECT_EQ(c.Index("cbLevel"), level);

    // A radio group beyond its items, or a word where a number belongs, stops the load.
    for (const auto& [line, text] :
         std::vector<std::pair<int, std::string>>{{103, "7"}, {16, "many"}, {139, "yes"}}) {
        // Each file is saved anew from the page with one bad line, so the stop line must be
        // exactly that line. For {139, "yes"} the lines before 139 have to load without a stop.
        const auto stopped =
            ReadArchivePageSettings(*form, Edited("stop.txt", {{line, text}}), false);
        EXPECT_EQ(stopped.outcome, Outcome::Stopped) << line;
        EXPECT_EQ(stopped.stopLine, line);
    }
}

TEST_F(CompressionSettingsWindowTest, LoadedForConversionOrWithTarBefore) {
    OptionControls& c = Controls();
    const std::string file = Edited("convert.txt", {{19, "0"}, {21, "1"}, {23, "0"}, {35, "0"}});
    EXPECT_EQ(ReadArchivePageSettings(*form, file, true).outcome, Outcome::Applied);
    EXPECT_TRUE(c.Checked("CheckBoxSeparate"));
    EXPECT_TRUE(c.Checked("CheckBoxConvert"));
    EXPECT_FALSE(c.Checked("CheckBoxSameArc"));
    // The control state and the visible widget are checked separately, as either could be updated
    // without the other.
    EXPECT_TRUE(form->archive->CheckBoxConvert->isChecked());
    EXPECT_FALSE(c.Hidden("CheckBoxConvertPW"));

    // Loaded normally with TAR before: the separate box shows line 19 but cannot be changed.
    c.UserSetIndex("cbType", c.IndexOf("cbType", "XZ"));
    const std::string tar = Edited("tar.txt", {{19, "1"}, {21, "0"}, {23, "0"}, {35, "1"}});
    EXPECT_EQ(ReadArchivePageSettings(*form, tar, false).outcome, Outcome::Applied);
    EXPECT_TRUE(c.Checked("CheckBoxTarBefore"));
    EXPECT_TRUE(c.Checked("CheckBoxSeparate"));
    EXPECT_FALSE(c.Enabled("CheckBoxSeparate"));
}

TEST_F(CompressionSettingsWindowTest, PasswordRequestOpensThePasswordWindow) {
    for (const char* request : {"0", "2", "1"}) {
        const std::string file = Edited("pw.txt", {{139, request}});
        // Other values open nothing: a window would wait here without an answer.
        if (std::string(request) != "1") {
            EXPECT_EQ(ReadArchivePageSettings(*form, file, false).outcome, Outcome::Applied);
            continue;
        }
        std::string opened;
        // Must be set up before the load, because the modal window holds up the call until
        // something closes it.
        testing_support::WhenModalOpens([&opened](QWidget* modal) {
            opened = modal->objectName().toStdString();
            testing_support::ClickButton(modal, "ButtonPanelPWCancel");
        });
        ReadArchivePageSettings(*form, file, false);
        // Stays empty if no window opened, so this also fails when the request is ignored.
        EXPECT_EQ(opened, "FormPW");
    }
}

// Runs three files against one queued input: a cut one, one that needs a confirmation, and a
// complete one. Whether a job ran is read from the disk, by the archive or by a marker file.
TEST_F(CompressionSettingsWindowTest, ImmediateRunStartsNothingUnlessWholeAndConfirmed) {
    form->state.settings.RunPresetImmediately = 1;
    const std::string input = dir + "input.txt";
    std::ofstream(input) << "data";
    AddPathsToAddList(*form, {input});
    std::string shown;
    // The button is captured by value because the handler runs after this lambda has returned; the
    // text goes into the shared string, which must outlive the handler.
    auto catchMessage = [&shown](const char* button) {
        testing_support::WhenModalOpens([&shown, button](QWidget* modal) {
            // Gathers the text of every label, so the checks don't depend on which one shows the
            // path.
            for (QLabel* label : modal->findChildren<QLabel*>())
                shown += label->text().toStdString() + "\n";
            testing_support::ClickButton(modal, button);
        });
    };

    // A cut file: reported, and no job.
    const std::string cut = Edited("cut.txt", {{9, "0"}}, 140);
    catchMessage("bok");
    LoadCompressionSettingsFile(*form, cut);
    EXPECT_NE(shown.find(cut), std::string::npos) << shown;
    // The same name that the complete file produces at the end, so its absence here means that no
    // archive was made.
    EXPECT_FALSE(fs::exists(dir + "input.7z"));

    // A file naming a program of its own: asked, and No starts nothing.
    const std::string marker = dir + "ran";
    const std::string tool = dir + "fake-archiver";
    // The script's only effect is to create the marker, which makes a run visible. The temporary
    // stream closes at the end of the statement, before the file could be executed; Linux refuses
    // to run a file that is still open for writing.
    std::ofstream(tool) << "#!/bin/sh\ntouch '" << marker << "'\n";
    fs::permissions(tool, fs::perms::owner_all);
    const std::string custom = Edited("custom.txt", {{8, "Custom"}, {9, "4"}, {93, tool}});
    // The handler appends, so text from the first message would otherwise remain in the string.
    shown.clear();
    catchMessage("bno");
    LoadCompressionSettingsFile(*form, custom);
    EXPECT_NE(shown.find(tool), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(form->state.jobLists.add.Empty(), false); // the page stays for the user

    // A plain 7Z file starts at once.
    const std::string seven = Edited("seven.txt", {{8, "7Z"}, {9, "0"}, {93, ""}, {97, ""}});
    // No answer is prepared for a message here, and the archive is looked for as soon as the call
    // returns.
    LoadCompressionSettingsFile(*form, seven);
    EXPECT_TRUE(fs::exists(dir + "input.7z"));
}

TEST_F(CompressionSettingsWindowTest, ShippedPresetsLoadTheirFormatAndLevel) {
    const struct {
        int number;
        const char* format;
        const char* level; // the level list's item, "" for none
    } presets[] = {
        {1, "*PAQ", ""},     {2, "7Z", "Ultra"},   {3, "7Z", "Maximum"},
        {4, "Custom", ""},   {5, "XZ", ""},        {6, "7Z", "Fast"},
        {7, "GZip", ""},     {8, "ZIP", "Normal"}, {9, "7Z", "Fastest"},
        {10, "ZIP", "Fast"}, {11, "7Z", ""},       {12, "Zstd", ""},
        {13, "7Z", ""},      {14, "ZIP", ""},      {15, "Self-extracting 7Z", ""},
        {16, "KIV", ""},
    };
    OptionControls& c = Controls();
    const std::string folder = form->state.folders.ShareFolder + "presets/";
    // The format is matched as part of the type's text, so "PAQ" style fragments suffice, while a
    // level must match its item exactly.
    for (const auto& preset : presets) {
        const std::string path = folder + std::to_string(preset.number) + ".txt";
        const std::string content = ReadWholeFile(path);
        ASSERT_EQ(Lines(path).size(), 224u) << path;
        EXPECT_EQ(content.rfind("TESSARO CUSTOM COMPRESSION SETTINGS\n", 0), 0u) << path;
        EXPECT_EQ(Lines(path)[3], std::to_string(preset.number));
        if (Lines(path)[138] == "1") // the password is asked
            testing_support::WhenModalOpens(
                [](QWidget* modal) { testing_support::ClickButton(modal, "ButtonPanelPWCancel"); });
        EXPECT_EQ(ReadArchivePageSettings(*form, path, false).outcome, Outcome::Applied) << path;
        // Lets queued events run before the controls are read and the next preset is loaded.
        QApplication::processEvents();
        EXPECT_EQ(c.ItemText("cbType").find(preset.format) != std::string::npos, true)
            << preset.number << " " << c.ItemText("cbType");
        // Tests the first character, so presets with "" skip the level check.
        if (*preset.level) {
            EXPECT_EQ(c.ItemText("ComboBox7zLevel"), preset.level) << preset.number;
        }
    }
}

TEST_F(CompressionSettingsWindowTest, PresetThreeMakesAnArchiveThatTests) {
    const std::string input = dir + "input/";
    fs::create_directories(input);
    std::ofstream(input + "a.txt") << std::string(5000, 'a');
    AddPathsToAddList(*form, {input});
    LoadPreset(*form, "3.txt");
    StartArchiveTask(*form);
    const std::string archive = dir + "input.7z";
    ASSERT_TRUE(fs::exists(archive));
    // 7-Zip's t command reads the archive through and checks its contents; exit code 0 means that
    // no error was found.
    EXPECT_EQ(platform::RunAndCapture({"7zz", "t", archive}).exitCode, 0);
}

TEST_F(CompressionSettingsWindowTest, PresetCaptionsFollowTheFilesNames) {
    auto caption = [this](const char* item) {
        return form->menus->Item(item)->text().toStdString();
    };
    EXPECT_EQ(caption("mprofilenormal7z"), "High compression, 7Z");
    EXPECT_EQ(caption("mprofiletarxz"), "High compression, TAR.XZ");
    EXPECT_EQ(caption("mprofileencrypt7z"), "Protect with password, 7Z");
    EXPECT_EQ(caption("mprofilekivenc"), "Protect with password, KIV");

    // Works on a copy, since the next steps overwrite and delete presets.
    const std::string share = user.root().path() + "share/";
    fs::create_directories(share + "presets");
    fs::copy(form->state.folders.ShareFolder + "presets", share + "presets",
             fs::copy_options::recursive);
    fs::copy_file(share + "presets/3.txt", share + "presets/5.txt",
                  fs::copy_options::overwrite_existing);
    fs::remove(share + "presets/7.txt");
    form->state.folders.ShareFolder = share;
    LoadPresetNames(*form);
    EXPECT_EQ(caption("mprofiletarxz"), "3");
    EXPECT_EQ(caption("mprofiletargz"), "");
    EXPECT_EQ(caption("mprofilenormal7z"), "High compression, 7Z");
}

TEST(CompressionSettingsProgram, SaveAndLoadFromTheMenuThroughTestSteps) {
    app_test::ScratchUser user;
    const std::string dir = user.root().path();
    const std::string first = dir + "F1.txt", second = dir + "F2.txt";
    // The steps reach the child process through the environment. The variable is removed
    // afterwards so that programs started later don't inherit the script.
    auto run = [](const std::string& steps) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
        auto outcome = platform::RunAndCapture({app_test::BuildProgramFolder() + "tessaro"});
        ::unsetenv("TESSARO_TEST_STEPS");
        return outcome;
    };
    // Type 15 is ZIP. The second run starts from type 0, so only the load can bring the ZIP values
    // into the second file.
    auto saved =
        run("page archive; set cbType=15; file " + first + "; click msavecompsettings; close");
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 224u);
    EXPECT_EQ(lines[68], "Include NT secutity info (WIM)");
    EXPECT_EQ(lines[138], "0");
    EXPECT_TRUE(fs::is_directory(user.ConfFolder() + "Compression settings"));

    // Loaded in a fresh start with another format, then saved again: the same file but the date.
    auto again =
        run("page archive; set cbType=0; file " + first + "; click mloadcompsettings; file " +
            second + "; click msavecompsettings; close");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    std::vector<std::string> other = Lines(second);
    ASSERT_EQ(other.size(), 224u);
    lines[3].clear();
    other[3].clear();
    EXPECT_EQ(other, lines);
}

// A save before the archive page ever showed writes what the page would show; loading that file
// and saving again gives the same file.
TEST(CompressionSettingsProgram, SaveBeforeThePageShowedWritesThePagesValues) {
    app_test::ScratchUser user;
    const std::string dir = user.root().path();
    auto run = [](const std::string& steps) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
        auto outcome = platform::RunAndCapture({app_test::BuildProgramFolder() + "tessaro"});
        ::unsetenv("TESSARO_TEST_STEPS");
        return outcome;
    };
    auto withoutDate = [](const std::string& path) {
        std::vector<std::string> lines = Lines(path);
        if (lines.size() > 3) lines[3].clear();
        return lines;
    };
    const std::string unshown = dir + "unshown.txt", shown = dir + "shown.txt",
                      again = dir + "again.txt";
    // The order matters: the third run loads the file that the first one wrote. The first and
    // third wait for the main window without opening the archive page.
    for (const std::string& steps :
         {"waitfor Formkivch; file " + unshown + "; click msavecompsettings; close",
          "page archive; file " + shown + "; click msavecompsettings; close",
          "waitfor Formkivch; file " + unshown + "; click mloadcompsettings; file " + again +
              "; click msavecompsettings; close"}) {
        auto outcome = run(steps);
        ASSERT_EQ(outcome.exitCode, 0) << steps << "\n" << outcome.output;
    }
    const std::vector<std::string> lines = withoutDate(unshown);
    ASSERT_EQ(lines.size(), 224u);
    // Numbers count from 1, hence the subtraction. A Qt combo box reports -1 when nothing is
    // selected, which is what an unfilled list would leave in these lines.
    for (size_t number : {11u, 48u, 50u, 52u, 56u})
        EXPECT_NE(lines[number - 1], "-1") << "line " << number;
    EXPECT_EQ(lines, withoutDate(shown));
    EXPECT_EQ(withoutDate(again), lines);
}

} // namespace

} // namespace compression_settings_window_tests
