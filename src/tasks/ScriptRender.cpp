/*
 * Turns a page's options into script text by calling the page's hooks for every command and
 * joining the results as CR LF lines. The archive side goes from the questions to the TAR, then
 * the compressing commands, then the clean-up; the extract side makes one section per archive and
 * may end with a deletion. Both set result to 1 only at a successful end, so an early return means
 * no script.
 */
#include "tasks/ScriptRender.h"

#include "util/FileNameRules.h"
#include "util/ScriptSteps.h"

namespace {

constexpr int kTextCannotExport = 549;
const char* const kEol = "\r\n";

// A missing hook and an empty translation both fall back to the English words.
std::string TextOf(const ArchiveScriptHooks& hooks, int number, const char* english) {
    const std::string text = hooks.text ? hooks.text(number) : std::string();
    return text.empty() ? english : text;
}

std::string Call(const std::function<std::string()>& hook) {
    return hook ? hook() : std::string();
}

// A missing question counts as a no, so nothing is deleted without an answer.
bool Confirmed(const std::function<bool()>& ask) {
    return ask && ask();
}

// Skipping empty commands lets callers pass an optional one, such as a deletion that was not
// confirmed, without leaving a blank line.
void AppendLine(std::string& text, const std::string& line) {
    if (!line.empty()) text += line + kEol;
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
    // Must be built before buildTar runs: after it the input list holds the TAR alone, and the
    // command would no longer be about the originals.
    const std::string originalsDeletion = deleteOriginals ? Call(hooks.deletionCommand) : "";

    BuiltLine tar;
    bool tarBuilt = false;
    if (options.tarBefore) {
        if (!hooks.buildTar || !hooks.buildTar(tar)) return out;
        tarBuilt = true;
    }
    // The TAR is then the only input, so a list of 5 rows still gives one command.
    const int rows = tarBuilt ? 1 : options.rows;
    std::vector<BuiltLine> lines;
    if (options.separate) {
        for (int row = 1; row <= rows; ++row) {
            if (hooks.markRow) hooks.markRow(row, true);
            if (hooks.nameForRow) hooks.nameForRow(row);
            BuiltLine built;
            const bool ok = hooks.build && hooks.build(std::to_string(row), built);
            // Unmarked before the result is checked, so a refused row does not stay marked.
            if (hooks.markRow) hooks.markRow(row, false);
            if (!ok) return out;
            lines.push_back(built);
        }
    } else {
        BuiltLine built;
        if (!hooks.build || !hooks.build("all", built)) return out;
        lines.push_back(built);
    }
    // Reached with separate archives and no rows; front() and back() below need at least one line.
    if (lines.empty()) return out;

    std::string text;
    if (tarBuilt && options.pipe && !options.separate) {
        text = tar.command + " | " + lines.front().command + kEol;
    } else {
        if (tarBuilt) {
            AppendLine(text, script_steps::MakeStageLine(tar.output));
            AppendLine(text, tar.command);
        }
        for (const BuiltLine& line : lines)
            AppendLine(text, line.command);
        // Placed after the compressing commands and before the stage is removed, so a script that
        // stops at a failure never reaches the deletion.
        AppendLine(text, originalsDeletion);
        if (tarBuilt) AppendLine(text, script_steps::RemoveStageLine());
    }
    out.script = text;
    out.jobId = lines.back().jobId;
    out.output = lines.back().output;
    out.result = 1;
    return out;
}

RenderedScript RenderExtractScript(const ExtractScriptOptions& options,
                                   const ExtractScriptHooks& hooks) {
    RenderedScript out;
    std::vector<std::string> archives = options.archives;
    const bool listMode = !archives.empty();
    if (!listMode && !options.openArchive.empty()) archives.push_back(options.openArchive);
    std::string text;
    std::string leftOut;
    for (size_t i = 0; i < archives.size(); ++i) {
        if (hooks.currentRow) hooks.currentRow(i);
        ArchiveLines built;
        // A refusal drops the whole script, while an archive with whyNot set is only skipped.
        if (!hooks.build || !hooks.build(archives[i], built)) return out;
        if (!built.whyNot.empty()) {
            leftOut += kEol + VisibleName(archives[i]) + ": " + built.whyNot;
            continue;
        }
        // Each archive a section: a failure ends its lines, not the next archive's.
        AppendLine(text, script_steps::ArchiveSectionLine(archives[i]));
        for (const std::string& line : built.lines)
            AppendLine(text, line);
        out.jobId = built.jobId;
        out.output = built.output;
    }
    // One archive left out is enough to cancel the deletion of them all.
    const bool deleteArchives = options.deleteInputs && leftOut.empty();
    // Said before the empty check, so the user learns why even when no archive remains.
    if (!leftOut.empty() && hooks.leftOut)
        hooks.leftOut(
            "Not in the script, which cannot do with these archives what OK does:" + leftOut +
            (options.deleteInputs ? std::string(kEol) + kEol + "The script deletes no archive."
                                  : std::string()));
    if (text.empty()) return out;
    if (deleteArchives && Confirmed(hooks.confirmDelete)) {
        // The open archive's deletion stands apart after an empty line; it runs only when no
        // archive failed, as OK deletes none then.
        if (!listMode) text += kEol;
        // RunJobLines stops at this comment line if an earlier line failed, which keeps the
        // deletion below from running.
        AppendLine(text, script_steps::kEveryArchiveLine);
        AppendLine(text, Call(hooks.deletionCommand));
    }
    out.script = text;
    out.result = 1;
    return out;
}
