/*
 * Checks that the configuration text is composed, parsed and saved without losing or moving a
 * value. Most tests compose text from a settings object, parse it into another one that holds
 * defaults, and compare the two or compose again and compare the bytes. Entries are found by line
 * position, so the expected tables pin line numbers as well as contents. Composing, parsing and
 * setting defaults all report to the recording hooks of the fixture, where some tests look for
 * calls.
 */
#include "config/ConfTestSupport.h"

#include <csignal>
#include <sys/resource.h>

namespace conf_file_tests {

using conf_test::ConfLines;
using conf_test::ConfTest;
using conf_test::JoinLines;
using conf_test::ReadRegularFileText;
using conf_test::WithLine;

namespace {

// Gives every value of the model its own non-default value, one the reader keeps as it is.
class DistinctValues : public ConfEntryVisitor {
public:
    // The folder must exist when the text is parsed, because the reader drops desktop and
    // extraction paths that name no existing folder.
    explicit DistinctValues(std::string folder) : folder_(std::move(folder)) {}

protected:
    void OnEntry(const char*) override {}
    void OnByte(uint8_t& value, Action action) override {
        // Counts before the action is looked at, so entries with a forced value still use up a
        // number and the later values do not depend on them.
        ++n_;
        if (action == Action::TarPipe || action == Action::UntarPipe)
            value = 0; // never survive a read
        else if (action == Action::ArchiveCreationAction)
            value = 3; // the list has five items
        else
            value = static_cast<uint8_t>((n_ * 37 + 11) % 256);
    }
    void OnInt(int32_t& value, Action action) override {
        ++n_;
        // Odd numbers turn negative: number 1 gives -1007 and number 2 gives 2007. NativeDragDrop
        // is held at 0 because the reader does not keep an arbitrary number there; it turns 7 into
        // 1.
        value = action == Action::NativeDragDrop ? 0 : (n_ % 2 ? -1 : 1) * (n_ * 1000 + 7);
    }
    // Alternates, so number 1 gives false and number 2 gives true. Flags next to each other
    // therefore differ, and swapping them would show.
    void OnFlag(bool& value, Action) override { value = ++n_ % 2 == 0; }
    void OnFlagByte(uint8_t& value) override { value = 1; }
    void OnText(std::string& value, Action action) override {
        ++n_;
        if (action == Action::DesktopPath || action == Action::LastExtractPath)
            value = folder_; // must name an existing folder
        else
            value = "[value " + std::to_string(n_) + "] \xC3\xBC";
    }
    // Left alone, since the writer puts its own check text on this line whatever the model holds.
    void OnCheckValue(std::string&) override {}
    void OnUnused() override {}

private:
    std::string folder_;
    int n_ = 0;
};

} // namespace

TEST_F(ConfTest, DefaultsGiveTheFileLineByLine) {
    std::string text = Compose();
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    ASSERT_EQ(text.rfind(kUtf8Bom, 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // No empty line after the last entry; the end line follows its value.
    EXPECT_EQ(text.substr(text.size() - 20), "0\n[end of settings]\n");

    std::vector<std::string> lines = ConfLines(text);
    // 864 lines of settings and headers, then the end line. Stopping here on a wrong count keeps
    // the indexing below within the list.
    ASSERT_EQ(lines.size(), 865u);
    size_t headers = 0;
    for (size_t i = 12; i < 864; ++i)
        if (!lines[i].empty() && lines[i].front() == '[') ++headers;
    EXPECT_EQ(headers, 243u);

    const std::pair<size_t, std::string> expected[] = {
        {1, "themes/main-embedded/theme.txt"},
        {2, "themes/main-embedded/"},
        {13, "[language]"},
        {14, "default.txt"},
        {15, ""},
        {16, "[reporting: 0 always keep open task window for inspection of logs, 1 keep open only "
             "for errors, list, test, auto-test operations, 2 keep open only for errors, list, "
             "test operations (default), 3 keep open only for errors, list, 4 never keep open for "
             "inspection]"},
        {17, "2"},
        {29, "Computer's root"},
        {76, "[icons rendering interpolation style: 0 native (default) 1 sharp 2 soft"},
        {86, "1"},
        {87, ""},
        {94, ""},
        {106, "1"},
        {129, "1"},
        {130, "0"},
        {141, "1"},
        {147, "[default 7z compression method]"},
        {148, "LZMA2"},
        {188, "13"},
        {209, desktop_},
        {211, "[UNUSED]"},
        {212, ""},
        {232, "[configuration check]"},
        {233, "Tessaro"},
        {234, ""},
        {235, "[browser's style and settings]"},
        {239, "240"},
        {244, "60"},
        {282, "[toolbar]"},
        {323, "[UNUSED]"},
        {376, "[toolbar]"},
        {436, "[remove redundant intermediate directory (a single directory in output root) on "
              "\"Extract to new folder\" operations]"},
        {582, "[RAR5 dictionary size"},
        {629, "1252"},
        {678, "100"},
        {762, "[UNUSED]"},
        {769, "7z"},
        {814, "appref-ms application bat chm cmd com cpl diagcab exe gadget hta jar js jse lnk msc "
              "msi msp msu mst pif ps1 reg scf scr sct settingcontent-ms url vbe vbs website wsc "
              "wsf wsh xll"},
        {846, "[middle mouse button click action: 0 Up, 1 Back, 2 Rename, 3 Open in a new tab, 4 "
              "Open in a new window"},
        {863, "[encryption algorithm for 7Z 0 AES256 (default), 1 XChaCha20, 2 XChaCha20-Poly1305, "
              "3 AES+XChaCha20-Poly1305, 4 AES+XChaCha20+Ascon, 5 XChaCha20+AES+AEGIS; methods "
              "other than AES256 require a 7-Zip-zstd-crypto backend]"},
        {864, "0"},
    };
    for (const auto& [line, content] : expected)
        EXPECT_EQ(lines[line - 1], content) << line;
    // The writer writes the check text, not the model's "unchecked".
    EXPECT_EQ(settings_.ConfCheckValue, "unchecked");
}

TEST_F(ConfTest, DefaultsKeepTheRecentListsAndTakeTheMachineValues) {
    settings_.RecentArchives[0] = "/data/a.7z";
    settings_.RecentFolders[1] = "/data/";
    settings_.SearchHistory[2] = "*.txt";
    settings_.RecentCustomExecutables[0] = "/usr/bin/tool";
    settings_.KivLevel = 7;
    // The seven widths are nearly all different, so the result shows where each one goes. The
    // first five fill the first five columns, the next two columns become 0, the sixth width goes
    // to the tenth column, and the last one is used three times.
    SetDefaultSettings(settings_, {"/home/u/Desktop/", {200, 70, 71, 72, 150, 50, 90}}, hooks_);

    EXPECT_EQ(settings_.RecentArchives[0], "/data/a.7z");
    EXPECT_EQ(settings_.RecentFolders[1], "/data/");
    EXPECT_EQ(settings_.SearchHistory[2], "*.txt");
    // Unlike the three lists above, the custom executables are cleared by the defaults.
    EXPECT_EQ(settings_.RecentCustomExecutables[0], "");
    EXPECT_EQ(settings_.KivLevel, 1);
    EXPECT_EQ(settings_.DesktopPath, "/home/u/Desktop/");
    EXPECT_EQ(settings_.BrowserColumnWidths,
              (std::array<int32_t, 11>{200, 70, 71, 72, 150, 0, 0, 90, 90, 50, 90}));
    EXPECT_TRUE(hooks_.Called("SetKeyfileWindowSizeLimit 1"));
    EXPECT_TRUE(hooks_.Called("SetSevenZipSyntaxTag 0"));
}

TEST_F(ConfTest, FileReadAndWrittenAgainKeepsItsBytes) {
    // The defaults leave the last output folder empty; reading gives it the desktop folder.
    std::string defaults = DefaultText();
    ASSERT_EQ(Parse(defaults).status, ConfReadStatus::Complete);
    EXPECT_TRUE(ConfAccepted(settings_));
    std::string text = Compose();
    EXPECT_EQ(text, WithLine(defaults, 218, desktop_));

    // A fresh object, so a value the reader skipped cannot be hidden by what the first parse left
    // in settings_.
    Settings read;
    SetDefaultSettings(read, {desktop_}, hooks_);
    ConfReadContext context{hooks_, processOptions_};
    ASSERT_EQ(ParseConf(text, read, theme_, context, false).status, ConfReadStatus::Complete);
    EXPECT_EQ(ComposeConf(read, theme_, hooks_), text);
}

TEST_F(ConfTest, EveryValueSetBeforeWritingReadsBackEqual) {
    // A copy takes the distinct values while settings_ stays at its defaults. A value the reader
    // fails to store then keeps its default and shows up as a difference.
    Settings written = settings_;
    DistinctValues distinct(desktop_);
    VisitConfEntries(written, distinct);
    theme_.themePath = "themes/dark/theme.txt";
    std::string text = ComposeConf(written, theme_, hooks_);

    ThemeSettings readTheme;
    ConfReadContext context{hooks_, processOptions_};
    ConfReadResult result = ParseConf(text, settings_, readTheme, context, false);
    ASSERT_EQ(result.status, ConfReadStatus::Complete) << result.failedLine;
    EXPECT_TRUE(ConfAccepted(settings_));
    // Comparing the composed texts covers every entry the writer knows, with no need to list the
    // fields here.
    EXPECT_EQ(ComposeConf(settings_, readTheme, hooks_), text);

    // A few by name, including the ends of runs and negative numbers.
    EXPECT_EQ(readTheme.themePath, "themes/dark/theme.txt");
    EXPECT_EQ(settings_.LanguageName, written.LanguageName);
    EXPECT_EQ(settings_.RecentArchives, written.RecentArchives);
    EXPECT_EQ(settings_.FavouriteFormats, written.FavouriteFormats);
    EXPECT_EQ(settings_.ImageEditParams, written.ImageEditParams);
    EXPECT_EQ(settings_.BrowserColumnWidths, written.BrowserColumnWidths);
    EXPECT_EQ(settings_.ShowColumn, written.ShowColumn);
    EXPECT_EQ(settings_.WindowLeft, written.WindowLeft);
    EXPECT_EQ(settings_.SevenZipCipher, written.SevenZipCipher);
    EXPECT_EQ(settings_.RunConfirmExtensions, written.RunConfirmExtensions);
    // Makes sure that a negative number really took part. The signs depend on the visiting order,
    // so inserting an entry can flip them.
    EXPECT_LT(std::min({settings_.WindowLeft, settings_.WindowTop, settings_.SevenZipCipher}), 0);
    // What reading copies for the rest of the program.
    EXPECT_EQ(processOptions_.startMode, written.ProcessModeSetting);
    EXPECT_EQ(processOptions_.logFlag, written.KeepTaskLog);
    EXPECT_EQ(processOptions_.metacharacterMode, written.MetacharacterMode);
    EXPECT_EQ(settings_.ConsoleInterfaceModeActive, written.ConsoleInterfaceMode);
    EXPECT_EQ(settings_.ToolbarModeActive, written.ToolbarMode);
    EXPECT_EQ(settings_.RemoteVolumeInfoActive, written.RemoteVolumeInfo);
}

TEST_F(ConfTest, CrLfLinesAndAMissingByteOrderMarkReadTheSame) {
    Settings written = settings_;
    DistinctValues distinct(desktop_);
    VisitConfEntries(written, distinct);
    std::string text = ComposeConf(written, theme_, hooks_);

    std::string crlf;
    // Each line feed becomes a carriage return and a line feed. The second variant cuts off the
    // three bytes of the UTF-8 byte order mark.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string variants[] = {crlf, text.substr(3)};
    for (const std::string& variant : variants) {
        Settings read;
        SetDefaultSettings(read, {desktop_}, hooks_);
        ConfReadContext context{hooks_, processOptions_};
        ConfReadResult result = ParseConf(variant, read, theme_, context, false);
        EXPECT_EQ(result.status, ConfReadStatus::Complete) << result.failedLine;
        // A carriage return left on the end of a line would show here, as the check text has to
        // match exactly.
        EXPECT_EQ(read.ConfCheckValue, "Tessaro");
        // Both variants are written back in the one standard form, with the mark and plain line
        // feeds.
        EXPECT_EQ(ComposeConf(read, theme_, hooks_), text);
    }
}

TEST_F(ConfTest, ThemePathWithBackslashesIsReadAndWrittenWithSlashes) {
    std::vector<std::string> lines = ConfLines(DefaultText());
    lines[0] = "themes\\dark\\theme.txt";
    Parse(JoinLines(lines));
    EXPECT_EQ(theme_.themePath, "themes/dark/theme.txt");
    // Composed from the theme that was just parsed, so the slashes are already in the stored path.
    EXPECT_EQ(ConfLines(Compose())[0], "themes/dark/theme.txt");
}

TEST_F(ConfTest, SaveWritesTheFileAndDefaultsUseTheThemeFileValues) {
    std::string path = folder_ / "conf.txt";
    // The file exists beforehand, so saving has to replace its contents and not add to them.
    folder_.Write("conf.txt", "old");
    settings_.KivLevel = 9;
    ASSERT_TRUE(SaveConfFile(path, settings_, theme_, hooks_));
    EXPECT_EQ(ReadRegularFileText(path), Compose());

    theme_.fileValues.opacity = 80;
    theme_.current.opacity = 50;
    settings_.LanguageName = "fr.txt";
    ASSERT_TRUE(WriteDefaultConfFile(path, settings_, theme_, hooks_));
    std::vector<std::string> lines = ConfLines(ReadRegularFileText(path));
    EXPECT_EQ(lines[2], "80");
    EXPECT_EQ(lines[13], "default.txt");
    EXPECT_EQ(lines[37], "9");
}

TEST_F(ConfTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    std::string old = DefaultText();
    std::string path = folder_.Write("conf.txt", old);
    settings_.KivLevel = 9;

    // No such folder, and a file where the folder should be.
    EXPECT_FALSE(SaveConfFile(folder_ / "missing/conf.txt", settings_, theme_, hooks_));
    // Here the parent of the target is a regular file, so nothing can be created under it.
    EXPECT_FALSE(SaveConfFile(path + "/conf.txt", settings_, theme_, hooks_));

    // A write that fails half-way (the disk is full): limit the size of written files, which
    // holds for every user, root too.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards. The composed text must be longer than 4096 bytes for the write to
    // fail.
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that SaveConfFile can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are restored, so that
    // neither affects the rest of the test program.
    bool saved_ok = SaveConfFile(path, settings_, theme_, hooks_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadRegularFileText(path), old);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        ++files;
    EXPECT_EQ(files, 2u); // conf.txt and the Desktop folder; no temporary file left
}

} // namespace conf_file_tests
