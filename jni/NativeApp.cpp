#include "NativeApp.h"

#include "shell/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/Notifications.h"
#include "engine/render/GlRenderer.h"

namespace nativeapp {

namespace {
std::unique_ptr<AppDelegate> g_app;
}

bool isStarted() { return g_app != nullptr; }

void rendererCreated(int width, int height, eng::Renderer* renderer) {
    eng::Director& d = eng::Director::instance();
    if (!g_app) {
        d.setRenderer(renderer);
        d.setFrameSize(width, height);
        g_app = std::make_unique<AppDelegate>();
        g_app->applicationDidFinishLaunching();
        return;
    }
    // Back from the background with a new GL context: everything on the GPU is gone.
    if (auto* gl = dynamic_cast<eng::GlRenderer*>(renderer)) {
        gl->contextLost();
        gl->contextRecreated();
    }
    d.setRenderer(renderer);
    d.setFrameSize(width, height);
    eng::NotificationCenter::instance().post("event_come_to_foreground", nullptr);
}

void drawFrame() {
    if (!g_app) return;
    eng::Director& d = eng::Director::instance();
    d.drawFrame();
    // The host's surface view swaps after every frame, whatever it drew, and says nothing of the
    // back buffer it hands over: every frame is drawn whole.
    if (auto* gl = dynamic_cast<eng::GlRenderer*>(d.getRenderer())) gl->framePresented(0);
}

void enteredBackground() {
    if (g_app) g_app->applicationDidEnterBackground();
}

void enteredForeground() {
    if (g_app) g_app->applicationWillEnterForeground();
}

}  // namespace nativeapp
