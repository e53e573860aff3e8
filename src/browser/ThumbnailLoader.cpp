#include "browser/ThumbnailLoader.h"

#include <QObject>
#include <QThread>

namespace browser {

ThumbnailLoader::ThumbnailLoader(Delivery deliver, int threads)
    : deliver_(std::move(deliver)), receiver_(std::make_unique<QObject>()) {
    pool_.setMaxThreadCount(std::max(1, threads));
    pool_.setExpiryTimeout(5000);
}

ThumbnailLoader::~ThumbnailLoader() {
    Stop();
    pool_.waitForDone();
}

void ThumbnailLoader::Stop() {
    // Generation 0 is never a run's, so every task still queued or decoding ends unheard.
    // Tasks already queued still run, but end at once: that keeps the count of pending ones true.
    running_ = 0;
}

void ThumbnailLoader::Start(uint32_t generation, std::vector<Job> jobs) {
    Stop();
    if (generation == 0) generation = 1;
    running_ = generation;
    QObject* receiver = receiver_.get();
    for (Job& job : jobs) {
        ++pending_;
        auto shared = std::make_shared<Job>(std::move(job));
        pool_.start([this, generation, shared, receiver] {
            struct Done {
                std::atomic<int>& pending;
                ~Done() { --pending; }
            } done{pending_};
            if (running_.load() != generation) return;
            auto thumbnail = std::make_shared<Thumbnail>(MakeThumbnail(shared->request));
            if (running_.load() != generation) return;
            QMetaObject::invokeMethod(
                receiver,
                [this, generation, shared, thumbnail] {
                    if (running_.load() != generation) return;
                    deliver_(generation, *shared, *thumbnail);
                },
                Qt::QueuedConnection);
        });
    }
}

} // namespace browser
