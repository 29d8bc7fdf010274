#include "hud/SwipeJoystick.h"

#include <cmath>

#include "shell/Messages.h"
#include "shell/ScreenLayout.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {
// A picture that failed to load still leaves a node in its place, so the control keeps its
// shape; the loader has logged why.
Sprite* picture(const char* file) {
    if (Sprite* s = Sprite::create(file)) return s;
    ENG_LOGE("SwipeJoystick: %s is missing, shown empty", file);
    return Sprite::create();
}
}  // namespace

SwipeJoystick* SwipeJoystick::create(int joypos, uint8_t opacity) {
    return createAutoreleased<SwipeJoystick>(joypos, opacity);
}

bool SwipeJoystick::init() { return init(JOYPOS_RIGHT, 255); }

bool SwipeJoystick::init(int joypos, uint8_t alpha) {
    if (!Layer::init()) return false;
    opacity = alpha;
    setTouchEnabled(true);
    // Sees every new touch alone to tell buttons from the stick, but never claims one, so the
    // same touch goes on to the set handler.
    setSingleTouchEnabled(true, 0, true);
    velocity = Vec2(0, 0);
    thumbAngle = 0;

    background = picture("Gfx/joystick_background.png");
    thumb = picture("Gfx/joystick_thumb.png");
    background->setOpacity(opacity);
    thumb->setOpacity(opacity);
    addChild(background, 0);
    addChild(thumb, 1);

    stickRadius = 20;
    const Size win = Director::instance().getWinSize();
    updatePoints(Vec2(win.width / 2, win.height / 2));
    background->setPosition(stickCentre);
    thumb->setPosition(stickCentre);
    showStick(false);

    const Rect vr = VisibleRect::getVisibleRect();
    const float w = vr.size.width, h = vr.size.height;
    // The level checker keeps pick-ups, locks and hazards from under these: their places are
    // in shell/ScreenLayout.h.
    const bool onLeft = joypos == JOYPOS_LEFT;
    jumpButton = picture("btnJump.png");
    jumpButton->setPosition(screen::jumpButtonX(onLeft, w), screen::buttonY(h));
    jumpButton->setOpacity(opacity);
    jumpButton->setScale(screen::kButtonScale);
    addChild(jumpButton, 5, kJumpTag);
    kickButton = picture("btnKick.png");
    kickButton->setPosition(screen::kickButtonX(onLeft, w), screen::buttonY(h));
    kickButton->setOpacity(opacity);
    kickButton->setScale(screen::kButtonScale);
    addChild(kickButton, 6, kKickTag);

    pressedDirection = 0;
    NotificationCenter::instance().addObserver(this, &SwipeJoystick::onResetMessage, MSG_RESET_JOYSTICK);
    return true;
}

SwipeJoystick::~SwipeJoystick() { NotificationCenter::instance().removeAllObservers(this); }

void SwipeJoystick::onResetMessage(Ref*) { resetJoystick(); }

void SwipeJoystick::showStick(bool shown) {
    background->setVisible(shown);
    thumb->setVisible(shown);
}

bool SwipeJoystick::inButton(Vec2 p) const {
    return jumpButton->getBoundingBox().containsPoint(p) || kickButton->getBoundingBox().containsPoint(p);
}

bool SwipeJoystick::inReach(Vec2 p) const { return p.distance(stickCentre) <= 2 * stickRadius; }

bool SwipeJoystick::onTouchBegan(const Touch& touch) {
    const Vec2 p = convertToNodeSpace(touch.location);
    if (jumpButton->getBoundingBox().containsPoint(p)) {
        NotificationCenter::instance().post(MSG_PRESS_JUMP, this);
    } else if (kickButton->getBoundingBox().containsPoint(p)) {
        NotificationCenter::instance().post(MSG_PRESS_KICK, this);
    } else {
        updatePoints(p);
        background->setPosition(stickCentre);
        showStick(true);
    }
    return false;
}

void SwipeJoystick::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front().location);
    if (inReach(p)) {
        isActive = true;
        updateVelocity(p);
    }
}

void SwipeJoystick::onTouchesMoved(const TouchSet& touches) {
    if (!isActive || touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front().location);
    if (inReach(p)) updateVelocity(p);
}

void SwipeJoystick::onTouchesEnded(const TouchSet& touches) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front().location);
    if (inReach(p)) {
        handleLastTouch();
        unpressJoystick();
    }
    if (!inButton(p)) showStick(false);
}

// A cancelled touch (the window lost focus, the scene is going) must not leave the hero
// walking on its own: it releases like a lift at the centre.
void SwipeJoystick::onTouchesCancelled(const TouchSet& touches) {
    if (touches.empty()) return;
    handleLastTouch();
    unpressJoystick();
    showStick(false);
}

void SwipeJoystick::updatePoints(Vec2 point) {
    stickCentre = point;
    const float r = stickRadius;
    topLeft = point + Vec2(-r, r);
    topRight = point + Vec2(r, r);
    bottomLeft = point + Vec2(-r, -r);
    bottomRight = point + Vec2(r, -r);
    top = point + Vec2(0, r);
    bottom = point + Vec2(0, -r);
    left = point + Vec2(-r, 0);
    right = point + Vec2(r, 0);
}

void SwipeJoystick::updateVelocity(Vec2 point) {
    Vec2 d = point - stickCentre;
    const float length = d.length();
    thumbAngle = std::atan2(d.y, d.x);
    if (length > stickRadius) {
        d = Vec2(std::cos(thumbAngle), std::sin(thumbAngle)) * stickRadius;
        point = stickCentre + d;
    }
    velocity = d / stickRadius;
    thumb->setPosition(point);

    // The sectors are tested halfway out along the stick: the same cones from the centre, but a
    // stick held at full reach straight along an axis (which lies on the square's edge) still
    // counts as that direction.
    const Vec2 probe = stickCentre + d * 0.5f;
    struct Sector {
        Vec2 a, b, snap;
        int direction;
    };
    // clang-format off
    const Sector sectors[] = {
        {topRight, topLeft, top, 3},
        {bottomLeft, bottomRight, bottom, 4},
        {topLeft, bottomLeft, left, 2},
        {bottomRight, topRight, right, 1},
    };
    // clang-format on
    for (const Sector& s : sectors) {
        if (Utils::pointInTriangle(probe, stickCentre, s.a, s.b)) {
            thumb->setPosition(s.snap);
            pressedDirection = s.direction;
            NotificationCenter::instance().post(kPressMessages[s.direction], this);
            return;
        }
    }
}

void SwipeJoystick::unpressJoystick() {
    const int direction = pressedDirection;
    pressedDirection = 0;
    if (direction >= 1 && direction <= 4) NotificationCenter::instance().post(kReleaseMessages[direction], this);
}

void SwipeJoystick::resetJoystick() {
    updateVelocity(stickCentre);
    unpressJoystick();
    pressedDirection = 0;
}

void SwipeJoystick::handleLastTouch() {
    if (!isActive) return;
    resetJoystick();
    isActive = false;
}
