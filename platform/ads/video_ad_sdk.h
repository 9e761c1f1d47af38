#pragma once
// The video-ad SDK as the game's ad layer sees it: named placements that become ready,
// and a showing that ends with a result.
#include <functional>
#include <memory>
#include <string>

namespace platform::ads {

// The values the SDK reports, in its own order.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

const char* showResultName(ShowResult result);

using ShowFinished = std::function<void(ShowResult)>;

// A placement's current content.
class VideoContent {
public:
    virtual ~VideoContent() = default;
    virtual bool isReady() const = 0;
    // Shows the video; `finished`, when given, hears how the showing ended.
    virtual void show(ShowFinished finished = {}) = 0;
};

class VideoAdSdk {
public:
    virtual ~VideoAdSdk() = default;
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // Null for a placement the network does not know.
    virtual std::shared_ptr<VideoContent> placementContent(const std::string& placement) = 0;
    void show(const std::string& placement, ShowFinished finished = {}) {
        if (auto content = placementContent(placement)) content->show(std::move(finished));
    }
};

}  // namespace platform::ads
