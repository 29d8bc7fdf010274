#pragma once
// The finish screen: the game is won. A pulsing title, fireworks with a bang about once a
// second, the menu music, and the ways out: the leaderboards, playing again from the first level
// and the main menu.

#include <string>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class Finish : public eng::InputEnabled<eng::LayerColor> {
public:
    static constexpr int kTagTitle = 555;

    static eng::Scene* scene();
    static Finish* create();
    static Finish* thisLayer;  // the layer the last scene() built
    bool init() override;
    ~Finish() override;
    void initBack(const std::string& name);
    void onEnter() override;
    void onExit() override;
    // Touches and the back key are taken and ignored: only the buttons lead away.
    bool onTouchBegan(const eng::Touch&) override { return false; }
    void onBackKey() override {}

    void initMenu();
    void update(double dt) override;
    void explosion(eng::Vec2 point);
    // Where a burst goes for two draws of the generator: anywhere on the window, edges included.
    static eng::Vec2 burstPoint(int r1, int r2, eng::Size win);
    void onTerminate(eng::Ref* sender);
    void onLeaderboard();
    void onReplay();
    void mnuBack();

    float getBurstTime() const { return burstTime; }

private:
    float burstTime = 0;
};
