/*
 * Each call of play() sends one frame's share of random touch, key and back-key input. The finger
 * and the key have separate countdowns, so a swipe and a held key can overlap, but a second touch
 * or key waits until the first has ended. All draws share one generator, so adding or reordering
 * one changes what a seed plays.
 */
#include "RandomPlayer.h"

#include "engine/core/Geometry.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Touch.h"

using namespace eng;

namespace {
const Key kKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Space, Key::X, Key::Enter};
// Where the menus keep their buttons, so the player gets around instead of tapping air.
const Vec2 kHotSpots[] = {{568, 363}, {568, 325}, {568, 286}, {568, 248},  {568, 210}, {920, 80},
                          {100, 80},  {300, 320}, {836, 320}, {568, 120},  {450, 200}, {680, 200},
                          {568, 460}, {200, 500}, {950, 500}, {1040, 600}, {60, 60},   {682, 134}};
}  // namespace

void RandomPlayer::play() {
    TouchDispatcher& touches = TouchDispatcher::instance();
    if (touchFramesLeft > 0) {
        // A finger down: drift towards its target, then lift.
        touchX += (dragX - touchX) * 0.2f;
        // Each frame covers a fifth of what is left: after 5 frames about a third (0.8^5 = 0.33)
        // remains, so a short swipe lifts before its target.
        touchY += (dragY - touchY) * 0.2f;
        if (--touchFramesLeft == 0) touches.touchEnded(0, Vec2(touchX, touchY));
        else touches.touchMoved(0, Vec2(touchX, touchY));
    } else if (chance(0.04)) {
        if (chance(0.5)) {
            const Vec2& p = kHotSpots[std::uniform_int_distribution<size_t>(0, std::size(kHotSpots) - 1)(rng_)];
            touchX = p.x + uniform(-8, 8);
            touchY = p.y + uniform(-8, 8);
        } else {
            touchX = uniform(0, 1136);
            touchY = uniform(0, 640);
        }
        // A tap or a swipe of up to 80 points.
        bool swipe = chance(0.5);
        dragX = touchX + (swipe ? uniform(-80, 80) : 0);
        dragY = touchY + (swipe ? uniform(-80, 80) : 0);
        // Neither range reaches 0, which would leave the finger down with no frame to lift it.
        touchFramesLeft = swipe ? int(uniform(5, 60)) : int(uniform(1, 6));
        touches.touchBegan(0, Vec2(touchX, touchY));
    }

    InputEvents& input = InputEvents::instance();
    if (keyFramesLeft > 0) {
        // heldKey is redrawn only while no key is down, so the release names the key that was
        // pressed.
        if (--keyFramesLeft == 0) input.dispatchKey(KeyEvent{kKeys[heldKey], false, false, 0});
    } else if (chance(0.05)) {
        heldKey = std::uniform_int_distribution<int>(0, int(std::size(kKeys)) - 1)(rng_);
        keyFramesLeft = int(uniform(1, 90));
        input.dispatchKey(KeyEvent{kKeys[heldKey], true, false, 0});
    }
    if (chance(0.002)) input.dispatchBackKey();
}
