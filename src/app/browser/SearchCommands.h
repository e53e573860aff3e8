#pragma once

class TFormKivch;

// The browser's search: the prompts of F3, Ctrl+F3 and Shift+F3, the search box, the filtered
// listing and the recursive search into the "Found" view, the reset, and the history of the last
// eight patterns in the pmshist items. The pattern rules are in browser/SearchFilters.

// F3: the typed address or the search box's pattern, then a filtered listing or a recursive
// search by the dialog's recursive box.
void SearchPrompt(TFormKivch& form);
// Ctrl+F3 and Shift+F3: the same with the recursive box cleared or ticked for the prompt.
void SearchPromptThisFolder(TFormKivch& form);
void SearchPromptRecursive(TFormKivch& form);
// Enter in the search box.
void ApplySearchBoxText(TFormKivch& form);
// The search box's text as the include filter, listed again at the current level.
void ApplyInteractiveFilter(TFormKivch& form);
void RelistWithFilter(TFormKivch& form);
void SearchRecursive(TFormKivch& form);
void RefreshCurrent(TFormKivch& form);
// The filters back to "*" and the location listed again.
void ResetSearch(TFormKivch& form);
// The pmshist items' captions from the setting, the empty ones hidden.
void UpdateSearchHistoryMenus(TFormKivch& form);

// The search bar shown or hidden; the choice is kept in the settings.
void ShowSearchPanel(TFormKivch& form, bool show);
// The search bar's splitter handle at x (window coordinates); the handle's moves are kept.
void SetSearchSplitterPosition(TFormKivch& form, int x);

void ConnectSearchCommands(TFormKivch& form);
