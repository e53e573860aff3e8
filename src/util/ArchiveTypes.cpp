/*
 * Sorts files by the last component of their path, using fixed tables keyed by lower-case
 * extension. A path is cut to its extension, the extension gives a type code, and the code gives
 * the backend class; the size estimate asks its own table first and falls back on the type code.
 * Names of compressed TARs take a separate route that splits them into inner TAR and compression,
 * sharing the short-form table with the code lookup. File contents are not read: the disk is asked
 * only whether a path is a folder, or a pipe or device.
 */
#include "util/ArchiveTypes.h"

#include "platform/FileSystem.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Extensions are written with their dot and in lower case, the form LowerCaseExtension returns; an
// entry such as "zip" or ".ZIP" would never match.
struct TypeGroup {
    int code;
    std::vector<const char*> extensions;
};

// Codes 3, 4, 8 and 9 are not used; ".00" and names without extension are handled apart. The
// short forms of a compressed TAR (".tgz") take the code of their compression, from the table
// below.
const std::vector<TypeGroup> kTypeGroups = {
    {0, {".7z", ".cb7"}},
    {1, {".bz", ".bz2", ".bzip2", ".bzip"}},
    {2, {".gz", ".cpgz", ".gzip"}},
    {5, {".cbt", ".tar"}},
    {6, {".cbz", ".smzip", ".ppmd", ".zip"}},
    {7, {".arj"}},
    {10, {".cpio"}},
    {11, {".lz"}},
    {12, {".lzh"}},
    {13, {".cbr", ".rar"}},
    {14, {".z"}},
    {15, {".zipx"}},
    {16, {".xz"}},
    {17, {".lha"}},
    {18, {".swm", ".wim"}},
    {19, {".lzma86", ".lzma"}},
    {20, {".part1", ".split"}},
    {21, {".ar"}},
    {100, {".cab", ".imf"}},
    {101, {".chm", ".chi", ".chq", ".chw", ".hxs", ".hxi", ".hxr", ".hxq", ".hxw", ".lit"}},
    {102, {".fla", ".swf"}},
    {103, {".air"}},
    {104, {".maff", ".xpi"}},
    {105, {".pcv"}},
    {106, {".crx"}},
    {107, {".iwd", ".pak", ".pk3", ".pk4"}},
    {109, {".u3p"}},
    {110, {".pkg", ".xar"}},
    {111, {".kmz"}},
    {112, {".mslz"}},
    {113, {".bsz"}},
    {114, {".rmskin"}},
    {115, {".wal", ".wsz"}},
    {116, {".wmz"}},
    {117, {".xip"}},
    {118, {".mub"}},
    {119, {".dmg"}},
    {120, {".deb"}},
    {121, {".rpm"}},
    {122, {".pet", ".pup"}},
    {123, {".slp"}},
    {124, {".ipa", ".ipsw"}},
    {125, {".ear", ".jar", ".sar", ".war"}},
    {126, {".xzm"}},
    {127, {".mlc", ".mui"}},
    {128, {".3mf",     ".aasx",    ".appx", ".appv", ".appxbundle", ".cddx",  ".cspkg",
           ".dwfx",    ".familyx", ".fdix", ".jtx",  ".mmzx",       ".nupkg", ".oxps",
           ".semblio", ".scdoc",   ".smpk", ".slx",  ".vsix",       ".vsdx",  ".xps"}},
    {129, {".esd", ".msix"}},
    {130, {".snap"}},
    {131, {".appimage"}},
    {132, {".ipk"}},
    {133, {".whl"}},
    {134, {".gem"}},
    {135, {".aab", ".apk", ".apkm", ".apks", ".xapk"}},
    {136,
     {".mcaddon", ".mcmeta", ".mcpack", ".mcproject", ".mcstructure", ".mctemplate", ".mcworld"}},
    {137, {".zim"}},
    {200, {".iso"}},
    {201, {".udf"}},
    {202, {".hfs", ".hfsx"}},
    {203, {".vhd", ".vhdx"}},
    {204, {".apm"}},
    {205, {".ima", ".img"}},
    {206, {".imz"}},
    {207, {".mdf"}},
    {208, {".gpt"}},
    {209, {".qcow", ".qcow2", ".qcow2c"}},
    {210, {".ova", ".vmdk"}},
    {211, {".vdi"}},
    {212, {".mbr"}},
    {213, {".fat"}},
    {214, {".ntfs"}},
    {215, {".sfs"}},
    {216, {".image"}},
    {217, {".squashfs"}},
    {218, {".cramfs"}},
    {219, {".ext", ".ext2", ".ext3", ".ext4"}},
    {220, {".scap", ".uefif"}},
    {500, {".dll", ".exe", ".msi", ".msp", ".msu", ".sys"}},
    {501, {".gnm", ".ods", ".odm", ".odb", ".odf",  ".odg",  ".odp",  ".ots", ".oth", ".otg",
           ".odt", ".otp", ".ott", ".oxt", ".pmdx", ".pmvx", ".prdx", ".stc", ".std", ".sti",
           ".stw", ".sxc", ".sxd", ".sxi", ".sxg",  ".sxw",  ".sxm",  ".tmdx"}},
    {502,
     {".doc", ".dot", ".docx", ".dotx", ".iwa", ".key", ".mpp", ".numbers", ".pages", ".pot",
      ".ppt", ".pps", ".pptx", ".xls", ".xlt", ".xlsx", ".xltx"}},
    {503, {".epub", ".flv", ".man"}},
    {1001, {".quad"}},
    {1002, {".balz"}},
    {1003, {".bcm"}},
    {2000, {".zpaq"}},
    {2001, {".paq8f"}},
    {2002, {".paq8jd"}},
    {2003, {".paq8l"}},
    {2004, {".paq8o"}},
    {2501, {".lpaq1"}},
    {2505, {".lpaq5"}},
    {2508, {".lpaq8"}},
    {3001, {".ace", ".cba"}},
    {4001, {".arc"}},
    {4002, {".wrc"}},
    {5001, {".br"}},
    {5002, {".zst", ".zstd"}},
    {10000, {".001"}},
    {10001, {".kiv"}},
};

// A TAR compressed as one stream: "name.tar" and the compression's extension, or one of the
// short forms, each standing for ".tar" and the compression's extension.
const std::vector<const char*> kTarCompressions = {".gz",   ".gzip", ".bz2",  ".bzip2", ".bz",
                                                   ".bzip", ".xz",   ".lzma", ".z",     ".zst",
                                                   ".zstd", ".br",   ".lz"};
// The second member must itself stand in kTypeGroups, because the map below fetches its code with
// at(), which throws on a missing key. It is also what CompressedTarCompression returns, so
// "x.tbz" is reported as ".bz2".
const std::vector<std::pair<const char*, const char*>> kShortTarForms = {
    {".tgz", ".gz"},  {".tpz", ".gz"},     {".tbz2", ".bz2"},  {".tbz", ".bz2"},
    {".tb2", ".bz2"}, {".tbzip2", ".bz2"}, {".tbzip", ".bz2"}, {".taz", ".z"},
    {".tz", ".z"},    {".txz", ".xz"},     {".tzst", ".zst"},  {".tlz", ".lz"},
};

// The map is filled on the first call and shared by reference from then on. It reads
// namespace-scope tables, so it must not be called from another file's static initialiser, which
// may run before they are filled.
const std::unordered_map<std::string, int>& TypeCodesByExtension() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> codes;
        for (const TypeGroup& group : kTypeGroups)
            for (const char* extension : group.extensions)
                codes.emplace(extension, group.code);
        // Has to follow the groups, whose codes it reads: ".tgz" looks up ".gz" and gets 2,
        // ".tzst" looks up ".zst" and gets 5002.
        for (const auto& [shortForm, compression] : kShortTarForms)
            codes.emplace(shortForm, codes.at(compression));
        return codes;
    }();
    return table;
}

// The size expected after compression, in percent of the original: at 10, a file of 500 KB is
// reckoned as 50 KB.
struct PercentGroup {
    int percent;
    std::vector<const char*> extensions;
};

// Tried in this order; an extension of none of them falls to the archive-type rule.
const std::vector<PercentGroup> kPercentGroups = {
    {10, {".lnk",  ".asc",      ".ini",      ".inf",    ".cfg",     ".bat", ".asp",   ".aspx",
          ".c",    ".cc",       ".config",   ".cmd",    ".command", ".eml", ".css",   ".csh",
          ".cpp",  ".cs",       ".cxx",      ".htm",    ".h",       ".hh",  ".html",  ".hxx",
          ".java", ".js",       ".txt",      ".readme", ".lst",     ".log", ".mid",   ".mht",
          ".md",   ".markdown", ".manifest", ".mhtml",  ".midi",    ".pif", ".pas",   ".p",
          ".php",  ".pp",       ".pl",       ".pm",     ".py",      ".rtf", ".reg",   ".scr",
          ".sh",   ".wri",      ".url",      ".vbs",    ".vb",      ".xml", ".xhtml", ".rb"}},
    {30, {".ani", ".csv", ".cur", ".gnm", ".ico", ".icl", ".xls", ".xlt"}},
    {40,
     {".bmp", ".doc", ".dll", ".dot", ".dylib", ".sys", ".so", ".tga", ".tif", ".tiff", ".wav"}},
    {50, {".db", ".dbf", ".exe", ".mdb", ".nsf", ".odp", ".pps", ".ppt"}},
    {70, {".gif"}},
    {80,
     {".ai", ".cdr", ".docx", ".eps", ".key", ".numbers", ".ods", ".odt", ".pages", ".pptx", ".ps",
      ".psd", ".psp", ".svg", ".xlsx"}},
    {90,
     {".j2k", ".jpg", ".jpe", ".jif", ".jfif", ".jfi", ".jp2", ".jpeg", ".jpx", ".pdf", ".png"}},
    {95,
     {".3gp", ".aiff", ".avi", ".divx", ".flv", ".fla", ".mpg", ".mpeg", ".mp4", ".mov", ".mp3",
      ".ogg", ".swf", ".wmv", ".wma", ".xvid"}},
};

const std::unordered_map<std::string, int>& PercentsByExtension() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> percents;
        // emplace keeps the first list an extension appears in, as the ordered test would.
        for (const PercentGroup& group : kPercentGroups)
            for (const char* extension : group.extensions)
                percents.emplace(extension, group.percent);
        return percents;
    }();
    return table;
}

// Independent of the percent groups: ".csv" is text here but estimated at 30, while ".cpp" is
// estimated at 10 and is not text here.
const std::unordered_set<std::string> kTextExtensions = {
    ".txt", ".asc",    ".readme", ".bat", ".pif", ".cmd",      ".cfg",   ".command",
    ".csh", ".config", ".ini",    ".inf", ".csv", ".eml",      ".html",  ".htm",
    ".lst", ".log",    ".lnk",    ".mht", ".md",  ".markdown", ".mhtml", ".scr",
    ".reg", ".sh",     ".vbs",    ".url", ".xml", ".xhtml",    ".xht"};

} // namespace

// Changes only the bytes A to Z, whatever the locale, so the bytes of UTF-8 letters outside ASCII
// pass through untouched.
std::string AsciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string LowerCaseExtension(const std::string& path) {
    // The folders are cut off first, so that the dot in "a.b/file" is not taken for the start of
    // an extension.
    std::string name = NameAfterDelimiter(path);
    size_t dot = name.rfind('.');
    // A leading dot counts too: ".zip" alone is all extension, and "name." gives just ".".
    return dot == std::string::npos ? std::string() : AsciiLowerCase(name.substr(dot));
}

int GetArchiveTypeCode(const std::string& path) {
    std::string extension = LowerCaseExtension(path);
    if (extension == ".00") {
        // Old first volume "name.rar.00".
        return LowerCaseExtension(WithoutShortExtension(path)) == ".rar" ? 13 : kNotSupportedType;
    }
    // The one name recognised without an extension; the comparison is exact, including case.
    if (extension.empty()) return NameAfterDelimiter(path) == "[Content]" ? 108 : kNotSupportedType;
    const auto& codes = TypeCodesByExtension();
    if (auto found = codes.find(extension); found != codes.end()) return found->second;
    // Reached only when the table has no entry: ".aa" and ".xaa" both count as the first part of a
    // split file. The size test keeps size() - 2 from wrapping round for a lone ".", which would
    // make compare throw.
    if (extension.size() > 2 && extension.compare(extension.size() - 2, 2, "aa") == 0)
        return kSplitFileType;
    return kNotSupportedType;
}

uint16_t GetArchiveClass(const std::string& path, bool checkFolder) {
    uint16_t result = kClassNone;
    // Set first so that a supported extension can override it: an existing folder "photos" ends as
    // kClassFolder, but a folder "photos.zip" as kClassSevenZip. Without checkFolder the disk is
    // not touched.
    if (checkFolder && DirExistsLoose(path)) result = kClassFolder;
    int code = GetArchiveTypeCode(path);
    if (code >= 0) result = kClassSevenZip;
    // Codes with a backend of their own replace the 7-Zip class just set.
    switch (code) {
    case kKivType:
        return kClassKiv;
    case kSplitFileType:
        return kClassSplit;
    case 2001:
    case 2002:
    case 2003:
    case 2004:
        return kClassPaq;
    case 1001:
    case 1002:
    case 1003:
        return kClassQuadBalzBcm;
    case 3001:
        return kClassAce;
    case 2501:
    case 2505:
    case 2508:
        return kClassLpaq;
    case 4001:
    case 4002:
        return kClassArc;
    case 2000:
        return kClassZpaq;
    case 5001:
        return kClassBrotli;
    case 5002:
        return kClassZstd;
    case 11: // lzip: the 7-Zip here cannot read it, the lzip tool can
        return kClassLzip;
    // Takes the rest: code 6 (".zip") leaves with kClassSevenZip, and kNotSupportedType with
    // kClassFolder or kClassNone.
    default:
        return result;
    }
}

namespace {

// The compression of a compressed TAR's name and the name of the TAR it holds; false for any
// other name.
bool ReadCompressedTarName(const std::string& path, std::string& compression, std::string& tar) {
    // Works on the bare name, so the TAR name handed back carries no folder. Both outputs are left
    // as they were when the answer is false.
    const std::string name = NameAfterDelimiter(path);
    const size_t dot = name.rfind('.');
    // A name that is nothing but an extension, such as ".tgz", has no stem to name a TAR after.
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = AsciiLowerCase(name.substr(dot));
    const std::string stem = name.substr(0, dot);
    // "Photos.TGZ" gives ".gz" and "Photos.tar": the stem keeps its case, and only the added
    // extension is lower-case.
    for (const auto& [shortForm, compressed] : kShortTarForms)
        if (extension == shortForm) {
            compression = compressed;
            tar = stem + ".tar";
            return true;
        }
    // The long form needs ".tar" before the compression and something before that; a stem of 4
    // characters is ".tar" itself, as in ".tar.gz".
    if (LowerCaseExtension(stem) != ".tar" || stem.size() == 4) return false;
    // A compression outside the list is no match, so "x.tar.7z" is not a compressed TAR here.
    for (const char* compressed : kTarCompressions)
        if (extension == compressed) {
            compression = compressed;
            tar = stem;
            return true;
        }
    return false;
}

} // namespace

std::string CompressedTarInnerName(const std::string& path) {
    std::string compression, tar;
    return ReadCompressedTarName(path, compression, tar) ? tar : "";
}

std::string CompressedTarCompression(const std::string& path) {
    std::string compression, tar;
    return ReadCompressedTarName(path, compression, tar) ? compression : "";
}

bool IsCompressedTarName(const std::string& path) {
    // Emptiness is a sufficient test, since a name that matches always yields a TAR name with a
    // non-empty stem.
    return !CompressedTarInnerName(path).empty();
}

bool IsTextFileExtension(const std::string& ext) {
    // The caller passes the extension with its dot, in any case; "txt" without the dot is not
    // found.
    return kTextExtensions.count(AsciiLowerCase(ext)) != 0;
}

int EstimateCompressedPercent(const std::string& path) {
    std::string extension = LowerCaseExtension(path);
    const auto& percents = PercentsByExtension();
    // Asked before the archive type, because many listed extensions also have a type code: ".doc"
    // gets its 40 here and would otherwise fall through to 95.
    if (auto found = percents.find(extension); found != percents.end()) return found->second;
    // Unknown kinds, and most names without an extension, get the middle value.
    if (GetArchiveTypeCode(path) == kNotSupportedType) return 50;
    // Reckoned as not shrinking at all.
    for (const char* alreadyPacked : {".rar", ".zipx", ".7z", ".xz", ".arc", ".wrc"})
        if (extension == alreadyPacked) return 100;
    // Containers that may hold uncompressed files, hence well below the 95 of the remaining
    // archive types, such as ".zip" or ".gz".
    for (const char* container : {".tar", ".iso", ".wim"})
        if (extension == container) return 55;
    return 95;
}

std::string RefusalOfNonArchiveFile(const std::string& archive, bool written) {
    // An empty result means the archive may be handed to a tool; written changes only the wording,
    // not the test.
    if (!platform::IsPipeOrDevice(archive)) return "";
    return archive + " is a FIFO, a socket or a device, not an archive: nothing was " +
           (written ? "written to" : "read from") + " it.";
}
