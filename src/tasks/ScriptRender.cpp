#include "tasks/ScriptRender.h"

#include <algorithm>

namespace {

constexpr int kTextCannotExport = 549;
const char* const kEol = "\r\n";

std::string TextOf(const ArchiveScriptHooks& hooks, int number, const char* english) {
    const std::string text = hooks.text ? hooks.text(number) : std::string();
    return text.empty() ? english : text;
}

std::string Call(const std::function<std::string()>& hook) {
    return hook ? hook() : std::string();
}

bool Confirmed(const std::function<bool()>& ask) {
    return ask && ask();
}

void AppendLine(std::string& text, const std::string& line) {
    if (!line.empty()) text += line + kEol;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

RenderedScript RenderArchiveScript(const ArchiveScriptOptions& options,
                                   const ArchiveScriptHooks& hooks) {
    RenderedScript out;
    if (options.convert) {
        out.script = Call(hooks.convertLine);
        out.result = 1;
        return out;
    }
    if (options.isUpx) {
        if (hooks.warn)
            hooks.warn(std::string("UPX") + kEol +
                       TextOf(hooks, kTextCannotExport,
                              "Sorry, cannot export task definition since this action or option "
                              "requires performing multiple distinct commands"));
        return out;
    }
    // Asked once, before anything is built, as the page's own run does.
    const bool deleteOriginals = options.deleteInputs && Confirmed(hooks.confirmDelete);
    const std::string originalsDeletion = deleteOriginals ? Call(hooks.deletionCommand) : "";

    BuiltLine tar;
    bool tarBuilt = false;
    if (options.tarBefore) {
        if (!hooks.buildTar || !hooks.buildTar(tar)) return out;
        tarBuilt = true;
    }
    const int rows = tarBuilt ? 1 : options.rows;
    std::vector<BuiltLine> lines;
    if (options.separate) {
        for (int row = 1; row <= rows; ++row) {
            if (hooks.markRow) hooks.markRow(row, true);
            if (hooks.nameForRow) hooks.nameForRow(row);
            BuiltLine built;
            const bool ok = hooks.build && hooks.build(std::to_string(row), built);
            if (hooks.markRow) hooks.markRow(row, false);
            if (!ok) return out;
            lines.push_back(built);
        }
    } else {
        BuiltLine built;
        if (!hooks.build || !hooks.build("all", built)) return out;
        lines.push_back(built);
    }
    if (lines.empty()) return out;

    std::string text;
    if (tarBuilt && options.pipe && !options.separate) {
        text = tar.command + " | " + lines.front().command + kEol;
    } else {
        if (tarBuilt) AppendLine(text, tar.command);
        for (const BuiltLine& line : lines)
            AppendLine(text, line.command);
        AppendLine(text, originalsDeletion);
        if (tarBuilt) AppendLine(text, Call(hooks.quickDeletionCommand));
    }
    out.script = text;
    out.jobId = lines.back().jobId;
    out.output = lines.back().output;
    out.result = 1;
    return out;
}

std::string InnerTarName(const std::string& archive) {
    const size_t slash = archive.find_last_of('/');
    const std::string name = archive.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string lower = Lower(name);
    for (const char* shortForm : {".tgz", ".tbz", ".tbz2", ".txz", ".tzst"}) {
        const std::string ending = shortForm;
        if (lower.size() > ending.size() &&
            lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return name.substr(0, name.size() - ending.size()) + ".tar";
    }
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    const std::string stem = name.substr(0, dot);
    if (stem.size() > 4 && Lower(stem.substr(stem.size() - 4)) == ".tar") return stem;
    return "";
}

RenderedScript RenderExtractScript(const ExtractScriptOptions& options,
                                   const ExtractScriptHooks& hooks) {
    RenderedScript out;
    std::vector<std::string> archives = options.archives;
    const bool listMode = !archives.empty();
    if (!listMode && !options.openArchive.empty()) archives.push_back(options.openArchive);
    std::string text;
    for (size_t i = 0; i < archives.size(); ++i) {
        if (hooks.currentRow) hooks.currentRow(i);
        BuiltLine built;
        if (!hooks.build || !hooks.build(archives[i], built)) return out;
        AppendLine(text, built.command);
        if (hooks.innerTar) AppendLine(text, hooks.innerTar(archives[i], built.output));
        out.jobId = built.jobId;
        out.output = built.output;
    }
    if (text.empty()) return out;
    if (options.deleteInputs && Confirmed(hooks.confirmDelete)) {
        // The open archive's deletion stands apart after an empty line.
        if (!listMode) text += kEol;
        AppendLine(text, Call(hooks.deletionCommand));
    }
    out.script = text;
    out.result = 1;
    return out;
}
