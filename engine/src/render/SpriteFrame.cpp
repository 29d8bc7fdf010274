/*
 * Describes rectangles of textures as sprite frames and keeps a cache of them by name, filled from
 * property lists. Loading a list finds its picture, gets the texture from TextureCache, then reads
 * and checks the entries one by one, skipping bad ones rather than failing the whole list. The
 * cache also remembers which lists were loaded, so asking again by path alone costs a lookup. Both
 * records are emptied together when the Director purges its caches.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/core/Checked.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture) return nullptr;
    Size s = texture->getContentSize();
    return create(texture, Rect(0, 0, s.width, s.height), false, {}, s);
}

// A frame needs a texture. A missing or non-positive original size falls back to the rectangle's
// size, meaning nothing was trimmed.
bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

// ---- cache ----

SpriteFrameCache& SpriteFrameCache::instance() {
    // Allocated once and not destroyed, so the purger's captured pointer stays valid to the end of
    // the run.
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

SpriteFrameCache::SpriteFrameCache() {
    Director::instance().addCachePurger([this] { removeSpriteFrames(); });
}

namespace {
// Keeps the slash: "ui/hud.plist" gives "ui/", and "hud.plist" gives an empty string, so a name
// can be appended directly.
std::string folderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// A name in the metadata is taken relative to the list's own folder. Without one the list's
// extension is replaced: "ui/hud.plist" gives "ui/hud.png". A dot before the last slash belongs to
// a folder, so "v1.2/hud" becomes "v1.2/hud.png".
std::string pictureFor(std::string_view plistPath, const PlistValue& meta) {
    std::string name = meta["textureFileName"].asString();
    if (name.empty()) name = meta["realTextureFileName"].asString();
    if (!name.empty()) return folderOf(plistPath) + name;
    std::string p(plistPath);
    size_t dot = p.rfind('.');
    size_t slash = p.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return p + ".png";
}

// The rectangle's size is the upright one; with rotated set, the texture holds width and height
// swapped.
struct FrameEntry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

// Both key sets: the older (frame/offset/rotated/sourceSize) and the newer
// (textureRect/spriteOffset/textureRotated/spriteSourceSize).
std::optional<FrameEntry> readFrame(const PlistValue& f, int format) {
    FrameEntry e;
    // This layout has no turned frames, and a negative original size counts by its magnitude.
    if (format == 0) {
        // Plain numbers: x, y, width, height, offsetX, offsetY, originalWidth, originalHeight.
        e.rect = Rect(f["x"].asFloat(), f["y"].asFloat(), f["width"].asFloat(), f["height"].asFloat());
        e.offset = Vec2(f["offsetX"].asFloat(), f["offsetY"].asFloat());
        e.original = Size(std::abs(f["originalWidth"].asFloat()), std::abs(f["originalHeight"].asFloat()));
    } else if (format == 3) {
        auto r = parseRectString(f["textureRect"].asString());
        // Only the rectangle is required; a missing offset becomes zero and a missing source size
        // the rectangle's own.
        if (!r) return std::nullopt;
        e.rect = *r;
        e.offset = parsePointString(f["spriteOffset"].asString()).value_or(Vec2());
        e.rotated = f["textureRotated"].asBool();
        e.original = parseSizeString(f["spriteSourceSize"].asString()).value_or(r->size);
    } else {
        auto r = parseRectString(f["frame"].asString());
        if (!r) return std::nullopt;
        e.rect = *r;
        e.offset = parsePointString(f["offset"].asString()).value_or(Vec2());
        e.rotated = f["rotated"].asBool();
        e.original = parseSizeString(f["sourceSize"].asString()).value_or(r->size);
    }
    // Written as a negated test so that a NaN size is refused as well.
    if (!(e.rect.size.width > 0 && e.rect.size.height > 0)) return std::nullopt;
    if (e.original.width <= 0 || e.original.height <= 0) e.original = e.rect.size;
    return e;
}
}  // namespace

// Finds the picture, then leaves the frames to the overload below, which reads the list again. A
// list already loaded returns at once.
bool SpriteFrameCache::addSpriteFramesWithFile(std::string_view plistPath) {
    if (isPlistLoaded(plistPath)) return true;
    auto plist = readPropertyList(plistPath);
    if (!plist) return false;
    std::string picture = pictureFor(plistPath, (*plist)["metadata"]);
    Texture* tex = TextureCache::instance().addImage(picture);
    if (!tex) {
        ENG_LOGE("%.*s: its picture %s cannot be loaded", int(plistPath.size()), plistPath.data(), picture.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plistPath, tex);
}

// Does not ask whether the list was loaded, so a direct call reads it again and replaces frames of
// the same names.
bool SpriteFrameCache::addSpriteFramesWithFile(std::string_view plistPath, Texture* tex) {
    if (!tex) return false;
    auto plist = readPropertyList(plistPath);
    if (!plist) return false;
    const PlistValue& frames = (*plist)["frames"];
    if (!frames.isDict()) {
        ENG_LOGE("%.*s: no \"frames\" dictionary", int(plistPath.size()), plistPath.data());
        return false;
    }
    // A list without a format counts as 2. A number too large for int becomes -1, which readFrame
    // treats like the older keys.
    int format = checkedCast<int>((*plist)["metadata"]["format"].asInt(2)).value_or(-1);
    Size texSize = tex->getContentSize();
    int bad = 0;
    for (const auto& [name, f] : frames.asDict()) {
        int fmt = format;
        // The keys of an entry outrank the declared format: format 2 with "textureRect" is read as
        // 3, and format 0 without "x" as 3 or 2.
        if (fmt != 0 && fmt != 3 && f.has("textureRect")) fmt = 3;
        if (fmt == 0 && !f.has("x")) fmt = f.has("textureRect") ? 3 : 2;
        auto e = readFrame(f, fmt);
        // The stored pixels must lie in the picture; a rotated frame stores width and height swapped.
        bool fits = false;
        if (e) {
            // A turned 60 by 40 frame at x = 470 ends at 510 and fits a picture 512 wide; unturned
            // it would end at 530 and be skipped.
            float w = e->rotated ? e->rect.size.height : e->rect.size.width;
            float h = e->rotated ? e->rect.size.width : e->rect.size.height;
            fits = e->rect.origin.x >= 0 && e->rect.origin.y >= 0 && e->rect.origin.x + w <= texSize.width &&
                   e->rect.origin.y + h <= texSize.height;
        }
        if (!fits) {
            // Logs the first five bad frames of a list, so a wrong picture does not flood the log.
            if (bad++ < 5)
                ENG_LOGE("%.*s: frame \"%s\" is malformed or outside the picture, skipped", int(plistPath.size()),
                         plistPath.data(), name.c_str());
            continue;
        }
        SpriteFrame* sf = SpriteFrame::create(tex, e->rect, e->rotated, e->offset, e->original);
        if (sf) frames_[name] = sf;
    }
    // Set even when some frames were skipped.
    loadedPlists_[std::string(plistPath)] = true;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, std::string_view name) {
    if (frame) frames_[std::string(name)] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(std::string_view name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isPlistLoaded(std::string_view plistPath) const {
    return loadedPlists_.find(plistPath) != loadedPlists_.end();
}

// The list stays marked as loaded, so loading it by path alone does not bring the frame back.
void SpriteFrameCache::removeSpriteFrameByName(std::string_view name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) frames_.erase(it);
}

// Both go together; a list still marked as loaded would never refill the empty frame table.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedPlists_.clear();
}

}  // namespace eng
