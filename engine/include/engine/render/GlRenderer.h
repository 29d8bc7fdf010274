#pragma once
// The GLES2 back end: three shader programs (textured-tinted, textured untinted, flat colour), one streamed vertex
// buffer, premultiplied-alpha blending. Needs a current GLES2 context for everything it does.
// A frame's draws are kept until its end and compared with the frame the back buffer holds: only
// the pixels where they differ are drawn (nothing at all for a frame like it), while fill saving is on.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameDamage.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class GlRenderer : public Renderer, public TextureGpu {
public:
    GlRenderer() = default;
    ~GlRenderer() override;

    // Builds shaders and buffers in the current context; false (logged) if GL refuses.
    bool initGl();
    // The context is gone (not current any more): forget every GL name without freeing it.
    void contextLost();
    // A new context is current: rebuild shaders and buffers and upload every texture again.
    bool contextRecreated();
    // Deletes the programs; they are built again on next use, and the warm-up starts over. A scene
    // change leaves them: what the driver compiled for them would have to be compiled again.
    void purgeShaders();
    uint32_t contextGeneration() const { return generation_; }

    void beginFrame(const Viewport& viewport) override;
    void endFrame() override;
    void prepareTexture(Texture* texture) override;

    // After each swap, how many frames ago the new back buffer's picture was shown: 1 when it
    // still holds the frame just shown (a single-buffered surface), 2 when it holds the one
    // before, 0 when nobody says (the next frame is drawn whole).
    void framePresented(int backBufferAge);
    // The back buffer holds a frame not shown yet. A frame like the one shown draws nothing, and
    // the window had best keep showing it rather than swap.
    bool hasUnshownFrame() const { return unshown_; }
    // The next frame is drawn whole (the window was uncovered, say).
    void redrawWhole() { wholeNext_ = true; }
    // The share of the drawable the last frame drew (boxes that overlap counted twice): 1 drawn
    // whole, 0 like the frame the back buffer held.
    double redrawnShare() const { return redrawnShare_; }

    // Clear colour of the whole drawable, before the scene draws.
    void setClearColor(Color4B c) { clear_ = c; }

    // The drawable as it is now, rows from the top. Read before the buffers are swapped.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;
    // One pixel, with (x, y) in drawable pixels from the bottom-left.
    Color4B pixelAt(int x, int y) const;
    bool captureFrame(const std::string& path) const;
    // Captures at the end of the next drawn frame (the desktop's capture key).
    void captureNextFrame(const std::string& path) { pendingCapture_ = path; }

    void releaseTexture(uint32_t name, uint32_t generation) override;
    bool warmPipelines() override;

    // What a draw asks of the pipeline, which the driver may compile a shader variant for at its
    // first use: the program, the blending, the texture filter, clipping, and which of the
    // picture's sides are powers of two.
    struct PipelineState {
        uint8_t program = 0;  // 0 tinted, 1 untinted, 2 flat colour
        uint8_t blend = 0;    // 0 off, 1 premultiplied, 2 additive, 3 any other
        bool nearest = false, clip = false;
        uint8_t powerOfTwo = 0;  // sides a power of two: 0 neither, 1 across, 2 up, 3 both (0 for flat colour)
        constexpr bool operator==(const PipelineState&) const = default;
    };
    // The states the warm-up draws.
    static std::span<const PipelineState> warmedStates();
    // The states the draws have used since the renderer was made (for the test that the warm-up
    // leaves none out).
    std::vector<PipelineState> usedStates() const;
    // The time the warm-up has taken so far, and in how many frames (for the benchmarks).
    double warmUpMs() const { return warmMs_; }
    int warmUpFrames() const { return warmFrames_; }

protected:
    void submit(Texture* texture, BlendFunc blend, const Quad* quads, size_t count) override;

private:
    struct Program {
        uint32_t id = 0;
        int uProjection = -1, uTexture = -1;
        bool failed = false;
    };
    bool buildPrograms();
    // Builds `p` from `fragment` if it is not built yet; false when GL refuses it.
    bool program(Program& p, const char* fragment);
    // Draws the frame recorded, only inside `box` when there is one.
    void drawRecorded(const std::optional<PixelBox>& box);
    void draw(Texture* texture, BlendFunc blend, const Quad* quads, size_t count);
    // The scissor for the next draw: its clip, inside the box being redrawn.
    void applyClip();
    void applyScissor(const std::optional<std::array<int, 4>>& want);
    void forgetFrames();
    // Clears the drawable once a frame. `fill`, the frame's first draw, becomes the clear colour
    // when it is an opaque flat fill of the whole drawable (drawn, it would give the same): true
    // then, and it need not be drawn.
    bool clearOnce(const Quad* fill = nullptr, BlendFunc blend = {});
    void warmSome();
    void noteState(const PipelineState& state);
    bool uploadTexture(Texture& t);

    Program textured_, plain_, flat_;             // tinted, untinted, flat colour
    std::unordered_map<uint32_t, bool> nearest_;  // textures set to nearest filtering, by GL name
    std::optional<std::array<int, 4>> scissor_;   // as last set; nothing while off
    bool warmWanted_ = false;
    int warmNext_ = 0;  // the next pipeline state to warm up
    double warmMs_ = 0;
    int warmFrames_ = 0;
    RefPtr<Texture> warmTextures_[4];      // by the sides that are a power of two, as PipelineState has them
    std::bitset<3 * 4 * 2 * 2 * 4> used_;  // the states drawn with, by noteState's index
    uint32_t vbo_ = 0, ibo_ = 0;
    uint32_t generation_ = 1;
    bool ready_ = false;
    float projection_[16] = {};
    Color4B clear_{0, 0, 0, 255};
    bool clearPending_ = false;  // the frame has begun and nothing is drawn in it yet
    uint32_t boundProgram_ = 0, boundTexture_ = 0;
    std::optional<BlendFunc> boundBlend_;
    std::optional<bool> blending_;  // GL_BLEND as last set
    std::vector<Vertex> staging_;
    std::string pendingCapture_;
    // The frames kept: the one being recorded, the one the back buffer holds and the last two
    // shown (by index, -1 for none; the back buffer holds one of those shown, or the last drawn).
    std::array<FrameRecord, 3> frames_;
    int recording_ = 0, held_ = -1, shown_[2] = {-1, -1};
    std::vector<Quad> passQuads_;        // a draw's quads that reach into the box being redrawn
    std::optional<PixelBox> redrawBox_;  // the box being redrawn; nothing while the frame is drawn whole
    bool unshown_ = false;
    bool wholeNext_ = true;
    double redrawnShare_ = 0;
    bool warmedThisFrame_ = false;  // the warm-up drew before the frame (where the frame may not draw)
};

}  // namespace eng
