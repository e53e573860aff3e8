#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testing_support {

// Writes a file of exactly these bytes (replacing one that is there), making its folders first.
// Returns its path.
inline std::string WriteScratchFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

// Writes a small tree below folder: each path of the table (relative to folder, "sub/x.txt")
// with its content.
inline void WriteScratchTree(const std::string& folder,
                             const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files)
        WriteScratchFile((std::filesystem::path(folder) / name).string(), content);
}

} // namespace testing_support
