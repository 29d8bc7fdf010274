#pragma once
// The hero and the two guardians share one jointed figure, drawn facing right from a pose.
#include "Art.h"

namespace art {

enum class Kin { Hero, Guard, Warlock };

struct Pose {
    float bob = 0;    // whole figure moved down (points of a 62-point figure)
    float shift = 0;  // whole figure moved forward
    float lean = 0;   // torso and head tilt, degrees, positive forward
    float backThigh = 0, backShin = 0, frontThigh = 0, frontShin = 0;  // degrees from straight down, + forward
    float backUpper = 0, backFore = 0, frontUpper = 0, frontFore = 0;
    bool backView = false;  // seen from behind (climbing, going through a door)
    float turn = 0;         // whole-figure rotation about the pivot (knocked down), degrees
    float pivotY = 62;      // where the rotation turns, from the top of the figure
    bool aim = false;       // guardians: weapon levelled at the front hand
    bool flash = false;     // guardians: the shot leaves the weapon
    bool dazed = false;     // stars circle the head
    float eyesClosed = 0;   // 1 = blink
    float mouthOpen = 0;    // 0..1
};

// Draws `kin` into a canvas of any size; the figure is 62 units high and fills the canvas height.
void drawFigure(Canvas& c, Kin kin, const Pose& pose);

// The standard poses, shared by hero and guardians.
Pose standPose(float breath);
Pose walkPose(float phase);  // phase 0..1 over one stride cycle of both legs
Pose climbPose(int step);    // 0 or 1
Pose doorPose(int step);
Pose jumpPose(int stage);  // 0 crouch, 1 take-off, 2 in the air
Pose kickPose(int stage);  // 0 wind-up, 1 snap, 2 full reach
Pose jumpKickPose();

}  // namespace art
