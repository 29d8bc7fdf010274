/*
 * Throws a spinning bone that travels level until something ends it. update checks the world and
 * the room's left end first, then moves the bone through go and tests it against the hero. Most
 * endings meet in onSetDeath, where the ended flag makes sure that the death message and the
 * removal happen once.
 */
#include "enemies/Bone.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Action.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"

using namespace eng;

namespace {
NotificationCenter& bus() { return NotificationCenter::instance(); }

}  // namespace

Bone* Bone::create(Node* layer, Hero* hero, const std::string& name, float x, float y, MapManager* mapManager,
                   bool flag, bool mirrored) {
    return createAutoreleased<Bone>(layer, hero, name, x, y, mapManager, flag, mirrored);
}

bool Bone::init(Node* layer, Hero* hero_, const std::string& name, float x, float y, MapManager* map, bool,
                bool mirrored) {
    mapManager = map;
    hero = hero_;
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    const std::string first = name + "1.png";
    if (!u->addSprite(name + "1") || !initWithSpriteFrameName(first)) return false;
    Utils::joinAtlasBatch(this, first, layer, 3);

    spin = Utils::frameAnimation("%s%d.png", name, 1, 7, 0.05);
    Animate* turn = Animate::create(spin.get());
    // Played in reverse, the same seven frames spin the other way for a throw to the left.
    runAction(RepeatForever::create(mirrored ? turn->reverse() : static_cast<Action*>(turn)));

    Rect box = getBoundingBox();
    // x and y name the lower left corner: x 100 with a box 20 wide puts the centre at 110.
    setPosition(x + box.size.width / 2, y + box.size.height / 2);
    speed = mirrored ? -kSpeed : kSpeed;

    scheduleUpdate();
    bus().addObserver(this, &Bone::onSetDeath, MSG_BONE_SETDEATH);
    bus().addObserver(this, &Bone::onTerminate, MSG_TERMINATE);
    return true;
}

Bone::~Bone() { bus().removeAllObservers(this); }

Rect Bone::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Bone::update(double) {
    if (ended) return;
    if (!Utils::isLiveAt(position_)) {
        onSetDeath();
        return;
    }
    // This ending skips onSetDeath, so no MSG_BONE_WASDEATH is posted. keep holds the bone until
    // its removal is done.
    if (position_.x <= 0) {
        ended = true;
        RefPtr<Bone> keep(this);
        onTerminate();
        removeFromParent();
        return;
    }
    // Taken before go, so the hit is judged by where the bone was at the start of the frame.
    const Rect rect = getRect();
    go();
    // go may have ended the bone on a solid tile, and then it no longer hurts the hero.
    if (ended) return;
    if (rect.intersectsRect(hero->getRect())) {
        RefPtr<Bone> keep(this);  // the post carries the bone after it left the scene
        onSetDeath();
        bus().post(MSG_BONE_HERO_DAMAGE, this);
    }
}

void Bone::go() {
    // Tests the tile under the present centre, not the next one: from 198, a bone enters a wall
    // starting at 200, reaches 203 and dies on the next frame.
    if (mapManager->is(position_, MO_NONE) || mapManager->is(position_, MO_STAIR))
        setPosition(position_.x + speed, position_.y);
    else onSetDeath();
}

void Bone::onSetDeath(Ref*) {
    if (ended) return;
    // Set before the post, so an observer that calls back into onSetDeath returns at once.
    ended = true;
    RefPtr<Bone> keep(this);
    onTerminate();
    bus().post(MSG_BONE_WASDEATH, this);
    removeFromParent();
}

// Halts the bone but leaves it in the scene with ended unchanged; removal is up to the callers.
void Bone::onTerminate(Ref*) {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
}
