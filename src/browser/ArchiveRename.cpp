/*
 * Turns one rename inside an archive into command lines for 7z or rar and answers questions about
 * the archive's listing; nothing is run here. BuildArchiveRename collects the password switch
 * once, then joins program, options, archive and quoted entry names for an optional delete and for
 * the rename. The rarPath flag picks the option set, the way the secret travels and the treatment
 * of wildcards, so it has to be settled before the build.
 */
#include "browser/ArchiveRename.h"

#include "listing/FolderIndex.h"
#include "util/FileNameRules.h"

#include <algorithm>

namespace browser {

namespace {

// Works byte by byte; the unsigned char parameter matters because std::toupper is undefined for
// negative values other than EOF.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string Quoted(const std::string& path, unsigned char desktopKind) {
    return QuoteForCommandLine(CopyCommandText(GuardFileName(path, desktopKind)));
}

// A dot counts only after the last "/", so "v1.2/data" has no extension while "v1/data.zip" has
// one.
bool HasExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The program and the options both commands share, up to the password.
std::string Program(const ArchiveRenameInputs& in, bool remove) {
    std::string cmd;
    if (in.rarPath) {
        cmd = Quoted(in.rarProgram, in.desktopKind) + (remove ? " d -y" : " rn");
        if (in.rarLastModTime == 1) cmd += " -tk";
        if (in.rarLastModTime == 2) cmd += " -tl";
        return cmd;
    }
    // "-spd": names with wildcard characters are exact names.
    cmd = ResolveSevenZip(in.tools).command + (remove ? " d -y -ssc -spd" : " rn");
    if (in.archiveTimeFromNewest) cmd += " -stl";
    const bool oldSyntax = in.syntaxTag == "21" || in.syntaxTag == "17" || in.syntaxTag == "16";
    if (in.keepAccessTime && !oldSyntax) cmd += " -ssp";
    return cmd;
}

std::string PasswordPart(const ArchiveRenameInputs& in, ArchiveRenamePlan& plan) {
    if (in.secret.empty()) return "";
    if (in.rarPath) {
        const std::string word = in.encryptNames ? "-hp" : "-p";
        // A double quote in the secret would end the quoted argument early, so the bare switch
        // goes on the line and the secret stays off it.
        if (in.secret.find('"') != std::string::npos) {
            plan.consolePassword = true;
            return " " + word;
        }
        return " \"" + word + in.secret + "\"";
    }
    // 7z reads the secret on its standard input; the line only says that one is wanted.
    plan.stdinText = in.secret;
    std::string part = " -p";
    if (in.encryptNames && in.archiveFormat == "7z") part += " -mhe=on";
    return part;
}

} // namespace

std::unordered_set<std::string> ArchiveEntryNames(const listing::ArchivePathList& entries) {
    std::unordered_set<std::string> names;
    for (size_t row = 1; row < entries.RowCount(); ++row) {
        std::string path(entries.Path(row));
        // The size test leaves a lone "/" as it is instead of emptying it.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        // For "a/b/c" this inserts "a" and "a/b"; the full path follows below. The loop has to
        // finish before path is moved from.
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            names.insert(path.substr(0, slash));
        names.insert(std::move(path));
    }
    return names;
}

bool IsArchiveFolder(const listing::ArchivePathList& entries, const std::string& path) {
    // The added "/" keeps "doc" from matching "docs/x". An entry listed as "doc/" itself also
    // counts, which lets an empty folder be recognised.
    const std::string prefix = path + "/";
    for (size_t row = 1; row < entries.RowCount(); ++row)
        if (entries.Path(row).substr(0, prefix.size()) == prefix) return true;
    return false;
}

bool UsesRarForRename(const std::string& archive, bool rarInstalled, bool autoRarCustom) {
    const size_t slash = archive.rfind('/');
    const size_t dot = archive.rfind('.');
    // A dot that belongs to a parent folder is no extension: "/a.rar/file" is refused here.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return Upper(archive.substr(dot)) == ".RAR" && rarInstalled && autoRarCustom;
}

void BuildArchiveRename(const ArchiveRenameInputs& in, const std::string& oldName,
                        const std::string& newName, bool replace, ArchiveRenamePlan& plan) {
    // Clears a reused plan first, so no old delete command or secret survives. PasswordPart writes
    // into the plan and must therefore run after this.
    plan = {};
    // The trailing "." keeps 7z from adding ".7z" to a name without extension; it is added
    // after the name check, which refuses names ending with a dot.
    std::string archive = GuardFileName(in.archive, in.desktopKind);
    // The dot is added only when the guard left the name unchanged.
    if (in.editNonCanonical && archive == in.archive && !HasExtension(archive)) archive += ".";
    const std::string password = PasswordPart(in, plan);
    const std::string archivePart = " -- " + QuoteForCommandLine(CopyCommandText(archive));
    const bool caseOnlyThroughRar = in.rarPath && Upper(oldName) == Upper(newName);
    if (replace && !caseOnlyThroughRar) {
        const std::string target =
            !newName.empty() && newName.front() == '/' ? "*" + newName : newName;
        plan.deleteCmd =
            Program(in, true) + password + archivePart + " " + Quoted(target, in.desktopKind);
    }
    // 7z refuses a rename pair holding "*" or "?" unless "-spd" takes them as plain names.
    const bool literal = !in.rarPath && (HoldsWildcard(oldName) || HoldsWildcard(newName));
    plan.renameCmd = Program(in, false) + (literal ? " -spd" : "") + password + archivePart + " " +
                     Quoted(oldName, in.desktopKind) + " " + Quoted(newName, in.desktopKind);
}

} // namespace browser
