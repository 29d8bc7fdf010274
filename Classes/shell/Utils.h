#pragma once
// The game's shared run-time state and services: room bounds, the level being played, the
// coin cache, language and control side, the sprite-atlas registry, sound, and every scene
// change (which always empties the engine's caches and the message bus first).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/ScreenLayout.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/TmxMapAhead.h"

namespace eng {
class LabelBMFont;
class Animation;
class SpriteBatchNode;
class Sprite;
}  // namespace eng

class Utils {
public:
    static Utils* sharedUtils();

    // --- sprite atlases ---
    // Frame file name -> batch. Held until the next scene change, so an atlas loaded by an actor
    // that then fails to build is not freed while the registry still names it.
    std::map<std::string, eng::RefPtr<eng::SpriteBatchNode>> frameBatches;
    std::map<std::string, std::string> spriteGroups;  // sprite name -> atlas group
    void makeMap1();
    void makeHT();
    eng::SpriteBatchNode* addSprite(const std::string& name);
    eng::SpriteBatchNode* getBatchBySpriteName(const std::string& frameName);
    eng::Sprite* getSprite(const std::string& name);
    void makeMap2(eng::SpriteBatchNode* batch, const std::string& framesFile);
    // Loads the atlas holding `name` and puts its batch in `layer` at `z` at once: a batch left
    // without a parent (say the picture then turns out missing) would go at the end of the frame
    // while the registry still points at it.
    static eng::SpriteBatchNode* loadAtlas(const std::string& name, eng::Node* layer, int z);
    // Puts `actor` in the batch of the atlas that holds `frameName` (at `actorZ` in the batch, or
    // at its own z-order) and the batch in `layer` at `z` if it has none yet. False, and nothing
    // done, when no atlas loaded holds the frame.
    static bool joinAtlasBatch(eng::Node* actor, const std::string& frameName, eng::Node* layer, int z);
    static bool joinAtlasBatch(eng::Node* actor, const std::string& frameName, eng::Node* layer, int z, int actorZ);
    // An animation of the frames `pattern` % first..last (one %d) that the atlases hold; a frame
    // they lack is skipped. The second form fills the pattern's %s, before its %d, with `base`.
    static eng::Animation* frameAnimation(const char* pattern, int first, int last, double delay);
    static eng::Animation* frameAnimation(const char* pattern, const std::string& base, int first, int last,
                                          double delay);
    // The same from a list of frame names, in its order.
    static eng::Animation* frameAnimation(const std::vector<std::string>& names, double delay);
    // `a`, or none when the atlases held none of its frames (a drop or a stone then plays nothing).
    static eng::Animation* noneIfEmpty(eng::Animation* a);
    // Strictly inside a counter-clockwise triangle (y up); edges and clockwise triangles: false.
    static bool pointInTriangle(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b, eng::Vec2 c);
    // Leaves a label that fits its box on one line; else wraps it to the box and, while it is
    // still too tall or a word too wide for it,
    // shrinks it (to kMinTextScale at the least): a text stays inside its box in any language.
    static constexpr float kMinTextScale = 0.6f;
    static void fitLabel(eng::LabelBMFont* label, eng::Size box);
    // A balance or score with `n` added, held from 0 to tuning::kBalanceCeiling.
    static int addToBalance(int balance, int n);

    // --- shared state ---
    int language = 0;
    std::string levelBrief[2];
    std::string levelTitle[2];
    eng::Color3B levelColor{0, 0, 0};
    float roomLeft = 0, roomRight = 0, roomBottom = 0, roomTop = 0;
    // True when `p` lies in the room the camera shows, edges included.
    static bool isInShownRoom(eng::Vec2 p);
    // In the shown room while the world is not frozen: where an actor does its per-frame work.
    static bool isLiveAt(eng::Vec2 p);
    float designWidth = screen::kDesignWidth, designHeight = screen::kDesignHeight;
    float roomWidth = screen::kRoomWidth, roomHeight = screen::kRoomHeight;
    bool isFrozen = false;
    eng::Node* activeDoor = nullptr;  // not owned
    std::string levelFile;
    std::string finishedLevelFile;
    int brothersFound = 0;
    int coins = 0;
    bool isLeft = true;
    bool signInRequested = false;
    // The host has a keyboard (desktop, browser): the first room of the first level and the pause
    // menu name the keys. A phone's host leaves it off.
    bool hasKeyboard = false;
    bool keysHintShown = false;  // once a run
    bool isImmortal = false;

    // --- navigation ---
    void goToIntro();
    void goToLevMap();
    void goShop();
    void goToOptions();
    void goToFinish();
    void goToLevel(const std::string& file);
    // The map of a level about to start, read ahead while the main menu, a level door's walk or
    // the game-over screen shows, so that the level's first frame only builds it; the level takes
    // it when it is the one asked for.
    void readLevelAhead(const std::string& file);
    // What was read ahead for that level; nothing (and what was read for another goes) else.
    std::unique_ptr<eng::TmxMapAhead> takeLevelAhead(const std::string& file);
    void purgeMem();
    void exitGame();
    void urlOpenURL(const std::string& url);

    // --- sound ---
    void initSoundVol();
    void preloadSounds();
    void playGameMusic();
    void playIntroMusic(bool keep);
    void pauseMusic();
    void resumeMusic();
    void setSoundVolume(float v);
    void setMusicVolume(float v);
    float getSoundVolume();
    float getMusicVolume();
    void play_CLICK();
    void play_JUMP();
    void play_OOPS_Effect();
    void play_KICK_Effect();
    void play_COIN1();
    void play_COIN2();
    void play_DIAMOND_Effect();
    void play_COIN_ECHO_Effect();
    void play_LOCK_Effect();
    void play_DOOR_Effect();
    void play_GODOOR();
    void play_HIT();
    void play_SFALL();
    void play_SPRINKLE_Effect();
    void play_WAFALL_Effect();
    void play_BRICK();
    void play_EXPLOSION();

private:
    Utils();
    std::unique_ptr<eng::TmxMapAhead> levelAhead;
    std::string levelAheadFile, levelAheadRoot;
};
