#pragma once
// The desktop's leaderboard: the best score of each level over the running scene, until a touch,
// a click or the back key puts it away.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class LeaderboardOverlay : public eng::InputEnabled<eng::LayerColor> {
public:
    static constexpr int kTag = 7301;
    // Shows the scores over the running scene (once: a second call while it is up does nothing).
    static LeaderboardOverlay* show(const std::vector<std::pair<std::string, int>>& scores);
    static LeaderboardOverlay* create(const std::vector<std::pair<std::string, int>>& scores);
    bool init(const std::vector<std::pair<std::string, int>>& scores);

    bool onTouchBegan(const eng::Touch&) override { return true; }
    void onTouchEnded(const eng::Touch&) override { dismiss(); }
    void onBackKey() override { dismiss(); }
    void dismiss();
};
