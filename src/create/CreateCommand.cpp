#include "create/CreateCommand.h"

#include "i18n/LanguageTexts.h"
#include "util/FileNameRules.h"

namespace create {

namespace {

// The folder a program lies in is a path (the program's own, or the tools' beside it), never
// text the user typed: the check reads only the program's file name, which tells the tool.
std::string ProgramWord(const std::string& program) {
    const size_t slash = program.rfind('/');
    return QuoteForCommandLine(slash == std::string::npos ? program : program.substr(slash + 1));
}

} // namespace

std::string CreateCommand::SwitchText() const {
    std::string text;
    for (size_t i = 0; i < Words.size(); ++i) {
        if (i < WordIsPath.size() && WordIsPath[i]) continue;
        if (!text.empty()) text += ' ';
        text += i == 0 ? ProgramWord(Words[i]) : Words[i];
    }
    return text;
}

std::string InputText(const CreateInputs& in, int number, const char* english) {
    if (in.hooks.text) {
        std::string text = in.hooks.text(number);
        if (!text.empty()) return text;
    }
    return english;
}

void Warn(const CreateInputs& in, const std::string& message) {
    if (in.hooks.showWarning) in.hooks.showWarning(message);
}

void ShowError(const CreateInputs& in, const std::string& message) {
    if (in.hooks.showError) in.hooks.showError(message);
}

} // namespace create
