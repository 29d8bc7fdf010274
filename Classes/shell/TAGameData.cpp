/*
 * Reads and writes the player's saved data as typed values in one shared settings store. Getters
 * supply a default when a key is absent; setters go through the put helpers, which store the value
 * and then ask for a flush. While a OneWrite object lives, flushes are only noted, and the end of
 * the outermost one performs a single flush for all of them.
 */
#include "shell/TAGameData.h"

#include <algorithm>

#include "shell/Tuning.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {
eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

int g_oneWriteDepth = 0;
// Set when a flush was held back, so a OneWrite that covered no change writes nothing.
bool g_unflushed = false;

void flush() {
    if (g_oneWriteDepth > 0) g_unflushed = true;
    else store().flushBehind();
}

void putInt(const char* key, int v) {
    store().setInt(key, v);
    flush();
}
void putFloat(const char* key, float v) {
    store().setFloat(key, v);
    flush();
}
void putBool(const std::string& key, bool v) {
    store().setBool(key, v);
    flush();
}
}  // namespace

TAGameData::OneWrite::OneWrite() { ++g_oneWriteDepth; }

TAGameData::OneWrite::~OneWrite() {
    // With two nested objects, the inner one takes the depth from 2 to 1 and leaves the flush to
    // the outer one, which reaches 0. The values are already in the store by then, so getters see
    // them before the flush.
    if (--g_oneWriteDepth > 0 || !g_unflushed) return;
    g_unflushed = false;
    store().flushBehind();
}

TAGameData* TAGameData::sharedGameData() {
    static TAGameData* data = new TAGameData();
    return data;
}

// An out-of-range balance is corrected only in the returned value; the stored number stays until
// setCoins writes a clamped one.
int TAGameData::getCoins() {
    int coins = store().getInt("coins", 0);
    if (coins < 0) {
        ENG_LOGE("saved data: a balance of %d coins reads as 0", coins);
        return 0;
    }
    if (coins > tuning::kBalanceCeiling) {
        ENG_LOGE("saved data: a balance of %d coins reads as the ceiling, %d", coins, tuning::kBalanceCeiling);
        return tuning::kBalanceCeiling;
    }
    return coins;
}
void TAGameData::setCoins(int coins) { putInt("coins", std::clamp(coins, 0, tuning::kBalanceCeiling)); }
int TAGameData::getLanguage() { return store().getInt("lang", 0); }
void TAGameData::setLanguage(int language) { putInt("lang", language); }
float TAGameData::getMusicVolume() { return store().getFloat("MusicVolume", 0.2f); }
void TAGameData::setMusicVolume(float volume) { putFloat("MusicVolume", volume); }
float TAGameData::getSoundVolume() { return store().getFloat("SoundVolume", 0.5f); }
void TAGameData::setSoundVolume(float volume) { putFloat("SoundVolume", volume); }
bool TAGameData::isMusic() { return store().getBool("isMusic", true); }
void TAGameData::setMusic(bool on) { putBool("isMusic", on); }
bool TAGameData::isSound() { return store().getBool("isSound", true); }
void TAGameData::setSound(bool on) { putBool("isSound", on); }
bool TAGameData::isLeft() { return store().getBool("isLeft", true); }
void TAGameData::setLeft(bool left) { putBool("isLeft", left); }
// The key lacks the Ex of the method name. Keys are part of the saved data, so renaming one would
// make existing saves read as the default.
bool TAGameData::isKnifeEx() { return store().getBool("isKnife", false); }
void TAGameData::setKnifeEx(bool waiting) { putBool("isKnife", waiting); }
bool TAGameData::isHelmetEx() { return store().getBool("isHelmet", false); }
void TAGameData::setHelmetEx(bool waiting) { putBool("isHelmet", waiting); }
bool TAGameData::isArmorEx() { return store().getBool("isArmor", false); }
void TAGameData::setArmorEx(bool waiting) { putBool("isArmor", waiting); }
bool TAGameData::isBootsEx() { return store().getBool("isBoots", false); }
void TAGameData::setBootsEx(bool waiting) { putBool("isBoots", waiting); }
bool TAGameData::isImmortality() { return store().getBool("isImmortality", false); }
void TAGameData::setImmortality(bool waiting) { putBool("isImmortality", waiting); }
bool TAGameData::isFacebook() { return store().getBool("isFacebook", false); }
void TAGameData::setFacebook() { putBool("isFacebook", true); }

// The key is the whole file name: cutting long names to a fixed buffer would let two levels
// share one key.
bool TAGameData::getLevelGoal(const std::string& levelFile) { return store().getBool(levelFile, false); }
void TAGameData::setLevelGoal(const std::string& levelFile) { putBool(levelFile, true); }
// Stores false instead of removing the key; getLevelGoal reads both the same way.
void TAGameData::resetLevelGoal(const std::string& levelFile) { putBool(levelFile, false); }
