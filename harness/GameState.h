#pragma once
// The state a scripted run leaves behind, as JSON, for tests and tools.
#include <cstdint>
#include <string>

std::string gameStateJson();
// Once a frame: remembers each level as the hero leaves it through its door, with the brothers
// found in it, for the dump's "finished" list (the next level counts its brothers from nought).
void noteGameState();
bool writeGameState(const std::string& path);

// The resident memory of this process in kB (Linux), or 0 when it cannot be read.
uint64_t residentKb();
// The bytes the program has allocated and not freed, in kB.
uint64_t heapKb();
// Keeps (frame, resident kB, heap kB) for the dump's "memory" list: long runs report how memory
// grows.
void sampleMemory(uint64_t frame);
class GameLayer;
// The running scene's game layer, or nullptr in the menus.
GameLayer* gameLayer();
// The game class of the running scene's main layer ("GameLayer", "Intro", ...; "none").
std::string sceneName();
// True once a level's intro is over and its hero plays.
bool isPlaying();
