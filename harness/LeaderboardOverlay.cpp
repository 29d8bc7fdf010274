/*
 * Shows a modal table of scores over the running scene. show() turns the host's scores into rows,
 * and init lays out the box, the headings, the rows and the close button once; nothing is
 * refreshed afterwards. The close button and a tap outside the box both end in dismiss(), which
 * takes the layer off its parent. The tag given to the scene's child keeps a second overlay from
 * opening over the first.
 */
#include "LeaderboardOverlay.h"

#include <algorithm>
#include <optional>

#include "scene/GameLayer.h"
#include "scene/LevelObjects.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/TmxMap.h"
#include "engine/ui/MenuItem.h"

using namespace eng;

namespace {

constexpr Color3B kTitleColor{255, 196, 72};
constexpr Color3B kHeadColor{255, 221, 85};
constexpr Color3B kButtonColor{255, 221, 85};
const char* const kSmall = "fonts/f8_25sd.fnt";
const char* const kBig = "fonts/f8_50sd.fnt";
// Columns inside the 800-point box: the title from its left edge, the score ending before the
// date, the date to the right.
constexpr float kTitleX = 200, kTitleWidth = 420, kScoreRight = 770, kDateX = 800;

// Reads the title from the level's own map, so each call loads a map file. Language 1 takes the
// second title, any other value the first. A missing map, group, object or title falls back to a
// general text with the level's number.
std::string levelTitle(int k, int language) {
    std::optional<TmxMap> map = TmxMap::load("Tiles/45/Lev" + std::to_string(k) + ".tmx");
    if (map)
        if (const TmxObjectGroup* group = map->objectGroup("Objects"))
            for (const TmxObject& o : group->objects)
                if (o.name() == "Level") {
                    const std::string title = LevelObjects::levelParams(o).title[language == 1 ? 1 : 0];
                    if (!title.empty()) return std::to_string(k) + ". " + title;
                    // Only the first "Level" object counts; if its title is empty, the fallback
                    // below is used.
                    break;
                }
    return std::string(Texts::text(Texts::Scores, 1, language)) + " " + std::to_string(k);
}

// A label that is wider than its column shrinks to fit rather than running into the next one.
LabelBMFont* cell(const std::string& text, const char* font, Vec2 at, float anchorX, float maxWidth, Color3B c) {
    LabelBMFont* l = LabelBMFont::create(text, font);
    if (!l) return nullptr;
    l->setAnchorPoint(Vec2(anchorX, 0.5f));
    l->setPosition(at);
    l->setColor(c);
    const float w = l->getContentSize().width;
    if (maxWidth > 0 && w > maxWidth) l->setScale(maxWidth / w);
    return l;
}

}  // namespace

// Rows come in level order, 1 to 6, not by score. A level without a score gets no row, a score for
// any other leaderboard is dropped, and of several for one level the first is used.
std::vector<LeaderboardOverlay::Row> LeaderboardOverlay::rows(const std::vector<HostCore::Score>& scores,
                                                              int language) {
    std::vector<Row> out;
    for (int k = 1; k <= 6; ++k) {
        const std::string id = GameLayer::leaderboardId("Lev" + std::to_string(k) + ".tmx");
        auto it = std::find_if(scores.begin(), scores.end(), [&](const auto& s) { return s.leaderboard == id; });
        if (it != scores.end()) out.push_back(Row{levelTitle(k, language), it->score, it->date});
    }
    return out;
}

LeaderboardOverlay* LeaderboardOverlay::create(const std::vector<Row>& rows, int language) {
    return createAutoreleased<LeaderboardOverlay>(rows, language);
}

LeaderboardOverlay* LeaderboardOverlay::show(const std::vector<HostCore::Score>& scores) {
    Scene* scene = Director::instance().getRunningScene();
    // Null tells the caller that nothing was opened: no scene is running, or an overlay is already
    // up.
    if (!scene || scene->getChildByTag(kTag)) return nullptr;
    const int language = Utils::sharedUtils()->language;
    LeaderboardOverlay* overlay = create(rows(scores, language), language);
    if (overlay) scene->addChild(overlay, 10000, kTag);
    return overlay;
}

bool LeaderboardOverlay::init(const std::vector<Row>& rows, int language) {
    if (!LayerColor::init(Color4B{0, 0, 0, 200})) return false;
    // Modal: above every menu, and the back key closes it before anything under it hears it.
    setSingleTouchEnabled(true, -1000, true);
    setBackKeyEnabled(true, true);
    const Size win = Director::instance().getWinSize();
    const Vec2 mid(win.width / 2, win.height / 2);
    // The texts by number: 0 is the title, 1 to 3 the column headings, 4 the empty table, 5 the
    // close button and 6 how to close it.
    auto text = [language](int k) { return std::string(Texts::text(Texts::Scores, k, language)); };

    // This size holds only if the picture below fails to load. Otherwise box takes the picture's
    // size, because onBox uses it to tell taps inside from taps outside.
    box = Rect(mid.x - 400, mid.y - 225, 800, 450);
    if (Sprite* back = Sprite::create("dlgbody.png")) {
        back->setPosition(mid);
        addChild(back, -1);
        const Size s = back->getContentSize();
        box = Rect(mid.x - s.width / 2, mid.y - s.height / 2, s.width, s.height);
    }
    const float top = box.origin.y + box.size.height;
    if (LabelBMFont* title = cell(text(0), kBig, Vec2(mid.x, top - 45), 0.5f, 0, kTitleColor)) addChild(title);
    // How to close it, under the title: inside the box, clear of the buttons around it.
    if (LabelBMFont* how = cell(text(6), kSmall, Vec2(mid.x, top - 85), 0.5f, box.size.width - 80, kHeadColor)) {
        how->setOpacity(200);
        addChild(how);
    }
    // With the headings at top - 130, the first row lies at top - 170 and the sixth at top - 350.
    // In a box 450 high the close button is centred at top - 400, so a seventh row would run into
    // it.
    float y = top - 130;
    if (rows.empty()) {
        if (LabelBMFont* none =
                cell(text(4), kSmall, Vec2(mid.x, y - 60), 0.5f, box.size.width - 80, Color3B{255, 255, 255}))
            addChild(none);
    } else {
        for (auto [k, x, anchor] : {std::tuple{1, kTitleX, 0.f}, {2, kScoreRight, 1.f}, {3, kDateX, 0.f}})
            if (LabelBMFont* head = cell(text(k), kSmall, Vec2(x, y), anchor, 0, kHeadColor)) addChild(head);
        y -= 40;
        for (const Row& r : rows) {
            const Color3B white{255, 255, 255};
            // The columns keep apart by their widths: the title ends by 620, the score starts at
            // 640 or later and ends at 770, and the date runs from 800 to at most 950.
            if (LabelBMFont* l = cell(r.title, kSmall, Vec2(kTitleX, y), 0.f, kTitleWidth, white)) addChild(l);
            if (LabelBMFont* l = cell(std::to_string(r.score), kSmall, Vec2(kScoreRight, y), 1.f, 130, white))
                addChild(l);
            if (LabelBMFont* l = cell(r.date.empty() ? "-" : r.date, kSmall, Vec2(kDateX, y), 0.f, 150, white))
                addChild(l);
            y -= 36;
        }
    }

    // If this label can't be made, closeMenu isn't set here; onTouchBegan checks for that, and a
    // tap outside the box still closes the overlay.
    if (LabelBMFont* label = LabelBMFont::create(text(5), kBig)) {
        MenuItemLabel* close = MenuItemLabel::create(label, [this](Ref*) { dismiss(); });
        close->setPosition(mid.x, box.origin.y + 50);
        close->setScale(0.8f);
        closeMenu = Menu::create({close});
        closeMenu->setPosition(0, 0);
        closeMenu->setColor(kButtonColor);
        closeMenu->setFocusPriority(kFocusPriority);
        closeMenu->setDefaultFocus(close);
        addChild(closeMenu, 1);
    }
    return true;
}

bool LeaderboardOverlay::onBox(Vec2 p) const { return box.containsPoint(p); }

// Claims every touch except one on the close button, inside the box or out, so that onTouchEnded
// can judge where it started and ended.
bool LeaderboardOverlay::onTouchBegan(const Touch& touch) {
    // The close button's own menu, asked after this layer, takes the touches on it.
    if (closeMenu && !closeMenu->getChildren().empty()) {
        auto* close = dynamic_cast<MenuItem*>(closeMenu->getChildren().front());
        if (close && close->containsWorldPoint(touch.location)) return false;
    }
    return true;
}

void LeaderboardOverlay::onTouchEnded(const Touch& touch) {
    // A tap outside the box closes it; one inside (on a row) does nothing.
    if (!onBox(touch.startLocation) && !onBox(touch.location)) dismiss();
}

// The flag makes a second call do nothing, should a tap and the button both ask. It is set before
// the removal, which may free this object, so no member may be touched after that.
void LeaderboardOverlay::dismiss() {
    if (closing) return;
    closing = true;
    removeFromParent(true);
}
