#include "engine/tilemap/TmxMapAhead.h"

#include "engine/core/Threads.h"

namespace eng {

TmxMapAhead::TmxMapAhead(std::string assetPath, std::vector<std::string> alsoPictures)
    : path_(std::move(assetPath)), alsoPictures_(std::move(alsoPictures)) {
    if (kHasThreads)
        worker_ = std::async(std::launch::async, [path = path_, also = alsoPictures_] { return read(path, also); });
}

TmxMapAhead::~TmxMapAhead() {
    if (worker_.valid()) worker_.wait();
}

TmxMapAhead::Read TmxMapAhead::read(const std::string& path, const std::vector<std::string>& alsoPictures) {
    Read r;
    for (const std::string& picture : alsoPictures) r.pictures.emplace_back(picture, Texture::decodeAsset(picture));
    r.map = TmxMap::load(path);
    if (!r.map) return r;
    // Only a tileset of one picture as it is: a keyed or packed one is made from its file's pixels
    // when the map is built.
    for (const TmxTileset& ts : r.map->tilesets)
        if (!ts.isCollection() && ts.transparentColor < 0)
            r.pictures.emplace_back(ts.image, Texture::decodeAsset(ts.image));
    return r;
}

std::shared_ptr<const TmxMap> TmxMapAhead::take() {
    if (taken_) return nullptr;
    taken_ = true;
    Read r = worker_.valid() ? worker_.get() : read(path_, alsoPictures_);
    // A picture that did not decode is left to the load that wants it, which names it.
    for (auto& [path, picture] : r.pictures)
        if (picture) TextureCache::instance().addDecoded(path, std::move(*picture));
    if (!r.map) return nullptr;
    return std::make_shared<const TmxMap>(std::move(*r.map));
}

}  // namespace eng
