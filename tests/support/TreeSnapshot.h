#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every item below a folder (links not followed): its kind and content or target.
inline std::map<std::string, std::string> TreeSnapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> items;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        std::string relative = it->path().lexically_relative(folder).string();
        if (it->is_symlink(ignored))
            items[relative] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory(ignored))
            items[relative] = "folder";
        else
            items[relative] = "file:" + ReadWholeFile(it->path().string());
    }
    return items;
}

} // namespace testing_support
