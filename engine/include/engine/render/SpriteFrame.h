#pragma once
// A picture inside a texture: where its stored pixels are, whether the packer turned them, and
// how they sit in the untrimmed picture. One pixel is one design point.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // rect: the stored pixels in the texture (top-left origin, y down), unrotated width and height.
    // offset: centre of the stored pixels minus centre of the untrimmed picture, y up.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false, Vec2 offset = {},
                               Size originalSize = {});
    // The whole texture.
    static SpriteFrame* create(Texture* texture);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

    bool init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Frames by frame file name ("g1.png"), fed from atlas frame lists.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Reads a frame list and its picture; false (logged) when either cannot be used. Frames
    // with broken entries are skipped, the rest load.
    bool addSpriteFramesWithFile(std::string_view plistPath);
    // With the picture already chosen.
    bool addSpriteFramesWithFile(std::string_view plistPath, Texture* texture);
    void addSpriteFrame(SpriteFrame* frame, std::string_view name);
    SpriteFrame* getSpriteFrameByName(std::string_view name) const;
    bool isPlistLoaded(std::string_view plistPath) const;
    void removeSpriteFrameByName(std::string_view name);
    void removeSpriteFrames();
    size_t size() const { return frames_.size(); }

private:
    SpriteFrameCache();
    std::map<std::string, RefPtr<SpriteFrame>, std::less<>> frames_;
    std::map<std::string, bool, std::less<>> loadedPlists_;
};

}  // namespace eng
