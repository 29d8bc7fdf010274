// The guardians: the crossbow guard ("m_") and the hooded warlock ("m2_"), 48 x 70, so that
// snapped to the tile centre + 12 they stand on the floor; the ghost lives with the monsters.
#include <cmath>

#include "Humanoid.h"

namespace art {

namespace {
constexpr int kW = 48, kH = 70;

void guardian(Kin kin, const std::string& prefix) {
    auto add = [&](const std::string& n, Pose p) {
        frame("ment1", prefix + n, kW, kH, [kin, p](Canvas& c) { drawFigure(c, kin, p); });
    };
    for (int i = 0; i < 3; ++i) {
        Pose p = standPose(i * 0.5f);
        if (i == 2) p.eyesClosed = 1;
        add("s" + std::to_string(i), p);
    }
    Pose look = standPose(0);  // looking around before a shot
    look.frontUpper = 40, look.frontFore = 70, look.lean = -4;
    add("ss1", look);
    for (int i = 0; i < 4; ++i) add("g" + std::to_string(i + 1), walkPose(i / 4.f));
    for (int i = 0; i < 8; ++i) add("g" + std::to_string(i + 5), walkPose(i / 8.f + 1 / 16.f));
    add("gu1", climbPose(0));
    add("gu2", climbPose(1));
    for (int i = 0; i < 3; ++i) add("j" + std::to_string(i + 1), jumpPose(i));
    Pose raise = standPose(0);
    raise.frontUpper = 130, raise.frontFore = 150;
    add("kc1", raise);
    Pose aim = standPose(0);
    aim.frontUpper = 25, aim.frontFore = 90, aim.aim = true, aim.lean = -3;
    add("kc2", aim);
    Pose jk = jumpKickPose();
    add("kcj1", jk);
    Pose fire = aim;
    fire.backUpper = 40, fire.backFore = 90, fire.mouthOpen = 0.7f, fire.flash = true;
    add("f1", fire);
    // Knocked down: recoil, fall onto the seat, sit dazed.
    Pose b1 = standPose(0);
    b1.lean = -18, b1.frontUpper = -120, b1.backUpper = -140, b1.backFore = -150, b1.frontFore = -130, b1.mouthOpen = 1;
    add("b1", b1);
    Pose b2 = b1;
    b2.turn = -22, b2.shift = 7, b2.bob = 4, b2.frontThigh = 50, b2.frontShin = 30;
    add("b2", b2);
    Pose b3;
    b3.bob = 12, b3.lean = -10, b3.frontThigh = 85, b3.frontShin = 80, b3.backThigh = 80, b3.backShin = 70;
    b3.frontUpper = 30, b3.frontFore = 60, b3.backUpper = -30, b3.backFore = -10, b3.eyesClosed = 1;
    add("b3", b3);
    Pose b4 = b3;
    b4.dazed = true, b4.lean = 8, b4.bob = 13;
    add("b4", b4);
}
}  // namespace

void addGuardians() {
    guardian(Kin::Guard, "m_");
    guardian(Kin::Warlock, "m2_");
}

}  // namespace art
