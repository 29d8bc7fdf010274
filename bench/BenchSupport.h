#pragma once
// What the game benchmarks share: heap allocations counted on the frame thread, a throw-away
// settings folder, medians, resident memory, and the hero put down in a level's busiest room.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class GameLayer;

namespace bench {

// Calls of operator new on this thread since the program started.
size_t allocations();

// A fresh folder for the settings file of this run, removed at exit.
void useTemporarySettings();

// Sound through a back end that plays nothing and records nothing.
void useSilentAudio();

// Points the engine at the built resource root ($TUMBLEKIN_ASSETS or the build's). False if absent.
bool useAssets();

double median(std::vector<double> v);
// The p-th fraction (0..1) of the sorted values.
double quantile(std::vector<double> v, double p);

// VmRSS of this process in kB.
long residentKb();

// The six levels, in the order they are played.
const std::vector<std::string>& levels();

// The running scene's game layer, or null.
GameLayer* gameLayer();

// A room of the level (level coordinates) and the actors that do their frame work in it.
struct Room {
    float left = 0, right = 0, bottom = 0, top = 0;
    int actors = 0;
};
Room busiestRoom(GameLayer* game);

// Starts `file` and steps through its intro until the hero plays. False if the level did not start.
bool startLevel(const std::string& file, const std::function<void()>& step);

// Puts the hero on a floor of `room` (immortal, so nothing ends the run), moves the camera
// there and wakes the room, as a skull door does. False when the room has no floor to stand on.
bool enterRoom(GameLayer* game, const Room& room);

// True while the hero is still in `room`.
bool inRoom(GameLayer* game, const Room& room);

}  // namespace bench
