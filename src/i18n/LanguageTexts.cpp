/*
 * Fills the language state's text table with the built-in English texts.
 */
#include "i18n/LanguageTexts.h"

void SetDefaultTexts(LanguageState& state) {
    state.texts.resize(kLanguageTextCount);
    for (int number = 1; number <= kLanguageTextCount; ++number)
        state.Text(number) = DefaultEnglishText(number);
}
