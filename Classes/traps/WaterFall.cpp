/*
 * Runs one waterfall as a state machine stepped once a frame: update() adds up time and starts or
 * ends the fall when a period has passed, while goBegin() adds one row a call and goEnd() takes
 * one away. Both change the phase themselves once the column is complete or gone, without
 * resetting the clock, so growth counts towards the running time and withdrawal towards the sleep.
 * tipY, hasLanded and segmentIndex carry the column's state between frames. Contact with the hero
 * is left to the rows.
 */
#include "traps/WaterFall.h"

#include "hero/Hero.h"
#include "shell/Messages.h"
#include "shell/Utils.h"
#include "traps/WaterFallElement.h"
#include "world/MapManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"

using namespace eng;

WaterFall* WaterFall::create(Node* layer, float x, float y, MapManager* mapManager, float period,
                             const std::string& spoutName, const std::string& elementName, Hero* hero) {
    return createAutoreleased<WaterFall>(layer, x, y, mapManager, period, spoutName, elementName, hero);
}

bool WaterFall::init(Node* layer_, float x, float y, MapManager* map, float period_, const std::string& spoutName,
                     const std::string& elementName_, Hero* h) {
    // The map is asked about each new row and the hero is handed to it, with no later null check
    // here, so both are required up front.
    if (!ENG_CHECK(map != nullptr) || !ENG_CHECK(h != nullptr)) return false;
    layer = layer_;
    mapManager = map;
    hero = h;
    elementName = elementName_;
    Utils* u = Utils::sharedUtils();
    if (!u->addSprite(spoutName) || !initWithSpriteFrameName(spoutName + ".png")) return false;
    Utils::joinAtlasBatch(this, spoutName + ".png", layer, 7, 10);
    period = period_;
    elapsed = 0;
    phase = kAsleep;
    tipY = 0;
    hasLanded = false;
    segmentIndex = 0;
    setPosition(x, y);
    setScale(1.2f);
    NotificationCenter::instance().addObserver(this, &WaterFall::onTerminate, MSG_TERMINATE);

    // A level whose splash file is missing or broken still has its water, only without spray.
    splash = ParticleSystem::create(elementName + ".plist");
    if (splash) {
        // Far off the map: a fall that reaches the bottom without meeting water turns its splash
        // visible too, and it must not show.
        splash->setPosition(-1000, -1000);
        splash->setPositionType(ParticleSystem::PositionType::Grouped);
        splash->setVisible(false);
        if (layer) layer->addChild(splash.get(), 8);
    } else {
        ENG_LOGE("waterfall %s runs without a splash", elementName.c_str());
    }
    scheduleUpdate();
    return true;
}

WaterFall::~WaterFall() { NotificationCenter::instance().removeAllObservers(this); }

void WaterFall::update(double dt) {
    // No time is added while this returns early, so the fall later resumes in the same phase.
    if (!Utils::isLiveAt(position_)) return;
    elapsed += dt;
    const bool due = elapsed >= period;
    switch (phase) {
        case kAsleep:
            if (due) {
                phase = kBeginning;
                goBegin();
                elapsed = 0;
                Utils::sharedUtils()->play_WAFALL_Effect();
            }
            break;
        case kBeginning:
            if (due) {
                phase = kRunning;
                elapsed = 0;
            } else {
                goBegin();
            }
            break;
        // With a period of 2 s and a column that took 0.1 s to grow, 1.9 s are left here before
        // the water withdraws.
        case kRunning:
            if (due) {
                phase = kEnding;
                goEnd();
                elapsed = 0;
            }
            break;
        case kEnding:
            if (due) {
                phase = kAsleep;
                elapsed = 0;
            } else {
                goEnd();
            }
            break;
        default: break;
    }
}

void WaterFall::goBegin() {
    // A spout at y = 110 gets rows for tips 110, 85, 60 and 35; the fifth call reaches 10, below
    // 20, and ends the growth.
    tipY = tipY == 0 ? position_.y : tipY - segmentSpacing;
    if (tipY < 20 || hasLanded) {
        // Full length: the rest of the period is the running time.
        segmentIndex = 0;
        phase = kRunning;
        if (splash) splash->setVisible(true);
        return;
    }
    if (WaterFallElement* e = WaterFallElement::create(layer, position_.x, tipY - 15, elementName, hero, segmentIndex))
        elements.emplace_back(e);
    // Tested after the row is made, so the row that touches water stays and the next call ends the
    // growth.
    hasLanded = mapManager->is(Vec2(position_.x, tipY), MO_SEA);
    if (hasLanded && splash) splash->setPosition(position_.x, tipY - 25);
    ++segmentIndex;
}

void WaterFall::goEnd() {
    tipY = 0;
    if (!elements.empty()) {
        elements.front()->removeFromParent();
        elements.erase(elements.begin());
    } else {
        phase = kAsleep;
        hasLanded = false;
        if (splash) splash->setVisible(false);
    }
}

void WaterFall::onTerminate(Ref*) {
    unscheduleUpdate();
    // Each row has its own animation and update, which stopping the spout alone would leave
    // running.
    for (auto& e : elements) {
        e->stopAllActions();
        e->unscheduleUpdate();
        e->removeFromParent();
    }
    elements.clear();
}
