/*
 * Attaches its own renderer to the shared Director, so that frames can be stepped by hand at a
 * chosen dt, and ends the Director when it goes away.
 */
#include "engine/platform/HeadlessApp.h"

#include "engine/core/Ref.h"

namespace eng {

HeadlessApp::HeadlessApp(int w, int h) {
    Director& d = Director::instance();
    d.end();
    d.resume();
    d.setRenderer(&renderer_);
    d.setAnimationInterval(1.0 / 60.0);
    d.setFrameSize(w, h);
    d.setDesignResolution(1136.f, 640.f, ResolutionPolicy::NoBorder);
}

HeadlessApp::~HeadlessApp() {
    Director& d = Director::instance();
    d.end();
    d.setRenderer(nullptr);
}

void HeadlessApp::stepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

}  // namespace eng
