/*
 * Runs the pause in play during which the level door is shown opening. begin() freezes the shared
 * world flag, pauses the game layer and hangs an overlay on another parent, where a timed sequence
 * on the door sprite calls end(). end() removes the overlay, resumes the layer, lifts the freeze
 * and posts MSG_LEVEL_DOOR_OPEN. A non-null overlay marks the announcement as showing, and the
 * layer passed to begin() must live until end() has run.
 */
#include "scene/LevelDoorAnnouncement.h"

#include <string>

#include "shell/Messages.h"
#include "shell/Texts.h"
#include "shell/Utils.h"
#include "shell/VisibleRect.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Notifications.h"
#include "engine/render/Animation.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

using namespace eng;

void LevelDoorAnnouncement::begin(Node* gameLayer, Node* parent) {
    layer = gameLayer;
    Utils* u = Utils::sharedUtils();
    NotificationCenter::instance().post(MSG_RESET_JOYSTICK, layer);
    u->isFrozen = true;
    Rect vis = VisibleRect::getVisibleRect();
    const float W = vis.size.width, H = vis.size.height;
    const int lang = u->language;

    // Dims the level under the announcement's picture (and in its place, should it be missing).
    overlay = LayerColor::create(Color4B{0, 0, 0, 160});
    if (Sprite* back = Sprite::create("bk4_256.png")) {
        back->setPosition(VisibleRect::center());
        Rect box = back->getBoundingBox();
        // Guards the divisions below. The picture is stretched on each axis separately to fill the
        // design size: a 256-wide box in a 1024-wide design is scaled by 4.
        if (box.size.width > 0 && box.size.height > 0) {
            back->setScaleX(u->designWidth / box.size.width);
            back->setScaleY(u->designHeight / box.size.height);
        }
        overlay->addChild(back, -1);
    }
    Animation* door = Animation::create();
    for (int k = 1; k <= 5; ++k) {
        std::string file = "iface/levdoor_b" + std::to_string(k) + ".png";
        // A picture that does not load is skipped, which leaves fewer than five frames; the choice
        // of opening action below relies on that count.
        if (Texture* t = TextureCache::instance().addImage(file)) door->addSpriteFrame(SpriteFrame::create(t));
    }
    door->setDelayPerUnit(0.1);
    Sprite* sprite = Sprite::create("iface/levdoor_b1.png");
    if (!sprite) sprite = Sprite::create();
    sprite->setPosition(0.5f * W, 0.5f * H);

    layer->pause();  // the layer's own frame update and actions; the HUD and this announcement run on

    LabelBMFont* warning = LabelBMFont::create(Texts::text(Texts::GameLayer, 3, lang), "fonts/f8_50sd.fnt");
    LabelBMFont* notice = LabelBMFont::create(Texts::text(Texts::GameLayer, 4, lang), "fonts/f8_50sd.fnt", 0.8f * W,
                                              TextAlignment::Center);
    if (warning) warning->setPosition(0.5f * W, 0.78f * H);
    if (notice) notice->setPosition(0.5f * W, 0.18f * H);

    // Without its pictures the door still takes its half second: the announcement lasts 2.5 s.
    Action* opening = door->getFrames().size() == 5 ? static_cast<Action*>(Animate::create(door))
                                                    : static_cast<Action*>(DelayTime::create(0.5));
    // Runs on the sprite, not on the paused layer, so the pause cannot hold back the call to
    // end(). Five frames of 0.1 s plus 2.0 s make the 2.5 s.
    sprite->runAction(Sequence::create(opening, DelayTime::create(2.0), CallFunc::create([this] { end(); })));
    overlay->addChild(sprite);
    if (warning) overlay->addChild(warning);
    if (notice) overlay->addChild(notice);
    parent->addChild(overlay, 100);
}

void LevelDoorAnnouncement::end() {
    // A second call stops here, so the layer is not resumed twice and the door message is not
    // posted again.
    if (!overlay) return;
    // Held while it comes down: leaving its parent drops the scene's last reference to it.
    RefPtr<Node> shown(overlay);
    // Cleared before the teardown, so isShowing() is already false and a nested end() would return
    // at once.
    overlay = nullptr;
    shown->removeAllChildren(true);
    shown->removeFromParent(true);
    shown.reset();
    // Layer and world are set going before the message is posted, so its receivers find neither of
    // them still stopped.
    layer->resume();
    Utils::sharedUtils()->isFrozen = false;
    NotificationCenter::instance().post(MSG_LEVEL_DOOR_OPEN, layer);
}
