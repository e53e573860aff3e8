#pragma once

#include "create/CreateCommand.h"
#include "options/FormatChoice.h"
#include "options/JobListOps.h"
#include "options/OptionReaders.h"
#include "options/SevenZipLists.h"
#include "platform/ChildProcess.h"

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// The archive page's option model with its format routines, an input list and settings, as the
// program has them, without windows.
namespace create_test {

class Services : public OptionsServices {
public:
    std::function<OptionsContext()> make;
    std::string backendKey;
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
    void StoreLevelForFormat() override {
        OptionsContext context = make();
        ::StoreLevelForFormat(context);
    }
    void SetBackendKey(const std::string& key) override { backendKey = key; }
};

struct Page {
    Settings settings;
    OptionsState options;
    Services services;
    LanguageState language;
    JobListState lists;

    Page() {
        services.make = [this] { return Context(); };
        InstallOptionHandlers(options.controls, [this] { return Context(); });
        options.RestoreSavedSevenZipIndexes = false;
    }
    OptionsContext Context() {
        OptionsContext context{settings, options, services, language};
        context.jobLists = &lists;
        context.backendKey = services.backendKey;
        return context;
    }
    OptionControls& c() { return options.controls; }
    void Choose(const std::string& format) {
        OptionsContext context = Context();
        SetArchiveFormatUI(context, format);
    }
    // Selects a list item by its text and runs the list's reader, as a user's choice does.
    void Pick(const std::string& name, const std::string& text) {
        const int index = c().IndexOf(name, text);
        c().UserSetIndex(name, index);
    }
    void Add(const std::string& path) {
        EventPump pump;
        AddPathsToAddList(lists.add, {path}, false, pump);
        RecountAddList(lists.add, true);
    }
    // The output name fields: folder and name without extension.
    void Output(const std::string& folder, const std::string& name) {
        c().SetText("EditAddFilepath", folder);
        c().SetText("EditAddFilename", name);
    }
    create::CreateInputs Inputs(const std::string& bin = "/b/") {
        create::CreateInputs in(options.controls, settings, lists.add);
        in.formatWord = options.FormatWord;
        in.sevenZipMethodWord = options.SevenZipMethodWord;
        in.selfExtracting = options.SelfExtractingFormat;
        in.tools.BinFolder = bin;
        in.tools.ProgramFolder = "/p/";
        return in;
    }
};

// Runs built words as the launcher does: no shell, stdinLines (each ended by LF) written to
// standard input, which is then closed. sample, when given, is called every 10 ms with the
// child's process id while it runs.
inline int RunChild(const std::vector<std::string>& words,
                    const std::vector<std::string>& stdinLines = {}, std::string* output = nullptr,
                    const std::function<void(pid_t)>& sample = {}) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureMerged;
    child.inputPipe = !stdinLines.empty();
    if (!child.Start()) return child.ExitCode();
    if (child.inputPipe) {
        for (const std::string& line : stdinLines)
            child.WriteInput(line + "\n");
        child.CloseInput();
    }
    std::string text;
    while (child.Running()) {
        if (sample) sample(child.Pid());
        child.ReadAvailable(text);
        ::usleep(10000);
    }
    const int code = child.WaitForExit(&text);
    if (output) *output = text;
    return code;
}

} // namespace create_test
