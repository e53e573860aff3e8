#include "CreateHarness.h"
#include "create/CreateDispatch.h"
#include "create/KivCreate.h"
#include "create/PaqCreate.h"
#include "create/TarPrepass.h"
#include "create/UpxCreate.h"
#include "platform/ChildProcess.h"
#include "support/ProcFiles.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace other_formats_create_tests {

namespace {

namespace fs = std::filesystem;
using create::CreateCommand;
using create_test::Page;

std::string Bin() {
    return std::string(TESSARO_BUILD_DIR) + "/res/bin/";
}
std::string BuildDir() {
    return std::string(TESSARO_BUILD_DIR) + "/";
}

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int RunWords(const std::vector<std::string>& words, const std::string& stdinText = {},
             std::string* output = nullptr, const std::function<void(pid_t)>& sample = {}) {
    std::vector<std::string> lines;
    if (!stdinText.empty()) lines = {stdinText};
    return create_test::RunChild(words, lines, output, sample);
}

int RunTool(const std::vector<std::string>& words, std::string* output = nullptr) {
    return RunWords(words, {}, output);
}

// A tree with the names that break careless command lines.
std::string MakeOddTree(testing_support::TempFolder& tmp, const std::string& name) {
    const std::string root = tmp.path() + name;
    tmp.Write(name + "/-rf", "minus");
    tmp.Write(name + "/@list", "at");
    tmp.Write(name + "/quo\"te 'x'", "quotes");
    tmp.Write(name + "/new\nline", "newline");
    tmp.Write(name + "/bad\xff\xfe.bin", std::string(5000, 'b'));
    tmp.Write(name + "/sub/deeper/file.txt", "deep");
    return root;
}

bool SameTree(const std::string& a, const std::string& b) {
    return RunTool({"diff", "-r", a, b}) == 0;
}

// One exact command text: the format, the page changes, the input paths relative to the
// temporary folder, the expected text with the folder written "T/".
struct TextCase {
    const char* label;
    const char* format;
    std::function<void(Page&, create::CreateInputs&)> setUp;
    const char* expected;
    int (*build)(const create::CreateInputs&, const std::string&, CreateCommand&) = nullptr;
};

TEST(OtherFormatsCreate, CommandTextsAndTheirEdgeCases) {
    testing_support::TempFolder tmp;
    const std::string in = tmp.Write("in/a", "a");
    const std::string second = tmp.Write("in/b.txt", "b");
    tmp.Write("kf", "keyfile");
    const std::string out = tmp.path() + "out/";
    fs::create_directories(out);
    std::ofstream(out + "taken.kiv") << "x";
    // The variant choice names the output anew, as it does on the page; the name is set after.
    const auto paq = [out](int variant, int level) {
        return [variant, level, out](Page& p, create::CreateInputs&) {
            p.c().UserSetIndex("RadioGroupPaq", variant);
            p.c().SetIndex("ComboBoxPAQLevel", level);
            p.Output(out, "x");
        };
    };
    const auto kiv = [](int stream, int kdf, int load) {
        return [stream, kdf, load](Page& p, create::CreateInputs&) {
            p.c().SetIndex("ComboBoxKIVLevel", 1);
            p.c().SetIndex("ComboBoxKIVVol", 4);
            p.c().SetIndex("ComboBoxKIVObj", 11);
            p.c().SetIndex("ComboBoxKIVStream", stream);
            p.c().SetIndex("ComboBoxKIVKDF", kdf);
            p.c().SetIndex("ComboBoxKIVKDFw", load);
        };
    };
    const std::string tmpPath = tmp.path();
    const std::vector<TextCase> cases = {
        {"LPAQ8 second level", "*PAQ", paq(0, 1),
         "\"/b/lpaq/lpaq8\" 3 \"T/in/a\" \"T/out/x.lpaq8\""},
        {"PAQ8O maximum, two files", "*PAQ",
         [&](Page& p, create::CreateInputs& i) {
             p.Add(second);
             paq(1, 2)(p, i);
         },
         "\"/b/paq/paq8o\" -5 \"T/out/x\" \"T/in/a\" \"T/in/b.txt\""},
        {"ZPAQ ultra, 4 threads, password", "*PAQ",
         [&](Page& p, create::CreateInputs& i) {
             paq(2, 3)(p, i);
             p.c().SetIndex("ComboBoxPAQThreads", 3);
             i.password = "pw";
         },
         "\"/b/zpaq/zpaq\" -key \"pw\" -threads 4 -method 5 a \"T/out/x.zpaq\" \"T/in/a\""},
        {"UPX best", "UPX",
         [](Page& p, create::CreateInputs&) { p.c().SetIndex("ComboBoxUPX", 10); },
         "\"/b/upx/upx\" --best \"T/in/a\""},
        {"Brotli 9", "Brotli", [](Page& p, create::CreateInputs&) { p.Pick("cbLevel", "9"); },
         "\"/b/brotli/brotli\" -9 \"T/in/a\" -o \"T/out/x.br\""},
        {"Brotli 11 max", "Brotli",
         [](Page& p, create::CreateInputs&) {
             p.Pick("cbLevel", "11");
             p.c().SetChecked("CheckBoxBrotli", true);
         },
         "\"/b/brotli/brotli\" -q 11 --large_window=27 \"T/in/a\" -o \"T/out/x.br\""},
        {"Zstd 19", "Zstd", [](Page& p, create::CreateInputs&) { p.Pick("cbLevel", "19"); },
         "\"/b/zstd/zstd\" -T0 -q -19 \"T/in/a\" -o \"T/out/x.zst\""},
        {"Zstd 22 max", "Zstd",
         [](Page& p, create::CreateInputs&) {
             p.Pick("cbLevel", "22");
             p.c().SetChecked("CheckBoxZstd", true);
         },
         "\"/b/zstd/zstd\" -T0 -q --ultra -22 --long=31 \"T/in/a\" -o \"T/out/x.zst\""},
        {"quad", "QUAD/BALZ/BCM",
         [](Page& p, create::CreateInputs& i) {
             p.c().UserSetIndex("RadioGroupQuad", 0);
             p.c().SetChecked("CheckBoxQuadMax", false);
             i.formatWord = "quad";
         },
         "\"/b/quad/quad\" \"T/in/a\" \"T/out/x.quad\""},
        {"balz max", "QUAD/BALZ/BCM",
         [](Page& p, create::CreateInputs&) {
             p.c().UserSetIndex("RadioGroupQuad", 1);
             p.c().SetChecked("CheckBoxQuadMax", true);
         },
         "\"/b/quad/balz\" ex \"T/in/a\" \"T/out/x.balz\""},
        {"bcm 200MB", "QUAD/BALZ/BCM",
         [](Page& p, create::CreateInputs&) {
             p.c().UserSetIndex("RadioGroupQuad", 2);
             p.Pick("ComboBoxBCMSolid", "200MB");
         },
         "\"/b/quad/bcm\" -b200MB \"T/in/a\" \"T/out/x.bcm\""},
        {"KIV, no password", "KIV", kiv(0, 0, 0),
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 RIPEMD160 BATCH FROMCL "
         "\"T/in/a\""},
        {"KIV, password, scrypt", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(0, 0, 0)(p, i);
             i.password = "secret";
         },
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 SRIATS BATCH - NOKEYFILE FROMCL "
         "\"T/in/a\""},
        {"KIV, Hybrid, work load 5, second cascade", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(1, 1, 5)(p, i);
             i.password = "secret";
         },
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 HRITSA5 BATCH - NOKEYFILE FROMCL "
         "\"T/in/a\""},
        {"KIV, PBKDF2, work load 3", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(0, 2, 3)(p, i);
             i.password = "secret";
         },
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 TRIATS10 BATCH - NOKEYFILE "
         "FROMCL \"T/in/a\""},
        {"KIV, keyfile only", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(0, 0, 0)(p, i);
             i.keyfile = tmpPath + "kf";
         },
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 SRIATS BATCH nocrypt \"T/kf\" "
         "FROMCL \"T/in/a\""},
        {"KIV, typing forced", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(3, 0, 0)(p, i);
             i.password = "secret";
             p.settings.ConsolePassword = 1;
         },
         "\"/p/kiv\" KIV \"T/out/x\" 0 KCOMPRESS2 SHA3_256 CRC32 EAX256 INTERACTIVE FROMCL "
         "\"T/in/a\""},
        {"KIV, 10 MB volumes, taken name", "KIV",
         [&](Page& p, create::CreateInputs& i) {
             kiv(0, 0, 0)(p, i);
             p.c().SetIndex("cbSplit", 3);
             p.Output(tmpPath + "out/", "taken");
             std::ofstream(tmpPath + "out/taken.000001.kiv") << "x";
             fs::create_directories(tmpPath + "out/taken - 1.000001.kiv");
         },
         "\"/p/kiv\" KIV \"T/out/taken - 2\" 10485760 KCOMPRESS2 SHA3_256 CRC32 RIPEMD160 BATCH "
         "FROMCL \"T/in/a\""},
        {"Split 100 MB, check none", "Split",
         [](Page& p, create::CreateInputs&) {
             p.c().SetIndex("cbSplit", 1);
             p.c().SetValue("SpinEditSplit", 100);
             p.Pick("ComboBoxSplit", "MB");
             p.Pick("ComboBoxSplitAlgo", "none");
         },
         "\"/p/kiv\" RFS \"T/in/a\" 104857600 NOALGO BATCH \"T/in/a\""},
        {"Split, separate archives off: named after the input in the output folder", "Split",
         [](Page& p, create::CreateInputs&) {
             p.c().SetChecked("CheckBoxSeparate", false);
             p.Pick("ComboBoxSplitAlgo", "SHA256");
         },
         "\"/p/kiv\" RFS \"T/out/a\" 104857600 SHA256 BATCH \"T/in/a\""},
    };
    for (const TextCase& test : cases) {
        Page page;
        page.Add(in);
        page.Choose(test.format);
        page.Output(out, "x");
        create::CreateInputs inputs = page.Inputs();
        test.setUp(page, inputs);
        inputs.formatWord = page.options.FormatWord;
        page.lists.add.currentRow = 1;
        CreateCommand built;
        std::string outPath;
        int code = 0;
        create::DispatchHooks hooks;
        hooks.run = [](const CreateCommand&) { return 0; };
        create::BuildAndRunArchiveCommand(inputs, test.format, "all", outPath, code, hooks, &built);
        std::string text = built.Cmd;
        for (size_t at; (at = text.find(tmp.path())) != std::string::npos;)
            text.replace(at, tmp.path().size(), "T/");
        EXPECT_EQ(text, test.expected) << test.label;
        EXPECT_EQ(built.Words.size(), built.WordIsPath.size()) << test.label;
        if (!inputs.password.empty() && test.format == std::string("KIV")) {
            EXPECT_EQ(text.find(inputs.password), std::string::npos) << test.label;
            for (const std::string& word : built.Words)
                EXPECT_NE(word, inputs.password) << test.label;
        }
    }
}

TEST(OtherFormatsCreate, RefusalsAndGuards) {
    testing_support::TempFolder tmp;
    const std::string file = tmp.Write("in/a.bin", "a");
    const std::string folder = tmp.path() + "in";
    std::vector<std::string> messages;
    const auto inputs = [&](Page& page) {
        create::CreateInputs in = page.Inputs();
        in.hooks.showWarning = [&](const std::string& m) { messages.push_back(m); };
        in.hooks.showError = [&](const std::string& m) { messages.push_back(m); };
        return in;
    };
    // lpaq8 reads less than 2 GiB: the guard sits at 2 GiB less 1024 bytes.
    const std::string big = tmp.path() + "big/sparse";
    fs::create_directories(tmp.path() + "big");
    for (const auto& [size, accepted] :
         std::vector<std::pair<uintmax_t, bool>>{{uintmax_t(create::kLpaqSizeLimit), false},
                                                 {uintmax_t(create::kLpaqSizeLimit - 1), true}}) {
        ASSERT_EQ(::truncate((std::ofstream(big), big).c_str(), off_t(size)), 0);
        Page page;
        page.Add(big);
        page.Choose("*PAQ");
        page.c().UserSetIndex("RadioGroupPaq", 0);
        page.Output(tmp.path(), "x");
        messages.clear();
        CreateCommand cmd;
        create::CreateInputs in = inputs(page);
        in.formatWord = page.options.FormatWord;
        EXPECT_EQ(create::BuildPaqArchiveCommand(in, "all", cmd), accepted ? 0 : -1) << size;
        EXPECT_EQ(cmd.Cmd.empty(), !accepted);
        if (!accepted) {
            EXPECT_EQ(messages,
                      std::vector<std::string>{"Input size exceeds maximum supported size(2GB)"});
        }
    }
    // Single-input formats refuse a folder unless separate archives are on.
    for (const char* format : {"Brotli", "Zstd", "QUAD/BALZ/BCM", "Split"}) {
        Page page;
        page.Add(folder);
        page.Choose(format);
        page.c().SetChecked("CheckBoxSeparate", false);
        page.c().SetChecked("CheckBoxTarBefore", false);
        page.Output(tmp.path(), "x");
        messages.clear();
        CreateCommand cmd;
        std::string outPath;
        int code = 0;
        EXPECT_EQ(create::BuildAndRunArchiveCommand(inputs(page), format, "all", outPath, code, {}),
                  -1)
            << format;
        ASSERT_EQ(messages.size(), 1u) << format;
        EXPECT_NE(messages[0].find("format allows a single file as input"), std::string::npos);
    }
    // UPX takes one executable; neither strip nor compression chosen is refused.
    {
        Page page;
        page.Add(tmp.Write("in/notes.txt", "x"));
        page.Choose("UPX");
        messages.clear();
        CreateCommand cmd;
        create::CreateInputs in = inputs(page);
        in.formatWord = "upx";
        EXPECT_EQ(create::BuildUpxCommand(in, "all", cmd), -1);
        EXPECT_EQ(messages,
                  std::vector<std::string>{"upx allows a single executable file as input"});
        Page exe;
        exe.Add(tmp.Write("in/tool", "x"));
        exe.Choose("UPX");
        exe.c().SetIndex("ComboBoxUPX", 0);
        exe.c().SetChecked("CheckBoxUPXStrip", false);
        messages.clear();
        EXPECT_EQ(create::BuildUpxCommand(inputs(exe), "all", cmd), -1);
        EXPECT_EQ(messages,
                  std::vector<std::string>{"Please chose Strip and/or UPX on the binary"});
    }
    // An empty list is refused silently, except by Split, which asks for a file.
    for (const char* format : {"Brotli", "Zstd", "*PAQ", "QUAD/BALZ/BCM", "UPX", "KIV", "Split"}) {
        Page page;
        page.Choose(format);
        messages.clear();
        std::string outPath;
        int code = 0;
        create::BuildAndRunArchiveCommand(inputs(page), format, "all", outPath, code, {});
        EXPECT_EQ(messages.size(), std::string(format) == "Split" ? 1u : 0u) << format;
    }
}

TEST(OtherFormatsCreate, TarPrepassCommandAtEachSyntaxLevel) {
    testing_support::TempFolder tmp;
    const std::string in = tmp.Write("in/a", "a");
    struct Case {
        int syntax;
        bool pax;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {4, true, "a -ttar \"-wT/out\" -bb0 -bse1 -bsp2 \"T/out/x.tar\" \"T/in/a\" "},
        {2, true, "a -ttar -xtd \"-wT/out\" -bb0 -bse1 -bsp2 \"T/out/x.tar\" \"T/in/a\" "},
        {0, true,
         "a -ttar -mm=pax -mtp=3 -snl -mtc=on -mta=on -xtd \"-wT/out\" -bb0 -bse1 -bsp2 "
         "\"T/out/x.tar\" \"T/in/a\" "},
        {0, false, "a -ttar -snl -xtd \"-wT/out\" -bb0 -bse1 -bsp2 \"T/out/x.tar\" \"T/in/a\" "},
    };
    for (const Case& test : cases) {
        Page page;
        page.Add(in);
        page.Choose("Zstd");
        page.Output(tmp.path() + "out/", "x");
        page.settings.SevenZipSyntaxLevel = uint8_t(test.syntax);
        page.settings.SevenZipExcludeEmptyFolders = 1;
        if (test.pax) {
            page.Pick("ComboBoxTAR", "pax");
            page.Pick("ComboBoxTARTS", "Linux (1 ns)");
            page.c().SetChecked("cbtimecreated", true);
        }
        CreateCommand cmd;
        ASSERT_EQ(create::BuildTarPrepassCommand(page.Inputs(), "all", cmd), 0);
        std::string text = cmd.Cmd.substr(std::string("\"/b/7z/7z\" ").size());
        for (size_t at; (at = text.find(tmp.path())) != std::string::npos;)
            text.replace(at, tmp.path().size(), "T/");
        EXPECT_EQ(text, test.expected) << test.syntax;
        EXPECT_EQ(cmd.OutPath, tmp.path() + "out/x.tar");
    }
}

// Builds with the real programs of the build's bin folder and runs the words.
CreateCommand BuildFor(Page& page, const std::string& format, const std::string& scope = "all") {
    create::CreateInputs in = page.Inputs(Bin());
    in.tools.ProgramFolder = BuildDir();
    in.formatWord = page.options.FormatWord;
    CreateCommand cmd;
    std::string outPath;
    int code = 0;
    create::DispatchHooks hooks;
    hooks.run = [](const CreateCommand&) { return 0; };
    hooks.runProgram = [](const std::vector<std::string>& words) { return RunTool(words); };
    create::BuildAndRunArchiveCommand(in, format, scope, outPath, code, hooks, &cmd);
    return cmd;
}

TEST(OtherFormatsCreate, ZstdAndBrotliPackOneFileWhateverItsName) {
    testing_support::TempFolder tmp;
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) % 251);
    for (const char* name : {"big.bin", "-rf"}) {
        const std::string file = tmp.Write(name, data);
        for (const char* format : {"Zstd", "Brotli"}) {
            Page page;
            page.Add(file);
            page.Choose(format);
            page.Output(tmp.path(), name);
            const CreateCommand cmd = BuildFor(page, format);
            ASSERT_FALSE(cmd.Words.empty()) << format;
            std::string output;
            ASSERT_EQ(RunTool(cmd.Words, &output), 0) << format << " " << name << ": " << output;
            const bool zstd = std::string(format) == "Zstd";
            EXPECT_EQ(cmd.OutPath, file + (zstd ? ".zst" : ".br"));
            const std::string tool = zstd ? "zstd" : "brotli";
            EXPECT_EQ(RunTool({tool, "-t", cmd.OutPath}), 0) << cmd.OutPath;
            const std::string restored = tmp.path() + "restored";
            ASSERT_EQ(RunTool({tool, "-d", "-f", cmd.OutPath, "-o", restored}), 0);
            EXPECT_EQ(Slurp(restored), data) << cmd.OutPath;
            EXPECT_EQ(Slurp(file), data);
        }
    }
}

// The TAR pipe exists only while the console sub-page offers it: then the pre-pass writes to
// standard output and the compressing 7z reads standard input; elsewhere (a run, a scheduled
// script) both work on the TAR file.
TEST(OtherFormatsCreate, TarPipeOnlyWhereTheConsolePageOffersIt) {
    testing_support::TempFolder tmp;
    const std::string one = tmp.Write("one.txt", "one");
    const std::string two = tmp.Write("two.txt", "two");
    for (bool offered : {false, true}) {
        Page page;
        page.Add(one);
        page.Add(two);
        page.Choose("XZ");
        ASSERT_TRUE(page.c().Checked("CheckBoxTarBefore"));
        page.Output(tmp.path(), "x");
        page.settings.TarPipe = 1;
        create::CreateInputs in = page.Inputs(Bin());
        in.tarPipeOffered = offered;
        CreateCommand tar;
        ASSERT_EQ(create::BuildTarPrepassCommand(in, "all", tar), 0);
        const auto has = [](const CreateCommand& cmd, const std::string& word) {
            return std::find(cmd.Words.begin(), cmd.Words.end(), word) != cmd.Words.end();
        };
        EXPECT_EQ(has(tar, "-so"), offered) << tar.Cmd;
        EXPECT_EQ(has(tar, "dummy"), offered) << tar.Cmd;

        // The compressing command, its list holding the TAR alone.
        Page second;
        second.Add(tmp.Write("x.tar", ""));
        second.Choose("XZ");
        second.c().SetChecked("CheckBoxTarBefore", true);
        second.Output(tmp.path(), "x");
        second.settings.TarPipe = 1;
        create::CreateInputs compress = second.Inputs(Bin());
        compress.tarPipeOffered = offered;
        compress.formatWord = second.options.FormatWord;
        CreateCommand xz;
        ASSERT_EQ(create::FindCreateBuilder(compress, "XZ").build(compress, "all", xz), 0);
        EXPECT_EQ(has(xz, "-si"), offered) << xz.Cmd;
        EXPECT_EQ(has(xz, tmp.path() + "x.tar"), !offered) << xz.Cmd;
    }
}

TEST(OtherFormatsCreate, TarPrepassPacksAnyNamesAndAFailureSaysSoAndKeepsEverything) {
    testing_support::TempFolder tmp;
    const std::string data = MakeOddTree(tmp, "data");
    Page page;
    page.Add(data);
    page.lists.totals.Folders = 1;
    page.Choose("Zstd");
    ASSERT_TRUE(page.c().Checked("CheckBoxTarBefore"));
    page.Output(tmp.path(), "data");
    create::CreateInputs in = page.Inputs(Bin());
    std::vector<std::string> errors, replaced;
    create::TarPrepassHooks hooks;
    hooks.run = [](const CreateCommand& cmd, std::string& report) {
        return RunTool(cmd.Words, &report);
    };
    hooks.replaceInputs = [&](const std::string& tar) { replaced.push_back(tar); };
    hooks.showError = [&](const std::string& m) { errors.push_back(m); };
    create::TarPrepassResult result = create::RunTarBeforeCompression(in, "all", false, hooks);
    ASSERT_EQ(result.exitCode, 0);
    // Named as planned, in the run's own folder beside the archive, never among the user's files.
    const std::string folder = result.tarFolder.Path();
    EXPECT_EQ(folder.rfind(tmp.path() + ".tsr", 0), 0u) << folder;
    EXPECT_EQ(folder.find('/', tmp.path().size()), std::string::npos) << folder;
    EXPECT_EQ(result.tarPath, folder + "/data.tar");
    EXPECT_FALSE(fs::exists(tmp.path() + "data.tar"));
    EXPECT_EQ(replaced, std::vector<std::string>{result.tarPath});
    EXPECT_TRUE(errors.empty());
    const std::string out = tmp.path() + "unpacked/";
    fs::create_directories(out);
    ASSERT_EQ(RunTool({"tar", "-xf", result.tarPath, "-C", out}), 0);
    EXPECT_TRUE(SameTree(data, out + "data"));
    result.tarFolder.Remove();
    EXPECT_FALSE(fs::exists(folder));

    // A 7z that fails: the "[TAR] " error names the failed stage with the tool's report, and
    // speaks of deletion only when it was asked; no TAR left, the list and the inputs untouched.
    const std::string fakeBin = tmp.path() + "fakebin/";
    fs::create_directories(fakeBin + "7z");
    {
        std::ofstream script(fakeBin + "7z/7z");
        script << "#!/bin/sh\necho 'Scanning the drive:'\nprintf '  0M Scan  /data/\\r  "
                  "0%%\\b\\b\\b\\b    \\b\\b\\b\\b'\n"
                  "echo 'ERROR: data/x.bin : Permission denied'\nexit 2\n";
    }
    fs::permissions(fakeBin + "7z/7z", fs::perms::owner_all);
    for (const bool deleteInputs : {false, true}) {
        Page failing;
        failing.Add(data);
        failing.lists.totals.Folders = 1;
        failing.Choose("Zstd");
        failing.Output(tmp.path(), "again");
        create::CreateInputs bad = failing.Inputs(fakeBin);
        replaced.clear();
        errors.clear();
        const create::TarPrepassResult failed =
            create::RunTarBeforeCompression(bad, "all", deleteInputs, hooks);
        EXPECT_EQ(failed.exitCode, 2);
        ASSERT_EQ(errors.size(), 1u);
        std::string expected =
            "[TAR] The TAR stage failed, nothing was compressed. Exit code: 2"
            "\r\n\r\nScanning the drive:\r\nERROR: data/x.bin : Permission denied";
        if (deleteInputs)
            expected += "\r\n\r\nError(s) detected, original files will not be deleted";
        EXPECT_EQ(errors[0], expected) << "deletion asked: " << deleteInputs;
        EXPECT_TRUE(replaced.empty());
        EXPECT_FALSE(fs::exists(tmp.path() + "again.tar"));
        for (const auto& item : fs::directory_iterator(tmp.path()))
            EXPECT_NE(item.path().filename().string().rfind(".tsr", 0), 0u) << item.path();
        EXPECT_TRUE(fs::exists(data + "/-rf"));
    }
}

TEST(OtherFormatsCreate, ZpaqArchivesFoldersAsThemselves) {
    testing_support::TempFolder tmp;
    const std::string data = MakeOddTree(tmp, "data");
    Page page;
    page.Add(data);
    page.Choose("*PAQ");
    page.c().UserSetIndex("RadioGroupPaq", 2);
    page.c().SetIndex("ComboBoxPAQLevel", 0);
    page.Output(tmp.path(), "data");
    const CreateCommand cmd = BuildFor(page, "*PAQ");
    ASSERT_FALSE(cmd.Words.empty());
    EXPECT_EQ(cmd.Words.back(), data);
    std::string output;
    ASSERT_EQ(RunTool(cmd.Words, &output), 0) << output;
    EXPECT_EQ(cmd.OutPath, tmp.path() + "data.zpaq");
    ASSERT_EQ(RunTool({"zpaq", "l", cmd.OutPath}, &output), 0);
    for (const char* name : {"/-rf", "/@list", "/sub/deeper/file.txt", "/quo\"te 'x'"})
        EXPECT_NE(output.find(data + name), std::string::npos) << name;
    const std::string out = tmp.path() + "x/";
    ASSERT_EQ(RunTool({"zpaq", "x", cmd.OutPath, data, "-to", out}), 0);
    EXPECT_TRUE(SameTree(data, out));
}

TEST(OtherFormatsCreate, AbsentCompressorsCannotStartAndWriteNothing) {
    testing_support::TempFolder tmp;
    const std::string file = tmp.Write("f.bin", "data");
    for (const auto& [format, variant, extension] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"*PAQ", 0, ".lpaq8"}, {"*PAQ", 1, ".paq8o"}, {"QUAD/BALZ/BCM", 2, ".bcm"}}) {
        Page page;
        page.Add(file);
        page.Choose(format);
        page.c().UserSetIndex(format == "*PAQ" ? "RadioGroupPaq" : "RadioGroupQuad", variant);
        page.Output(tmp.path(), "f.bin");
        const CreateCommand cmd = BuildFor(page, format);
        ASSERT_FALSE(cmd.Words.empty()) << format;
        EXPECT_EQ(RunTool(cmd.Words), platform::kExitCannotStart) << format;
        EXPECT_FALSE(fs::exists(file + extension)) << format;
        EXPECT_EQ(Slurp(file), "data");
    }
}

TEST(OtherFormatsCreate, KivArchiveTakesItsPasswordOnStandardInput) {
    testing_support::TempFolder tmp;
    const std::string data = MakeOddTree(tmp, "data");
    Page page;
    page.Add(data);
    page.Choose("KIV");
    page.c().SetIndex("ComboBoxKIVStream", 3);
    page.Output(tmp.path(), "data");
    create::CreateInputs in = page.Inputs(Bin());
    in.tools.ProgramFolder = BuildDir();
    in.password = "kiv pässword \"q\"";
    CreateCommand cmd;
    ASSERT_EQ(create::BuildKivArchiveCommand(in, "all", cmd), 0);
    EXPECT_EQ(cmd.StdinText, in.password);
    bool leaked = false;
    std::string output;
    const int code = RunWords(cmd.Words, cmd.StdinText, &output, [&](pid_t pid) {
        const std::string line = testing_support::ReadProcFile(pid, "cmdline");
        if (line.find("pässword") != std::string::npos) leaked = true;
    });
    ASSERT_EQ(code, 0) << output;
    EXPECT_FALSE(leaked);
    EXPECT_EQ(cmd.OutPath, tmp.path() + "data.kiv");
    const std::string kiv = BuildDir() + "kiv";
    EXPECT_EQ(RunWords({kiv, "UNKIV", cmd.OutPath, tmp.path() + "bad", "EXTRACT2DIR", "BATCH", "-",
                        "NOKEYFILE"},
                       "wrong"),
              2);
    EXPECT_FALSE(fs::exists(tmp.path() + "bad"));
    ASSERT_EQ(RunWords({kiv, "UNKIV", cmd.OutPath, tmp.path() + "good", "EXTRACT2DIR", "BATCH", "-",
                        "NOKEYFILE"},
                       in.password, &output),
              0)
        << output;
    EXPECT_TRUE(SameTree(data, tmp.path() + "good/data"));

    // Past the line limit the items go to a FROMLIST file; a name with a line break is refused.
    in.password.clear();
    in.commandLimit = 64;
    page.Output(tmp.path(), "listed");
    CreateCommand listed;
    ASSERT_EQ(create::BuildKivArchiveCommand(in, "all", listed), 0);
    ASSERT_FALSE(listed.ListFile.empty());
    EXPECT_NE(listed.Cmd.find(" FROMCL FROMLIST "), std::string::npos);
    EXPECT_EQ(RunTool(listed.Words, &output), 0) << output;
    ::unlink(listed.ListFile.c_str());
    Page broken;
    // The list's own name check would refuse it; a row given otherwise must still not pass.
    AddFileToJobList(broken.lists.add, data + "/new\nline");
    broken.Choose("KIV");
    broken.Output(tmp.path(), "broken");
    create::CreateInputs brokenIn = broken.Inputs(Bin());
    brokenIn.commandLimit = 16;
    std::vector<std::string> messages;
    brokenIn.hooks.showWarning = [&](const std::string& m) { messages.push_back(m); };
    EXPECT_EQ(create::BuildKivArchiveCommand(brokenIn, "all", listed), -1);
    // One message, the line break in the name made visible.
    EXPECT_EQ(messages, std::vector<std::string>{"Operation stopped, invalid file name detected: " +
                                                 data + "/new\u240Aline"});
}

TEST(OtherFormatsCreate, SplitMakesVolumesThatJoinToTheFile) {
    testing_support::TempFolder tmp;
    std::string data(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 % 256);
    const std::string file = tmp.Write("f.bin", data);
    Page page;
    page.Add(file);
    page.Choose("Split");
    page.c().SetValue("SpinEditSplit", 1);
    page.Pick("ComboBoxSplit", "MB");
    page.lists.add.currentRow = 1;
    const CreateCommand cmd = BuildFor(page, "Split", "1");
    std::string output;
    ASSERT_EQ(RunTool(cmd.Words, &output), 0) << output;
    EXPECT_EQ(cmd.OutPath, file + ".001");
    EXPECT_EQ(Slurp(file + ".001") + Slurp(file + ".002") + Slurp(file + ".003"), data);
    EXPECT_FALSE(fs::exists(file + ".004"));
}

TEST(OtherFormatsCreate, UpxStripAndBackupAreStepsOfTheRunNotOfTheBuild) {
    testing_support::TempFolder tmp;
    const std::string elf = tmp.path() + "prog";
    fs::copy_file(BuildDir() + "kiv", elf);
    const std::string original = Slurp(elf);
    Page page;
    page.Add(elf);
    page.Choose("UPX");
    page.c().SetIndex("ComboBoxUPX", 0);
    page.c().SetChecked("CheckBoxUPXStrip", true);
    page.c().SetChecked("CheckBoxUPXBackup", true);
    create::CreateInputs in = page.Inputs(Bin());
    in.formatWord = "upx";
    // Building alone, as the console page does, touches nothing.
    CreateCommand built;
    EXPECT_EQ(create::BuildUpxCommand(in, "all", built), -1);
    ASSERT_EQ(built.Before.size(), 2u);
    EXPECT_FALSE(fs::exists(elf + ".backup"));
    EXPECT_EQ(Slurp(elf), original);
    // The run: backup first, then strip; nothing else to run, which counts as done.
    std::string outPath;
    int code = 0;
    create::DispatchHooks hooks;
    bool ran = false;
    hooks.run = [&](const CreateCommand&) { return ran = true, 0; };
    hooks.runProgram = [](const std::vector<std::string>& words) { return RunTool(words); };
    EXPECT_EQ(create::BuildAndRunArchiveCommand(in, "UPX", "all", outPath, code, hooks), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Slurp(elf + ".backup"), original);
    EXPECT_LT(fs::file_size(elf), original.size());
    std::string symbols;
    RunTool({"nm", elf}, &symbols);
    EXPECT_NE(symbols.find("no symbols"), std::string::npos) << symbols;

    // With compression asked and no upx, the run cannot start and the file stays as it is.
    page.c().SetIndex("ComboBoxUPX", 10);
    fs::remove(elf + ".backup");
    const std::string stripped = Slurp(elf);
    CreateCommand upx;
    ASSERT_EQ(create::BuildUpxCommand(in, "all", upx), 0);
    EXPECT_TRUE(upx.Before.empty());
    EXPECT_EQ(RunTool(upx.Words), platform::kExitCannotStart);
    EXPECT_FALSE(fs::exists(elf + ".backup"));
    EXPECT_EQ(Slurp(elf), stripped);
}

} // namespace

} // namespace other_formats_create_tests
