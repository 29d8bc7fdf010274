#pragma once
// Game over: the blinking title and the choice between playing the level again and going back to
// the main menu, over an engine that stays paused until the choice is made.

namespace eng {
class Node;
class Ref;
}  // namespace eng

class GameOver {
public:
    // Shown once per attempt, on `parent`; `layer` posts the message that stops the level.
    void show(eng::Ref* layer, eng::Node* parent);
    // The two choices; a second touch before the scene changes does nothing.
    void replay();
    void exit();
    bool isShown() const { return shown; }
    // A new attempt at the level.
    void reset() { shown = choiceMade = false; }

private:
    bool shown = false;
    bool choiceMade = false;
};
