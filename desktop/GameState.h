#pragma once
// The state a scripted run leaves behind, as JSON, for tests and tools.
#include <string>

std::string gameStateJson();
bool writeGameState(const std::string& path);
// The game class of the running scene's main layer ("GameLayer", "Intro", ...; "none").
std::string sceneName();
// True once a level's intro is over and its hero plays.
bool isPlaying();
