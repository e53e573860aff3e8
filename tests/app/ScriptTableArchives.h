#pragma once

// The archives of the script table: one of each format the extract page takes, made by the real
// tools and the program's own kiv, each named after its tag. An archive holds the folder
// T<tag> (a-T<tag>.txt, sub/b-T<tag>.txt) and the file top-T<tag>.txt; a compressed TAR also an
// entry T<tag>.tar, the name its TAR once took in the output folder; a plain stream holds
// top-T<tag>.txt alone; a lone archive only its folder T<tag> (x-T<tag>.txt). Cut archives
// are the first half of a compressed TAR; encrypted ones need the password "Pw-Table7".
#include "FormatArchives.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace script_table {

struct Archive {
    std::string tag;
    std::string name; // the file's name
};

// The file of a tag: its own name for the archives that hold a tree, the content file's name
// with the stream's extension for a plain stream.
inline Archive TreeArchive(const std::string& tag, const std::string& extension) {
    return {tag, "T" + tag + extension};
}
inline Archive PlainStream(const std::string& tag, const std::string& extension) {
    return {tag, "top-T" + tag + ".txt" + extension};
}

// Every format with its Function and Naming at work.
inline std::vector<Archive> Formats() {
    return {TreeArchive("7z", ".7z"),      TreeArchive("zip", ".zip"),
            TreeArchive("tar", ".tar"),    TreeArchive("tgz", ".tar.gz"),
            TreeArchive("tgs", ".tgz"),    TreeArchive("tbz", ".tar.bz2"),
            TreeArchive("txz", ".tar.xz"), TreeArchive("tzst", ".tar.zst"),
            TreeArchive("tbr", ".tar.br"), TreeArchive("tlz", ".tar.lz"),
            TreeArchive("zpaq", ".zpaq"),  TreeArchive("kiv", ".kiv"),
            TreeArchive("cab", ".cab"),    TreeArchive("sfx", ".exe"),
            PlainStream("gz", ".gz"),      PlainStream("zst", ".zst"),
            PlainStream("br", ".br"),      PlainStream("lz", ".lz"),
            TreeArchive("lone", ".7z"),    TreeArchive("lonetgz", ".tar.gz")};
}

// A cut archive of each compressed TAR.
inline std::vector<Archive> CutFormats() {
    return {TreeArchive("cuttgz", ".tar.gz"),   TreeArchive("cuttgs", ".tgz"),
            TreeArchive("cuttbz", ".tar.bz2"),  TreeArchive("cuttxz", ".tar.xz"),
            TreeArchive("cuttzst", ".tar.zst"), TreeArchive("cuttbr", ".tar.br"),
            TreeArchive("cuttlz", ".tar.lz")};
}

// The short forms whose stream 7-Zip names by the archive's stem alone.
inline std::vector<Archive> ShortTarForms() {
    return {TreeArchive("stb2", ".tb2"), TreeArchive("stbzip", ".tbzip"),
            TreeArchive("stbzip2", ".tbzip2"), TreeArchive("stz", ".tz"),
            TreeArchive("staz", ".taz")};
}

inline std::vector<Archive> EncryptedFormats() {
    return {TreeArchive("enc7z", ".7z"), TreeArchive("enczip", ".zip")};
}

inline const char* const kPassword = "Pw-Table7";

inline bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool IsLone(const Archive& archive) {
    return archive.tag.rfind("lone", 0) == 0;
}

// The TAR of a compressed one, through the program that compresses it.
inline void CompressTar(const std::string& dir, const std::string& tar, const std::string& name) {
    using app_test::RunFormatTool;
    if (EndsWith(name, ".gz") || EndsWith(name, ".tgz")) {
        RunFormatTool({"sh", "-c", "gzip -c \"$1\" > \"$2\"", "sh", tar, name}, dir);
    } else if (EndsWith(name, ".bz2") || EndsWith(name, ".tb2") || EndsWith(name, ".tbzip") ||
               EndsWith(name, ".tbzip2")) {
        RunFormatTool({"sh", "-c", "bzip2 -c \"$1\" > \"$2\"", "sh", tar, name}, dir);
    } else if (EndsWith(name, ".xz")) {
        RunFormatTool({"sh", "-c", "xz -c \"$1\" > \"$2\"", "sh", tar, name}, dir);
    } else if (EndsWith(name, ".zst")) {
        RunFormatTool({"zstd", "-q", tar, "-o", name}, dir);
    } else if (EndsWith(name, ".br")) {
        RunFormatTool({"brotli", tar, "-o", name}, dir);
    } else if (EndsWith(name, ".tz") || EndsWith(name, ".taz")) {
        RunFormatTool({"sh", "-c", "compress -c \"$1\" > \"$2\"", "sh", tar, name}, dir);
    } else {
        RunFormatTool({"sh", "-c", "lzip -c \"$1\" > \"$2\"", "sh", tar, name}, dir);
    }
}

inline bool IsCompressedTar(const std::string& name) {
    for (const char* ending : {".tar.gz", ".tgz", ".tar.bz2", ".tar.xz", ".tar.zst", ".tar.br",
                               ".tar.lz", ".tb2", ".tbzip", ".tbzip2", ".tz", ".taz"})
        if (EndsWith(name, ending)) return true;
    return false;
}

// Makes dir + archive.name from files written below dir + "src/" + tag.
inline void MakeArchive(const std::string& dir, const Archive& archive, bool encrypted = false) {
    using app_test::RunFormatTool;
    namespace fs = std::filesystem;
    const std::string name = "T" + archive.tag;
    const std::string src = dir + "src/" + archive.tag + "/";
    const std::string path = dir + archive.name;
    const std::string top = "top-" + name + ".txt";
    if (IsLone(archive)) {
        testing_support::WriteScratchFile(src + name + "/x-" + name + ".txt", "x of " + name);
    } else {
        testing_support::WriteScratchFile(src + name + "/a-" + name + ".txt", "a of " + name);
        testing_support::WriteScratchFile(src + name + "/sub/b-" + name + ".txt", "b of " + name);
        testing_support::WriteScratchFile(src + top, "top of " + name);
    }
    if (archive.name.rfind("top-", 0) == 0) {
        // A plain stream of the top file.
        if (EndsWith(path, ".gz"))
            RunFormatTool({"sh", "-c", "gzip -c \"$1\" > \"$2\"", "sh", top, path}, src);
        else if (EndsWith(path, ".zst"))
            RunFormatTool({"zstd", "-q", top, "-o", path}, src);
        else if (EndsWith(path, ".br"))
            RunFormatTool({"brotli", top, "-o", path}, src);
        else
            RunFormatTool({"sh", "-c", "lzip -c \"$1\" > \"$2\"", "sh", top, path}, src);
        return;
    }
    std::vector<std::string> items = {name};
    if (!IsLone(archive)) items.push_back(top);
    if (IsCompressedTar(archive.name)) {
        if (!IsLone(archive)) {
            testing_support::WriteScratchFile(src + name + ".tar", "the entry " + name + ".tar");
            items.push_back(name + ".tar");
        }
        std::vector<std::string> words = {"tar", "cf", dir + name + ".tar"};
        words.insert(words.end(), items.begin(), items.end());
        RunFormatTool(words, src);
        CompressTar(dir, name + ".tar", archive.name);
        fs::remove(dir + name + ".tar");
        if (archive.tag.rfind("cut", 0) == 0) {
            const std::string whole = testing_support::ReadWholeFile(path);
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                << whole.substr(0, whole.size() / 2);
        }
        return;
    }
    if (EndsWith(path, ".tar")) {
        std::vector<std::string> words = {"tar", "cf", path};
        words.insert(words.end(), items.begin(), items.end());
        RunFormatTool(words, src);
        return;
    }
    if (EndsWith(path, ".7z") || EndsWith(path, ".zip")) {
        std::vector<std::string> words = {"7zz", "a", "-bd",
                                          EndsWith(path, ".zip") ? "-tzip" : "-t7z"};
        if (encrypted) {
            words.push_back(std::string("-p") + kPassword);
            if (EndsWith(path, ".7z")) words.push_back("-mhe=on");
        }
        words.push_back(path);
        words.insert(words.end(), items.begin(), items.end());
        RunFormatTool(words, src);
        return;
    }
    // The other formats as the shared maker makes them, from its own sources.
    const app_test::Format format{archive.tag.c_str(), archive.name.c_str() + name.size()};
    app_test::MakeFormatArchive(dir, format);
}

} // namespace script_table
