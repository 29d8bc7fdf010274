#pragma once
// What must survive a restart: settings, coins, bought equipment and finished levels. Every
// value lives in the settings store under a fixed key; every setter writes through at once,
// except inside a OneWrite, whose values reach the disk together when it ends. The writes are
// made behind the game, so that play does not wait for the disk.

#include <string>

class TAGameData {
public:
    static TAGameData* sharedGameData();

    int getCoins();
    void setCoins(int coins);
    int getLanguage();
    void setLanguage(int language);
    float getMusicVolume();
    void setMusicVolume(float volume);
    float getSoundVolume();
    void setSoundVolume(float volume);
    bool isMusic();
    void setMusic(bool on);
    bool isSound();
    void setSound(bool on);
    bool isLeft();
    void setLeft(bool left);
    bool isKnifeEx();
    void setKnifeEx(bool waiting);
    bool isHelmetEx();
    void setHelmetEx(bool waiting);
    bool isArmorEx();
    void setArmorEx(bool waiting);
    bool isBootsEx();
    void setBootsEx(bool waiting);
    bool isImmortality();
    void setImmortality(bool waiting);
    bool isFacebook();
    void setFacebook();  // the social-page reward is taken once and for ever

    // Level progress under the level file's own name, e.g. "Lev1.tmx".
    bool getLevelGoal(const std::string& levelFile);
    void setLevelGoal(const std::string& levelFile);
    void resetLevelGoal(const std::string& levelFile);

    // Values that belong together (a purchase: the balance and the good) go to disk in one flush
    // when the outermost OneWrite ends, so a crash between them cannot keep one without the other.
    class OneWrite {
    public:
        OneWrite();
        ~OneWrite();
        OneWrite(const OneWrite&) = delete;
        OneWrite& operator=(const OneWrite&) = delete;
    };

private:
    TAGameData() = default;
};
