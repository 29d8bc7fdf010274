#include "LeaderboardOverlay.h"

#include "engine/core/Director.h"
#include "engine/render/Label.h"

using namespace eng;

LeaderboardOverlay* LeaderboardOverlay::create(const std::vector<std::pair<std::string, int>>& scores) {
    return createAutoreleased<LeaderboardOverlay>(scores);
}

LeaderboardOverlay* LeaderboardOverlay::show(const std::vector<std::pair<std::string, int>>& scores) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene || scene->getChildByTag(kTag)) return nullptr;
    LeaderboardOverlay* overlay = create(scores);
    if (overlay) scene->addChild(overlay, 10000, kTag);
    return overlay;
}

bool LeaderboardOverlay::init(const std::vector<std::pair<std::string, int>>& scores) {
    if (!LayerColor::init(Color4B{0, 0, 0, 200})) return false;
    // Modal: above every menu, and the back key closes it before anything under it hears it.
    setSingleTouchEnabled(true, -1000, true);
    setBackKeyEnabled(true, true);
    float y = 520;
    if (LabelBMFont* title = LabelBMFont::create("Best scores", "fonts/f8_50sd.fnt")) {
        title->setPosition(568, y);
        title->setColor(Color3B{255, 196, 72});
        addChild(title);
    }
    y -= 80;
    if (scores.empty()) {
        if (LabelBMFont* none = LabelBMFont::create("No level finished yet", "fonts/f8_25sd.fnt")) {
            none->setPosition(568, y);
            addChild(none);
        }
    }
    for (const auto& [board, score] : scores) {
        if (y < 80) break;
        if (LabelBMFont* line = LabelBMFont::create(board + "   " + std::to_string(score), "fonts/f8_25sd.fnt")) {
            line->setPosition(568, y);
            addChild(line);
        }
        y -= 40;
    }
    return true;
}

void LeaderboardOverlay::dismiss() { removeFromParent(true); }
