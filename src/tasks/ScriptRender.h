#pragma once

#include <functional>
#include <string>
#include <vector>

// The archive page's and the extract page's task as script text: one command line per job, each
// made by the same builders a real run uses, with nothing started. Lines end with CR LF.

struct RenderedScript {
    int result = 0; // 1 when a script was made
    std::string script;
    std::string jobId;  // of the last command built
    std::string output; // its output path
};

// One command a builder made.
struct BuiltLine {
    std::string command;
    std::string jobId;
    std::string output;
};

struct ArchiveScriptOptions {
    bool convert = false;
    bool tarBefore = false;
    bool separate = false;
    bool deleteInputs = false;
    bool isUpx = false;
    bool pipe = false; // TAR before: 7z streams the TAR into the compressing 7z
    int rows = 0;      // data rows of the input list
};

struct ArchiveScriptHooks {
    std::function<std::string()> convertLine;
    std::function<bool()> confirmDelete;
    // The deletion of the input list's items in the page's mode, built only.
    std::function<std::string()> deletionCommand;
    // Builds the TAR pre-pass, its output the folder of the script's stage that holds the TAR
    // (util/ScriptSteps.h); the input list then holds the TAR alone. False: nothing to pack.
    std::function<bool(BuiltLine& tar)> buildTar;
    // Names the output after one data row (1-based) and makes it the current row.
    std::function<void(int row)> nameForRow;
    std::function<void(int row, bool marked)> markRow;
    // The builder of the page's format for a scope ("all" or a row number); false when it refused.
    std::function<bool(const std::string& scope, BuiltLine& built)> build;
    std::function<void(const std::string&)> warn;
    std::function<std::string(int)> text;
};

// With "TAR before" the TAR is made in a stage folder of the script's own, the originals are
// deleted only after the compressed archive was made (a script stops at its first failing
// command), then the stage goes (whatever happened, when the script ends). A piped TAR line
// carries no deletion: a pipe's failure does not stop the script.
RenderedScript RenderArchiveScript(const ArchiveScriptOptions& options,
                                   const ArchiveScriptHooks& hooks);

struct ExtractScriptOptions {
    std::vector<std::string> archives; // the extraction list; empty: the open archive
    std::string openArchive;
    bool deleteInputs = false; // asked only for the extracting actions
};

// The lines of one archive, or why a script cannot do with it what OK does.
struct ArchiveLines {
    std::vector<std::string> lines;
    std::string jobId;
    std::string output;
    std::string whyNot;
};

struct ExtractScriptHooks {
    // Builds the lines of one archive; false when a builder refused (and said why).
    std::function<bool(const std::string& archive, ArchiveLines& built)> build;
    // Says, before anything is shown, saved or run, which archives the script leaves out.
    std::function<void(const std::string& text)> leftOut;
    std::function<void(size_t index)> currentRow;
    std::function<bool()> confirmDelete;
    std::function<std::string()> deletionCommand; // of the archives and their volumes, built only
};

// The archives a script cannot do as OK does are left out of it, named with why; the archives
// are then not deleted either, as OK deletes none when one of them is not extracted. No archive
// left: no script.
RenderedScript RenderExtractScript(const ExtractScriptOptions& options,
                                   const ExtractScriptHooks& hooks);
