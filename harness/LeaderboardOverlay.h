#pragma once
// The desktop's and the browser's Scores screen: each finished level's title in the player's
// language, its best score and the day it was reached, over the running scene dimmed. It closes
// by its own button, the back key (Escape, Backspace, a pad's B) or a touch outside its box.

#include <string>
#include <vector>

#include "shell/HostCore.h"
#include "engine/core/Node.h"
#include "engine/input/InputNode.h"
#include "engine/ui/Menu.h"

class LeaderboardOverlay : public eng::InputEnabled<eng::LayerColor> {
public:
    static constexpr int kTag = 7301;
    // Above every menu, popups included.
    static constexpr int kFocusPriority = 10;

    struct Row {
        std::string title;  // the level's title, or "Level k" when its file has none
        int score = 0;
        std::string date;
    };
    // The levels' rows from the host's scores, in level order; boards of no level are left out.
    static std::vector<Row> rows(const std::vector<HostCore::Score>& scores, int language);

    // Shows the scores over the running scene (once: a second call while it is up does nothing).
    static LeaderboardOverlay* show(const std::vector<HostCore::Score>& scores);
    static LeaderboardOverlay* create(const std::vector<Row>& rows, int language);
    bool init(const std::vector<Row>& rows, int language);

    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    void onBackKey() override { dismiss(); }
    void dismiss();

    eng::Menu* getCloseMenu() const { return closeMenu; }

private:
    bool onBox(eng::Vec2 p) const;
    eng::Rect box;
    eng::Menu* closeMenu = nullptr;  // a child
    bool closing = false;
};
