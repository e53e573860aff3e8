#pragma once

#include "ScratchTree.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessaro-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // Give back write permission first so read-only fixtures can go too.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing separator.
    std::string path() const { return path_.string() + "/"; }
    std::string operator/(const std::string& name) const { return path() + name; }

    // Writes a file (creating its folders) and returns its full path.
    std::string Write(const std::string& name, const std::string& content) const {
        return WriteScratchFile((path_ / name).string(), content);
    }

private:
    std::filesystem::path path_;
};

} // namespace testing_support
