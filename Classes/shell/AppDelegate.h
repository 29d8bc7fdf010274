#pragma once
// The application object the host drives: start-up, and the app going to the background and
// coming back.

class AppDelegate {
public:
    // Creates Utils, fixes the design resolution and frame interval, runs the splash and asks the
    // host to sign the player in once per process.
    bool applicationDidFinishLaunching();
    // The splash's pictures start decoding at once, on a worker thread: a host calls it before it
    // opens its window, so the splash's first frame does not wait for its big font atlas.
    static void prefetchSplash();
    // Coming back resumes only what going away paused: a game paused by its pause menu or
    // stopped by game over stays as it was, with its menu up.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    bool inBackground = false;
    bool pausedEngine = false;
    bool pausedMusic = false;
};
