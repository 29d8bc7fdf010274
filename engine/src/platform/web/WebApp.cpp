/*
 * Runs the engine in a browser page. init() creates a WebGL context on the canvas, gives the
 * Director its renderer and registers the event callbacks; run() then has the browser call frame()
 * for each animation frame. Browser events enter through free functions that forward to the single
 * WebApp, which passes them to the touch and input dispatchers. frame() refits the canvas, polls
 * the gamepads and draws as many fixed steps as the pacer grants. Pointer and key input is dropped
 * while running_ is false, and drawing pauses while the WebGL context is lost.
 */
#include "engine/platform/WebApp.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/input/DomInput.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// Handed to WebApp::pointer() as a plain int; its switch treats any value but the first three as a
// cancel.
enum Phase { kBegan, kMoved, kEnded, kCancelled };

// Gives the browser's touch identifiers the numbers that pointer() receives as ids.
TouchNumbers g_fingers;
// True from a left press until its release, the pointer leaving the canvas, or the page being
// hidden.
bool g_mouseDown = false;

// Browsers keep sound muted until the player has touched the page; every gesture asks again.
void wakeAudio() {
    // The script is JavaScript, which the formatter would garble.
    // clang-format off
    EM_ASM({
        if (typeof AL !== 'undefined' && AL.contexts)
            for (var id in AL.contexts) {
                // The typeof test above keeps this from throwing on a page without OpenAL.
                var c = AL.contexts[id];
                if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
            }
    });
    // clang-format on
}

// The mouse plays the part of finger 0. EM_FALSE leaves an ignored event to the browser, EM_TRUE
// suppresses its default action.
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebApp& app = WebApp::instance();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0) return EM_FALSE;
        wakeAudio();
        g_mouseDown = true;
        app.pointer(kBegan, 0, double(e->targetX), double(e->targetY));
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!g_mouseDown) return EM_FALSE;
        // Bit 0 of the buttons mask is the left button: 1 or 3 continues the drag, while 0 or 2
        // means it is no longer held, so the touch ends here.
        app.pointer((e->buttons & 1) ? kMoved : kEnded, 0, double(e->targetX), double(e->targetY));
        if (!(e->buttons & 1)) g_mouseDown = false;  // released where we could not see it
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP || type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
        // Leaving the canvas ends the drag too, because a release outside it would not reach these
        // callbacks. Letting go of another button does not.
        if (!g_mouseDown || (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button != 0)) return EM_FALSE;
        g_mouseDown = false;
        app.pointer(kEnded, 0, double(e->targetX), double(e->targetY));
    }
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebApp& app = WebApp::instance();
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) wakeAudio();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not change; without this test a second finger going
        // down would begin the first one again.
        if (!t.isChanged) continue;
        long ident = long(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            app.pointer(kBegan, g_fingers.number(ident, true), double(t.targetX), double(t.targetY));
            continue;
        }
        int id = g_fingers.number(ident, false);
        if (id < 0) continue;  // a finger we never saw go down
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            app.pointer(kMoved, id, double(t.targetX), double(t.targetY));
        } else {
            // The id was looked up before this release, so the final event still carries the
            // finger's number.
            g_fingers.release(ident);
            app.pointer(type == EMSCRIPTEN_EVENT_TOUCHEND ? kEnded : kCancelled, id, double(t.targetX),
                        double(t.targetY));
        }
    }
    return EM_TRUE;  // no mouse events made from touches, no scrolling or zooming
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) wakeAudio();
    Key k = keyFromDomCode(e->code);
    // The engine hears of shortcut keys as well; the return value only decides whether the browser
    // acts on them too.
    WebApp::instance().key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    // The browser keeps its own shortcuts (function keys, anything with Ctrl or Meta).
    bool ours = WebApp::instance().isRunning() && k != Key::Unknown && !(k >= Key::F1 && k <= Key::F12) &&
                !e->ctrlKey && !e->metaKey;
    return ours ? EM_TRUE : EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WebApp::instance().visibility(e->hidden != 0);
    return EM_FALSE;
}

// The event's default must be suppressed, hence EM_TRUE, or the browser will not restore the
// context.
EM_BOOL onContextLost(int, const void*, void*) {
    WebApp::instance().contextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    WebApp::instance().contextRestored();
    return EM_TRUE;
}

}  // namespace

WebApp& WebApp::instance() {
    static WebApp* app = new WebApp();  // lives as long as the page
    return *app;
}

// Returns false, with no event callbacks registered, when the context or the renderer cannot be
// set up.
bool WebApp::init(const std::string& canvas) {
    canvas_ = canvas;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // An opaque canvas: alpha values left behind by blending cannot let the page show through.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attrs);
    if (context_ <= 0) {
        ENG_LOGE("web: this browser gives no WebGL on %s (error %d)", canvas_.c_str(), int(context_));
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->initGl()) return false;
    Director& d = Director::instance();
    d.setRenderer(renderer_.get());
    d.setAnimationInterval(1.0 / 60.0);
    // Sizes the canvas before any input can arrive, since pointer() needs the CSS and buffer
    // sizes.
    fitCanvas();

    const char* c = canvas_.c_str();
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(c, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(c, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, onTouch);
    // Keys are taken from the window, because a canvas receives them only while it has the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_webglcontextlost_callback(c, nullptr, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(c, nullptr, EM_TRUE, onContextRestored);
    ENG_LOGI("web: %s on %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void WebApp::fitCanvas() {
    // The canvas is laid out by the page (it fills the window); its drawing buffer follows in
    // device pixels, and the director's no-border scaling does the rest.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
    // Beyond two device pixels per CSS pixel a phone only spends its fill rate on detail the eye
    // cannot see at arm's length.
    double ratio = emscripten_get_device_pixel_ratio();
    // Written this way round so that NaN falls back to 1 as well as zero and negatives.
    if (!(ratio > 0)) ratio = 1;
    if (ratio > 2) ratio = 2;
    // For example, 390 by 844 CSS pixels at a ratio of 3 is capped to 2 and gives a buffer of 780
    // by 1688.
    int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
    // A canvas that is not laid out has no size; the last good sizes are kept.
    if (w <= 0 || h <= 0) return;
    // Stored before the early return below, because zooming can change the CSS size alone: 800 at
    // ratio 1 and 400 at ratio 2 both give 800 pixels, and pointer() divides by this.
    cssW_ = int(cssW);
    cssH_ = int(cssH);
    // Setting a canvas's size clears its drawing buffer even when the size is the same, so it is
    // done only on a change.
    if (w == bufW_ && h == bufH_) return;
    bufW_ = w;
    bufH_ = h;
    emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
    Director::instance().setFrameSize(w, h);
}

void WebApp::pointer(int phase, int id, double cssX, double cssY) {
    if (!running_ || cssW_ <= 0 || cssH_ <= 0) return;
    Director& d = Director::instance();
    // From CSS pixels to buffer pixels, then to design units: with a canvas 400 wide and a buffer
    // of 800, x = 100 becomes 200 before the conversion.
    Vec2 p = d.convertToDesign(Vec2(float(cssX * bufW_ / cssW_), float(cssY * bufH_ / cssH_)));
    TouchDispatcher& t = TouchDispatcher::instance();
    switch (phase) {
        case kBegan: t.touchBegan(id, p); break;
        case kMoved: t.touchMoved(id, p); break;
        case kEnded: t.touchEnded(id, p); break;
        default: t.touchCancelled(id); break;
    }
}

void WebApp::key(const char* code, bool down, bool repeat) {
    if (!running_) return;
    KeyEvent k;
    k.key = keyFromDomCode(code);
    k.pressed = down;
    k.repeat = repeat;
    InputEvents& events = InputEvents::instance();
    events.dispatchKey(k);
    // The back action follows the key event itself and fires once per press, not on release or
    // auto-repeat.
    if ((k.key == Key::Escape || k.key == Key::Back) && down && !repeat) events.dispatchBackKey();
}

void WebApp::visibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // Releases happen elsewhere now; nothing must stay pressed.
        g_mouseDown = false;
        // A late end or move of one of these fingers now finds no number, and onTouch() ignores
        // it.
        g_fingers.clear();
        TouchDispatcher::instance().cancelAllTouches();
        if (onBackground_) onBackground_();
    } else {
        // Hidden time is not caught up: with first_ set, the next frame() counts zero elapsed time
        // and runs a single step.
        pacer_.reset();
        first_ = true;
        if (onForeground_) onForeground_();
    }
}

void WebApp::contextLost() {
    // Stops the drawing steps only; frame() goes on being called.
    lost_ = true;
    if (renderer_) renderer_->contextLost();
}

void WebApp::contextRestored() {
    if (!renderer_) return;
    // The context must be current before the textures are uploaded again, and lost_ is cleared
    // last so that no step draws with GL objects that are gone.
    emscripten_webgl_make_context_current(context_);
    TextureCache::instance().reloadAllTextures();
    renderer_->contextRecreated();
    lost_ = false;
    NotificationCenter::instance().post("event_come_to_foreground");
}

// Browsers expose gamepads as state, not as input events, so each sample is compared with pads_
// and only the differences are dispatched.
void WebApp::pollGamepads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    InputEvents& events = InputEvents::instance();
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count && i < 8; ++i) {
        EmscriptenGamepadEvent g;
        bool connected = emscripten_get_gamepad_status(i, &g) == EMSCRIPTEN_RESULT_SUCCESS && g.connected;
        auto it = pads_.find(i);
        if (!connected) {
            if (it != pads_.end()) {
                // Forgetting the state makes a returning pad start afresh with Connected. Buttons
                // still held send no ButtonUp, only this Disconnected.
                pads_.erase(it);
                GamepadEvent e;
                e.type = GamepadEvent::Type::Disconnected;
                e.pad = i;
                events.dispatchGamepad(e);
            }
            continue;
        }
        if (std::strcmp(g.mapping, "standard") != 0) continue;  // unknown layouts are not guessed
        if (it == pads_.end()) {
            it = pads_.emplace(i, PadState{}).first;
            GamepadEvent e;
            e.type = GamepadEvent::Type::Connected;
            e.pad = i;
            events.dispatchGamepad(e);
        }
        PadState& s = it->second;
        // The standard mapping defines buttons 0 to 16; further ones are ignored.
        for (int b = 0; b < g.numButtons && b < 17; ++b) {
            bool down = g.digitalButton[b] != 0;
            if (down == s.buttons[b]) continue;
            // Stored before the Unknown test, or an unmapped button would count as changed on
            // every frame while held.
            s.buttons[b] = down;
            GamepadButton button = buttonFromStandardPad(b);
            if (button == GamepadButton::Unknown) continue;
            GamepadEvent e;
            e.type = down ? GamepadEvent::Type::ButtonDown : GamepadEvent::Type::ButtonUp;
            e.pad = i;
            e.button = button;
            e.value = down ? 1.f : 0.f;
            events.dispatchGamepad(e);
        }
        static constexpr GamepadAxis kAxes[] = {GamepadAxis::LeftX, GamepadAxis::LeftY, GamepadAxis::RightX,
                                                GamepadAxis::RightY};
        for (int a = 0; a < g.numAxes && a < 4; ++a) {
            float v = std::fmax(-1.f, std::fmin(1.f, float(g.axis[a])));
            // Compared with the last value sent, so slow drift adds up: after 0.5, 0.5004 and
            // 0.5008 stay silent and 0.5011 is sent.
            if (std::fabs(v - s.axes[a]) < 1e-3f) continue;
            s.axes[a] = v;
            GamepadEvent e;
            e.type = GamepadEvent::Type::Axis;
            e.pad = i;
            e.axis = kAxes[a];
            e.value = v;
            events.dispatchGamepad(e);
        }
        // Buttons 6 and 7 are the triggers in the standard mapping. Their analog value goes out as
        // an axis from 0 to 1, besides any button event sent above.
        for (int t = 0; t < 2 && 6 + t < g.numButtons; ++t) {
            float v = std::fmax(0.f, std::fmin(1.f, float(g.analogButton[6 + t])));
            if (std::fabs(v - s.triggers[t]) < 1e-3f) continue;
            s.triggers[t] = v;
            GamepadEvent e;
            e.type = GamepadEvent::Type::Axis;
            e.pad = i;
            e.axis = t == 0 ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger;
            e.value = v;
            events.dispatchGamepad(e);
        }
    }
}

void WebApp::frameThunk(void* self) { static_cast<WebApp*>(self)->frame(); }

void WebApp::frame() {
    if (!running_) return;
    double start = emscripten_get_now();
    double elapsed = first_ ? 0 : (start - last_) / 1000.0;
    if (!first_) stats_.intervalMs += start - last_;
    last_ = start;
    fitCanvas();
    pollGamepads();
    int steps = first_ ? 1 : pacer_.advance(elapsed);  // the first frame at once
    first_ = false;
    Director& d = Director::instance();
    // Tested before each step, because code run by a step may call stop().
    for (int i = 0; i < steps && running_ && !lost_; ++i) {
        if (beforeStep_) beforeStep_();
        // Game time moves by the fixed interval per step, whatever time was measured.
        d.drawFrame(d.getAnimationInterval());
        ++stats_.steps;
    }
    // The browser shows what the callback drew and then clears the canvas's buffer; a callback
    // that drew nothing (a frame like the one shown) leaves the canvas as it is.
    if (renderer_ && renderer_->hasUnshownFrame()) renderer_->framePresented(0);
    double work = emscripten_get_now() - start;
    ++stats_.callbacks;
    stats_.workMs += work;
    if (work > stats_.maxWorkMs) stats_.maxWorkMs = work;
    // The frame-time display averages over half-second windows, as on the desktop.
    windowSeconds_ += elapsed;
    windowSteps_ += steps;
    // 30 steps in half a second give about 0.0167 s. With no steps yet the window stays open,
    // which avoids dividing by zero.
    if (renderer_ && windowSeconds_ >= 0.5 && windowSteps_ > 0) {
        renderer_->setMeasuredFrameTime(windowSeconds_ / windowSteps_);
        windowSeconds_ = 0;
        windowSteps_ = 0;
    }
}

// Returns at once: the final 0 tells Emscripten not to simulate an endless loop, so the caller's
// next statements still run.
void WebApp::run() {
    running_ = true;
    first_ = true;
    // 0 frames per second: the browser's animation frames, at the display's own rate.
    emscripten_set_main_loop_arg(&WebApp::frameThunk, this, 0, 0);
}

// The event callbacks stay registered, and run() can start the loop again.
void WebApp::stop() {
    if (!running_) return;
    running_ = false;
    emscripten_cancel_main_loop();
}

}  // namespace eng
