#include "create/CreateCommand.h"

#include "i18n/LanguageTexts.h"

namespace create {

std::string CreateCommand::SwitchText() const {
    std::string text;
    for (size_t i = 0; i < Words.size(); ++i) {
        if (i < WordIsPath.size() && WordIsPath[i]) continue;
        if (!text.empty()) text += ' ';
        text += Words[i];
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
