/*
 * Decodes PNG pictures into premultiplied RGBA textures, keeps their pixels until they are
 * uploaded, and caches the textures by normalised path. A new texture is measured for opacity,
 * see-through bounds and an empty middle; one loaded from a file may then be stored as pieces
 * packed around that middle. After an upload the pixels are dropped if a file or a remake function
 * can supply them again, and pixelsForUpload rebuilds them on demand. The cache can decode ahead
 * on other threads, which hand images back through futures; the textures themselves are made by
 * the thread that calls addImage or addDecoded. A separate set of live textures lets a reload
 * reach those outside the cache.
 */
#include "engine/render/Texture.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_set>

#include "../core/StbCodecs.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"

namespace eng {

namespace {
// Holds bare pointers: a texture enters when it is made and leaves in its destructor. The set is
// not destroyed, so a texture that dies during exit can still remove itself.
std::unordered_set<Texture*>& liveTextures() {
    static auto* live = new std::unordered_set<Texture*>();
    return *live;
}
}  // namespace

namespace detail {

namespace {
// Bytes 00 00 01 02 give 258. They are widened first, since shifting a promoted int by 24 could
// reach its sign bit.
uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// What the desktop's reader refuses before it decodes: every chunk must lie inside the file, as
// its length says, for stb sizes its buffers by those lengths.
bool chunksLieInside(const uint8_t* data, size_t size, std::string& why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        why = "no PNG signature";
        return false;
    }
    // A chunk has 12 bytes besides its data: length, type and checksum. The loop condition keeps
    // size - pos - 12 from wrapping below zero, and comparing against that remainder avoids an
    // addition that could overflow.
    for (size_t pos = 8; pos + 12 <= size;) {
        const uint32_t length = bigEndian(data + pos);
        if (length > size - pos - 12) {
            why = "a chunk of " + std::to_string(length) + " bytes runs past the end of the file";
            return false;
        }
        // Bytes after the end chunk are not looked at.
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
        pos += 12 + size_t(length);
    }
    return true;
}
}  // namespace

// Checks run from cheap to costly: chunk lengths, header, picture size, then the decode under a
// memory limit. Each failure is logged and gives an empty result.
std::optional<Image> decodePngWithStb(const uint8_t* data, size_t size, std::string_view name) {
    int w = 0, h = 0;
    std::string why;
    if (!chunksLieInside(data, size, why)) {
        ENG_LOGE("%.*s: not a PNG picture (%s)", int(name.size()), name.data(), why.c_str());
        return std::nullopt;
    }
    // The decoder takes its length as an int, so a larger file is refused before the cast.
    if (size > size_t(INT32_MAX) || !stb::pngInfo(data, int(size), w, h)) {
        ENG_LOGE("%.*s: not a PNG picture", int(name.size()), name.data());
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        ENG_LOGE("%.*s: picture size %dx%d is out of range (at most %d a side)", int(name.size()), name.data(), w, h,
                 kMaxTextureSide);
        return std::nullopt;
    }
    // The largest buffer a true picture of this size needs: its pixels at 16 bits a channel with
    // a filter byte a row, or the file's own chunks; twice that leaves room for stb's doubling.
    const size_t limit = 2 * std::max(size_t(w) * size_t(h) * 8 + size_t(h), size) + (1u << 16);
    // For a 100 by 50 picture in a small file the limit is 2 * (40000 + 50) + 65536 = 145636
    // bytes.
    uint8_t* px = stb::loadPng(data, int(size), w, h, limit, why);
    if (!px) {
        ENG_LOGE("%.*s: broken PNG picture (%s)", int(name.size()), name.data(), why.c_str());
        return std::nullopt;
    }
    Image out;
    out.width = w;
    out.height = h;
    // Copied out because px belongs to the decoder and must go back through freePixels.
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stb::freePixels(px);
    return out;
}
}  // namespace detail

#ifdef __EMSCRIPTEN__
std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string_view name) {
    return detail::decodePngWithStb(data, size, name);
}

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (!stb::writePng(path, width, height, rgba)) {
        ENG_LOGE("%s: cannot write picture", path.c_str());
        return false;
    }
    return true;
}
#else
std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string_view name) {
    png_image img;
    // The simplified libpng interface needs a zeroed struct with its version set before the first
    // call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        ENG_LOGE("%.*s: not a PNG picture (%s)", int(name.size()), name.data(), img.message);
        return std::nullopt;
    }
    // The header alone has been read so far, so an absurd size is refused before any pixel memory
    // is allocated.
    if (img.width == 0 || img.height == 0 || img.width > unsigned(kMaxTextureSide) ||
        img.height > unsigned(kMaxTextureSide)) {
        ENG_LOGE("%.*s: picture size %ux%u is out of range (at most %d a side)", int(name.size()), name.data(),
                 img.width, img.height, kMaxTextureSide);
        // After a successful begin the struct owns reader state, so an early return must free it;
        // a completed finish_read does that itself.
        png_image_free(&img);
        return std::nullopt;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA. The row stride of 0 below
    // means tightly packed rows, top row first.
    img.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        ENG_LOGE("%.*s: broken PNG picture (%s)", int(name.size()), name.data(), img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}
#endif

// Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Run it
// once per image, as a second pass would darken the see-through texels again.
void premultiplyAlpha(Image& image) {
    uint8_t* p = image.rgba.data();
    for (size_t i = 0, n = image.rgba.size(); i + 3 < n; i += 4) {
        unsigned a = p[i + 3];
        if (a == 255) continue;
        p[i] = uint8_t((p[i] * a + 127) / 255);
        p[i + 1] = uint8_t((p[i + 1] * a + 127) / 255);
        p[i + 2] = uint8_t((p[i + 2] * a + 127) / 255);
    }
}

#ifndef __EMSCRIPTEN__
// The bytes are written as given, and PNG means straight alpha, so premultiplied pixels would come
// out too dark.
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgba, 0, nullptr)) {
        ENG_LOGE("%s: cannot write picture (%s)", path.c_str(), img.message);
        return false;
    }
    return true;
}
#endif

// ---- Texture ----

// The clear rectangle around the centre of a big picture whose middle is empty, found along the
// centre row and column and then checked texel by texel; inset by two texels so that filtering at
// its edges never reaches a visible texel. Worth it only when it is a good part of the picture.
static Rect findClearInterior(const std::vector<uint8_t>& rgba, int w, int h) {
    // Small pictures are skipped, and the size test keeps the lookups below inside the buffer.
    if (w < 128 || h < 128 || rgba.size() != size_t(w) * size_t(h) * 4) return {};
    auto clear = [&](int x, int y) { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] == 0; };
    const int cx = w / 2, cy = h / 2;
    if (!clear(cx, cy)) return {};
    int l = cx, r = cx, t = cy, b = cy;
    while (l > 0 && clear(l - 1, cy)) --l;
    while (r + 1 < w && clear(r + 1, cy)) ++r;
    while (t > 0 && clear(cx, t - 1)) --t;
    while (b + 1 < h && clear(cx, b + 1)) ++b;
    // If columns 50 to 349 are clear, l becomes 52 and r 347, 296 columns in all. The inset
    // applies at the picture's edge too, so a band at least two texels wide is left on each side;
    // packAround relies on that.
    l += 2, t += 2, r -= 2, b -= 2;
    if (r - l + 1 < w / 4 || b - t + 1 < h / 4) return {};
    // The two walks prove just the centre cross, so a visible texel elsewhere in the rectangle
    // rejects it.
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            if (!clear(x, y)) return {};
    return Rect(float(l), float(t), float(r - l + 1), float(b - t + 1));
}

// The smallest box holding the texels whose alpha is below 255, in rows counted from the top. An
// empty rectangle means there are none.
static Rect seeThroughBounds(const std::vector<uint8_t>& rgba, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &rgba[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x)
            if (row[size_t(x) * 4 + 3] != 255) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = y;
            }
    }
    return x1 < 0 ? Rect() : Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
}

// An empty buffer does not count as opaque.
static bool allOpaque(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return !rgba.empty();
}

namespace {
// A layout for the stored texture. A piece's stored position is that of its own first texel,
// inside the rim, and clearTexel is the middle of a texel.
struct Packing {
    int width = 0, height = 0;
    std::vector<Texture::Piece> pieces;
    Vec2 clearTexel;
};

// The bands around `hole` (a clear interior, whole texels), the two beside it cut into `cuts`
// pieces each, laid on shelves as wide as the widest piece; each piece takes a texel more on every
// side, and a clear block of three by three texels gives the interior's texel.
Packing packAround(int w, int h, const Rect& hole, int cuts) {
    const int hx0 = int(hole.getMinX()), hx1 = int(hole.getMaxX()), hy0 = int(hole.getMinY()),
              hy1 = int(hole.getMaxY());
    std::vector<Rect> parts{Rect(0, 0, float(w), float(hy0)), Rect(0, float(hy1), float(w), float(h - hy1))};
    // Rounded up so the cuts cover all rows: 100 rows in 3 cuts give heights 34, 34 and 32.
    const int rows = hy1 - hy0, step = (rows + cuts - 1) / cuts;
    for (int y = hy0; y < hy1; y += step) {
        const float ph = float(std::min(step, hy1 - y));
        parts.emplace_back(0.f, float(y), float(hx0), ph);
        parts.emplace_back(float(hx1), float(y), float(w - hx1), ph);
    }
    // An empty rectangle stands for the block; the bands all have a size, so zero width marks it
    // out below.
    parts.emplace_back();  // the clear block
    // Tallest first, so pieces sharing a shelf are close in height and waste little. The stable
    // sort gives the same layout for the same input.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Rect& a, const Rect& b) { return a.size.height > b.size.height; });
    Packing p;
    // The two texels are the rim. The bands above and below the hole span the picture, so the
    // stored width is its width plus 2.
    for (const Rect& r : parts) p.width = std::max(p.width, int(r.size.width) + 2);
    int x = 0, y = 0, shelf = 0;
    for (const Rect& r : parts) {
        const int cw = r.size.width > 0 ? int(r.size.width) + 2 : 3,
                  ch = r.size.height > 0 ? int(r.size.height) + 2 : 3;
        if (x + cw > p.width) y += shelf, x = 0, shelf = 0;
        if (r.size.width > 0) p.pieces.push_back({r, Vec2(float(x + 1), float(y + 1))});
        else p.clearTexel = Vec2(float(x) + 1.5f, float(y) + 1.5f);
        x += cw;
        shelf = std::max(shelf, ch);
    }
    p.height = y + shelf;
    return p;
}

// The smallest packing of the picture around its clear interior, when it saves a good part.
std::optional<Packing> packingAround(int w, int h, const Rect& hole) {
    if (hole.size.width <= 0 || hole.size.height <= 0) return std::nullopt;
    std::optional<Packing> best;
    // More cuts let the side pieces share shelves but add rims. For a 400 by 200 picture with a
    // hole at (52, 42) of 296 by 120, one cut needs 402 by 209 texels and two cuts 402 by 149.
    for (int cuts = 1; cuts <= 8; ++cuts) {
        Packing p = packAround(w, h, hole, cuts);
        if (!best || size_t(p.width) * size_t(p.height) < size_t(best->width) * size_t(best->height))
            best = std::move(p);
    }
    // The packing must save at least a quarter. Of 400 by 200 = 80000 texels it may use 60000, so
    // 402 by 149 = 59898 passes. The rim can also push a picture of the greatest width over the
    // limit, and then it stays whole.
    if (size_t(best->width) * size_t(best->height) * 4 > size_t(w) * size_t(h) * 3 || best->width > kMaxTextureSide ||
        best->height > kMaxTextureSide)
        return std::nullopt;
    return best;
}

// The pieces' texels with their rims, from the whole picture; the rest clear.
std::vector<uint8_t> packedPixels(const std::vector<uint8_t>& rgba, int w, int h, int pw, int ph,
                                  const std::vector<Texture::Piece>& pieces) {
    // Starting from zero is what makes the clear block clear.
    std::vector<uint8_t> out(size_t(pw) * size_t(ph) * 4, 0);
    for (const Texture::Piece& piece : pieces) {
        const int sx = int(piece.source.getMinX()), sy = int(piece.source.getMinY());
        const int cw = int(piece.source.size.width) + 2, ch = int(piece.source.size.height) + 2;
        const int dx = int(piece.stored.x) - 1, dy = int(piece.stored.y) - 1;
        for (int j = 0; j < ch; ++j) {
            // The rim takes the picture's neighbouring texels, so filtering across a cut looks as
            // it would in the whole picture. At the picture's edge, where row -1 is asked for, row
            // 0 is repeated.
            const int y = std::clamp(sy - 1 + j, 0, h - 1);
            for (int i = 0; i < cw; ++i) {
                const int x = std::clamp(sx - 1 + i, 0, w - 1);
                std::memcpy(&out[(size_t(dy + j) * size_t(pw) + size_t(dx + i)) * 4],
                            &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], 4);
            }
        }
    }
    return out;
}
}  // namespace

// Makes no texture and leaves the cache alone, so the prefetch threads can call it. The result is
// already premultiplied, as createFromDecoded expects.
std::optional<Image> Texture::decodeAsset(std::string_view assetPath) {
    auto bytes = Files::instance().readBytes(assetPath);
    if (!bytes) return std::nullopt;
    auto img = decodePng(bytes->data(), bytes->size(), assetPath);
    if (img) premultiplyAlpha(*img);
    return img;
}

Texture* Texture::createFromFile(std::string_view assetPath) {
    auto img = decodeAsset(assetPath);
    if (!img) return nullptr;
    return createFromDecoded(assetPath, std::move(*img));
}

// Expects premultiplied pixels and does not check them. width_ and height_ keep the whole
// picture's size even when it is stored in pieces; the stored size is kept apart. The measuring
// comes first, because packing or moving uses up the whole image.
Texture* Texture::createFromDecoded(std::string_view assetPath, Image decoded) {
    std::optional<Image> img(std::move(decoded));
    Texture* t = createAutoreleased<Texture>();
    // A path marks the pixels as replaceable, so uploaded may drop them.
    t->path_ = std::string(assetPath);
    t->width_ = img->width;
    t->height_ = img->height;
    t->opaque_ = allOpaque(img->rgba);
    t->clearInterior_ = findClearInterior(img->rgba, img->width, img->height);
    if (!t->opaque_) t->seeThrough_ = seeThroughBounds(img->rgba, img->width, img->height);
    if (auto packing = packingAround(img->width, img->height, t->clearInterior_)) {
        t->pieces_ = std::move(packing->pieces);
        t->storedWidth_ = packing->width;
        t->storedHeight_ = packing->height;
        t->clearTexel_ = packing->clearTexel;
        t->pixels_ = packedPixels(img->rgba, img->width, img->height, t->storedWidth_, t->storedHeight_, t->pieces_);
    } else {
        t->pixels_ = std::move(img->rgba);
    }
    liveTextures().insert(t);
    return t;
}

// Refuses a buffer that does not match its size, since the later steps index by width and height.
// Without a path or remake function the texture keeps its pixels after an upload, and it is stored
// whole.
Texture* Texture::createFromImage(Image image, std::string_view key, bool premultiplied) {
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxTextureSide || image.height > kMaxTextureSide ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        ENG_LOGE("%.*s: picture of %dx%d with %zu bytes is not usable", int(key.size()), key.data(), image.width,
                 image.height, image.rgba.size());
        return nullptr;
    }
    if (!premultiplied) premultiplyAlpha(image);
    Texture* t = createAutoreleased<Texture>();
    t->width_ = image.width;
    t->height_ = image.height;
    t->opaque_ = allOpaque(image.rgba);
    t->clearInterior_ = findClearInterior(image.rgba, image.width, image.height);
    if (!t->opaque_) t->seeThrough_ = seeThroughBounds(image.rgba, image.width, image.height);
    t->pixels_ = std::move(image.rgba);
    (void)key;
    liveTextures().insert(t);
    return t;
}

Texture* Texture::createFromImage(Image image, std::string_view key, bool premultiplied, Remake remake) {
    Texture* t = createFromImage(std::move(image), key, premultiplied);
    if (t) {
        t->remake_ = std::move(remake);
        // Remembered so that remade pixels get the same premultiplying as the first ones.
        t->remakePremultiplied_ = premultiplied;
    }
    return t;
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (gpu_ && gpuName_) gpu_->releaseTexture(gpuName_, gpuGeneration_);
}

// Gives the stored pixels, rebuilding them first if they were dropped, which can mean a file read
// and a decode on the calling thread. The pointer is to the member itself, so its contents last
// until uploaded empties it.
const std::vector<uint8_t>* Texture::pixelsForUpload() {
    if (pixels_.empty() && !path_.empty()) {
        auto img = decodeAsset(path_);
        // A picture that changed size on disk would no longer match its frames: keep it blank.
        if (img && img->width == width_ && img->height == height_)
            pixels_ = pieces_.empty() ? std::move(img->rgba)
                                      : packedPixels(img->rgba, width_, height_, storedWidth_, storedHeight_, pieces_);
        else pixels_.assign(size_t(getStoredWide()) * size_t(getStoredHigh()) * 4, 0);
    } else if (pixels_.empty() && remake_) {
        auto img = remake_();
        // Remade pixels must match the first size, or the texture stays blank for the same reason
        // as above.
        if (img && img->width == width_ && img->height == height_ &&
            img->rgba.size() == size_t(width_) * size_t(height_) * 4) {
            if (!remakePremultiplied_) premultiplyAlpha(*img);
            pixels_ = std::move(img->rgba);
        } else {
            pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
        }
    }
    return &pixels_;
}

void Texture::uploaded(uint32_t name, uint32_t generation, TextureGpu* gpu) {
    gpuName_ = name;
    gpuGeneration_ = generation;
    gpu_ = gpu;
    // Swapping with an empty vector gives the memory back, which clear would not. Pixels with no
    // other source are kept for a later upload.
    if (!path_.empty() || remake_) std::vector<uint8_t>().swap(pixels_);
}

void Texture::forEachLive(const std::function<void(Texture&)>& fn) {
    // Iterates over a copy, as fn may make textures and so change the set. The copy holds bare
    // pointers, so fn must not destroy a texture still to be visited.
    std::vector<Texture*> all(liveTextures().begin(), liveTextures().end());
    for (Texture* t : all) fn(*t);
}

size_t Texture::liveCount() { return liveTextures().size(); }

// ---- TextureCache ----

TextureCache& TextureCache::instance() {
    static auto* cache = new TextureCache();
    return *cache;
}

TextureCache::TextureCache() {
    Director::instance().addCachePurger([this] { removeAllTextures(); });
}

namespace {
// "batch/./hero.png" and "batch//hero.png" are the same picture, and must be the same texture
// for a batch node and its frames to match.
std::string cacheKey(std::string_view assetPath) {
    // Works on the text alone, without the disk: "ui/../hero.png" also becomes "hero.png".
    return std::filesystem::path(assetPath).lexically_normal().generic_string();
}
}  // namespace

// Looks in the cache, then among the prefetched images, then in the file. A failure is not
// remembered, so the next call tries again.
Texture* TextureCache::addImage(std::string_view assetPath) {
    std::string key = cacheKey(assetPath);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    Texture* t = nullptr;
    if (auto p = prefetched_.find(key); p != prefetched_.end()) {
        // Waits if the decode is still running. A future gives its value once, hence the erase; an
        // empty result falls through to reading the file here.
        std::optional<Image> img = p->second.get();
        prefetched_.erase(p);
        if (img) t = Texture::createFromDecoded(key, std::move(*img));
    }
    if (!t) t = Texture::createFromFile(key);
    if (!t) return nullptr;
    // The texture comes autoreleased; this reference is what keeps it past the pool.
    textures_.emplace(key, RefPtr<Texture>(t));
    return t;
}

// The pixels must already be premultiplied. If the picture is cached, the given image is dropped
// and the cached texture returned.
Texture* TextureCache::addDecoded(std::string_view assetPath, Image premultiplied) {
    std::string key = cacheKey(assetPath);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    prefetched_.erase(key);  // waits for a decode of it still running, now not wanted
    Texture* t = Texture::createFromDecoded(key, std::move(premultiplied));
    textures_.emplace(std::move(key), RefPtr<Texture>(t));
    return t;
}

Texture* TextureCache::getTextureForKey(std::string_view assetPath) const {
    auto it = textures_.find(cacheKey(assetPath));
    return it == textures_.end() ? nullptr : it->second.get();
}

// Holders of the texture keep it alive, but a later addImage makes a new one, and sprites and
// batch nodes compare textures by pointer.
void TextureCache::removeTextureForKey(std::string_view assetPath) {
    auto it = textures_.find(cacheKey(assetPath));
    if (it != textures_.end()) textures_.erase(it);
}

// Starts one task per picture, all at once; addImage collects the results. Pictures already cached
// or under way are skipped.
void TextureCache::prefetch(const std::vector<std::string>& assetPaths) {
    if (!kHasThreads) return;
    for (const std::string& path : assetPaths) {
        std::string key = cacheKey(path);
        if (textures_.count(key) || prefetched_.count(key)) continue;
        // Reading and decoding touch nothing shared but the files (the root is set before).
        prefetched_.emplace(key, std::async(std::launch::async, [key] { return Texture::decodeAsset(key); }));
    }
}

// Shared between the owner and its worker, hence the atomics. It lives behind a unique_ptr because
// the worker holds its address, which must not move when turns_ grows.
struct TextureCache::Turn {
    std::atomic<bool> stop{false}, finished{false};
    std::thread worker;
};

// Decodes the pictures one after another on a single worker. Their futures go into prefetched_ at
// once, so addImage can wait for any of them.
void TextureCache::prefetchInTurn(const std::vector<std::string>& assetPaths) {
    if (!kHasThreads) return;
    // A run that ends while a worker decodes waits for its picture before the files go.
    static const bool joinedAtExit = [] { return std::atexit([] { instance().endTurns(false); }) == 0; }();
    (void)joinedAtExit;
    // Clears away workers that have finished, without waiting for the others.
    endTurns(true);
    std::vector<std::pair<std::string, std::promise<std::optional<Image>>>> work;
    for (const std::string& path : assetPaths) {
        std::string key = cacheKey(path);
        if (textures_.count(key) || prefetched_.count(key)) continue;
        std::promise<std::optional<Image>> decoded;
        prefetched_.emplace(key, decoded.get_future());
        work.emplace_back(std::move(key), std::move(decoded));
    }
    if (work.empty()) return;
    auto turn = std::make_unique<Turn>();
    Turn* t = turn.get();
    t->worker = std::thread([t, work = std::move(work)]() mutable {
        // Each promise gets a value even after a stop, since a promise dropped without one would
        // make the waiting get throw. The empty value sends addImage to the file instead.
        for (auto& [key, decoded] : work) decoded.set_value(t->stop ? std::nullopt : Texture::decodeAsset(key));
        t->finished = true;
    });
    turns_.push_back(std::move(turn));
}

// Asks without waiting. It is false for a picture that is ready, already collected or never
// requested.
bool TextureCache::isDecoding(std::string_view assetPath) const {
    auto p = prefetched_.find(cacheKey(assetPath));
    return p != prefetched_.end() && p->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// With finishedOnly it skips running workers; otherwise it stops and joins them all. The join must
// come before the erase, as the thread still uses the Turn.
void TextureCache::endTurns(bool finishedOnly) {
    for (auto it = turns_.begin(); it != turns_.end();) {
        if (finishedOnly && !(*it)->finished) {
            ++it;
            continue;
        }
        (*it)->stop = true;  // what is left is not decoded
        (*it)->worker.join();
        it = turns_.erase(it);
    }
}

// Textures held elsewhere live on outside the cache.
void TextureCache::removeAllTextures() {
    textures_.clear();
    endTurns(false);      // waits for the picture a worker is decoding
    prefetched_.clear();  // waits for any decode still running
}

// Covers all live textures, cached or not. The pixels are rebuilt here rather than at the next
// upload, so the file reads happen in one place.
void TextureCache::reloadAllTextures() {
    Texture::forEachLive([](Texture& t) {
        t.forgetGpu();
        t.pixelsForUpload();
    });
}

}  // namespace eng
