/*
 * Gives the scenes their sprite atlases, animations, scene changes, levels read ahead and sound. A
 * sprite name leads through spriteGroups to its atlas; loading that atlas fills the engine's frame
 * cache and frameBatches, where later calls find the batch. The goTo functions first empty those
 * caches through purgeMem and then build the next scene, which loads its atlases anew. A level
 * read ahead is kept outside the caches and handed over once. Volumes go both to the audio engine
 * and to TAGameData, from which the next start restores them.
 */
#include "shell/Utils.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "menus/Finish.h"
#include "menus/Intro.h"
#include "menus/LevMap.h"
#include "menus/Shop.h"
#include "menus/TAOptions.h"
#include "scene/GameLayer.h"
#include "shell/TAGameData.h"
#include "shell/TAViewBridge.h"
#include "shell/Tuning.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Assert.h"
#include "engine/core/Checked.h"
#include "engine/core/Director.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Notifications.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/render/Animation.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

using namespace eng;

// Made on first use and never deleted, so the exit handler set up in readLevelAhead can still
// reach it. The constructor must not call this function, even indirectly: entering a static's
// initialisation again while it runs is undefined.
Utils* Utils::sharedUtils() {
    static Utils* utils = new Utils();
    return utils;
}

// coins, isLeft and language are copied from the store once, here; a later change in TAGameData
// does not reach the copies by itself.
Utils::Utils() {
    makeMap1();
    eng::seedRandomFromClock();
    TAGameData* data = TAGameData::sharedGameData();
    coins = data->getCoins();
    isLeft = data->isLeft();
    language = data->getLanguage();
    initSoundVol();
    preloadSounds();
}

void Utils::makeMap1() { makeHT(); }

// Each row pairs a frame name without ".png" with its atlas, the file name used under batch/.
// addSprite refuses a name without a row unless its frame is already loaded, so a new sprite needs
// one. If a name stood twice, the later row would win.
void Utils::makeHT() {
    // clang-format off
    static const std::pair<const char*, const char*> table[] = {
        // hero (35)
        {"s1", "hero"}, {"s2", "hero"}, {"ss1", "hero"}, {"g1", "hero"}, {"g2", "hero"}, {"g3", "hero"},
        {"g4", "hero"}, {"g5", "hero"}, {"g6", "hero"}, {"g7", "hero"}, {"g8", "hero"}, {"g9", "hero"},
        {"g10", "hero"}, {"g11", "hero"}, {"g12", "hero"}, {"gu1", "hero"}, {"gu2", "hero"}, {"j1", "hero"},
        {"j2", "hero"}, {"j3", "hero"}, {"kc1", "hero"}, {"kc2", "hero"}, {"kc3", "hero"}, {"kcj1", "hero"},
        {"gf1", "hero"}, {"gf2", "hero"}, {"fist", "hero"}, {"knife_g1", "hero"}, {"knife_g2", "hero"},
        {"knife_g3", "hero"}, {"knife_g4", "hero"}, {"knife_g5", "hero"}, {"knife_g6", "hero"},
        {"knife_g7", "hero"}, {"knife_g8", "hero"},
        // ment1 (58)
        {"m_s0", "ment1"}, {"m_s1", "ment1"}, {"m_s2", "ment1"}, {"m_ss1", "ment1"}, {"m_g1", "ment1"},
        {"m_g2", "ment1"}, {"m_g3", "ment1"}, {"m_g4", "ment1"}, {"m_g5", "ment1"}, {"m_g6", "ment1"},
        {"m_g7", "ment1"}, {"m_g8", "ment1"}, {"m_g9", "ment1"}, {"m_g10", "ment1"}, {"m_g11", "ment1"},
        {"m_g12", "ment1"}, {"m_gu1", "ment1"}, {"m_gu2", "ment1"}, {"m_j1", "ment1"}, {"m_j2", "ment1"},
        {"m_j3", "ment1"}, {"m_kc1", "ment1"}, {"m_kc2", "ment1"}, {"m_kcj1", "ment1"}, {"m_f1", "ment1"},
        {"m_b1", "ment1"}, {"m_b2", "ment1"}, {"m_b3", "ment1"}, {"m_b4", "ment1"}, {"m2_s0", "ment1"},
        {"m2_s1", "ment1"}, {"m2_s2", "ment1"}, {"m2_ss1", "ment1"}, {"m2_g1", "ment1"}, {"m2_g2", "ment1"},
        {"m2_g3", "ment1"}, {"m2_g4", "ment1"}, {"m2_g5", "ment1"}, {"m2_g6", "ment1"}, {"m2_g7", "ment1"},
        {"m2_g8", "ment1"}, {"m2_g9", "ment1"}, {"m2_g10", "ment1"}, {"m2_g11", "ment1"}, {"m2_g12", "ment1"},
        {"m2_gu1", "ment1"}, {"m2_gu2", "ment1"}, {"m2_j1", "ment1"}, {"m2_j2", "ment1"}, {"m2_j3", "ment1"},
        {"m2_kc1", "ment1"}, {"m2_kc2", "ment1"}, {"m2_kcj1", "ment1"}, {"m2_f1", "ment1"}, {"m2_b1", "ment1"},
        {"m2_b2", "ment1"}, {"m2_b3", "ment1"}, {"m2_b4", "ment1"},
        // enimes (99)
        {"skull1", "enimes"}, {"skull2", "enimes"}, {"skull3", "enimes"}, {"skull4", "enimes"},
        {"skullb1", "enimes"}, {"skullb2", "enimes"}, {"skullb3", "enimes"}, {"skullb4", "enimes"},
        {"skullb5", "enimes"}, {"skullb6", "enimes"}, {"skullb7", "enimes"}, {"boom_skull0", "enimes"},
        {"boom_skull1", "enimes"}, {"boom_skull2", "enimes"}, {"boom_skull3", "enimes"},
        {"boom_skull4", "enimes"}, {"bat1_1", "enimes"}, {"bat1_2", "enimes"}, {"bat1_3", "enimes"},
        {"bat1_4", "enimes"}, {"bat1_5", "enimes"}, {"bat1_6", "enimes"}, {"bat1_d1", "enimes"},
        {"bat1_d2", "enimes"}, {"bat1_d3", "enimes"}, {"bat1_d4", "enimes"}, {"bat1_b1", "enimes"},
        {"bat1_b2", "enimes"}, {"bat1_b3", "enimes"}, {"frog1_b1", "enimes"}, {"frog1_b2", "enimes"},
        {"frog1_b3", "enimes"}, {"frog1_g1", "enimes"}, {"frog1_g2", "enimes"}, {"frog1_g3", "enimes"},
        {"frog1_g4", "enimes"}, {"frog1_d1", "enimes"}, {"frog1_d2", "enimes"}, {"frog1_d3", "enimes"},
        {"frog1_d4", "enimes"}, {"scorp1_b1", "enimes"}, {"scorp1_b2", "enimes"}, {"scorp1_b3", "enimes"},
        {"scorp1_1", "enimes"}, {"scorp1_2", "enimes"}, {"scorp1_3", "enimes"}, {"scorp1_d1", "enimes"},
        {"scorp1_d2", "enimes"}, {"scorp1_d3", "enimes"}, {"scorp1_d4", "enimes"}, {"scorp1_d5", "enimes"},
        {"scorp1_a1", "enimes"}, {"scorp1_a2", "enimes"}, {"scorp1_a3", "enimes"}, {"scorp2_b1", "enimes"},
        {"scorp2_b2", "enimes"}, {"scorp2_b3", "enimes"}, {"scorp2_1", "enimes"}, {"scorp2_2", "enimes"},
        {"scorp2_3", "enimes"}, {"scorp2_d1", "enimes"}, {"scorp2_d2", "enimes"}, {"scorp2_d3", "enimes"},
        {"scorp2_d4", "enimes"}, {"scorp2_d5", "enimes"}, {"scorp2_a1", "enimes"}, {"scorp2_a2", "enimes"},
        {"scorp2_a3", "enimes"}, {"skeleton1", "enimes"}, {"skeleton2", "enimes"}, {"skeleton3", "enimes"},
        {"skeleton4", "enimes"}, {"skeletonb1", "enimes"}, {"skeletonb2", "enimes"}, {"skeletonb3", "enimes"},
        {"skeletond1", "enimes"}, {"skeletond2", "enimes"}, {"skeletond3", "enimes"}, {"skeletond4", "enimes"},
        {"skeletona1", "enimes"}, {"skeletona2", "enimes"}, {"skeletona3", "enimes"}, {"skeletona4", "enimes"},
        {"skeletona5", "enimes"}, {"bone_g1", "enimes"}, {"bone_g2", "enimes"}, {"bone_g3", "enimes"},
        {"bone_g4", "enimes"}, {"bone_g5", "enimes"}, {"bone_g6", "enimes"}, {"bone_g7", "enimes"},
        {"ghost1", "enimes"}, {"ghost2", "enimes"}, {"ghost3", "enimes"}, {"ghostb1", "enimes"},
        {"ghostb2", "enimes"}, {"ghostd1", "enimes"}, {"ghostd2", "enimes"}, {"ghostd3", "enimes"},
        // items (50)
        {"key1", "items"}, {"key2", "items"}, {"key3", "items"}, {"key4", "items"}, {"key5", "items"},
        {"key6", "items"}, {"helmet1", "items"}, {"helmet2", "items"}, {"helmet3", "items"},
        {"helmet4", "items"}, {"helmet5", "items"}, {"helmet6", "items"}, {"boots", "items"},
        {"poison1", "items"}, {"poison2", "items"}, {"knife", "items"}, {"brother", "items"},
        {"brother1", "items"}, {"brother2", "items"}, {"brother3", "items"}, {"brother4", "items"},
        {"brother5", "items"}, {"brother6", "items"}, {"brother7", "items"}, {"brother8", "items"},
        {"klever1", "items"}, {"klever2", "items"}, {"klever3", "items"}, {"klever4", "items"},
        {"klever5", "items"}, {"armor1", "items"}, {"armor2", "items"}, {"armor3", "items"}, {"armor4", "items"},
        {"armor5", "items"}, {"armor6", "items"}, {"armor7", "items"}, {"boots1", "items"}, {"boots2", "items"},
        {"boots3", "items"}, {"boots4", "items"}, {"boots5", "items"}, {"boots6", "items"}, {"coin1", "items"},
        {"coin2", "items"}, {"coin3", "items"}, {"coin4", "items"}, {"coin5", "items"}, {"coin6", "items"},
        {"coin7", "items"},
        // objects (48)
        {"sprinkle1", "objects"}, {"sprinkle2", "objects"}, {"sprinkle3", "objects"}, {"sprinkle4", "objects"},
        {"sprinkle5", "objects"}, {"sprinkle6", "objects"}, {"sprinkle7", "objects"}, {"sprinkle8", "objects"},
        {"sprinkle9", "objects"}, {"sprinkle10", "objects"}, {"sprinkle11", "objects"}, {"broke_t1_", "objects"},
        {"broke_t1_1", "objects"}, {"broke_t1_2", "objects"}, {"broke_t2_", "objects"},
        {"broke_t2_1", "objects"}, {"broke_t2_2", "objects"}, {"broke_t3_", "objects"},
        {"broke_t3_1", "objects"}, {"broke_t3_2", "objects"}, {"broke_t4_", "objects"},
        {"broke_t4_1", "objects"}, {"broke_t4_2", "objects"}, {"broke_t5_", "objects"},
        {"broke_t5_1", "objects"}, {"broke_t5_2", "objects"}, {"wfbase", "objects"}, {"wfbase1", "objects"},
        {"wfbase2", "objects"}, {"wfbase3", "objects"}, {"wfbase4", "objects"}, {"wfe1", "objects"},
        {"wfe2", "objects"}, {"wfe3", "objects"}, {"wfe4", "objects"}, {"wfe2_1", "objects"},
        {"wfe2_2", "objects"}, {"wfe2_3", "objects"}, {"wfe2_4", "objects"}, {"weight", "objects"},
        {"weight1", "objects"}, {"weight2", "objects"}, {"weight3", "objects"}, {"weight4", "objects"},
        {"chain", "objects"}, {"bullet", "objects"}, {"bullet1", "objects"}, {"black", "objects"},
        // smoke (13)
        {"sm1_1", "smoke"}, {"sm1_2", "smoke"}, {"sm1_3", "smoke"}, {"sm1_4", "smoke"}, {"sm1_5", "smoke"},
        {"sm1_6", "smoke"}, {"flow1", "smoke"}, {"flow2", "smoke"}, {"flow3", "smoke"}, {"flow4", "smoke"},
        {"flow5", "smoke"}, {"flow6", "smoke"}, {"flow7", "smoke"},
        // doors (9)
        {"PristonDoorOpen", "doors"}, {"PristonDoorClose", "doors"}, {"lock", "doors"}, {"SkullDoor1", "doors"},
        {"SkullDoor2", "doors"}, {"SkullDoor3", "doors"}, {"SkullDoor4", "doors"}, {"levdoor1", "doors"},
        {"levdoor5", "doors"},
        // iface (5)
        {"levdoor_b1", "iface"}, {"levdoor_b2", "iface"}, {"levdoor_b3", "iface"}, {"levdoor_b4", "iface"},
        {"levdoor_b5", "iface"},
    };
    // clang-format on
    for (const auto& [name, group] : table) spriteGroups[name] = group;
}

// Tries one line at full size, then wrapped text at scales falling by 0.05 until it fits or the
// next step would go below kMinTextScale. At that floor the text may still be larger than the box.
void Utils::fitLabel(LabelBMFont* label, Size box) {
    if (!label || box.width <= 0 || box.height <= 0) return;
    // A text that fits on one line stays one line, as wide as it is.
    label->setWidth(0);
    // The label may carry a smaller scale from an earlier fit; the early return below must leave
    // it at full size.
    label->setScale(1.f);
    if (label->getContentSize().width <= box.width && label->getContentSize().height <= box.height) return;
    for (float s = 1.f;; s -= 0.05f) {
        // The wrap width is in unscaled units, so it grows as the scale falls: a box 100 wide at
        // scale 0.8 wraps at 125, which is drawn 100 wide.
        label->setWidth(box.width / s);
        label->setScale(s);
        const Size c = label->getContentSize();
        // The content size leaves the scale out, hence the products. The half unit of slack keeps
        // rounding from refusing a text that just fits.
        if ((c.width * s <= box.width + 0.5f && c.height * s <= box.height + 0.5f) || s - 0.05f < kMinTextScale) return;
    }
}
// The sum is held between 0 and kBalanceCeiling: 999999990 plus 20 gives 999999999. A shortfall
// ends at 0 and not as a debt, so a caller that spends must compare price and balance first.
int Utils::addToBalance(int balance, int n) { return eng::saturatingAdd(balance, n, 0, tuning::kBalanceCeiling); }

// s and t are the weights of b and c, scaled by twice the triangle's area so that nothing is
// divided. For a (0,0), b (4,0), c (0,4) and p (1,1), s and t are 4 and area is 16: inside. A
// point on an edge is outside: (2,2) gives 8 + 8, not below 16. The corners must run
// counter-clockwise with y upwards; in the other order no point passes.
bool Utils::pointInTriangle(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b, eng::Vec2 c) {
    float s = a.y * c.x - a.x * c.y + (c.y - a.y) * p.x + (a.x - c.x) * p.y;
    if (s <= 0) return false;
    float t = a.x * b.y - a.y * b.x + (a.y - b.y) * p.x + (b.x - a.x) * p.y;
    if (t <= 0) return false;
    float area = -b.y * c.x + a.y * (c.x - b.x) + a.x * (b.y - c.y) + b.x * c.y;
    return s + t < area;
}

// Points exactly on the room's borders count as inside.
bool Utils::isInShownRoom(eng::Vec2 p) {
    const Utils* u = sharedUtils();
    return p.x >= u->roomLeft && p.x <= u->roomRight && p.y >= u->roomBottom && p.y <= u->roomTop;
}

bool Utils::isLiveAt(eng::Vec2 p) { return !sharedUtils()->isFrozen && isInShownRoom(p); }

// ---- sprite atlases ----

SpriteBatchNode* Utils::addSprite(const std::string& name) {
    std::string frame = name + ".png";
    // A cached frame is taken as proof that its atlas is loaded, so the batch is only looked up.
    // One atlas serves many names: "key1" loads the items atlas, and "coin1" from the same group
    // then needs no second load.
    if (SpriteFrameCache::instance().getSpriteFrameByName(frame)) return getBatchBySpriteName(frame);
    auto it = spriteGroups.find(name);
    if (it == spriteGroups.end() || it->second.empty()) {
        ENG_CHECK(!"sprite name in the atlas table");
        return nullptr;
    }
    const std::string picture = "batch/" + it->second + ".png";
    const std::string frames = "batch/" + it->second + ".plist";
    ENG_LOGI("Probe creating batch:%s", picture.c_str());
    SpriteBatchNode* batch = SpriteBatchNode::create(picture, 29);
    if (!batch) return nullptr;  // the loader has said why
    // The frames get the batch's own texture, so that sprites made from them can be drawn as
    // children of that batch.
    SpriteFrameCache::instance().addSpriteFramesWithFile(frames, batch->getTexture());
    makeMap2(batch, frames);
    return batch;
}

// Looks up and never loads. The name is the full frame name with ".png", as the plist spells it.
// The pointer is borrowed: frameBatches holds the batch, and purgeMem empties that map.
SpriteBatchNode* Utils::getBatchBySpriteName(const std::string& frameName) {
    auto it = frameBatches.find(frameName);
    return it == frameBatches.end() ? nullptr : it->second.get();
}

// The batch joins the layer only while it has no parent, so the first layer and z given win and a
// later call with others changes neither.
SpriteBatchNode* Utils::loadAtlas(const std::string& name, Node* layer, int z) {
    SpriteBatchNode* batch = sharedUtils()->addSprite(name);
    if (batch && !batch->getParent() && layer) layer->addChild(batch, z);
    return batch;
}

bool Utils::joinAtlasBatch(Node* actor, const std::string& frameName, Node* layer, int z) {
    return joinAtlasBatch(actor, frameName, layer, z, actor->getLocalZOrder());
}

// Works only once the atlas is loaded, for instance by loadAtlas; otherwise it returns false with
// nothing changed, and the caller must place the actor itself. z orders the batch within the
// layer, actorZ the actor within the batch.
bool Utils::joinAtlasBatch(Node* actor, const std::string& frameName, Node* layer, int z, int actorZ) {
    SpriteBatchNode* batch = sharedUtils()->getBatchBySpriteName(frameName);
    if (!batch) return false;
    batch->addChild(actor, actorZ);
    if (!batch->getParent() && layer) layer->addChild(batch, z);
    return true;
}

namespace {
// Formats pattern for each number from first to last, both included, with args ahead of the
// number: "%s%d.png" with base "skull" gives skull1.png, skull2.png and so on. The conversions
// must match the arguments in type and order. Frames not in the cache are skipped, so the atlas
// has to be loaded first, and the animation can come out short or empty.
template <class... Args>
Animation* numberedFrames(const char* pattern, int first, int last, double delay, Args... args) {
    std::vector<SpriteFrame*> list;
    char name[128];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, pattern, args..., i);
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return Animation::create(list, delay);
}
}  // namespace

Animation* Utils::frameAnimation(const char* pattern, int first, int last, double delay) {
    return numberedFrames(pattern, first, last, delay);
}

Animation* Utils::frameAnimation(const char* pattern, const std::string& base, int first, int last, double delay) {
    return numberedFrames(pattern, first, last, delay, base.c_str());
}

// Takes full frame names, extension included, in playing order; a name listed twice shows its
// frame twice, and one not in the cache is left out.
Animation* Utils::frameAnimation(const std::vector<std::string>& names, double delay) {
    std::vector<SpriteFrame*> list;
    for (const std::string& n : names)
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(n)) list.push_back(f);
    return Animation::create(list, delay);
}

Animation* Utils::noneIfEmpty(Animation* a) { return a && a->getFrames().empty() ? nullptr : a; }

// addSprite is called only to get the frame into the cache before the sprite is made from it.
Sprite* Utils::getSprite(const std::string& name) {
    addSprite(name);
    return Sprite::createWithSpriteFrameName(name + ".png");
}

// The keys of the plist's "frames" dictionary are the frame names. Each is mapped to the batch,
// and a name already known passes to the newer batch; an unreadable file adds nothing.
void Utils::makeMap2(SpriteBatchNode* batch, const std::string& framesFile) {
    auto list = readPropertyList(framesFile);
    if (!list) return;
    const PlistValue& frames = (*list)["frames"];
    if (!frames.isDict()) return;
    for (const auto& [key, value] : frames.asDict()) frameBatches[key] = batch;
}

// ---- navigation ----

void Utils::purgeMem() {
    // This map and the sprite frame cache must be emptied together. With the frames kept and the
    // map empty, addSprite would find the frame, look up no batch and return null instead of
    // loading the atlas again.
    frameBatches.clear();
    NotificationCenter::instance().removeAll();
    FontCache::instance().removeAll();
    AnimationCache::instance().removeAll();
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
    SettingsStore::instance().close();
    Director::instance().purgeCachedData();  // shaders and whatever else the engine caches
}

namespace {
void replaceWith(Scene* scene) {
    if (!scene) {
        ENG_LOGE("the next scene could not be built; staying where we are");
        return;
    }
    Director::instance().replaceScene(scene);
}
}  // namespace

// The purge must come before the scene is built: building fills the caches and may register
// observers, which a later purge would throw away. The other goTo functions keep the same order.
void Utils::goToIntro() {
    purgeMem();
    replaceWith(Intro::scene());
}
void Utils::goToLevMap() {
    purgeMem();
    replaceWith(LevMap::scene());
}
void Utils::goShop() {
    purgeMem();
    replaceWith(Shop::scene());
}
void Utils::goToOptions() {
    purgeMem();
    replaceWith(TAOptions::scene());
}
void Utils::goToFinish() {
    purgeMem();
    replaceWith(Finish::scene());
}
void Utils::goToLevel(const std::string& file) {
    ENG_LOGI("starting level %s", file.c_str());
    purgeMem();
    // Set before the scene is built, so that code running inside GameLayer::scene() already finds
    // the new name.
    levelFile = file;
    replaceWith(GameLayer::scene());
}

// Starts a reading that takeLevelAhead later collects. One is held at a time: the same file under
// the same root is not read again, while another file or root replaces the one held.
void Utils::readLevelAhead(const std::string& file) {
    // A run that ends while the worker reads waits for it before the files go.
    static const bool waitedAtExit = [] { return std::atexit([] { sharedUtils()->levelAhead.reset(); }) == 0; }();
    (void)waitedAtExit;
    const std::string& root = Files::instance().getRoot();
    // levelAhead is tested too, because the file name and the root stay behind after
    // takeLevelAhead has emptied it.
    if (levelAhead && levelAheadFile == file && levelAheadRoot == root) return;
    levelAhead = GameLayer::readAhead(file);
    levelAheadFile = file;
    levelAheadRoot = root;
}

// Hands the reading over once: it is moved out whether it fits or not, so an unfit one is dropped
// and a second call gets null. The caller must be ready for null.
std::unique_ptr<TmxMapAhead> Utils::takeLevelAhead(const std::string& file) {
    std::unique_ptr<TmxMapAhead> ahead = std::move(levelAhead);
    // Read for another level, or from another game data folder (a mod's, a test's).
    if (ahead && (levelAheadFile != file || levelAheadRoot != Files::instance().getRoot())) ahead.reset();
    return ahead;
}

// ---- sound ----

namespace {
const char* const kMusic[] = {"Mfx/game1.ogg", "Mfx/intro1.ogg"};
// Bare names: preloadSounds and effect() both add the folder and ".ogg". A sound played through
// effect() but not listed here would not be preloaded.
const char* const kEffects[] = {"coin_echo", "diamond", "door",  "kick",  "lock", "oops",
                                "sprinkle",  "wafall",  "coin1", "coin2", "jump", "hit",
                                "sfall",     "godoor",  "brick", "boom",  "click"};
void effect(const char* name) {
    std::string path = std::string("Mfx/") + name + ".ogg";
    AudioEngine::instance().playEffect(path, false);
}
}  // namespace

// Only the volumes are applied; the isMusic and isSound flags are not asked. The volume setters
// below store volume and flag together, so off goes with volume 0.
void Utils::initSoundVol() {
    TAGameData* data = TAGameData::sharedGameData();
    AudioEngine::instance().setBackgroundMusicVolume(data->getMusicVolume());
    AudioEngine::instance().setEffectsVolume(data->getSoundVolume());
}

void Utils::preloadSounds() {
    for (const char* m : kMusic) AudioEngine::instance().preloadBackgroundMusic(m);
    for (const char* e : kEffects) AudioEngine::instance().preloadEffect(std::string("Mfx/") + e + ".ogg");
}

void Utils::playGameMusic() { AudioEngine::instance().playBackgroundMusic("Mfx/game1.ogg", true); }
// With keep set, whatever music is playing goes on, even the game's tune; otherwise the intro tune
// is started.
void Utils::playIntroMusic(bool keep) {
    if (keep && AudioEngine::instance().isBackgroundMusicPlaying()) return;
    AudioEngine::instance().playBackgroundMusic("Mfx/intro1.ogg", true);
}
void Utils::pauseMusic() { AudioEngine::instance().pauseBackgroundMusic(); }
void Utils::resumeMusic() { AudioEngine::instance().resumeBackgroundMusic(); }

// Applies the volume at once, then stores it with an on/off flag derived from it: 0.3 stores on, 0
// stores off. These are two separate writes unless the caller holds a OneWrite.
void Utils::setSoundVolume(float v) {
    AudioEngine::instance().setEffectsVolume(v);
    TAGameData::sharedGameData()->setSoundVolume(v);
    TAGameData::sharedGameData()->setSound(v > 0);
}
void Utils::setMusicVolume(float v) {
    AudioEngine::instance().setBackgroundMusicVolume(v);
    TAGameData::sharedGameData()->setMusicVolume(v);
    TAGameData::sharedGameData()->setMusic(v > 0);
}
// Both getters answer from the audio engine, not from the store.
float Utils::getSoundVolume() { return AudioEngine::instance().getEffectsVolume(); }
float Utils::getMusicVolume() { return AudioEngine::instance().getBackgroundMusicVolume(); }

void Utils::play_CLICK() { effect("click"); }
void Utils::play_JUMP() { effect("jump"); }
void Utils::play_OOPS_Effect() { effect("oops"); }
void Utils::play_KICK_Effect() { effect("kick"); }
void Utils::play_COIN1() { effect("coin1"); }
void Utils::play_COIN2() { effect("coin2"); }
void Utils::play_DIAMOND_Effect() { effect("diamond"); }
void Utils::play_COIN_ECHO_Effect() { effect("coin_echo"); }
void Utils::play_LOCK_Effect() { effect("lock"); }
void Utils::play_DOOR_Effect() { effect("door"); }
void Utils::play_GODOOR() { effect("godoor"); }
void Utils::play_HIT() { effect("hit"); }
void Utils::play_SFALL() { effect("sfall"); }
void Utils::play_SPRINKLE_Effect() { effect("sprinkle"); }
void Utils::play_WAFALL_Effect() { effect("wafall"); }
void Utils::play_BRICK() { effect("brick"); }
void Utils::play_EXPLOSION() { effect("boom"); }

// Only passes the wish to the host. With no host set, or one that lacks the method, it returns and
// the game runs on, so callers must not count on it to end the program.
void Utils::exitGame() { TAViewBridge::sharedBridge()->exitGame(); }
void Utils::urlOpenURL(const std::string& url) { TAViewBridge::sharedBridge()->openUrl(url); }
