#pragma once

// The programs a run starts, as other users of this computer see their command lines.
#include "ProgramRunSupport.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace app_test {

// The command lines of a tool's starts that name something below folder, each as "PROGRAM
// ARGUMENT ... " (one blank after each word). A stand-in in a program folder of its own logs
// every start before it runs the real tool, so no start is missed, however short; the program
// to run is Program().
class ToolStarts {
public:
    ToolStarts(const testing_support::TempFolder& root, const std::string& tool, std::string folder)
        : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        const std::string copy = root / "program/";
        if (!fs::exists(copy + "tessaro")) app_test::CopyProgramFolder(root);
        program_ = copy + "tessaro";
        const std::string place = tool == "kiv" ? "kiv" : "res/bin/" + tool + "/" + tool;
        log_ = root / ("starts-" + tool + "-" + std::to_string(++count_) + ".log");
        fs::create_directories(fs::path(copy + place).parent_path());
        fs::remove(copy + place);
        std::ofstream(copy + place)
            << "#!/bin/sh\n{ printf '%s ' \"$0\" \"$@\"; echo; } >> '" << log_ << "'\nexec '"
            << app_test::BuildProgramFolder() + place << "' \"$@\"\n";
        fs::permissions(copy + place, fs::perms::owner_all);
    }

    const std::string& Program() const { return program_; }

    // Every command line logged, each once.
    std::set<std::string> Stop() const {
        std::set<std::string> seen;
        for (const std::string& line : app_test::Split(ReadText(log_), '\n'))
            if (line.find(folder_) != std::string::npos) seen.insert(line);
        return seen;
    }

private:
    inline static int count_ = 0;
    std::string folder_, program_, log_;
};

} // namespace app_test
