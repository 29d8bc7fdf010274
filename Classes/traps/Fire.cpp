/*
 * Burns the hero for as long as he stands in a fixed area around a particle effect. The child
 * particle system carries the place and the fire node itself is not moved, so the room test and
 * the burning area both read the particle's position. Damage goes out as a message, not as a
 * direct call on the hero.
 */
#include "traps/Fire.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

Fire* Fire::create(Node* layer, float x, float y, MapManager* mapManager, Hero* hero, const std::string& particleFile) {
    return createAutoreleased<Fire>(layer, x, y, mapManager, hero, particleFile);
}

bool Fire::init(Node* layer, float x, float y, MapManager* map, Hero* h, const std::string& particleFile) {
    if (!ENG_CHECK(map != nullptr) || !ENG_CHECK(h != nullptr)) return false;
    mapManager = map;
    hero = h;
    // No flames to see means no fire to burn: an unreadable file leaves the level without it.
    particle = ParticleSystem::create(particleFile);
    if (!particle) {
        ENG_LOGE("fire at (%g, %g) left out: its particle file %s cannot be read", x, y, particleFile.c_str());
        return false;
    }
    particle->setPosition(-1000, -1000);
    particle->setPositionType(ParticleSystem::PositionType::Grouped);
    addChild(particle);
    if (layer) layer->addChild(this, 9);
    const Size s = particle->getContentSize();
    particle->setPosition(x + s.width / 2, y + s.height);
    scheduleUpdate();
    return true;
}

Rect Fire::burningRect() const {
    const Vec2 p = particle->getPosition();
    // With the flames at (200, 100) the area runs from 155 to 245 across and from 70 to 130 up.
    return Rect(p.x - 45, p.y - 30, 90, 60);
}

void Fire::update(double) {
    if (!Utils::isLiveAt(particle->getPosition())) return;
    // Posted again on each live frame of contact, not once per touch.
    if (burningRect().intersectsRect(hero->getRect())) NotificationCenter::instance().post(MSG_FIRE_HERO_DAMAGE, this);
}
