#pragma once
// Pictures on the GPU. A texture keeps where its pixels came from so that a lost GL context can
// be refilled: pictures from the asset root are decoded again, pictures made in memory keep
// their pixels. Pixels are 32-bit RGBA, premultiplied by alpha when loaded.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace eng {

// Pictures are always kept as 32-bit RGBA; the setting exists so callers can say so.
enum class PixelFormat { RGBA8888 };

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
};

// Pictures larger than this on either side are refused (no GLES2 device takes them anyway).
constexpr int kMaxTextureSide = 4096;

// Decodes a PNG into 8-bit RGBA. Nothing, with a logged reason naming `name`, when it is not a
// picture we can use. Natively through libpng, in the web build through stb_image.
std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string_view name);
namespace detail {
// The web build's decoder, built natively too so tests can hold it to libpng's pictures.
std::optional<Image> decodePngWithStb(const uint8_t* data, size_t size, std::string_view name);
}  // namespace detail
void premultiplyAlpha(Image& image);
// Writes RGBA rows from the top as a PNG file (a path on disk, not in the asset root).
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba);

// Whoever owns the GPU copies (the GLES2 renderer) frees them when a texture goes.
class TextureGpu {
public:
    virtual ~TextureGpu() = default;
    virtual void releaseTexture(uint32_t name, uint32_t generation) = 0;
};

class Texture : public Ref {
public:
    // From a picture in the asset root; autoreleased; nullptr when it cannot be read.
    static Texture* createFromFile(std::string_view assetPath);
    // From a picture of the asset root already decoded and premultiplied.
    static Texture* createFromDecoded(std::string_view assetPath, Image premultiplied);
    // A picture of the asset root read, decoded and premultiplied; nothing (logged) when it cannot
    // be. It touches nothing shared but the files, so a worker thread may call it.
    static std::optional<Image> decodeAsset(std::string_view assetPath);
    // From memory (premultiplied or not); `key` names it in logs.
    static Texture* createFromImage(Image image, std::string_view key, bool premultiplied = false);
    // A memory picture that can be made again (a tileset keyed from its file, say): its pixels go
    // after the upload like a file picture's, and `remake` gives them back for a new GL context,
    // as createFromImage took them. A remake that fails or changes the size leaves it blank.
    using Remake = std::function<std::optional<Image>()>;
    static Texture* createFromImage(Image image, std::string_view key, bool premultiplied, Remake remake);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::string& getPath() const { return path_; }
    // Unique to this texture for the life of the process (an address may be used again).
    uint64_t serial() const { return serial_; }
    // Every texel fully opaque: drawn at full opacity it covers what lies below without blending.
    bool isOpaque() const { return opaque_; }
    // A large rectangle of fully transparent texels inside the picture (a frame around an empty
    // middle), in texels from the top-left and kept two texels clear of anything drawn; zero size
    // when there is none. Drawing may leave it out: nothing there shows.
    const Rect& getClearInterior() const { return clearInterior_; }
    // The smallest rectangle, in texels from the top-left, holding every texel that is not fully
    // opaque; outside it the picture hides whatever is drawn below. Zero size for an opaque picture.
    const Rect& getSeeThroughBounds() const { return seeThrough_; }

    // A file picture with a clear interior keeps only what lies around it: the bands around the
    // interior, cut into pieces packed into a smaller picture, each with a texel of its
    // neighbours (or its own edge, at the picture's edge) around it so that filtering at its edges
    // reads what it would in the whole picture, and a clear texel for the interior. Everything
    // above still speaks of the whole picture; the renderer moves quads onto the pieces.
    struct Piece {
        Rect source;  // texels of the whole picture, from its top-left
        Vec2 stored;  // where its top-left texel is kept
    };
    bool isStoredInPieces() const { return !pieces_.empty(); }
    const std::vector<Piece>& getPieces() const { return pieces_; }
    // The centre of a fully clear texel of what is kept, for quads over the interior.
    Vec2 getClearTexel() const { return clearTexel_; }
    // The size of the picture the GPU gets: the whole picture's, or the packed pieces'.
    int getStoredWide() const { return pieces_.empty() ? width_ : storedWidth_; }
    int getStoredHigh() const { return pieces_.empty() ? height_ : storedHeight_; }

    // --- for the back end ---
    // The pixels to upload (getStoredWide x getStoredHigh); for file pictures they are decoded
    // again if they were dropped.
    const std::vector<uint8_t>* pixelsForUpload();
    // After an upload: file pictures (and memory pictures that can be remade) drop their CPU
    // copy, other memory pictures keep it.
    void uploaded(uint32_t name, uint32_t generation, TextureGpu* gpu);
    uint32_t gpuName() const { return gpuName_; }
    uint32_t gpuGeneration() const { return gpuGeneration_; }
    // The GL context is gone: the name is void, nothing to free.
    void forgetGpu() {
        gpuName_ = 0;
        gpuGeneration_ = 0;
        gpu_ = nullptr;
    }

    static void setDefaultPixelFormat(PixelFormat f) { defaultFormat_ = f; }
    static PixelFormat getDefaultPixelFormat() { return defaultFormat_; }

    // Every texture alive, for reloading after a context loss.
    static void forEachLive(const std::function<void(Texture&)>& fn);
    static size_t liveCount();

private:
    Texture() = default;
    bool init() { return true; }
    template <class T, class... A>
    friend T* createAutoreleased(A&&...);

    static inline PixelFormat defaultFormat_ = PixelFormat::RGBA8888;
    static inline uint64_t lastSerial_ = 0;
    uint64_t serial_ = ++lastSerial_;
    std::string path_;  // empty for memory pictures
    int width_ = 0, height_ = 0;
    bool opaque_ = false;
    Rect clearInterior_;
    Rect seeThrough_;
    std::vector<Piece> pieces_;
    int storedWidth_ = 0, storedHeight_ = 0;
    Vec2 clearTexel_;
    std::vector<uint8_t> pixels_;
    Remake remake_;
    bool remakePremultiplied_ = false;
    uint32_t gpuName_ = 0;
    uint32_t gpuGeneration_ = 0;
    TextureGpu* gpu_ = nullptr;
};

// Textures by asset path. A scene change empties it; sprites still on screen keep theirs alive.
class TextureCache {
public:
    static TextureCache& instance();

    Texture* addImage(std::string_view assetPath);
    // A picture of the asset root decoded elsewhere (Texture::decodeAsset on a worker), kept under
    // its path as addImage would keep it; what the cache holds for that path already stays.
    Texture* addDecoded(std::string_view assetPath, Image premultiplied);
    // Starts decoding these pictures on a worker thread (while the window opens, say); the first
    // addImage of one of them takes its pixels from there, waiting for them if need be. A build
    // without threads (the browser's) starts nothing: the first addImage decodes.
    void prefetch(const std::vector<std::string>& assetPaths);
    // The same on a single worker, one picture after another in the order given: pictures wanted
    // over the next frames, decoded beside them without taking every core from them.
    void prefetchInTurn(const std::vector<std::string>& assetPaths);
    // True while a prefetched picture is still being decoded (its addImage would wait for it).
    bool isDecoding(std::string_view assetPath) const;
    Texture* getTextureForKey(std::string_view assetPath) const;
    void removeTextureForKey(std::string_view assetPath);
    void removeAllTextures();
    // Decodes every picture again, for a new GL context (also those no longer in the cache).
    void reloadAllTextures();
    size_t size() const { return textures_.size(); }

private:
    TextureCache();
    std::map<std::string, RefPtr<Texture>, std::less<>> textures_;
    std::map<std::string, std::future<std::optional<Image>>, std::less<>> prefetched_;
    struct Turn;  // a worker of prefetchInTurn
    std::vector<std::unique_ptr<Turn>> turns_;
    void endTurns(bool finishedOnly);
};

}  // namespace eng
