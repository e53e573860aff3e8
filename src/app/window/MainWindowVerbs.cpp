/*
 * Carries out requests made through the WindowVerbs interface on one main window, so a caller
 * needs the interface and not the functions behind it. Most overrides forward to a free function
 * with the held window as first argument, while showing, closing and resizing go to the form's own
 * methods. The object keeps no state besides its reference to the window.
 */
#include "app/window/MainWindowVerbs.h"

#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/frame/MainWindow.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/window/MainPages.h"
#include "app/window/MainWindowLifeCycle.h"
#include "app/window/WireMainWindow.h"

namespace {

class MainWindowVerbs final : public WindowVerbs {
public:
    explicit MainWindowVerbs(TFormKivch& form) : form_(form) {}

    // The leading :: is needed in these forwards: without it, name lookup stops at the override of
    // the same name, which takes no form.
    void SetMainPage(const std::string& word) override { ::SetMainPage(form_, word); }
    void ShowArchiveSubPage(int page) override { ::ShowArchiveSubPage(form_, page); }
    void ShowExtractSubPage(int page) override { ::ShowExtractSubPage(form_, page); }
    void PrepareUnshownArchivePage() override { ::PrepareUnshownArchivePage(form_); }
    void RelistCurrentArchive() override { ::RelistCurrentArchive(form_); }
    void ClearAddPageAndReopen() override { ::ClearAddPageAndReopen(form_); }
    void ClearExtractPageAndReopen() override { ::ClearExtractPageAndReopen(form_); }
    void RestoreCaption(const std::string& saved) override { ::RestoreCaption(form_, saved); }
    void RefreshListing() override { ::RefreshListing(form_); }
    void RebuildNavTree() override { ::RebuildNavTree(form_); }
    void AddToSessionHistory() override { ::AddToSessionHistory(form_); }
    int OpenArchiveDialog() override { return ::OpenArchiveDialog(form_); }
    void ToggleArchiveFlatView() override { ::ToggleArchiveFlatView(form_); }
    void CompleteWiring() override { CompleteMainWindowWiring(form_); }
    void WindowShown() override { form_.FormShow(); }
    void WindowClosing() override { form_.FormClose(); }
    void WindowResized() override { form_.FormResize(); }
    void SaveAndClose() override { ::SaveAndClose(form_); }
    void CloseMainForm() override { ::CloseMainForm(form_); }

private:
    // Not owned; the window must outlive this object.
    TFormKivch& form_;
};

} // namespace

std::unique_ptr<WindowVerbs> MakeWindowVerbs(TFormKivch& form) {
    return std::make_unique<MainWindowVerbs>(form);
}
