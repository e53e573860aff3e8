#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The links below a folder that lead out of it: an absolute target, or one that climbs out or
// passes through a link out, as the system would resolve it now ("name -> target" each).
inline std::vector<std::string> LinksLeadingOut(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ignored;
    const std::string inside = fs::canonical(folder, ignored).string() + "/";
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) continue;
        const fs::path target = fs::read_symlink(it->path(), ignored);
        const std::string reached =
            fs::weakly_canonical(it->path().parent_path() / target, ignored).string() + "/";
        if (target.is_absolute() || reached.rfind(inside, 0) != 0)
            out.push_back(it->path().lexically_relative(folder).string() + " -> " +
                          target.string());
    }
    return out;
}

} // namespace testing_support
