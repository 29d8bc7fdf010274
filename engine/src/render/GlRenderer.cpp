#include "engine/render/GlRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"

namespace eng {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texture and colour are both premultiplied, so tint and fade are one multiply.
const char* kTexturedFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Untinted quads at full opacity: the multiply by white left out.
const char* kPlainFragment = R"(
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* kFlatFragment = R"(
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        ENG_LOGE("GlRenderer: shader does not compile: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, kPosition, "a_position");
    glBindAttribLocation(p, kColor, "a_color");
    glBindAttribLocation(p, kTexCoord, "a_texCoord");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        ENG_LOGE("GlRenderer: shader program does not link: %s", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool nearInteger(float x) { return std::fabs(x - std::round(x)) < 1e-3f; }

// Every quad upright, on whole pixels, and one texel to a pixel with texel edges on pixel edges:
// each pixel centre then samples a texel centre, where nearest and bilinear filtering agree.
bool onePixelPerTexel(const Quad* quads, size_t count, const Viewport& v, float texW, float texH) {
    const float sx = v.designSize.width > 0 ? float(v.width) / v.designSize.width : 1.f;
    const float sy = v.designSize.height > 0 ? float(v.height) / v.designSize.height : 1.f;
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (q.bl.y != q.br.y || q.tl.y != q.tr.y || q.bl.x != q.tl.x || q.br.x != q.tr.x) return false;
        if (q.bl.v != q.br.v || q.tl.v != q.tr.v || q.bl.u != q.tl.u || q.br.u != q.tr.u) return false;
        const float x0 = q.bl.x * sx, x1 = q.br.x * sx, y0 = q.bl.y * sy, y1 = q.tl.y * sy;
        if (!nearInteger(x0) || !nearInteger(x1) || !nearInteger(y0) || !nearInteger(y1)) return false;
        const float u0 = q.bl.u * texW, u1 = q.br.u * texW, v0 = q.bl.v * texH, v1 = q.tl.v * texH;
        if (!nearInteger(u0) || !nearInteger(v0)) return false;
        if (std::fabs(std::fabs(u1 - u0) - std::fabs(x1 - x0)) > 1e-3f ||
            std::fabs(std::fabs(v1 - v0) - std::fabs(y1 - y0)) > 1e-3f)
            return false;
    }
    return true;
}

bool allWhite(const Quad* quads, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (const Vertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr})
            if ((v->r & v->g & v->b & v->a) != 255) return false;
    return true;
}

}  // namespace

GlRenderer::~GlRenderer() {
    // Textures outliving the renderer must not call back into it.
    Texture::forEachLive([this](Texture& t) {
        if (t.gpuGeneration() == generation_) {
            if (ready_) {
                GLuint n = t.gpuName();
                glDeleteTextures(1, &n);
            }
            t.forgetGpu();
        }
    });
    if (ready_) {
        purgeShaders();
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

bool GlRenderer::buildPrograms() {
    // The tinted program draws everything; the other two are built when first needed.
    boundProgram_ = 0;
    return program(textured_, kTexturedFragment);
}

bool GlRenderer::program(Program& p, const char* fragment) {
    if (p.id) return true;
    if (p.failed) return false;
    p.id = link(kVertexShader, fragment);
    p.failed = p.id == 0;
    p.uProjection = glGetUniformLocation(p.id, "u_projection");
    p.uTexture = glGetUniformLocation(p.id, "u_texture");
    boundProgram_ = 0;
    return p.id != 0;
}

void GlRenderer::purgeShaders() {
    if (!ready_) return;
    for (Program* p : {&textured_, &plain_, &flat_}) {
        if (p->id) glDeleteProgram(p->id);
        *p = {};
    }
    boundProgram_ = 0;
    warmNext_ = 0;  // new programs, new shader variants
}

bool GlRenderer::initGl() {
    ready_ = false;
    if (!buildPrograms()) return false;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Indices for the largest batch, written once: 0 1 2, 2 1 3 per quad (bl br tl tr).
    std::vector<uint16_t> idx(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        auto b = uint16_t(q * 4);
        uint16_t* p = &idx[q * 6];
        p[0] = b;
        p[1] = uint16_t(b + 1);
        p[2] = uint16_t(b + 2);
        p[3] = uint16_t(b + 2);
        p[4] = uint16_t(b + 1);
        p[5] = uint16_t(b + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxQuadsPerDraw * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    blending_ = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    boundBlend_.reset();
    boundTexture_ = 0;
    ready_ = glGetError() == GL_NO_ERROR;
    if (!ready_) ENG_LOGE("GlRenderer: GL refused to set up buffers");
    return ready_;
}

void GlRenderer::contextLost() {
    ready_ = false;
    textured_ = plain_ = flat_ = {};
    nearest_.clear();
    warmNext_ = 0;
    scissor_.reset();
    vbo_ = ibo_ = 0;
    boundProgram_ = boundTexture_ = 0;
    boundBlend_.reset();
    blending_.reset();
    Texture::forEachLive([](Texture& t) { t.forgetGpu(); });
    ++generation_;
    forgetFrames();
}

void GlRenderer::forgetFrames() {
    held_ = shown_[0] = shown_[1] = -1;
    wholeNext_ = true;
}

void GlRenderer::framePresented(int backBufferAge) {
    unshown_ = false;
    shown_[1] = shown_[0];
    shown_[0] = held_;
    held_ = backBufferAge == 1 ? shown_[0] : backBufferAge == 2 ? shown_[1] : -1;
}

bool GlRenderer::contextRecreated() {
    if (ready_) contextLost();
    if (!initGl()) return false;
    bool ok = true;
    Texture::forEachLive([&](Texture& t) { ok = uploadTexture(t) && ok; });
    return ok;
}

bool GlRenderer::uploadTexture(Texture& t) {
    const std::vector<uint8_t>* px = t.pixelsForUpload();
    if (!px || px->size() != size_t(t.getStoredWide()) * size_t(t.getStoredHigh()) * 4) return false;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture_ = name;
    // Pixel art scaled by the screen: linear keeps it smooth at odd scales.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    nearest_.erase(name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.getStoredWide(), t.getStoredHigh(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 px->data());
    t.uploaded(name, generation_, this);
    return true;
}

void GlRenderer::prepareTexture(Texture* texture) {
    if (!ready_ || !texture || (texture->gpuName() && texture->gpuGeneration() == generation_)) return;
    const GLuint bound = boundTexture_;
    uploadTexture(*texture);
    // The draw in progress keeps its texture bound.
    glBindTexture(GL_TEXTURE_2D, bound);
    boundTexture_ = bound;
}

void GlRenderer::releaseTexture(uint32_t name, uint32_t generation) {
    if (!ready_ || generation != generation_) return;
    GLuint n = name;
    if (boundTexture_ == n) boundTexture_ = 0;
    nearest_.erase(n);
    glDeleteTextures(1, &n);
}

void GlRenderer::beginFrame(const Viewport& v) {
    Renderer::beginFrame(v);
    if (!ready_) return;
    if (!textured_.id) buildPrograms();
    glViewport(0, 0, v.drawableWidth, v.drawableHeight);
    if (scissor_ != std::optional<std::array<int, 4>>()) {
        glDisable(GL_SCISSOR_TEST);
        scissor_.reset();
    }
    // Design points to clip space.
    float w = v.designSize.width > 0 ? v.designSize.width : 1.f,
          h = v.designSize.height > 0 ? v.designSize.height : 1.f;
    float m[16] = {2.f / w, 0, 0, 0, 0, 2.f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    std::copy(m, m + 16, projection_);
    boundProgram_ = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void*)offsetof(Vertex, x));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (const void*)offsetof(Vertex, r));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void*)offsetof(Vertex, u));
    // Warm-up draws land before the clear, so nothing of them shows once the frame is drawn whole.
    if (warmWanted_) {
        warmSome();
        warmedThisFrame_ = true;
    }
    glViewport(v.x, v.y, v.width, v.height);
    // The frame shown before last matters only when the next swap reports an age of 2, and
    // by then it is the one shown last: its record can take this frame's.
    for (int i = 0; i < int(frames_.size()); ++i)
        if (i != held_ && i != shown_[0]) recording_ = i;
    if (shown_[1] == recording_) shown_[1] = -1;
    frames_[size_t(recording_)].reset(v);
}

bool GlRenderer::clearOnce(const Quad* fill, BlendFunc blend) {
    if (!clearPending_) return false;
    clearPending_ = false;
    Color4B c = clear_;
    // An opaque flat colour over the whole drawable, blended so that full alpha keeps the
    // source alone, leaves exactly its colour in every pixel: a scene's ground colour costs no
    // fill and no pipeline state of its own (on the software rasteriser, the splash's first
    // frame compiled one just for it).
    auto opaqueOver = [&] {
        if (!fill || clip_ || (blend.src != GL_ONE && blend.src != GL_SRC_ALPHA) ||
            (blend.dst != GL_ONE_MINUS_SRC_ALPHA && blend.dst != GL_ZERO))
            return false;
        const Quad& q = *fill;
        for (const Vertex* p : {&q.br, &q.tl, &q.tr})
            if (p->r != q.bl.r || p->g != q.bl.g || p->b != q.bl.b || p->a != q.bl.a) return false;
        if (q.bl.a != 255 || q.bl.y != q.br.y || q.tl.y != q.tr.y || q.bl.x != q.tl.x || q.br.x != q.tr.x) return false;
        const Viewport& v = getViewport();
        if (v.designSize.width <= 0 || v.designSize.height <= 0) return false;
        const float sx = float(v.width) / v.designSize.width, sy = float(v.height) / v.designSize.height;
        const float x0 = v.x + std::min(q.bl.x, q.br.x) * sx, x1 = v.x + std::max(q.bl.x, q.br.x) * sx;
        const float y0 = v.y + std::min(q.bl.y, q.tl.y) * sy, y1 = v.y + std::max(q.bl.y, q.tl.y) * sy;
        return x0 <= 0.f && y0 <= 0.f && x1 >= float(v.drawableWidth) && y1 >= float(v.drawableHeight);
    };
    const bool folded = opaqueOver();
    if (folded) c = Color4B{fill->bl.r, fill->bl.g, fill->bl.b, 255};
    glClearColor(float(c.r) / 255.f, float(c.g) / 255.f, float(c.b) / 255.f, float(c.a) / 255.f);
    // Only the box being redrawn, whatever the first draw's clip.
    std::optional<std::array<int, 4>> box;
    if (redrawBox_)
        box = std::array<int, 4>{redrawBox_->x0, redrawBox_->y0, redrawBox_->x1 - redrawBox_->x0,
                                 redrawBox_->y1 - redrawBox_->y0};
    applyScissor(box);
    glClear(GL_COLOR_BUFFER_BIT);
    return folded;
}

namespace {
// The pipeline states the game draws with, at the design size (where pictures drawn one texel to
// a pixel take nearest filtering) and at any other (where none do); the render tests check that
// play, the menus and the scenes between them use no other. Flat colour samples no picture: no
// filter, no sides. Each also comes clipped: a frame redrawn only where it changed clips every draw.
using State = GlRenderer::PipelineState;
// clang-format off
constexpr State kWarmStates[] = {
    {0, 0, false, false, 0}, {0, 0, true, false, 0}, {0, 0, false, true, 0}, {0, 0, true, true, 0},
    {0, 1, false, false, 0}, {0, 1, false, false, 3}, {0, 1, false, true, 0},  {0, 1, false, true, 3},
    {0, 1, true, false, 0},  {0, 1, true, false, 3},  {0, 1, true, true, 0},   {0, 1, true, true, 3},
    {0, 2, false, false, 3}, {0, 2, false, true, 3},
    {1, 0, false, false, 0}, {1, 0, false, true, 0},  {1, 0, true, false, 0},  {1, 0, true, true, 0},
    {1, 1, false, false, 0}, {1, 1, false, false, 3}, {1, 1, false, true, 0},  {1, 1, false, true, 3},
    {1, 1, true, false, 0},  {1, 1, true, false, 3},  {1, 1, true, true, 0},   {1, 1, true, true, 3},
    {2, 1, false, false, 0}, {2, 1, false, true, 0},
};
// clang-format on
constexpr int kWarmCount = int(sizeof kWarmStates / sizeof kWarmStates[0]);

size_t stateIndex(const State& s) {
    return ((size_t(s.program) * 4 + s.blend) * 2 + s.nearest) * 8 + size_t(s.clip) * 4 + s.powerOfTwo;
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

std::span<const GlRenderer::PipelineState> GlRenderer::warmedStates() { return kWarmStates; }

std::vector<GlRenderer::PipelineState> GlRenderer::usedStates() const {
    std::vector<PipelineState> out;
    for (uint8_t program = 0; program < 3; ++program)
        for (uint8_t blend = 0; blend < 4; ++blend)
            for (bool nearest : {false, true})
                for (bool clip : {false, true})
                    for (uint8_t sides = 0; sides < 4; ++sides) {
                        const PipelineState s{program, blend, nearest, clip, sides};
                        if (used_.test(stateIndex(s))) out.push_back(s);
                    }
    return out;
}

void GlRenderer::noteState(const PipelineState& state) { used_.set(stateIndex(state)); }

bool GlRenderer::warmPipelines() {
    warmWanted_ = warmNext_ < kWarmCount;
    return !warmWanted_;
}

void GlRenderer::warmSome() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Quad q;
    q.setPositions({0, 0}, {1, 0}, {0, 1}, {1, 1});
    q.setTexCoords({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(Quad)), &q);
    // A few states a frame, for at most a few milliseconds: the compiles are what costs.
    while (warmNext_ < kWarmCount && Clock::now() - start < std::chrono::milliseconds(3)) {
        const State& w = kWarmStates[warmNext_++];
        const int kind = w.program, blend = w.blend;
        const bool flat = kind == 2, nearest = w.nearest, clip = w.clip;
        Program& p = kind == 0 ? textured_ : kind == 1 ? plain_ : flat_;
        if (!program(p, kind == 0 ? kTexturedFragment : kind == 1 ? kPlainFragment : kFlatFragment)) continue;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, projection_);
        if (p.uTexture >= 0) glUniform1i(p.uTexture, 0);
        if (!flat) {
            // White, two or three texels a side: a power of two, or not.
            RefPtr<Texture>& t = warmTextures_[w.powerOfTwo & 3];
            if (!t) {
                Image white;
                white.width = w.powerOfTwo & 1 ? 2 : 3;
                white.height = w.powerOfTwo & 2 ? 2 : 3;
                white.rgba.assign(size_t(white.width * white.height * 4), 255);
                t = Texture::createFromImage(std::move(white), "warm-up");
            }
            if (!t) continue;
            if (!t->gpuName() || t->gpuGeneration() != generation_) uploadTexture(*t);
            glBindTexture(GL_TEXTURE_2D, t->gpuName());
            const GLint f = nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        }
        if (blend == 0) glDisable(GL_BLEND);
        else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, blend == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        }
        if (clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
        } else glDisable(GL_SCISSOR_TEST);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();  // the compile happens here, not in the first frame drawn with the state
    }
    glDisable(GL_SCISSOR_TEST);
    scissor_.reset();
    // What the frame sets next is set again.
    boundProgram_ = boundTexture_ = 0;
    blending_.reset();
    boundBlend_.reset();
    if (warmNext_ >= kWarmCount) {
        warmWanted_ = false;
        // Every program is linked now and lasts the process: the compiler's tables of built-in
        // functions (5 MB in the software driver) can go. A lost context's new programs build
        // them again.
        if (textured_.id && plain_.id && flat_.id) glReleaseShaderCompiler();
    }
    warmMs_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++warmFrames_;
}

// Boxes redrawn at most in a frame: more fit scattered changes (fireworks) closer, but each
// costs its draws again.
constexpr size_t kMostBoxes = 16;

void GlRenderer::endFrame() {
    Renderer::endFrame();
    if (!ready_) return;
    FrameRecord& now = frames_[size_t(recording_)];
    now.clearColor = clear_;
    now.fillSaving = isFillSaving();
    const FrameRecord* held = held_ >= 0 ? &frames_[size_t(held_)] : nullptr;
    bool whole = wholeNext_ || warmedThisFrame_ || !pendingCapture_.empty() || !now.fillSaving || !held ||
                 !held->sameSetting(now);
    std::vector<PixelBox> boxes;
    if (!whole) {
        boxes = damageBetween(*held, now, kMostBoxes);
        long area = 0;
        for (const PixelBox& b : boxes) area += b.area();
        // Passes over nearly all of the drawable cost more than one over all of it.
        whole = double(area) > 0.8 * double(getViewport().drawableWidth) * double(getViewport().drawableHeight);
    }
    const Viewport& v = getViewport();
    const double drawable = std::max(1.0, double(v.drawableWidth) * double(v.drawableHeight));
    if (whole) {
        drawRecorded(std::nullopt);
        redrawnShare_ = 1;
    } else {
        redrawnShare_ = 0;
        for (const PixelBox& b : boxes) {
            drawRecorded(b);
            redrawnShare_ += double(b.area()) / drawable;
        }
    }
    if (whole || !boxes.empty()) unshown_ = true;
    held_ = recording_;
    wholeNext_ = warmedThisFrame_ = false;
    if (!pendingCapture_.empty()) {
        captureFrame(pendingCapture_);
        pendingCapture_.clear();
    }
}

void GlRenderer::submit(Texture* texture, BlendFunc blend, const Quad* quads, size_t count) {
    if (ready_) frames_[size_t(recording_)].add(texture, blend, clip_, submitOpaque_, quads, count);
}

void GlRenderer::drawRecorded(const std::optional<PixelBox>& box) {
    redrawBox_ = box;
    clearPending_ = true;
    const FrameRecord& f = frames_[size_t(recording_)];
    for (const RecordedDraw& d : f.draws) {
        if (box && !d.box.intersects(*box)) continue;
        clip_ = d.clip;
        submitOpaque_ = d.opaqueTexels;
        const Quad* quads = &f.quads[d.first];
        size_t count = d.count;
        if (box && count > 1) {
            // Only the quads that reach into the box: a quad outside costs the rasteriser its
            // setup in every pass for nothing.
            passQuads_.clear();
            for (size_t i = 0; i < count; ++i)
                if (pixelBoxOf(quads[i], f.viewport).intersects(*box)) passQuads_.push_back(quads[i]);
            if (passQuads_.empty()) continue;
            quads = passQuads_.data();
            count = passQuads_.size();
        }
        draw(d.texture, d.blend, quads, count);
    }
    clip_.reset();
    clearOnce();  // a frame with nothing in it is cleared all the same
    redrawBox_.reset();
}

void GlRenderer::draw(Texture* texture, BlendFunc blend, const Quad* quads, size_t count) {
    if (clearPending_ && clearOnce(!texture && count == 1 ? quads : nullptr, blend)) return;
    const bool saving = isFillSaving();
    Program* chosen = &flat_;
    if (texture)
        chosen = saving && blend == BlendFunc::premultiplied() && allWhite(quads, count) ? &plain_ : &textured_;
    if (!program(*chosen, chosen == &flat_ ? kFlatFragment : chosen == &plain_ ? kPlainFragment : kTexturedFragment))
        chosen = &textured_;
    const Program& prog = *chosen;
    if (!prog.id) return;
    if (boundProgram_ != prog.id) {
        glUseProgram(prog.id);
        glUniformMatrix4fv(prog.uProjection, 1, GL_FALSE, projection_);
        if (prog.uTexture >= 0) glUniform1i(prog.uTexture, 0);
        boundProgram_ = prog.id;
    }
    PipelineState state;
    state.program = uint8_t(chosen == &textured_ ? 0 : chosen == &plain_ ? 1 : 2);
    if (texture) {
        if (!texture->gpuName() || texture->gpuGeneration() != generation_) uploadTexture(*texture);
        if (boundTexture_ != texture->gpuName()) {
            glBindTexture(GL_TEXTURE_2D, texture->gpuName());
            boundTexture_ = texture->gpuName();
        }
        // Nearest texels cost the software rasteriser far less than bilinear, and give the same
        // picture where every pixel centre falls on a texel centre.
        const bool nearest = saving && onePixelPerTexel(quads, count, getViewport(), float(texture->getStoredWide()),
                                                        float(texture->getStoredHigh()));
        bool& isNearest = nearest_[texture->gpuName()];
        if (isNearest != nearest) {
            const GLint f = nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            isNearest = nearest;
        }
        state.nearest = nearest;
        state.powerOfTwo =
            uint8_t(isPowerOfTwo(texture->getPixelsWide()) | isPowerOfTwo(texture->getPixelsHigh()) << 1);
    }
    applyClip();
    // An opaque picture drawn at full opacity covers what is below exactly as blending would;
    // without blending the software rasteriser need not read the frame back (opaque tiles).
    bool blending = true;
    if (texture && (texture->isOpaque() || (submitOpaque_ && saving)) && blend == BlendFunc::premultiplied()) {
        blending = false;
        for (size_t i = 0; i < count && !blending; ++i)
            blending = quads[i].bl.a != 255 || quads[i].br.a != 255 || quads[i].tl.a != 255 || quads[i].tr.a != 255;
    }
    if (blending_ != blending) {
        if (blending) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        blending_ = blending;
    }
    if (blending && (!boundBlend_ || !(*boundBlend_ == blend))) {
        glBlendFunc(blend.src, blend.dst);
        boundBlend_ = blend;
    }
    state.blend = uint8_t(!blending                             ? 0
                          : blend == BlendFunc::premultiplied() ? 1
                          : blend == BlendFunc::additive()      ? 2
                                                                : 3);
    state.clip = scissor_.has_value();
    noteState(state);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Quad)), quads);
    glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
}

void GlRenderer::applyClip() {
    std::optional<PixelBox> want = redrawBox_;
    if (clip_) {
        // Whole pixels that hold any part of the clip: never less than it.
        const PixelBox clip = pixelBoxOf(*clip_, getViewport());
        want = want ? want->intersected(clip) : clip;
    }
    std::optional<std::array<int, 4>> scissor;
    if (want) scissor = std::array<int, 4>{want->x0, want->y0, want->x1 - want->x0, want->y1 - want->y0};
    applyScissor(scissor);
}

void GlRenderer::applyScissor(const std::optional<std::array<int, 4>>& want) {
    if (want == scissor_) return;
    if (!want) glDisable(GL_SCISSOR_TEST);
    else {
        if (!scissor_) glEnable(GL_SCISSOR_TEST);
        glScissor((*want)[0], (*want)[1], (*want)[2], (*want)[3]);
    }
    scissor_ = want;
}

std::vector<uint8_t> GlRenderer::readPixels(int x, int y, int width, int height) const {
    std::vector<uint8_t> px(size_t(std::max(0, width)) * size_t(std::max(0, height)) * 4);
    if (!ready_ || px.empty()) return px;
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads bottom row first.
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int r = 0; r < height / 2; ++r) {
        uint8_t* a = &px[size_t(r) * row];
        uint8_t* b = &px[size_t(height - 1 - r) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return px;
}

Color4B GlRenderer::pixelAt(int x, int y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    if (ready_) glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Color4B{p[0], p[1], p[2], p[3]};
}

bool GlRenderer::captureFrame(const std::string& path) const {
    const Viewport& v = getViewport();
    if (!ready_ || v.drawableWidth <= 0 || v.drawableHeight <= 0) {
        ENG_LOGE("GlRenderer: nothing to capture yet");
        return false;
    }
    auto px = readPixels(0, 0, v.drawableWidth, v.drawableHeight);
    // The frame is opaque on screen whatever alpha the buffer kept.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    bool ok = writePngFile(path, v.drawableWidth, v.drawableHeight, px.data());
    if (ok) ENG_LOGI("captured the frame to %s", path.c_str());
    return ok;
}

}  // namespace eng
