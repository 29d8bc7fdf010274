#pragma once
// The screen as the game lays it out: the design area, the room the camera shows through the
// frame's window, the camera's clamp to the map, and where the touch buttons sit. Plain figures
// and arithmetic with no engine types, so the level checker (tools/levelc) judges a level by the
// very numbers the game plays it with.

namespace screen {

constexpr float kDesignWidth = 1136, kDesignHeight = 640;
constexpr float kRoomWidth = 900, kRoomHeight = 540;
// The frame leaves a window of one room; these are its left and bottom edges on the screen.
constexpr float kMarginX = (kDesignWidth - kRoomWidth) / 2, kMarginY = (kDesignHeight - kRoomHeight) / 2;

// The camera's aim along one axis, held so the screen never shows past the map's far edge nor
// before its near one (the far clamp wins on a map smaller than the screen).
inline int clampView(float aim, float screenSize, float mapSize) {
    int v = aim < screenSize * 0.5f ? int(screenSize * 0.5f) : int(aim);
    if (float(v) > mapSize - screenSize * 0.5f) v = int(mapSize - screenSize * 0.5f);
    return v;
}

// The jump and kick buttons: centres as fractions of the visible area, the kick beside the
// jump, both drawn at kButtonScale times their pictures.
constexpr float kJumpXLeft = 0.10f, kJumpXRight = 0.75f;
constexpr float kKickAfterJump = 0.15f;
constexpr float kButtonY = 0.12f;
constexpr float kButtonScale = 1.5f;

inline float jumpButtonX(bool controlsLeft, float visibleWidth) {
    return (controlsLeft ? kJumpXLeft : kJumpXRight) * visibleWidth;
}
inline float kickButtonX(bool controlsLeft, float visibleWidth) {
    return jumpButtonX(controlsLeft, visibleWidth) + kKickAfterJump * visibleWidth;
}
inline float buttonY(float visibleHeight) { return kButtonY * visibleHeight; }

}  // namespace screen
