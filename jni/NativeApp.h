#pragma once
// What the Android host's entry points do, apart from the Java plumbing: the renderer being
// created (first start, or the GL context coming back after the app was in the background),
// each frame, and the app leaving and coming back.

#include <memory>

namespace eng {
class Renderer;
}

namespace nativeapp {

// The host created its rendering surface of width x height pixels. The first time this starts
// the game; afterwards the GL context was recreated: textures and shaders are reloaded and
// "event_come_to_foreground" is posted. `renderer` draws (the GLES2 one on a device); it is
// owned by the caller.
void rendererCreated(int width, int height, eng::Renderer* renderer);
void drawFrame();
void enteredBackground();
void enteredForeground();
bool isStarted();

}  // namespace nativeapp
