#pragma once
// Desktop play: the keyboard and game controllers drive the hero through the same press and
// release messages as the touch stick. A held direction stays pressed; with several held, the
// one pressed last counts, and releasing it presses the one held before instead of stopping.
//
// Bindings live in the settings file, one string per action, a comma-separated list of names:
//   keys.left  = "Left,A"      keys.right = "Right,D"   keys.up = "Up,W"   keys.down = "Down,S"
//   keys.jump  = "Space"       keys.kick  = "X,LeftCtrl"
//   pad.jump   = "A"           pad.kick   = "X,B"        pad.pause = "Start"
// The d-pad and the left stick always steer. Missing entries are written with their defaults so
// a player finds them; unknown names are logged and skipped, and an entry with no usable name
// falls back to its default (the file is left as the player wrote it).

#include <map>
#include <string>
#include <vector>

#include "shell/Messages.h"
#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class TAKeyControls : public eng::InputEnabled<eng::Layer> {
public:
    enum Action { kLeft, kRight, kUp, kDown, kJump, kKick, kPause, kActionCount };
    // How far a stick must lean to press, and back below which it releases.
    static constexpr float kStickPress = 0.5f;
    static constexpr float kStickRelease = 0.3f;

    static TAKeyControls* create();
    bool init() override;
    ~TAKeyControls() override;

    void onKey(const eng::KeyEvent& e) override;
    void onGamepad(const eng::GamepadEvent& e) override;
    void onExit() override;

    // Lets go of everything without posting, as if every key had been lifted already; held keys
    // must be pressed again. The level-door announcement does this through MSG_RESET_JOYSTICK.
    void resetControls();
    // The direction pressed now (1 right, 2 left, 3 up, 4 down, as the stick counts), 0 none.
    int getPressedDirection() const;

    // The settings keys and their defaults, and name lookups, for the options and for tests.
    static const char* settingsKey(Action a, bool pad);
    static const char* defaultBinding(Action a, bool pad);
    static eng::Key keyByName(const std::string& name);
    static eng::GamepadButton buttonByName(const std::string& name);
    // What an action is bound to now, by the same rules as play (its default when the entry
    // binds nothing); nothing is written.
    static std::vector<eng::Key> keysOf(Action a);
    static std::vector<eng::GamepadButton> buttonsOf(Action a);
    // The menus follow the same bindings: the directions move the focus, Enter and the jump keys
    // press, Backspace is back; on a pad A and the jump buttons press, B is back (the d-pad and
    // the left stick always move).
    static void bindMenus();
    // Writes each binding the settings lack with its default, so that the file shows the player
    // every binding there is to change; true when it saved. A level's intro does it, and the HUD
    // as it starts.
    static bool storeMissingBindings();
    // The first key of an action as the player reads it ("Space", "X"), for hints.
    static std::string keyName(Action a);
    // What the keys do, from the bindings, in the language asked: one line for the keyboard and
    // one for a pad.
    static std::string keysHint(int language);
    static std::string padHint(int language);

private:
    void onResetMessage(eng::Ref*);
    void loadBindings();
    // A source (a key, a pad button, a stick half) holding or letting go of a direction.
    void hold(int direction, long source, bool down);
    void releaseSourcesOf(int pad);

    std::map<eng::Key, std::vector<Action>> keyActions;
    std::map<eng::GamepadButton, std::vector<Action>> padActions;
    // Directions in the order they were pressed, last is in force; each with what holds it.
    struct Held {
        int direction;
        std::vector<long> sources;
    };
    std::vector<Held> held;
    std::map<int, int> stickX, stickY;  // pad -> direction its left stick holds on that axis
};
