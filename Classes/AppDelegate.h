#pragma once
// The application object the host drives: start-up, and the app going to the background and
// coming back.

class AppDelegate {
public:
    // Creates Utils, fixes the design resolution and frame interval, runs the splash and asks the
    // host to sign the player in once per process.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
