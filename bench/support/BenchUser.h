#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bench_support {

// A user of its own in a fresh temporary folder (HOME, XDG_CONFIG_HOME and a private
// XDG_RUNTIME_DIR below it), so no earlier configuration counts. The folder, ending with "/".
inline std::string ScratchUser(const std::string& label) {
    std::string pattern = "/tmp/tessaro-" + label + "-XXXXXX";
    const std::string root = std::string(::mkdtemp(pattern.data())) + "/";
    for (const char* sub : {"home", "config", "run"})
        std::filesystem::create_directories(root + sub);
    ::chmod((root + "run").c_str(), 0700);
    ::setenv("HOME", (root + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
    return root;
}

} // namespace bench_support
