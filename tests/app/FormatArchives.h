#pragma once

// One small archive of each format the extract page takes, made by the real tools and the
// program's own kiv: the folder T<tag> (a-T<tag>.txt, sub/b-T<tag>.txt) and the file
// top-T<tag>.txt beside it, so a folder lands where one of its name already is, and more than one
// item lies at the top.
#include "AppTestSupport.h"
#include "create/SfxModule.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace app_test {

struct Format {
    const char* tag;
    const char* extension;
};

inline std::string NameOf(const Format& format) {
    return std::string("T") + format.tag;
}

inline std::string ArchiveOf(const Format& format) {
    return NameOf(format) + format.extension;
}

// The console module of 7-Zip that makes a self-extracting archive on this system.
inline std::string SfxModule() {
    for (const std::string& folder : create::SystemSfxFolders())
        if (std::filesystem::exists(folder + "7zCon.sfx")) return folder + "7zCon.sfx";
    return "";
}

inline void RunFormatTool(const std::vector<std::string>& words, const std::string& folder) {
    const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
    ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
}

// Makes dir + ArchiveOf(format) from files written below dir + "src/". Formats: ".7z", ".zip",
// ".tar.gz", ".tar.zst", ".tar.br", ".zpaq" (absolute paths, as the program's own "add to zpaq"
// stores them), ".kiv", ".cab" and ".exe" (a 7z self-extracting archive).
inline void MakeFormatArchive(const std::string& dir, const Format& format) {
    const std::string name = NameOf(format);
    const std::string archive = dir + ArchiveOf(format);
    const std::string src = dir + "src/";
    testing_support::WriteScratchFile(src + name + "/a-" + name + ".txt", "a of " + name);
    testing_support::WriteScratchFile(src + name + "/sub/b-" + name + ".txt", "b of " + name);
    testing_support::WriteScratchFile(src + "top-" + name + ".txt", "top of " + name);
    const std::string folder = name, top = "top-" + name + ".txt";
    const std::string ext = format.extension;
    if (ext == ".7z" || ext == ".zip") {
        RunFormatTool({"7zz", "a", "-bd", ext == ".zip" ? "-tzip" : "-t7z", archive, folder, top},
                      src);
    } else if (ext == ".tar.gz") {
        RunFormatTool({"tar", "czf", archive, folder, top}, src);
    } else if (ext == ".tar.zst") {
        RunFormatTool({"tar", "-I", "zstd", "-cf", archive, folder, top}, src);
    } else if (ext == ".tar.br") {
        RunFormatTool({"tar", "-cf", dir + name + ".tar", folder, top}, src);
        RunFormatTool({"brotli", "-j", name + ".tar", "-o", name + ".tar.br"}, dir);
    } else if (ext == ".zpaq") {
        RunFormatTool({"zpaq", "a", archive, src + folder, src + top}, src);
    } else if (ext == ".kiv") {
        RunFormatTool({BuildProgramFolder() + "kiv", "KIV", dir + name, "0", "KCOMPRESS2", "CRC32",
                       "SHA256", "RIPEMD160", "BATCH", "FROMCL", src + folder, src + top},
                      src);
    } else if (ext == ".cab") {
        RunFormatTool({"gcab", "-c", archive, folder + "/a-" + name + ".txt",
                       folder + "/sub/b-" + name + ".txt", top},
                      src);
    } else {
        const std::string module = SfxModule();
        ASSERT_FALSE(module.empty()) << "7-Zip's console module 7zCon.sfx is not installed";
        RunFormatTool({"7zz", "a", "-bd", "-sfx" + module, archive, folder, top}, src);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(archive)) << archive;
}

// A scratch user with a folder of its own (dir, "w/" in its scratch tree; sources go to its
// "src/"), where the real tools make the archives a test runs the program on.
class ScratchUserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        std::filesystem::create_directories(dir + "src");
    }

    void Tool(const std::vector<std::string>& words, const std::string& folder) {
        RunFormatTool(words, folder);
    }

    ScratchUser user;
    std::string dir;
};

} // namespace app_test
