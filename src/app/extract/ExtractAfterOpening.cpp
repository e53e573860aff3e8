#include "app/extract/ExtractAfterOpening.h"

#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "extract/ExtractCommon.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kHolderName = "extractionsAfterOpening";
constexpr int kCheckIntervalMs = 50;

// The place as the user sees it: a TAR copied out of a compressed archive is that archive.
std::string AsShown(TFormKivch& form, const std::string& location) {
    return extract::WithoutTrailingSeparator(
        listing::ShownLocation(form.state.listingState, location));
}

// An archive being opened is the one asked for; a folder being listed is shown already.
std::string BeingOpened(TFormKivch& form) {
    const listing::ArchiveBrowserState& browse = form.state.archiveBrowser.browse;
    return AsShown(form, browse.openingGuard || browse.innerTarPending
                             ? browse.dialogFileName
                             : form.browserView->Location());
}

// The requests that wait, and the check of the opening's end.
class ExtractionsAfterOpening : public QObject {
public:
    explicit ExtractionsAfterOpening(TFormKivch& form) : QObject(&form), form_(form) {
        setObjectName(kHolderName);
        timer_.setInterval(kCheckIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { RunIfOpened(); });
    }

    void Add(const std::string& location, std::function<void(TFormKivch&)> request) {
        // Requests for a place the user has left do not wait for another one.
        if (location != location_) requests_.clear();
        location_ = location;
        requests_.push_back(std::move(request));
        timer_.start();
    }

private:
    void RunIfOpened() {
        if (OpeningUnderWay(form_)) return;
        timer_.stop();
        std::vector<std::function<void(TFormKivch&)>> requests = std::exchange(requests_, {});
        if (AsShown(form_, form_.browserView->Location()) != location_) return;
        // A request may run a job that ends the window: the rest then has nothing to act on.
        const QPointer<TFormKivch> window(&form_);
        for (const auto& request : requests) {
            if (!window) return;
            request(*window);
        }
    }

    TFormKivch& form_;
    QTimer timer_;
    std::string location_;
    std::vector<std::function<void(TFormKivch&)>> requests_;
};

} // namespace

bool OpeningUnderWay(TFormKivch& form) {
    const AppState& state = form.state;
    return state.archiveBrowser.browse.openingGuard ||
           state.archiveBrowser.browse.innerTarPending || state.browserView.ListingInProgress;
}

bool WaitForOpening(TFormKivch& form, std::function<void(TFormKivch&)> request) {
    if (!OpeningUnderWay(form) || form.browserView == nullptr) return false;
    // Found by its name: the class has no meta-object of its own to be found by.
    QObject* found = form.findChild<QObject*>(kHolderName, Qt::FindDirectChildrenOnly);
    auto* holder =
        found ? static_cast<ExtractionsAfterOpening*>(found) : new ExtractionsAfterOpening(form);
    holder->Add(BeingOpened(form), std::move(request));
    return true;
}
