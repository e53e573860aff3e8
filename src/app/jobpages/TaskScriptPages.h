#pragma once

#include "tasks/ScriptRender.h"

#include <string>

class QPlainTextEdit;
class TFormKivch;

// The console sub-pages of the archive and extract pages: the task rendered as command lines by
// the real builders, and "Save job".

// Renders the archive page's task into mConsoleCreate and its labels.
RenderedScript BuildArchiveScript(TFormKivch& form);
// Renders the extract page's task into mConsoleCreateExt and its labels.
RenderedScript BuildExtractScript(TFormKivch& form);
// Puts one prepared command into the extract page's console.
void ShowJobInConsole(TFormKivch& form, const std::string& commandLine, const std::string& jobCode,
                      const std::string& outputName);

// The script a console memo holds: the exact bytes of the task rendered into it while the user has
// not edited it, else its text. False, after one message naming them, when the edited text still
// shows names that are not UTF-8: text cannot carry them.
bool ConsoleScript(TFormKivch& form, QPlainTextEdit* memo, std::string& script);

// After the script check, asks for a file in ConfFolder + "Scripts/" and writes the shell script.
// The path written; empty when refused, cancelled or not written.
std::string SaveScript(TFormKivch& form, const std::string& text);
// The console text of the page shown, or the task rendered afresh when the console holds 3
// characters or fewer, saved with SaveScript.
void SaveCurrentTaskScript(TFormKivch& form, bool extractPage);

void ConnectTaskScripts(TFormKivch& form);
