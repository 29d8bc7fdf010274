#pragma once
// The level door opening once the last brother is found: the world freezes and the game layer's
// own frame stops, the door opens over a dark screen with its warning and notice, and 2.5 s later
// the world goes on with the door open.

namespace eng {
class Node;
}  // namespace eng

class LevelDoorAnnouncement {
public:
    // `layer` is the game layer: it is paused, and posts the messages; the announcement shows on
    // `parent` and ends by itself.
    void begin(eng::Node* layer, eng::Node* parent);
    // Takes the announcement down and lets the world go on; nothing when none shows.
    void end();
    bool isShowing() const { return overlay != nullptr; }

private:
    eng::Node* layer = nullptr;
    eng::Node* overlay = nullptr;  // a child of its parent while it shows
};
