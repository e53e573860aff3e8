// The browser page's frame in the started program: what the tool bar and the context menu offer
// after a listing of a folder, a 7z archive and a Zstandard file, the stored look of the bars, and
// the bottom panel, all read back from the dump of its controls.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace browser_frame_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// The conf.txt line valueLine after the occurrence-th header line that equals header.
std::string WithNthConfValue(const std::string& conf, const std::string& header, int occurrence,
                             const std::string& value, size_t valueLine = 1) {
    // Works on whole lines: the header must equal a line exactly, and the value replaced lies
    // valueLine lines below it. With the default 1, a header at index 20 has its value at index
    // 21.
    std::vector<std::string> lines = Split(conf, '\n');
    int seen = 0;
    // The bound keeps the value line inside the vector, so a header with no line left for its
    // value is not considered. The counter rises only on equal lines, because && skips the right
    // side otherwise.
    for (size_t i = 0; i + valueLine < lines.size(); ++i)
        if (lines[i] == header && ++seen == occurrence) {
            lines[i + valueLine] = value;
            std::string out;
            for (const std::string& line : lines)
                out += line + "\n";
            return out;
        }
    // A non-fatal failure: the test is marked as failed, yet the caller goes on with the unchanged
    // text.
    ADD_FAILURE() << "no header " << header << " #" << occurrence;
    return conf;
}

void WriteConf(const ScratchUser& user, const std::string& conf) {
    // Opening truncates the old file, so conf must be the complete text. The temporary stream is
    // closed at the end of the statement, before a program is started on the file.
    std::ofstream(user.ConfFile(), std::ios::binary) << conf;
}

// Gives the fields of a control's dump line by position: 1 is visible, 2 enabled, 5 the top and 7
// the height. The tests also read 8 and 9 as texts and 10 as a flag.
struct Dumped {
    std::string dump;
    std::vector<std::string> Line(const std::string& name) const {
        auto line = DumpLine(dump, name);
        EXPECT_EQ(line.size(), 11u) << name << " is not in the dump";
        // A control that is not in the dump has already failed the check above; padding with empty
        // fields keeps the indexing below in range, and the control then reads as neither visible
        // nor enabled.
        if (line.size() < 11) line.resize(11);
        return line;
    }
    bool Visible(const std::string& name) const { return Line(name)[1] == "1"; }
    bool Enabled(const std::string& name) const { return Line(name)[2] == "1"; }
    // The leading zero turns an empty field into 0 where stoi would throw, and leaves a number as
    // it is: "074" is read as decimal 74.
    int Y(const std::string& name) const { return std::stoi("0" + Line(name)[5]); }
    int Height(const std::string& name) const { return std::stoi("0" + Line(name)[7]); }
};

// The dump once the start with its listing is done: a step on a control of the main window waits
// for that.
Dumped StartAndDump(const ScratchUser& user, std::vector<std::string> arguments = {}) {
    const std::string file = user.root().path() + "dump.txt";
    // Tests start the program several times with the same dump path. Without the removal, a run
    // that wrote nothing would be judged by the dump of the run before.
    fs::remove(file);
    auto outcome =
        RunProgramWith("click ListViewBrowser; dump " + file + "; close", std::move(arguments));
    // Must be EXPECT: ASSERT returns without a value and does not compile in a function that
    // returns one.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    return {ReadText(file)};
}

TEST(BrowserFrameProgram, CommandsFollowTheListingsBackend) {
    ScratchUser user;
    const std::string folder = user.root().path() + "items/";
    fs::create_directories(folder + "sub");
    std::ofstream(folder + "a.txt") << "some text\n";

    // The same start is made on three kinds of target, and each dump is compared with what that
    // kind allows. The folder has both a file and a subfolder to list.
    const Dumped onFolder = StartAndDump(user, {"-ext2open", folder});
    EXPECT_TRUE(onFolder.Enabled("ButtonUn7zaTest"));
    EXPECT_EQ(onFolder.Line("ButtonUn7zaAdd")[9],
              "Add selected files and folders to archive's layout");
    EXPECT_TRUE(onFolder.Visible("po_newfolder"));
    EXPECT_TRUE(onFolder.Visible("po_copy"));

    const std::string seven = user.root().path() + "s.7z";
    // Needs 7zz on the search path, as zstd is needed further down. The exit code is asserted
    // first, so a missing tool is not mistaken for a wrong tool bar.
    auto made = platform::RunAndCapture({"7zz", "a", "-bd", seven, folder + "a.txt"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Dumped on7z = StartAndDump(user, {"-ext2open", seven});
    // Inside the 7z archive, new folder, move and rename stay on offer, while the copy, cut and
    // paste entries disappear.
    for (const char* name : {"po_newfolder", "po_moveto", "po_rename"})
        EXPECT_TRUE(on7z.Visible(name)) << name;
    for (const char* name : {"po_copy", "po_cut", "po_paste"})
        EXPECT_FALSE(on7z.Visible(name)) << name;
    EXPECT_EQ(on7z.Line("ButtonOpenWith")[8], "Preview with...");

    const std::string zst = user.root().path() + "f.zst";
    made = platform::RunAndCapture({"zstd", "-q", folder + "a.txt", "-o", zst});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Dumped onZst = StartAndDump(user, {"-ext2open", zst});
    // A lone compressed file can still be tested and previewed, but nothing can be added to it or
    // deleted from it.
    EXPECT_TRUE(onZst.Enabled("ButtonUn7zaTest"));
    EXPECT_FALSE(onZst.Enabled("ButtonDelete"));
    EXPECT_FALSE(onZst.Enabled("ButtonUn7zaAdd"));
    EXPECT_TRUE(onZst.Visible("MenuItemOpen_preview"));
    EXPECT_TRUE(onZst.Visible("po_filetools"));
    EXPECT_FALSE(onZst.Visible("po_split"));
    EXPECT_FALSE(onZst.Visible("po_join"));
}

TEST(BrowserFrameProgram, ToolbarHeightFollowsTheZoom) {
    ScratchUser user;
    FirstRun(user);
    // The edits below need headers that are already in conf.txt, so the text is read only after
    // the first run.
    std::string conf = ReadText(user.ConfFile());
    conf = WithNthConfValue(conf, "[toolbar style]", 1, "1");
    conf = WithNthConfValue(conf, "[toolbar]", 1, "0");
    WriteConf(user, conf);
    EXPECT_EQ(StartAndDump(user).Height("PanelBarOpen"), 74);

    // Read again rather than reusing conf, because the run in between may have written the file.
    std::vector<std::string> lines = Split(ReadText(user.ConfFile()), '\n');
    ASSERT_GT(lines.size(), 9u);
    // Addressed by position, not by header, so a line added to the file above this one would shift
    // the target.
    lines[9] = "125"; // the theme block's zoom
    std::string zoomed;
    for (const std::string& line : lines)
        zoomed += line + "\n";
    WriteConf(user, zoomed);
    // The bar is not scaled as a whole: 74 times 1.25 would be 92.5, not 90.
    EXPECT_EQ(StartAndDump(user).Height("PanelBarOpen"), 90);
}

TEST(BrowserFrameProgram, CompactFileToolbarShowsItsButtonsInTheAddressBar) {
    ScratchUser user;
    FirstRun(user);
    std::string conf = ReadText(user.ConfFile());
    conf = WithNthConfValue(conf, "[toolbar style]", 1, "4");
    // The header "[toolbar]" occurs more than once, so the occurrence number picks the block: the
    // first gets 7, the second 2. Each call works on the result of the one before.
    conf = WithNthConfValue(conf, "[toolbar]", 1, "7");
    conf = WithNthConfValue(conf, "[toolbar]", 2, "2");
    WriteConf(user, conf);
    const Dumped shown = StartAndDump(user);
    EXPECT_FALSE(shown.Visible("PanelBarOpen"));
    for (const char* name :
         {"ImageFlatdup", "ImageFlatfolder", "ImageFlatren", "ImageFlattestmore"})
        EXPECT_TRUE(shown.Visible(name)) << name;
    // For this menu entry field 10 is read instead of the visible flag.
    EXPECT_EQ(shown.Line("pmmoreadd")[10], "0") << "pmmoreadd is offered";
    for (const char* name : {"ImageFlatadd", "ImageFlatconvert", "ImageFlatext",
                             "ImageFlattransform", "ImageFlatcrop"})
        EXPECT_FALSE(shown.Visible(name)) << name;
}

} // namespace

} // namespace browser_frame_program_tests
