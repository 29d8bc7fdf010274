/*
 * Fires a bullet that keeps the direction chosen at its creation. update ends it outside the shown
 * room, otherwise moves it through go and then tests it against the hero. The smoke trail is a
 * child of the layer, not of the bullet, so go has to move it along and end has to remove it. All
 * the endings here go through end, guarded by the ended flag.
 */
#include "enemies/Bullet.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "world/MapManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Notifications.h"

using namespace eng;

Bullet* Bullet::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero) {
    return createAutoreleased<Bullet>(std::string("bullet"), layer, x, y, mapManager, hero, false, 7);
}

Bullet* Bullet::create(const std::string& name, Node* layer, float x, float y, MapManager* mapManager, Hero* hero,
                       bool withTrail) {
    return createAutoreleased<Bullet>(name, layer, x, y, mapManager, hero, withTrail, 110);
}

bool Bullet::init(const std::string& name, Node* layer, float x, float y, MapManager* map, Hero* hero_, bool withTrail,
                  int zOrder) {
    mapManager = map;
    hero = hero_;
    // A bullet needs the map to stop at walls and the hero to aim at.
    if (!ENG_CHECK(map != nullptr) || !hero) return false;

    Utils* u = Utils::sharedUtils();
    const std::string frame = name + ".png";
    if (!u->addSprite(name) || !initWithSpriteFrameName(frame)) return false;
    Utils::joinAtlasBatch(this, frame, layer, zOrder);
    Rect box = getBoundingBox();
    setPosition(x + box.size.width / 2, y + box.size.height / 2);
    // Chosen once, from the centre set just above; a hero at exactly the same x gets a shot to the
    // left.
    speed = position_.x < hero->getPositionX() ? kSpeed : -kSpeed;

    if (withTrail && layer) {
        // A missing trail file leaves a bullet without smoke; the loader has said why.
        if (ParticleSystem* smoke = ParticleSystem::create("Witch.plist")) {
            trail = smoke;
            // Parked far off until the first go brings it to the bullet, so no smoke shows at the
            // layer's origin.
            smoke->setPosition(-1000, -1000);
            smoke->setPositionType(ParticleSystem::PositionType::Relative);
            layer->addChild(smoke, 110);
        }
    }
    scheduleUpdate();
    return true;
}

// Covers a bullet destroyed without end, whose smoke would otherwise stay behind in the layer.
Bullet::~Bullet() { removeTrail(); }

Rect Bullet::getRect() const {
    const float w = contentSize_.width, h = contentSize_.height;
    return Rect(position_.x - w / 2, position_.y - h / 2, w, h);
}

void Bullet::update(double) {
    if (ended) return;
    if (!Utils::isInShownRoom(position_) || position_.x <= 0) {
        end(false);
        return;
    }
    // Both rectangles are taken before the move, so the hit is judged by the positions at the
    // start of the frame.
    const Rect rect = getRect();
    const Rect heroRect = hero->getRect();
    go();
    // A bullet that go stopped at a solid tile does no damage in that frame.
    if (ended) return;
    if (rect.intersectsRect(heroRect)) {
        RefPtr<Bullet> keep(this);  // an observer may take the bullet out of the scene
        NotificationCenter::instance().post(MSG_BULLET_HERO_DAMAGE, this);
        end(true);
    }
}

// Tests the tile at the present centre and then moves, so a bullet can get up to ten points into a
// wall before it stops on the next frame.
void Bullet::go() {
    if (mapManager->is(position_, MO_NONE) || mapManager->is(position_, MO_STAIR)) {
        setPosition(position_.x + speed, position_.y);
        if (trail) trail->setPosition(position_);
    } else {
        end(true);
    }
}

void Bullet::boom() {
    // The burst needs the trail for its place and parent, so a bullet without smoke ends without
    // one.
    if (!trail || !trail->getParent()) return;
    if (ParticleSystem* burst = ParticleSystem::create("fwboom.plist")) {
        burst->setPosition(trail->getPosition());
        burst->setPositionType(ParticleSystem::PositionType::Grouped);
        // Nothing here keeps a pointer to the burst, so it has to leave the layer by itself.
        burst->setAutoRemoveOnFinish(true);
        trail->getParent()->addChild(burst, 111);
    }
}

void Bullet::end(bool burst) {
    if (ended) return;
    ended = true;
    RefPtr<Bullet> keep(this);
    unscheduleUpdate();
    // Must come before removeTrail, which takes away the position and parent that boom reads.
    if (burst) boom();
    removeTrail();
    removeFromParent();
}

void Bullet::removeTrail() {
    if (!trail) return;
    if (trail->getParent()) trail->removeFromParent();
    // Cleared so that the destructor's call after end finds nothing left to remove.
    trail = nullptr;
}
