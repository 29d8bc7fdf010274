#pragma once
// The touch control of a level: a stick that appears wherever a finger lands and gives four
// directions, plus a jump and a kick button at one side of the screen. It only posts the press
// and release messages; the hero listens to them.

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/render/Sprite.h"

enum JOYPOS { JOYPOS_LEFT = 0, JOYPOS_RIGHT = 1 };

class SwipeJoystick : public eng::InputEnabled<eng::Layer> {
public:
    static constexpr int kJumpTag = 6;
    static constexpr int kKickTag = 7;
    // Keys or a pad in use fade the buttons out over this time; the first touch brings them back.
    static constexpr double kFadeTime = 0.3;

    static SwipeJoystick* create(int joypos, uint8_t opacity);
    using InputEnabled::init;
    bool init() override;
    virtual bool init(int joypos, uint8_t opacity);
    ~SwipeJoystick() override;

    void resetJoystick();
    void handleLastTouch();
    void unpressJoystick();
    void updatePoints(eng::Vec2 point);
    void updateVelocity(eng::Vec2 point);

    // The buttons' fade runs as the control is drawn, a frame at a time, so it goes on while the
    // game is paused (the pause menu, game over).
    void visit(eng::Renderer& renderer, const eng::Affine& parentTransform, float parentOpacity) override;
    void stepFade(double dt);
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override;

    eng::Vec2 getStickCentre() const { return stickCentre; }
    eng::Vec2 getVelocity() const { return velocity; }
    float getThumbAngle() const { return thumbAngle; }
    int getPressedDirection() const { return pressedDirection; }
    bool getIsActive() const { return isActive; }
    eng::Sprite* getBackground() const { return background; }
    eng::Sprite* getThumb() const { return thumb; }
    eng::Sprite* getJumpButton() const { return jumpButton; }
    eng::Sprite* getKickButton() const { return kickButton; }
    // The opacity the buttons have now: the given one while fingers play, falling to 0 while keys do.
    float getShownOpacity() const { return fadeOpacity; }

private:
    void onResetMessage(eng::Ref*);
    bool inButton(eng::Vec2 p) const;
    bool inReach(eng::Vec2 p) const;
    void showStick(bool shown);

    uint8_t opacity = 255;
    float stickRadius = 20;
    eng::Vec2 stickCentre;
    // Corners and edge centres of the square around the centre.
    eng::Vec2 topLeft, topRight, bottomLeft, bottomRight;
    eng::Vec2 top, bottom, left, right;
    float thumbAngle = 0;
    eng::Vec2 velocity;
    int pressedDirection = 0;  // 0 none, 1 right, 2 left, 3 up, 4 down
    bool isActive = false;
    float fadeOpacity = 255;            // the buttons' opacity on the way to the given one or to 0
    eng::Sprite* background = nullptr;  // children
    eng::Sprite* thumb = nullptr;
    eng::Sprite* jumpButton = nullptr;
    eng::Sprite* kickButton = nullptr;
};
