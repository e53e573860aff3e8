// Speed of archive creation through the program: "tessaro -add27zi TREE" (offscreen, start-up
// included) against 7zz alone running the words the 7z builder gives for the same job.
//
//   bench_create [--quick] DIR
//   bench_create --small DIR
//   bench_create --many DIR
//   bench_create --zpaq-inputs DIR
//
// DIR caches the input tree between runs: 256 MiB of text-like data in 2,000 files below 40
// folders, which 7zz alone needs at least ten seconds to pack here (--quick: 8 MiB, one round).
// --small: the one-shot "tessaro -add27z" of 2,000 files of 8 KiB, where the program's fixed
// cost counts most (target 1.10).
// --many: 200,000 files in the input list, each a row of its own, packed through a list file;
// prints the time of a one-stream format choice over those rows, the build time, the run time
// and the entry count of the archive.
// --zpaq-inputs: 100,000 files below 100 folders, taken as zpaq's inputs the way its builder
// takes them (one walk that stats no file), then looked at as a run's end does; prints the time
// of each, and the memory the inputs hold meanwhile.
#include "create/SevenZipCreate.h"
#include "create/ZpaqInputs.h"
#include "options/FormatChoice.h"
#include "options/JobListOps.h"
#include "options/OptionReaders.h"
#include "options/SevenZipLists.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Services : public OptionsServices {
public:
    std::function<OptionsContext()> make;
    void FillSevenZipOptions(const std::string& format, const std::string& method,
                             const std::string& level) override {
        OptionsContext context = make();
        ::FillSevenZipOptions(context, format, method, level);
    }
    void FillLevels(const std::string& key) override {
        OptionsContext context = make();
        ::FillLevels(context, key);
    }
};

// Text-like content: words from a small vocabulary, so 7z has real work to do.
void MakeTree(const std::string& root, uint64_t totalBytes, int files) {
    if (fs::exists(root + ".complete")) return;
    fs::remove_all(root);
    static const char* kWords[] = {"archive", "folder", "option", "volume", "method", "level",
                                   "stream",  "header", "record", "entry",  "window", "task",
                                   "zeta",    "quux",   "lorem",  "ipsum",  "dolor",  "amet"};
    std::mt19937_64 random(42);
    const uint64_t perFile = totalBytes / uint64_t(files);
    for (int i = 0; i < files; ++i) {
        const std::string folder = root + "/d" + std::to_string(i % 40);
        fs::create_directories(folder);
        std::ofstream out(folder + "/f" + std::to_string(i) + ".txt", std::ios::binary);
        std::string text;
        text.reserve(perFile + 32);
        while (text.size() < perFile) {
            text += kWords[random() % 18];
            text += (random() % 11 == 0) ? '\n' : ' ';
            if (random() % 7 == 0) text += std::to_string(random() % 100000);
        }
        out << text;
    }
    std::ofstream(root + ".complete") << "1"; // beside the tree, not in it
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunProgram(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    platform::ChildProcess child;
    child.executable = arguments.front();
    child.parameters.assign(arguments.begin() + 1, arguments.end());
    child.output = platform::OutputMode::Discard;
    child.extraEnvironment = environment;
    const auto start = std::chrono::steady_clock::now();
    if (!child.Start()) return -1;
    const int code = child.WaitForExit();
    const double seconds = Seconds(start);
    if (code != 0) std::fprintf(stderr, "%s ended with %d\n", arguments.front().c_str(), code);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// count tiny files, a thousand a folder; kept between runs.
void MakeSmallFiles(const std::string& root, int count) {
    if (fs::exists(root + ".complete")) return;
    fs::remove_all(root);
    for (int i = 0; i < count; ++i) {
        const std::string folder = root + "/d" + std::to_string(i / 1000);
        if (i % 1000 == 0) fs::create_directories(folder);
        std::ofstream(folder + "/f" + std::to_string(i)) << i;
    }
    std::ofstream(root + ".complete") << "1";
}

// The page's option model set up for 7Z, with the given rows.
struct Page {
    Settings settings;
    OptionsState options;
    Services services;
    LanguageState language;
    JobListState lists;
    Page() {
        services.make = [this] {
            OptionsContext context{settings, options, services, language};
            context.jobLists = &lists;
            return context;
        };
        // The first fill restores the 7z choices conf.txt saved, as the program's start does,
        // so that both sides run the same words.
        InstallOptionHandlers(options.controls, services.make);
    }
};

int RunMany(const std::string& dir, const std::string& build) {
    const std::string root = dir + "/many";
    const int count = 200000;
    MakeSmallFiles(root, count);
    Page page;
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) paths.push_back(entry.path().string());
    const auto start = std::chrono::steady_clock::now();
    EventPump pump;
    AddPathsToAddList(page.lists.add, paths, false, pump);
    RecountAddList(page.lists.add, true);
    OptionsContext context = page.services.make();
    // The format choice runs at every page show; a one-stream format copies the whole list to
    // the TAR buffer.
    const auto choice = std::chrono::steady_clock::now();
    SetArchiveFormatUI(context, "BZip2");
    std::printf("format choice BZip2 with %zu rows (list copied: %zu rows): %.3f s\n",
                page.lists.add.DataRowCount(), page.lists.buffer.DataRowCount(), Seconds(choice));
    SetArchiveFormatUI(context, "7Z");
    page.options.controls.SetText("EditAddFilepath", dir + "/");
    page.options.controls.SetText("EditAddFilename", "many");
    create::CreateInputs in(page.options.controls, page.settings, page.lists.add);
    in.formatWord = page.options.FormatWord;
    in.sevenZipMethodWord = page.options.SevenZipMethodWord;
    in.tools.BinFolder = build + "/res/bin/";
    create::CreateCommand cmd;
    if (create::Build7zArchiveCommand(in, "all", cmd) != 0) return 1;
    std::printf("rows: %zu, words: %zu, list file: %s\n", page.lists.add.DataRowCount(),
                cmd.Words.size(), cmd.ListFile.c_str());
    std::printf("list and build: %.2f s\n", Seconds(start));
    const double run = RunProgram(cmd.Words);
    fs::remove(cmd.ListFile);
    std::printf("7zz run: %.2f s\n", run);
    platform::ProcessOutcome listing = platform::RunAndCapture({"7zz", "l", "-ba", cmd.OutPath});
    const long entries = std::count(listing.output.begin(), listing.output.end(), '\n');
    std::printf("entries in %s: %ld\n", cmd.OutPath.c_str(), entries);
    fs::remove(cmd.OutPath);
    return entries == count ? 0 : 1;
}

int RunZpaqInputs(const std::string& dir) {
    const std::string root = dir + "/zpaqinputs";
    const int count = 100000;
    MakeSmallFiles(root, count);
    std::vector<double> walks, looks;
    size_t held = 0, files = 0;
    for (int round = 0; round < 5; ++round) {
        const size_t before = ::mallinfo2().uordblks;
        auto start = std::chrono::steady_clock::now();
        create::ExpectedInputs inputs = create::ExpectedZpaqInputs({root});
        walks.push_back(Seconds(start));
        held = ::mallinfo2().uordblks - before;
        files = inputs.files.size();
        start = std::chrono::steady_clock::now();
        const create::ChangedInputs changes = create::ReadInputsNow(inputs, {0, 0});
        looks.push_back(Seconds(start));
        if (changes.changed.size() != files) std::fprintf(stderr, "not every file was looked at\n");
    }
    std::printf("inputs: %zu files\n", files);
    std::printf("median walk before the run: %.3f s\n", Median(walks));
    std::printf("median look at each file after the run: %.3f s\n", Median(looks));
    std::printf("memory the inputs hold: %.1f MB (%.0f bytes a file)\n", double(held) / 1e6,
                double(held) / double(files));
    return files == size_t(count) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false, many = false, small = false, zpaqInputs = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--quick")
            quick = true;
        else if (argument == "--many")
            many = true;
        else if (argument == "--small")
            small = true;
        else if (argument == "--zpaq-inputs")
            zpaqInputs = true;
        else
            dir = argument;
    }
    if (dir.empty()) {
        std::fprintf(stderr,
                     "usage: bench_create [--quick | --small | --many | --zpaq-inputs] DIR\n");
        return 2;
    }
    dir = fs::absolute(dir).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    fs::create_directories(dir);
    if (many) return RunMany(dir, TESSARO_BUILD_DIR);
    if (zpaqInputs) return RunZpaqInputs(dir);
    const std::string tree = dir + (quick ? "/quick" : small ? "/small" : "/tree");
    MakeTree(tree, quick ? 8u << 20 : small ? 16u << 20 : 256u << 20, 2000);
    const std::string word = small ? "-add27z" : "-add27zi";
    const std::string build = TESSARO_BUILD_DIR;

    // The builder's words for the same job: one folder, 7Z at the stored defaults.
    Page page;
    OptionsState& options = page.options;
    EventPump pump;
    AddPathsToAddList(page.lists.add, {tree + "/"}, false, pump);
    RecountAddList(page.lists.add, true);
    OptionsContext context = page.services.make();
    SetArchiveFormatUI(context, "7Z");
    const std::string aloneOut = dir + "/alone/";
    fs::create_directories(aloneOut);
    options.controls.SetText("EditAddFilepath", aloneOut);
    options.controls.SetText("EditAddFilename", "tree");
    create::CreateInputs in(options.controls, page.settings, page.lists.add);
    in.formatWord = options.FormatWord;
    in.sevenZipMethodWord = options.SevenZipMethodWord;
    in.tools.BinFolder = build + "/res/bin/";
    create::CreateCommand cmd;
    if (create::Build7zArchiveCommand(in, "all", cmd) != 0) {
        std::fprintf(stderr, "the builder refused\n");
        return 1;
    }
    std::printf("words: %s\n", cmd.Cmd.c_str());

    // A fresh home: the program runs at its stored defaults, the words printed above.
    const std::string home = dir + "/home";
    fs::remove_all(home);
    fs::create_directories(home);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
    const std::string made = tree + ".7z";
    std::vector<double> alone, program;
    const int rounds = quick ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(cmd.OutPath);
        fs::remove(made);
        const auto runAlone = [&] { alone.push_back(RunProgram(cmd.Words)); };
        const auto runProgram = [&] {
            program.push_back(RunProgram({build + "/tessaro", word, tree}, env));
        };
        // Alternate the order so neither side always runs on a warmer cache.
        if (round % 2 == 0) {
            runAlone();
            runProgram();
        } else {
            runProgram();
            runAlone();
        }
        if (!fs::exists(made)) std::fprintf(stderr, "tessaro made no %s\n", made.c_str());
        std::printf("round %d: 7zz %.2f s, tessaro %.2f s\n", round + 1, alone.back(),
                    program.back());
        std::fflush(stdout);
    }
    fs::remove(cmd.OutPath);
    fs::remove(made);
    // The program's fixed cost: start-up and close with no job.
    std::vector<double> bare;
    auto bareEnv = env;
    bareEnv.emplace_back("TESSARO_TEST_CLOSE_AFTER_SHOW", "1");
    for (int round = 0; round < rounds; ++round)
        bare.push_back(RunProgram({build + "/tessaro"}, bareEnv));
    std::printf("median start-up and close alone: %.2f s\n", Median(bare));
    const double a = Median(alone), p = Median(program);
    std::printf("median 7zz alone: %.3f s\n", a);
    std::printf("median tessaro %s: %.3f s\n", word.c_str(), p);
    std::printf("ratio: %.3f (target %s)\n", p / a, small ? "1.10" : "1.05");
    return 0;
}
