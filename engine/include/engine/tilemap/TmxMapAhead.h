#pragma once
// A map read, and its tilesets' pictures decoded, on a worker while the game goes on (a menu, say),
// for the scene that will show it, with other pictures that scene wants at once: the frame that
// builds it then only makes the nodes. A scene change empties the texture cache, so what the
// worker decoded waits here until the map is taken. A build without threads (the browser's)
// reads it all when it is taken.

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/tilemap/TmxMap.h"

namespace eng {

class TmxMapAhead {
public:
    explicit TmxMapAhead(std::string assetPath, std::vector<std::string> alsoPictures = {});
    ~TmxMapAhead();  // waits for the worker
    TmxMapAhead(const TmxMapAhead&) = delete;
    TmxMapAhead& operator=(const TmxMapAhead&) = delete;

    const std::string& assetPath() const { return path_; }
    // Waits for the worker, hands the pictures it decoded to the texture cache and gives the map:
    // nullptr where it did not load (the reasons were logged). Once: a second take gives nullptr.
    std::shared_ptr<const TmxMap> take();

private:
    struct Read {
        std::optional<TmxMap> map;
        std::vector<std::pair<std::string, std::optional<Image>>> pictures;  // by asset path
    };
    static Read read(const std::string& path, const std::vector<std::string>& alsoPictures);

    std::string path_;
    std::vector<std::string> alsoPictures_;
    std::future<Read> worker_;
    bool taken_ = false;
};

}  // namespace eng
