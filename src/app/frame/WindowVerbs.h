#pragma once

#include <memory>
#include <string>

class TFormKivch;

// What a wing asks of the main window as a whole: the page shown, the open archive listed again,
// the window's end. Declared below every wing so that each can ask; the window wing answers
// (window/MainWindowVerbs.cpp).
class WindowVerbs {
public:
    virtual ~WindowVerbs() = default;

    // "archive", "extract", "open" or "defaults" (the settings); any other word hides every page.
    virtual void SetMainPage(const std::string& word) = 0;
    // The sub-pages of the archive and extract pages (1 the first).
    virtual void ShowArchiveSubPage(int page) = 0;
    virtual void ShowExtractSubPage(int page) = 0;
    // The archive page's values as its first show sets them, for a reader of the unshown page.
    virtual void PrepareUnshownArchivePage() = 0;
    // The open archive listed again at the folder shown.
    virtual void RelistCurrentArchive() = 0;
    // A task page emptied, and the browser back at the current location.
    virtual void ClearAddPageAndReopen() = 0;
    virtual void ClearExtractPageAndReopen() = 0;
    // The caption after a job: what the browser shows now, else `saved`.
    virtual void RestoreCaption(const std::string& saved) = 0;
    // The browser's listing read again; the navigation tree made again; the location shown
    // added to the session's history.
    virtual void RefreshListing() = 0;
    virtual void RebuildNavTree() = 0;
    virtual void AddToSessionHistory() = 0;
    // The open-archive dialog: 1 when a file was chosen, else -1.
    virtual int OpenArchiveDialog() = 0;
    // The open archive's flat view, or back to the level it left.
    virtual void ToggleArchiveFlatView() = 0;
    // The commands, menus, keys and drops of a window made for a run that was not to show it.
    virtual void CompleteWiring() = 0;
    // The window's own events: its first show, its close, a change of its size.
    virtual void WindowShown() = 0;
    virtual void WindowClosing() = 0;
    virtual void WindowResized() = 0;
    // The window's end, with or without saving the session and the settings.
    virtual void SaveAndClose() = 0;
    virtual void CloseMainForm() = 0;
};

// The verbs of the window `form`.
WindowVerbs& Verbs(TFormKivch& form);
