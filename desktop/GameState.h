#pragma once
// The state a scripted run leaves behind, as JSON, for tests and tools.
#include <string>

std::string gameStateJson();
// Once a frame: remembers each level as the hero leaves it through its door, with the brothers
// found in it, for the dump's "finished" list (the next level counts its brothers from nought).
void noteGameState();
bool writeGameState(const std::string& path);
