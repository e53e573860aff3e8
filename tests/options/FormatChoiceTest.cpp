/*
 * Checks what choosing an archive format does to the options page: which panel and switches it
 * shows, how the 7z lists are filled, and which archive name, caption, hint and remembered level
 * result. Tests call the format routines through an OptionsContext made from the fixture's own
 * settings, options and job lists. When a routine needs another one it goes through
 * FormatServices, which makes a new context and calls the free function, so a single choice can
 * run a whole chain. Controls and settings keep their values between choices within a test, so the
 * order of the calls is part of what is tested.
 */
#include "options/FormatChoice.h"

#include "options/JobListOps.h"
#include "options/OptionReaders.h"
#include "options/SevenZipLists.h"
#include "support/ScratchTree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace format_choice_tests {

namespace fs = std::filesystem;

namespace {

// The services as the program gives them: the format routines call each other, and the window
// parts are plain values here.
class FormatServices : public OptionsServices {
public:
    // Supplies the context for the forwarding overrides below. The fixture sets it before any
    // routine runs; calling an empty std::function would throw.
    std::function<OptionsContext()> make;
    // Written by the setters below and read by the tests as the visible outcome; backendKey also
    // goes back into later contexts.
    std::string backendKey, details, caption;
    // Stand for what the window would report. Tests change them directly, and the page does not
    // react until a routine asks again.
    bool passwordTyped = false, keyfileGiven = false, archivePageShown = true;

    // The leading "::" in these overrides is needed: inside the class the plain name would find
    // the member with the same name, which takes no context.
    void SetArchiveFormatUI(const std::string& format) override {
        OptionsContext context = make();
        ::SetArchiveFormatUI(context, format);
    }
    void FillSevenZipOptions(const std::string& format, const std::string& method,
                             const std::string& level) override {
        OptionsContext context = make();
        ::FillSevenZipOptions(context, format, method, level);
    }
    void FillLevels(const std::string& key) override {
        OptionsContext context = make();
        ::FillLevels(context, key);
    }
    void UpdateSplitIcon() override {
        OptionsContext context = make();
        ::UpdateSplitIcon(context);
    }
    void UpdateTaskSummaryCaption(const std::string& format) override {
        OptionsContext context = make();
        ::UpdateTaskSummaryCaption(context, format);
    }
    void StoreLevelForFormat() override {
        OptionsContext context = make();
        ::StoreLevelForFormat(context);
    }
    // The key is stored here and picked up by Context(), so a context made after a format choice
    // carries the key of that format.
    void SetBackendKey(const std::string& key) override { backendKey = key; }
    void SetTaskDetailsText(const std::string& text) override { details = text; }
    void SetMainWindowCaption(const std::string& text) override { caption = text; }
    bool PasswordTyped() override { return passwordTyped; }
    bool KeyfileGiven() override { return keyfileGiven; }
    bool ArchivePageShown() override { return archivePageShown; }
};

class FormatChoiceTest : public ::testing::Test {
protected:
    // The context maker is set first, because a handler or routine that reaches the services needs
    // it. Both lambdas hold the fixture pointer and build a context at the time of the call.
    void SetUp() override {
        services.make = [this] { return Context(); };
        // Connects the controls to the option routines, so that UserSetIndex in the tests has the
        // effects of a user's choice and not just a new index.
        InstallOptionHandlers(options.controls, [this] { return Context(); });
        // The process id and the test name keep the folders of tests running side by side apart.
        folder = fs::temp_directory_path() /
                 ("tessaro-format-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        // As after the first format choice of a run; the restore has a test of its own.
        options.RestoreSavedSevenZipIndexes = false;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Joins the fixture's parts into one context. The job lists and the backend key are set
    // separately, the key being the one last stored through the services.
    OptionsContext Context() {
        OptionsContext context{settings, options, services, language};
        context.jobLists = &lists;
        context.backendKey = services.backendKey;
        return context;
    }
    OptionControls& c() { return options.controls; }
    // Runs the complete format change, with panels, switches, lists, name and caption.
    void Choose(const std::string& format) {
        OptionsContext context = Context();
        SetArchiveFormatUI(context, format);
    }
    // Runs just the filling of the 7z lists, with method and level given directly. The format is
    // the lower-case word, such as "7z" or "bz2", not the name shown in the type list.
    void Fill(const std::string& format, const std::string& method, const std::string& level) {
        OptionsContext context = Context();
        FillSevenZipOptions(context, format, method, level);
    }
    // Makes a real file below the scratch folder, so that name routines work on paths that exist.
    std::string MakeFile(const std::string& relative) {
        return testing_support::WriteScratchFile((folder / relative).string(), "some text\n");
    }
    std::vector<std::string> Items(const std::string& name) { return c().Get(name).items; }

    Settings settings;
    OptionsState options;
    FormatServices services;
    LanguageState language;
    JobListState lists;
    fs::path folder;
};

// The tests check a panel's visibility by walking this list, so a new format panel has to be added
// here or it goes unchecked.
const char* const kPanels[] = {"Panel7z",   "PanelARC",    "PanelCustom", "PanelPAQ", "PanelKIV",
                               "PanelQuad", "PanelBrotli", "PanelZstd",   "PanelUPX"};

// Walks through the formats and compares the whole page with a table row. Formats packed by 7z
// share one panel and one key and differ in their word and switches.
TEST_F(FormatChoiceTest, EachFormatShowsItsPanelAndSetsThePageSwitches) {
    // Stored volumes: item 3 ("10 MB attachment").
    const struct {
        const char* format;
        const char* panel;
        const char* word;
        const char* key;
        // The volume choice after the format change. Formats without volumes go to 0 and Split
        // goes to 1; Custom is the special case that keeps index 3 while its list is disabled.
        int split;
        bool splitEnabled, actEnabled, tarEnabled, tarChecked, convertEnabled, filtersEnabled;
    } cases[] = {
        {"7Z", "Panel7z", "7z", "7Z", 3, true, true, true, false, true, true},
        {"ARC", "PanelARC", "arc", "ARC", 0, false, false, true, false, true, true},
        {"Brotli", "PanelBrotli", "br", "BROTLI", 0, false, false, true, false, false, false},
        {"BZip2", "Panel7z", "bz2", "7Z", 3, true, true, true, false, false, true},
        {"Custom", "PanelCustom", "Custom", "CUSTOM", 3, false, false, true, false, true, false},
        {"GZip", "Panel7z", "gz", "7Z", 3, true, true, true, false, false, true},
        {"KIV", "PanelKIV", "", "KIV", 3, true, false, true, false, true, false},
        {"QUAD/BALZ/BCM", "PanelQuad", "bcm", "QUAD", 0, false, false, true, false, false, false},
        {"Self-extracting 7Z", "Panel7z", "7z", "7Z", 3, true, true, true, false, true, true},
        {"Self-extracting ARC", "PanelARC", "arc", "ARC", 0, false, false, true, false, true, true},
        {"Split", "PanelKIV", "", "RFS", 1, true, false, true, false, true, false},
        {"TAR", "Panel7z", "tar", "7Z", 3, true, true, false, false, true, true},
        {"UPX", "PanelUPX", "upx", "UPX", 0, false, false, false, false, false, false},
        {"WIM", "Panel7z", "wim", "7Z", 3, true, true, true, false, true, true},
        {"XZ", "Panel7z", "xz", "7Z", 3, true, true, true, false, false, true},
        {"ZIP", "Panel7z", "zip", "7Z", 3, true, true, true, false, true, true},
        {"Zstd", "PanelZstd", "zst", "ZSTD", 0, false, false, true, false, false, false},
        {"*PAQ", "PanelPAQ", "zpaq", "PAQ", 0, false, false, true, false, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.format);
        // Set again for each format because choosing Split stores 1 here, which would otherwise
        // carry over to the formats after it.
        settings.SpanningMode = 3;
        Choose(test.format);
        for (const char* panel : kPanels)
            EXPECT_EQ(c().Hidden(panel), std::string(panel) != test.panel) << panel;
        EXPECT_EQ(c().ItemText("cbType"), test.format);
        EXPECT_EQ(options.FormatWord, test.word);
        EXPECT_EQ(services.backendKey, test.key);
        EXPECT_EQ(c().Index("cbSplit"), test.split);
        EXPECT_EQ(c().Enabled("cbSplit"), test.splitEnabled);
        EXPECT_FALSE(c().Enabled("CheckBoxMailAdd")) << "a volume size or no mail at all";
        EXPECT_EQ(c().Enabled("cbAct"), test.actEnabled);
        EXPECT_EQ(c().Enabled("CheckBoxTarBefore"), test.tarEnabled);
        EXPECT_EQ(c().Checked("CheckBoxTarBefore"), test.tarChecked);
        EXPECT_EQ(c().Enabled("CheckBoxConvert"), test.convertEnabled);
        EXPECT_EQ(c().Enabled("cbAdvfAdd"), test.filtersEnabled);
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        EXPECT_EQ(options.SelfExtractingFormat,
                  std::string(test.format).rfind("Self-extracting", 0) == 0);
        // Leave the page as a new user would find it for the next format.
        c().SetEnabled("CheckBoxSeparate", true);
        c().SetChecked("CheckBoxSeparate", false);
        c().SetEnabled("CheckBoxConvert", true);
        c().SetEnabled("CheckBoxTarBefore", true);
        c().SetChecked("CheckBoxTarBefore", false);
    }
}

// A chain of choices in which each starts from the page the previous one left, so moving a step
// can change what the later ones see.
TEST_F(FormatChoiceTest, PanelPartsAndTheFormatsOwnRules) {
    Choose("TAR");
    // TAR does not compress, so its level list has a single entry and nothing to choose.
    EXPECT_EQ(Items("ComboBox7zLevel"), std::vector<std::string>{"Store"});
    EXPECT_FALSE(c().Enabled("ComboBox7zLevel"));
    EXPECT_TRUE(c().Enabled("CheckBoxMailAdd")) << "mail stays usable without volumes";

    Choose("Split");
    EXPECT_TRUE(c().Checked("CheckBoxSeparate"));
    EXPECT_EQ(c().ItemText("cbSplit"), "Custom size");
    EXPECT_FALSE(c().Hidden("SpinEditSplit"));
    EXPECT_FALSE(c().Hidden("PanelSplitFile"));
    // Choosing Split changes the remembered volume mode as well as the control, so a format chosen
    // later starts from custom size.
    EXPECT_EQ(settings.SpanningMode, 1);

    Choose("KIV");
    // KIV and Split share PanelKIV; this inner panel is what tells them apart.
    EXPECT_TRUE(c().Hidden("PanelSplitFile"));

    c().SetChecked("CheckBoxDeleteInputAdd", true);
    Choose("UPX");
    EXPECT_FALSE(c().Enabled("CheckBoxDeleteInputAdd"));
    EXPECT_FALSE(c().Enabled("cbDeleteInputModeAdd"));
    // UPX both disables and unticks these boxes, so no hidden tick can influence the task.
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        EXPECT_FALSE(c().Enabled(name)) << name;
        EXPECT_FALSE(c().Checked(name)) << name;
    }

    // The saved volume mode is shown for 7Z, while ARC shows index 0 because it has no volumes.
    settings.SpanningMode = 5;
    Choose("7Z");
    EXPECT_EQ(c().Index("cbSplit"), 5);
    Choose("ARC");
    EXPECT_EQ(c().Index("cbSplit"), 0);
    EXPECT_FALSE(c().Enabled("CheckBoxMailAdd"));
    EXPECT_FALSE(c().Enabled("cbAct"));

    // An unknown format hides the listed panels but leaves FormatWord from the last valid choice,
    // ARC.
    Choose("not a format");
    for (const char* panel : kPanels)
        EXPECT_TRUE(c().Hidden(panel)) << panel;
    EXPECT_EQ(options.FormatWord, "arc") << "an unknown text keeps the format's words";
}

// Each fill rebuilds the dictionary, word, solid, pass, thread and cipher lists from the format,
// method and level, and picks the defaults for that combination. The calls follow one another on
// the same controls, so leftovers from an earlier fill would show up.
TEST_F(FormatChoiceTest, SevenZipListsFollowFormatMethodAndLevel) {
    settings.SevenZipThreadsOption = 4;
    Fill("7z", "PPMd", "Ultra");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "256 MB");
    // For PPMd this list holds model orders, for LZMA2 word sizes, so the same control shows 32
    // here and 64 below at the same level.
    EXPECT_EQ(c().ItemText("ComboBox7zWord"), "32");
    EXPECT_EQ(c().ItemText("ComboBox7zSolid"), "4 GB");
    // PPMd disables the thread list although the settings hold a thread choice; with LZMA2 the
    // list is enabled and takes its index from the settings.
    EXPECT_FALSE(c().Enabled("ComboBox7zThreads"));

    settings.SevenZipThreadsOption = 3;
    Fill("7z", "LZMA2", "Ultra");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "256 MB");
    EXPECT_EQ(c().ItemText("ComboBox7zWord"), "64");
    EXPECT_EQ(c().ItemText("ComboBox7zSolid"), "16 GB");
    EXPECT_TRUE(c().Enabled("ComboBox7zThreads"));
    EXPECT_EQ(c().Index("ComboBox7zThreads"), 3);

    Fill("xz", "LZMA2", "Normal");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "16 MB");
    EXPECT_EQ(c().ItemText("ComboBox7zSolid"), "4 GB");
    // "Normal" is index 2 for xz but 3 for 7z, as the level lists differ in length. An index must
    // therefore never be carried from one format to another.
    EXPECT_EQ(c().Index("ComboBox7zLevel"), 2);

    Fill("zip", "PPMd", "Normal");
    EXPECT_EQ(c().Get("ComboBox7zDictionary").items.size(), 9u);
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "16 MB");
    EXPECT_EQ(c().ItemText("ComboBox7zWord"), "8");
    // A zip packs its files one by one, so the solid list is disabled and stands at its first
    // entry.
    EXPECT_FALSE(c().Enabled("ComboBox7zSolid"));
    EXPECT_EQ(c().Index("ComboBox7zSolid"), 0);

    // The method text has no influence for bz2: the lists still follow the format and the level,
    // giving 7 passes at Ultra and no word sizes.
    Fill("bz2", "anything", "Ultra");
    EXPECT_TRUE(Items("ComboBox7zWord").empty());
    EXPECT_FALSE(c().Enabled("ComboBox7zWord"));
    EXPECT_EQ(c().ItemText("ComboBox7zPasses"), "7");

    // Store needs no compression settings, so these lists are emptied and disabled. The cipher
    // list stays filled, because stored files can still be encrypted.
    Fill("zip", "Deflate", "Store");
    for (const char* name :
         {"ComboBox7zMethod", "ComboBox7zDictionary", "ComboBox7zWord", "ComboBox7zPasses"}) {
        EXPECT_TRUE(Items(name).empty()) << name;
        EXPECT_FALSE(c().Enabled(name)) << name;
    }
    EXPECT_EQ(Items("ComboBox7zalgo"), (std::vector<std::string>{"AES256", "ZipCrypto (legacy)"}));

    Fill("7z", "LZMA2", "Normal");
    EXPECT_EQ(Items("ComboBox7zalgo"),
              (std::vector<std::string>{"AES256", "XChaCha20", "XChaCha20-Poly1305",
                                        "AES+XChaCha20-Poly1305", "AES+XChaCha20+Ascon",
                                        "XChaCha20+AES+AEGIS"}));
    // Item 0, AES256, is the one cipher left open for choice here; the others are listed but
    // disabled.
    EXPECT_EQ(c().Get("ComboBox7zalgo").disabledItems, (std::vector<int>{1, 2, 3, 4, 5}));
    // A second fill with the same arguments keeps the user's dictionary.
    c().UserSetIndex("ComboBox7zDictionary", 3);
    Fill("7z", "LZMA2", "Normal");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "3 MB");
    // A changed level counts as a new combination, so the user's 3 MB gives way to the default of
    // Fast.
    Fill("7z", "LZMA2", "Fast");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "4 MB");

    // A wim archive is not compressed here: the Ultra passed in is ignored, and the method list
    // gets one blank entry.
    Fill("wim", "LZMA2", "Ultra");
    EXPECT_EQ(Items("ComboBox7zLevel"), std::vector<std::string>{"Store"});
    EXPECT_EQ(Items("ComboBox7zMethod"), std::vector<std::string>{""});
    EXPECT_FALSE(c().Enabled("ComboBox7zMethod"));
    EXPECT_TRUE(c().Hidden("ComboBox7zalgo"));
}

// On the first choice of a run the word and solid lists take the saved indexes in place of the
// level defaults. The flag survives any number of Fill calls and is cleared by the full format
// change.
TEST_F(FormatChoiceTest, FirstChoiceOfARunRestoresTheSavedListIndexes) {
    // Undoes what SetUp set, so the page is as at the start of a run.
    options.RestoreSavedSevenZipIndexes = true;
    settings.SevenZipWordSize = 4;
    settings.SevenZipSolidMode = 9;
    Fill("bz2", "", "Normal");
    EXPECT_EQ(c().Index("ComboBox7zWord"), -1) << "BZip2 has no word list";
    EXPECT_EQ(c().Index("ComboBox7zSolid"), 9) << "also where the list is disabled";
    Fill("7z", "LZMA2", "Fastest");
    // The saved index 4 selects "32" in the 7z list, where the same index had nothing to select
    // for bz2.
    EXPECT_EQ(c().ItemText("ComboBox7zWord"), "32");
    Choose("7Z");
    EXPECT_FALSE(options.RestoreSavedSevenZipIndexes);
    Fill("7z", "LZMA2", "Ultra");
    EXPECT_EQ(c().ItemText("ComboBox7zWord"), "64") << "later fills keep the level defaults";
}

// Covers methods known to the program but missing from the tool, an unknown text and an empty one.
// They all have to end on LZMA2 for 7z, with the lists matching it.
TEST_F(FormatChoiceTest, MethodsTheInstalled7zLacksFallBackToTheStandardMethod) {
    options.sevenZipCodecsKnown = true;
    options.sevenZipCodecs = {"LZMA", "LZMA2", "PPMD", "BZIP2", "DEFLATE", "DEFLATE64"};
    for (const char* method : {"Zstd", "FLZMA2", "no such method", ""}) {
        SCOPED_TRACE(method);
        // Filling for PPMd first leaves its orders in the word list, so a fallback that changed
        // just the method text would be noticed.
        Fill("7z", "PPMd", "Normal"); // other lists first
        options.SevenZipMethodWord = method;
        Fill("7z", method, "Normal");
        EXPECT_EQ(c().ItemText("ComboBox7zMethod"), "LZMA2");
        EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "32 MB");
        EXPECT_EQ(Items("ComboBox7zWord").back(), "273") << "LZMA word sizes, not PPMd orders";
        EXPECT_EQ(options.SevenZipMethodWord, "LZMA2");
    }
    const auto& disabled = c().Get("ComboBox7zMethod").disabledItems;
    // Items 0 to 3 are the ones this codec list supports; the rest stay visible but cannot be
    // chosen.
    EXPECT_EQ(disabled, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // The same check has to work for a method that comes from the settings during a format change,
    // where the fallback depends on the format: LZMA2 for 7Z and Deflate for ZIP.
    settings.SevenZipMethod = "Zstd"; // a remembered method from another build of 7z
    Choose("7Z");
    EXPECT_EQ(options.SevenZipMethodWord, "LZMA2");
    settings.ZipMethod = "Zstd";
    Choose("ZIP");
    EXPECT_EQ(c().ItemText("ComboBox7zMethod"), "Deflate");
}

// Reads the codec list of the 7zz on this machine, so the result depends on the installed build.
// The test expects one without Zstd, Brotli, LZ4 and FLZMA2.
TEST_F(FormatChoiceTest, CodecListOfTheInstalled7z) {
    FILE* pipe = ::popen("7zz i 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t got;
    // The output comes in pieces of up to 4096 bytes and is joined until fread returns 0, so no
    // codec line is parsed in halves.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ::pclose(pipe);
    const std::vector<std::string> codecs = ParseSevenZipCodecs(output);
    // A local state keeps the real codec list away from the fixture's options.
    OptionsState state;
    state.sevenZipCodecsKnown = true;
    state.sevenZipCodecs = codecs;
    for (const char* method : {"LZMA", "LZMA2", "PPMd", "BZip2", "Deflate", "Deflate64"})
        EXPECT_TRUE(SevenZipMethodRunnable(state, method)) << method;
    for (const char* method : {"Zstd", "Brotli", "LZ4", "FLZMA2"})
        EXPECT_FALSE(SevenZipMethodRunnable(state, method)) << method;
    EXPECT_FALSE(SevenZipCipherRunnable(state, 1));
    EXPECT_TRUE(SevenZipCipherRunnable(state, 0));
}

TEST_F(FormatChoiceTest, ThreadSwitchAndCipherNames) {
    settings.SevenZipThreadsOption = 2;
    OptionsContext context = Context();
    SwitchSevenZipThreads(context, "off");
    EXPECT_FALSE(c().Enabled("ComboBox7zThreads"));
    // Only the exact lower-case "on" enables the list. Other words leave it disabled after the
    // "off" above.
    for (const char* mode : {"ON", ""}) {
        SwitchSevenZipThreads(context, mode);
        EXPECT_FALSE(c().Enabled("ComboBox7zThreads")) << mode;
    }
    // The context was made before this change, yet index 5 is shown below, so the routine reads
    // the settings at the time of the call.
    settings.SevenZipThreadsOption = 5;
    SwitchSevenZipThreads(context, "on");
    EXPECT_TRUE(c().Enabled("ComboBox7zThreads"));
    EXPECT_EQ(c().Index("ComboBox7zThreads"), 5);

    // Kinds outside 1 to 5, such as -1 and 6, fall back to AES256. Its switch word is empty, which
    // adds no cipher word for the default.
    const struct {
        int kind;
        const char* name;
        const char* word;
    } kinds[] = {{-1, "AES256", ""},
                 {0, "AES256", ""},
                 {1, "XChaCha20", "xchacha20"},
                 {2, "XChaCha20-Poly1305", "xchacha20poly1305"},
                 {3, "AES+XChaCha20-Poly1305", "axp"},
                 {4, "AES+XChaCha20+Ascon", "axa"},
                 {5, "XChaCha20+AES+AEGIS", "xaa"},
                 {6, "AES256", ""}};
    for (const auto& test : kinds) {
        EXPECT_EQ(GetEncryptionMethodName(test.kind), test.name) << test.kind;
        EXPECT_EQ(GetEncryptionMethodSwitch(test.kind), test.word) << test.kind;
    }
}

// Follows the name from the input list to the finished archive name: first a base name from the
// inputs, then the format's extension.
TEST_F(FormatChoiceTest, OutputNamesForRealFiles) {
    const std::string report = MakeFile("report.txt");
    AddFileToJobList(lists.add, report);
    const struct {
        const char* format;
        bool tarBefore;
        const char* customExtension;
        const char* name;
    } cases[] = {
        {"7Z", false, "", "report.7z"},         {"GZip", false, "", "report.txt.gz"},
        {"7Z", true, "", "report.tar.7z"},      {"Split", false, "", "report.txt.001"},
        {"Custom", false, "lzh", "report.lzh"}, {"Custom", false, "", "report"},
        {"KIV", false, "", "report.kiv"},       {"UPX", false, "", "report.exe"},
    };
    settings.RecentCustomExecutables[0] = "";
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.format) + (test.tarBefore ? " tar" : ""));
        Choose(test.format);
        // The extension and the TAR box are set after Choose, because a format change may write to
        // these controls itself.
        c().SetText("EditExtensionCustom", test.customExtension);
        c().SetChecked("CheckBoxTarBefore", test.tarBefore);
        OptionsContext context = Context();
        const std::string base = DefaultArchiveFileName(context, test.format);
        EXPECT_EQ(ComposeArchiveName(context, base), test.name);
        // Cleared so that the TAR step of one case does not reach the next format.
        c().SetChecked("CheckBoxTarBefore", false);
    }
    Choose("7Z");
    c().SetText("EditAddFilepath", "/out/");
    // Choosing the same format again is enough to take the new output folder into the name.
    Choose("7Z");
    EXPECT_EQ(c().Text("EditAddName"), "/out/report.7z") << "every run recomposes the name";

    // Three inputs in data, named after their parent folder and placed in it.
    lists.add.Clear();
    for (const char* name : {"data/a.txt", "data/b.txt", "data/c.txt"})
        AddFileToJobList(lists.add, MakeFile(name));
    lists.add.currentRow = 1;
    c().SetChecked("CheckBoxNameAsParentFolder", true);
    std::string name;
    OptionsContext context = Context();
    DefaultArchiveName(context, name, "7Z", 0);
    // The first "data" is the folder that holds the inputs, the second the archive named after it.
    EXPECT_EQ(name, (folder / "data" / "data").string());
    EXPECT_EQ(ComposeArchiveName(context, "data"), "data.7z");

    // A folder keeps its whole name; the root is named "root".
    lists.add.Clear();
    JobListRow photos;
    // The ".2024" of a folder name is not an extension and must not be cut off as it would be for
    // a file.
    photos.path = (folder / "photos.2024").string();
    fs::create_directories(photos.path);
    lists.add.Append(photos);
    DefaultArchiveName(context, name, "ZIP", 0);
    EXPECT_EQ(name, photos.path);
    lists.add.Clear();
    JobListRow root;
    root.path = "/";
    lists.add.Append(root);
    DefaultArchiveName(context, name, "7Z", 0);
    // The path "/" has no last part to use as a name, so "root" takes its place.
    EXPECT_EQ(name, "/root");

    lists.add.Clear();
    // The name is passed by reference and keeps its old value when there is no input to derive one
    // from.
    name = "kept";
    DefaultArchiveName(context, name, "7Z", 0);
    EXPECT_EQ(name, "kept") << "an empty list leaves the name";
}

// BZip2 can hold a single stream, so two inputs have to be joined by TAR first, unless the user
// wants an archive for each input. Both paths are run, one after the other.
TEST_F(FormatChoiceTest, SingleStreamFormatsPutSeveralInputsIntoTarFirst) {
    AddFileToJobList(lists.add, MakeFile("one.txt"));
    AddFileToJobList(lists.add, MakeFile("two.txt"));
    // Ticked in advance so the test can show that the format change clears them.
    c().SetChecked("CheckBoxSameArc", true);
    c().SetChecked("CheckBoxConvert", true);
    Choose("BZip2");
    EXPECT_TRUE(c().Checked("CheckBoxTarBefore"));
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        EXPECT_FALSE(c().Checked(name)) << name;
        EXPECT_FALSE(c().Enabled(name)) << name;
    }
    EXPECT_EQ(lists.buffer.DataRowCount(), 2u) << "the list waits in the buffer";
    // The last 8 characters are compared, the length of ".tar.bz2"; the name must be at least that
    // long for substr to work.
    EXPECT_EQ(c().Text("EditAddName").substr(c().Text("EditAddName").size() - 8), ".tar.bz2");

    // With separate archives chosen first, each input is compressed on its own.
    lists.buffer.Clear();
    c().SetChecked("CheckBoxTarBefore", false);
    // The first BZip2 choice disabled these boxes, so they are enabled and ticked again before the
    // second one.
    c().SetEnabled("CheckBoxSeparate", true);
    c().SetChecked("CheckBoxSeparate", true);
    c().SetEnabled("CheckBoxConvert", true);
    c().SetChecked("CheckBoxConvert", true);
    Choose("BZip2");
    EXPECT_FALSE(c().Checked("CheckBoxTarBefore"));
    EXPECT_TRUE(c().Checked("CheckBoxSeparate"));
    EXPECT_TRUE(c().Checked("CheckBoxConvert"));
    // Without a TAR step the inputs are not moved to the buffer.
    EXPECT_EQ(lists.buffer.DataRowCount(), 0u);
}

// The caption is built from format, level, method and protection, and the common level list
// mirrors the list of the format's own panel.
TEST_F(FormatChoiceTest, TaskSummaryCaptionAndLevelList) {
    settings.SevenZipLevel = 3; // Normal
    Choose("7Z");
    EXPECT_EQ(services.caption, "new archive .7z, Normal, LZMA2");
    EXPECT_EQ(services.details, ", Normal, LZMA2");
    EXPECT_EQ(Items("cbLevel"), Items("ComboBox7zLevel"));
    EXPECT_EQ(c().ItemText("cbLevel"), "Normal");

    // Changing the service value updates nothing by itself; the caption changes with the next call
    // of UpdateTaskSummaryCaption.
    services.keyfileGiven = true;
    OptionsContext context = Context();
    UpdateTaskSummaryCaption(context, "7Z");
    EXPECT_EQ(services.caption, "new archive .7z, Normal, LZMA2 | AES256");
    Choose("Self-extracting 7Z");
    EXPECT_EQ(services.caption, "new archive Self-extracting (7Z), Normal, LZMA2")
        << "self-extracting archives take no keyfile";
    // A typed password does count for self-extracting archives, so the cipher returns to the
    // caption.
    services.passwordTyped = true;
    UpdateTaskSummaryCaption(context, "Self-extracting 7Z");
    EXPECT_EQ(services.caption, "new archive Self-extracting (7Z), Normal, LZMA2 | AES256");

    // The setting is an index into the level list, not a level: index 6 shows "11" for Brotli, and
    // index 8 shows "22" for Zstd.
    settings.BrotliLevel = 6;
    Choose("Brotli");
    EXPECT_EQ(c().ItemText("cbLevel"), "11");
    EXPECT_EQ(services.caption, "Create .br, Level 11");
    settings.ZstdLevel = 8;
    Choose("Zstd");
    EXPECT_EQ(c().ItemText("cbLevel"), "22");
    Choose("Custom");
    // For Custom the level list is enabled but empty, whereas for UPX it is disabled.
    EXPECT_TRUE(c().Enabled("cbLevel"));
    EXPECT_TRUE(Items("cbLevel").empty());
    EXPECT_EQ(services.caption, "Custom");
    Choose("UPX");
    EXPECT_FALSE(c().Enabled("cbLevel"));

    // An unknown format must leave the last caption standing.
    const std::string before = services.caption;
    UpdateTaskSummaryCaption(context, "nothing known");
    EXPECT_EQ(services.caption, before);
}

TEST_F(FormatChoiceTest, LevelChoiceIsRememberedPerFormat) {
    Choose("XZ");
    // Acts as a user's choice, so the handlers run: they store the level under the current format,
    // refill the dictionary list for Ultra and move the common level list along.
    c().UserSetIndex("ComboBox7zLevel", 4);
    EXPECT_EQ(settings.XzLevel, 4);
    EXPECT_EQ(options.SevenZipLevelText, "Ultra");
    EXPECT_EQ(c().ItemText("ComboBox7zDictionary"), "64 MB");
    EXPECT_EQ(c().Index("cbLevel"), 4);
    // Going to 7Z and back shows that each format has its own stored level and that visiting
    // another does not overwrite it.
    Choose("7Z");
    EXPECT_EQ(c().Index("ComboBox7zLevel"), settings.SevenZipLevel);
    Choose("XZ");
    EXPECT_EQ(c().Index("ComboBox7zLevel"), 4);
}

// The output path contains a "|", which must not appear in the hint. The warning about
// single-stream formats has to disappear again when 7Z is chosen.
TEST_F(FormatChoiceTest, StatusHintWarnsSingleStreamFormatsAndShowsNoPipes) {
    c().SetText("EditAddFilepath", "/tmp/a|b/");
    Choose("GZip");
    OptionsContext context = Context();
    BuildAddStatusHint(context);
    EXPECT_NE(options.AddStatusHint.find("Pure compression formats"), std::string::npos);
    EXPECT_EQ(options.AddStatusHint.find('|'), std::string::npos);
    EXPECT_NE(options.AddStatusHint.find("GZip: fast compression"), std::string::npos);
    Choose("7Z");
    BuildAddStatusHint(context);
    EXPECT_EQ(options.AddStatusHint.find("Pure compression formats"), std::string::npos);
}

// Choosing Custom restores the last used program. The bare names "gcab" and "makecab.exe", in any
// letter case, select the cabinet preset; a full path to makecab.exe is treated as an ordinary
// program.
TEST_F(FormatChoiceTest, CabinetPresetAndRecentCustomExecutable) {
    const struct {
        const char* recent;
        const char* name;
        const char* extension;
        int syntax;
    } cases[] = {{"gcab", "gcab", "cab", 1},
                 {"MakeCab.EXE", "gcab", "cab", 1},
                 {"/usr/local/bin/lha", "/usr/local/bin/lha", "lha", 4},
                 {"/opt/makecab.exe", "/opt/makecab.exe", "makecab", 4},
                 {"", "", "", 4}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.recent);
        // The list is emptied first because the preset writes "gcab" into its first entry, which
        // would otherwise remain for the next case.
        settings.RecentCustomExecutables = {};
        settings.RecentCustomExecutables[0] = test.recent;
        // Index 4 is the remembered syntax; programs without a preset keep it, while the preset
        // switches to 1.
        settings.CustomArchiveMode = 4;
        c().SetText("EditOPcustom", "");
        Choose("Custom");
        EXPECT_EQ(c().Text("EditNameCustom"), test.name);
        // For ordinary programs the extension comes from the file name without its folder and
        // ".exe", so "/opt/makecab.exe" gives "makecab".
        EXPECT_EQ(c().Text("EditExtensionCustom"), test.extension);
        EXPECT_EQ(c().Index("ComboBoxArchiveCustom"), test.syntax);
        if (test.syntax == 1) {
            EXPECT_EQ(c().Text("EditOPcustom"), "-c --nopath");
            EXPECT_EQ(settings.RecentCustomExecutables[0], "gcab");
        }
    }
    // The menu item does nothing while another page is shown.
    services.archivePageShown = false;
    // A name typed by the user, so a preset that ran by mistake would be seen replacing it.
    c().SetText("EditNameCustom", "zip");
    OptionsContext context = Context();
    pcustmakecabClick(context);
    EXPECT_EQ(c().Text("EditNameCustom"), "zip");
}

TEST_F(FormatChoiceTest, SplitPictureFollowsTheVolumeChoice) {
    const std::pair<int, const char*> cases[] = {{0, ""},     {1, ""},     {2, "floppy"},
                                                 {3, "mail"}, {4, "mail"}, {5, "disc"},
                                                 {7, "disk"}, {8, "disc"}, {13, "disc"}};
    for (const auto& [choice, icon] : cases) {
        // Choosing as a user runs the change handler, which is what updates the picture. Choices 0
        // and 1, no volumes and custom size, have none.
        c().UserSetIndex("cbSplit", choice);
        EXPECT_EQ(options.SplitIcon, icon) << choice;
    }
}

} // namespace

} // namespace format_choice_tests
