#pragma once
// The texts the game draws from its own code, in English and Russian. Each scene has its own
// table; pair k sits at entries 2k (English) and 2k + 1 (Russian).

#include <cstddef>
#include <span>

namespace Texts {

using Table = std::span<const char* const>;

extern const Table Intro;
extern const Table Shop;
extern const Table Finish;
extern const Table LevMap;
extern const Table MainHUD;
extern const Table GameLayer;
extern const Table Options;

// Texts shown in one form only: the language names, each in its own language.
extern const Table Untranslated;
// The main menu's question before leaving: the question, "No", "Yes".
extern const Table ExitQuestion;
// The scores screen: title, the three column heads, the empty board, its button, how to close it.
extern const Table Scores;
// The keys' hint (a format of the move, jump and kick keys) and the word for the arrow keys, the
// pad's hint, the social button's two lines (the second a format of the reward).
extern const Table Hints;

// Entry 2k + language; an empty text (never a crash) for a pair the table does not have.
const char* text(Table table, int k, int language);

// Every table, for checks that the fonts carry every glyph.
extern const Table All[11];

}  // namespace Texts
