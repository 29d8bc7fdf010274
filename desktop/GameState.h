#pragma once
// The state a scripted run leaves behind, as JSON, for tests and tools.
#include <string>

std::string gameStateJson();
bool writeGameState(const std::string& path);
