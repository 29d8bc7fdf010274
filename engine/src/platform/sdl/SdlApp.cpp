/*
 * Runs the engine in an SDL window with a GLES 2.0 context. init() opens the window, ties a
 * renderer to the shared Director and sets its frame size; run() then loops over events, the time
 * steps FramePacer finds due, and one buffer swap for them. After a swap the age of the back
 * buffer goes to the renderer, which decides from it how much the next frame must redraw.
 * shutdown() undoes all this in reverse, and also serves a failed init() and the destructor.
 */
#include "engine/platform/SdlApp.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {
// The whole string must be digits: an empty one, a sign, trailing characters or a number too large
// for 64 bits all fail.
bool parseUint(const std::string& s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// What EGL says of the back buffer, when SDL drew the window through EGL (it loaded the
// library then; nothing is loaded here).
struct Egl {
    using Display = void*;
    using Surface = void*;
    // These stay null when EGL is not loaded or lacks the function, so they are checked before
    // use.
    void* (*currentContext)() = nullptr;
    Display (*currentDisplay)() = nullptr;
    Surface (*currentSurface)(int) = nullptr;
    const char* (*queryString)(Display, int) = nullptr;
    unsigned (*querySurface)(Display, Surface, int, int*) = nullptr;
    unsigned (*surfaceAttrib)(Display, Surface, int, int) = nullptr;
    Surface checked = nullptr;  // the surface asked about below
    bool age = false;           // it tells its back buffer's age
    bool preserved = false;     // a swap leaves its back buffer as it was

    static constexpr int kExtensions = 0x3055, kDraw = 0x3059, kBufferAge = 0x313D;
    static constexpr int kSwapBehavior = 0x3093, kBufferPreserved = 0x3094;

    Egl() {
        // RTLD_NOLOAD gives a handle only if the library is already in the process.
        void* lib = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libEGL.so", RTLD_LAZY | RTLD_NOLOAD);  // a phone's name for it
        if (!lib) return;
        currentContext = reinterpret_cast<decltype(currentContext)>(dlsym(lib, "eglGetCurrentContext"));
        currentDisplay = reinterpret_cast<decltype(currentDisplay)>(dlsym(lib, "eglGetCurrentDisplay"));
        currentSurface = reinterpret_cast<decltype(currentSurface)>(dlsym(lib, "eglGetCurrentSurface"));
        queryString = reinterpret_cast<decltype(queryString)>(dlsym(lib, "eglQueryString"));
        querySurface = reinterpret_cast<decltype(querySurface)>(dlsym(lib, "eglQuerySurface"));
        surfaceAttrib = reinterpret_cast<decltype(surfaceAttrib)>(dlsym(lib, "eglSurfaceAttrib"));
    }
    int bufferAge() {
        if (!currentContext || !currentDisplay || !currentSurface || !queryString || !querySurface) return 0;
        // EGL may be loaded while the window draws through something else; then no EGL context is
        // current and the age is unknown.
        if (!currentContext()) return 0;
        Display d = currentDisplay();
        Surface s = currentSurface(kDraw);
        if (!d || !s) return 0;
        // The extension list and the swap behaviour are looked up once per surface, and again when
        // a new window brings another one.
        if (s != checked) {
            checked = s;
            const char* ext = queryString(d, kExtensions);
            age = ext && std::strstr(ext, "EGL_EXT_buffer_age");
            // Without the age, a surface may keep its back buffer through swaps when asked to.
            int behaviour = 0;
            // The behaviour is read back after the request and counts only if the surface really
            // reports it.
            preserved = !age && surfaceAttrib && surfaceAttrib(d, s, kSwapBehavior, kBufferPreserved) &&
                        querySurface(d, s, kSwapBehavior, &behaviour) && behaviour == kBufferPreserved;
        }
        // A preserved back buffer still holds the frame just swapped, hence the age of one.
        if (preserved) return 1;
        int value = 0;
        if (!age || !querySurface(d, s, kBufferAge, &value)) return 0;
        return value;
    }
};

// How many frames ago the back buffer's picture was shown, just after a swap: 0 when nobody
// can tell, and the next frame is drawn whole.
int backBufferAge() {
    // SDL's offscreen windows are EGL pbuffers: one buffer, which a swap leaves as it was.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0) return 1;
    // Built on the first call, which follows a swap, so whatever SDL loaded for the window is
    // there to be found.
    static Egl egl;
    return egl.bufferAge();
}
}  // namespace

// Stops at the first bad option and returns false; options before it have already been applied.
// Arguments not known here go to rest in their order, or are dropped when rest is null.
bool AppConfig::parseArgs(const std::vector<std::string>& args, std::vector<std::string>* rest, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument and moves i past it, so the loop does not read it as an
        // option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--fullscreen") fullscreen = true;
        else if (a == "--stats") showStats = true;
        else if (a == "--no-vsync") vsync = false;
        else if (a == "--window") {
            if (!value(v)) return fail("--window needs WIDTHxHEIGHT");
            size_t x = v.find('x');
            uint64_t w = 0, h = 0;
            // For 1136x640 the x is at index 4, giving 1136 and 640. The test for a missing x has
            // to come first, as the positions are worthless without it. The range of 16 to 16384
            // also makes the casts to int exact.
            if (x == std::string::npos || !parseUint(v.substr(0, x), w) || !parseUint(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384)
                return fail("--window wants WIDTHxHEIGHT, e.g. 1136x640, not '" + v + "'");
            width = int(w);
            height = int(h);
        } else if (a == "--capture") {
            if (!value(v) || v.empty()) return fail("--capture needs a file name");
            capturePath = v;
            // Without a frame number the first frame is captured. A number given by
            // --capture-frame stands whether it comes before or after this option.
            if (captureFrame == 0) captureFrame = 1;
        } else if (a == "--capture-frame") {
            uint64_t n = 0;
            if (!value(v) || !parseUint(v, n) || n == 0) return fail("--capture-frame needs a frame number from 1");
            captureFrame = n;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!value(v) || !parseUint(v, n)) return fail("--frames needs a number");
            // Zero is accepted and means no limit in run().
            maxFrames = n;
        } else if (rest) {
            rest->push_back(a);
        }
    }
    return true;
}

SdlApp::SdlApp() = default;

SdlApp::~SdlApp() { shutdown(); }

// On failure both window_ and context_ are null, so a second attempt can start afresh. Unless this
// is the last try, failures are logged as information only, because another way follows.
bool SdlApp::openWindow(const AppConfig& config, bool lastTry) {
    const LogLevel failure = lastTry ? LogLevel::Error : LogLevel::Info;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Full-resolution drawables on high-density screens; input maps window units to pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        logMessage(failure, "SDL cannot open a window: %s", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        logMessage(failure, "SDL cannot create a GLES 2.0 context: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    return true;
}

bool SdlApp::init(const AppConfig& config) {
    config_ = config;
    // On X11, a window drawn through EGL can keep its back buffer through swaps, and frames are
    // then drawn only where they change; through GLX (SDL's default there) the software driver
    // cannot say what the back buffer holds. GLX stays the way back, and a choice made in the
    // environment stands.
    static constexpr const char* kX11Egl = "SDL_VIDEO_X11_FORCE_EGL";
    // Static, because a second init() finds the variable already set and could not otherwise tell
    // whose choice it was.
    static bool chosenHere = false;  // the choice in the environment is this code's, not the player's
    // Has to happen before SDL starts video, since the X11 driver picks its way to GL then.
    if (!std::getenv(kX11Egl)) {
        setenv(kX11Egl, "1", 1);
        chosenHere = true;
    }
    // Once the fallback below has stored "0", this is false and a later init() goes straight to
    // GLX.
    const bool tryEgl = chosenHere && std::strcmp(std::getenv(kX11Egl), "1") == 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        ENG_LOGE("SDL cannot start video: %s", SDL_GetError());
        return false;
    }
    // Set before the window is tried, so that shutdown() also stops SDL when opening fails.
    sdlStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    // On any driver but X11, or when EGL was not this code's choice, there is no second way and
    // the first failure is final.
    bool opened = openWindow(config, !(tryEgl && x11));
    if (!opened && tryEgl && x11) {
        ENG_LOGI("no window through EGL on X11: through GLX instead");
        setenv(kX11Egl, "0", 1);
        // The video device keeps the way to GL it chose: a new one chooses again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && openWindow(config, true);
    }
    if (!opened) {
        shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Adaptive vsync first, then plain; without it the loop still keeps 1/60 s steps.
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!config.vsync) SDL_GL_SetSwapInterval(0);

    renderer_ = std::make_unique<GlRenderer>();
    // Needs the context made current above.
    if (!renderer_->initGl()) {
        shutdown();
        return false;
    }
    renderer_->setStatsDisplay(config.showStats);
    Director& d = Director::instance();
    d.setRenderer(renderer_.get());
    d.setAnimationInterval(1.0 / 60.0);
    applyDrawableSize();
    ENG_LOGI("GLES context: %s on %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Each part is checked and then cleared, so a second call finds nothing to do. The order matters:
// the Director lets go of the renderer, the renderer goes while its context still exists, then the
// context, the window and SDL.
void SdlApp::shutdown() {
    Director& d = Director::instance();
    // If the Director has been given another renderer meanwhile, it is left alone.
    if (renderer_ && d.getRenderer() == renderer_.get()) {
        d.end();
        d.setRenderer(nullptr);
    }
    renderer_.reset();
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        sdlStarted_ = false;
    }
}

void SdlApp::drawableSize(int& w, int& h) const {
    // In pixels, which on a high-density screen are more than the window's own units. Without a
    // window both are zero.
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void SdlApp::applyDrawableSize() {
    int w = 0, h = 0;
    drawableSize(w, h);
    // An empty size is ignored, and the Director keeps the last usable one.
    if (w > 0 && h > 0) Director::instance().setFrameSize(w, h);
}

// Expects rows of width * 4 bytes without padding, in the order red, green, blue, alpha. The
// pixels need to last only for this call.
bool SdlApp::setIcon(int width, int height, const uint8_t* rgba) {
    if (!window_ || !rgba || width <= 0 || height <= 0) return false;
    // The surface borrows the pixels and freeing it leaves them alone; the const_cast is there
    // because SDL's parameter is not const.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        ENG_LOGW("the window's icon was refused: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return true;
}

void SdlApp::setFullscreen(bool on) {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Tells the Director the new size at once, without waiting for the window event.
    applyDrawableSize();
}

bool SdlApp::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlApp::handle(const SDL_Event& e) {
    // Sees every event first, including those handled below.
    if (eventHandler_) eventHandler_(e);
    switch (e.type) {
        case SDL_QUIT:
            if (onQuit_) onQuit_();
            // Ends both loops in run(), so no further step is drawn after a quit.
            running_ = false;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (onBackground_) onBackground_();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (onForeground_) onForeground_();
            break;
        case SDL_WINDOWEVENT:
            // What the window showed may be gone (uncovered, shown again, resized): draw it all.
            if (renderer_ &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                renderer_->redrawWhole();
            // Minimizing can bring a lost focus as well, and restoring a gained one, so the
            // background and foreground callbacks may be called twice in a row.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                applyDrawableSize();
            else if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) &&
                     onBackground_)
                onBackground_();
            else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) &&
                     onForeground_)
                onForeground_();
            break;
        case SDL_KEYDOWN:
            // A key held down would otherwise switch fullscreen or the statistics back and forth.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == kCaptureKey && renderer_) {
                // Named after the frame about to be drawn: with 41 frames behind it, the file is
                // capture-42.png.
                renderer_->captureNextFrame(captureFolder_ + "/capture-" + std::to_string(framesDrawn_ + 1) + ".png");
            } else if (e.key.keysym.sym == kStatsKey && renderer_) {
                renderer_->setStatsDisplay(!renderer_->isStatsDisplayed());
            } else if (e.key.keysym.sym == SDLK_F11 ||
                       ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                        (e.key.keysym.mod & KMOD_ALT))) {
                setFullscreen(!isFullscreen());
                // Reports the state read back from the window, which differs from the request if
                // the switch failed.
                if (onFullscreen_) onFullscreen_(isFullscreen());
            }
            break;
        default: break;
    }
}

// Empties the queue, and returns false once a quit has been seen.
bool SdlApp::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return running_;
}

void SdlApp::drawFrame() {
    AudioEngine::instance().poll();  // a device opening behind the game takes over when it is ready
    Director& d = Director::instance();
    // Frames are counted from 1 and framesDrawn_ grows after drawing, so a captureFrame of 1
    // matches while framesDrawn_ is still 0. The request must precede the draw.
    if (renderer_ && !config_.capturePath.empty() && framesDrawn_ + 1 == config_.captureFrame)
        renderer_->captureNextFrame(config_.capturePath);
    // Always advances by the fixed interval and not by measured time; run() makes up for delays
    // with more steps.
    d.drawFrame(d.getAnimationInterval());
    ++framesDrawn_;
}

void SdlApp::makeCurrent() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
}

// Returning early for an unchanged picture also skips the renderer's notice and the first-frame
// callback, since nothing new was shown.
void SdlApp::swapBuffers() {
    if (!window_) return;
    // A frame like the one on screen was not drawn: the window keeps showing that one.
    if (renderer_ && !renderer_->hasUnshownFrame()) return;
    SDL_GL_SwapWindow(window_);
    // A window with nothing to show (the offscreen driver's pbuffer) swaps nothing, so the
    // frame would stay queued in the driver and every further frame pile up behind it.
    glFlush();
    if (renderer_) {
        // Asked after the swap, because only then is the current back buffer the one the next
        // frame is drawn into.
        const int age = backBufferAge();
        if (!ageLogged_) {
            ageLogged_ = true;
            if (age > 0)
                ENG_LOGI("frames are drawn where they change (the back buffer holds the frame of %d swaps ago)", age);
            else ENG_LOGI("frames are drawn whole when they change (nothing tells what the back buffer holds)");
        }
        renderer_->framePresented(age);
    }
    if (onFirstFrameShown_ && framesDrawn_ > 0) {
        // Moved out and cleared before the call, so it runs once even if it swaps again, and may
        // install a new callback itself.
        auto shown = std::move(onFirstFrameShown_);
        onFirstFrameShown_ = nullptr;
        shown();
    }
}

void SdlApp::waitForGpu() {
    // Blocks until the driver has completed all GL commands issued so far.
    if (window_) glFinish();
}

// Returns when a quit arrives or the frame limit is reached; without a window it returns at once.
void SdlApp::run() {
    if (!window_) return;
    running_ = true;
    Director& d = Director::instance();
    FramePacer pacer(d.getAnimationInterval() > 0 ? d.getAnimationInterval() : 1.0 / 60.0);
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    double fpsWindow = 0;
    int fpsFrames = 0;
    while (running_) {
        pumpEvents();
        if (!running_) break;
        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = double(now - last) / freq;
        last = now;
        // Turns real time into whole steps: at 1/60 s, 0.034 s since the last turn gives two,
        // unless the pacer takes it for a stall. The remainder stays in the pacer.
        int steps = first ? 1 : pacer.advance(elapsed);  // draw the first frame at once
        first = false;
        for (int i = 0; i < steps && running_; ++i) {
            drawFrame();
            // Checked inside the loop, so catching up on several steps cannot run past the limit.
            if (config_.maxFrames && d.getTotalFrames() >= config_.maxFrames) running_ = false;
        }
        if (steps > 0) {
            // Steps made in one turn share a single swap, so only the last of them reaches the
            // screen.
            swapBuffers();
            fpsWindow += elapsed;
            fpsFrames += steps;
            if (fpsWindow >= 0.5) {
                renderer_->setMeasuredFrameTime(fpsWindow / fpsFrames);
                fpsWindow = 0;
                fpsFrames = 0;
            }
        } else {
            // No step is due yet; a short sleep keeps the loop from spinning at full load.
            SDL_Delay(1);
        }
    }
}

// Replaces the GL context while the window, the renderer and the Director stay. If no new context
// can be made, context_ is left null and false is returned.
bool SdlApp::recreateContext() {
    if (!window_ || !renderer_) return false;
    // The renderer hears of the loss before the old context is deleted, and contextRecreated()
    // comes only once the new one is current.
    renderer_->contextLost();
    SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        ENG_LOGE("SDL cannot create a new GLES 2.0 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (config_.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Texture contents went with the old context, so they are loaded again into the new one.
    TextureCache::instance().reloadAllTextures();
    bool ok = renderer_->contextRecreated();
    applyDrawableSize();
    // Posted whatever the renderer answered; the caller learns of a failure from the return value
    // alone.
    NotificationCenter::instance().post("event_come_to_foreground");
    return ok;
}

}  // namespace eng
