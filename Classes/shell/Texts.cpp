/*
 * Holds the texts as flat arrays private to this unit and publishes each as a Table, a view of
 * pointer and length. text() turns a pair number and a language into a string and checks the
 * bounds. Pair numbers follow from position alone, so a new pair belongs at the end of its array:
 * one put in the middle shifts the numbers of those after it.
 */
#include "shell/Texts.h"

namespace Texts {

namespace {
const char* const kIntro[] = {
    "Start", "Играть", "Options", "Настройки", "Levels", "Уровни", "Shop", "Магазин", "Scores", "Очки",
};
// clang-format off
const char* const kShop[] = {
    "Coins:", "Монет:",
    "Cost", "Цена",
    "Helmet", "Шлем",
    "With this helmet, you can not fear that comes from the top. It will protect against stones, drops and falls. "
    "Designed for 40 hits",
    "С этим шлемом можно не бояться того, что падает сверху. Он защитит от камней, капель и водопадов. Рассчитан на 40 "
    "попаданий",
    "Gold armor", "Золотая кольчуга",
    "Chain armor protects against the attack of monsters, waterfalls and fire. Designed for 150 blows",
    "Кольчуга защищает от атаки монстров, водопадов и огня. Рассчитана на 150 ударов",
    "Outrunners", "Скороходы",
    "Accelerate the steps of the hero, with these boots, you'll be able to run. Designed for 10000 steps",
    "Ускоряют шаги героя, с этими ботинками вы сможете бегать. Рассчитаны на 10000 шагов",
    "Titanium dirk", "Титановый кортик",
    "Kill monsters in the distance. With this dirk you need not be afraid of monsters. Designed for 40 throws",
    "Убивает монстров на расстоянии. С этим кортиком можно не бояться монстров. Рассчитан на 40 метаний",
    "Immortality", "Бессмертие",
    "With this artifact you can harm no one. Valid only for one level of the game",
    "С этим артефактом вам никто не сможет навредить. Действует только на протяжении одного уровня игры",
    "Buy it", "Купить",
    "You have already bought this item", "Вы уже купили этот товар",
    "Item purchased", "Предмет куплен",
    "You do not have enough coins to purchase that item", "У вас не хватает монет для покупки этого предмета",
};
// clang-format on
const char* const kFinish[] = {"You won !", "Вы победили !", "Scores", "Очки", "Play again", "Играть сначала"};
const char* const kLevMap[] = {"CLICK ON THE DOOR", "НАЖМИТЕ НА ДВЕРЬ"};
// clang-format off
const char* const kMainHUD[] = {
    "Resume", "В игру", "Exit", "Выход", "Sound: on", "Звук: вкл", "Sound: off", "Звук: выкл",
    "Music: on", "Музыка: вкл", "Music: off", "Музыка: выкл", "Score:", "Очков:", "Coins:", "Монет:",
};
// clang-format on
// clang-format off
const char* const kGameLayer[] = {
    "Replay", "Играть", "Exit", "Выход", "Game over", "Конец игры", "WARNING !", "ВНИМАНИЕ !",
    "Find the level door\nThe level door opened", "Найди эту дверь\nДверь для перехода открыта",
};
// clang-format on
// clang-format off
const char* const kOptions[] = {
    "Sound", "Звуки", "OFF", "ВЫКЛ.", "Music", "Музыка", "Buttons", "Кнопки", "Left", "Слева", "Right", "Справа",
    "Language", "Язык",
};
// clang-format on
const char* const kUntranslated[] = {"English", "Русский"};
// clang-format off
const char* const kExitQuestion[] = {
    "Do you want to exit the game?", "Вы хотите выйти из игры?", "No", "Нет", "Yes", "Да",
};
const char* const kScores[] = {
    "Scores", "Очки",
    "Level", "Уровень",
    "Best", "Рекорд",
    "Date", "Дата",
    "No level finished yet", "Пока ни один уровень не пройден",
    "Close", "Закрыть",
    "Esc, Backspace, B or a tap outside closes it", "Закрыть: Esc, Backspace, B или нажатие вне окна",
};
// The entries with % are printf formats. A translation must keep the same conversions in the same
// order, three %s for the keys and one %d for the reward, so that one argument list serves both
// languages.
const char* const kHints[] = {
    "Walk and climb: %s   Jump: %s   Kick: %s   Pause: Esc",
    "Ходить и лазить: %s   Прыжок: %s   Удар: %s   Пауза: Esc",
    "arrows", "стрелки",
    "Pad: stick or d-pad, A jumps, X kicks, Start pauses",
    "Пульт: стик или крестовина, A прыжок, X удар, Start пауза",
    "Visit our page", "Посетите нас",
    "+%d coins", "+%d монет",
};
// clang-format on
}  // namespace

// Each span takes its length from the array, so a new pair needs no count changed here. The arrays
// live as long as the program, which keeps the views valid.
const Table Intro{kIntro};
const Table Shop{kShop};
const Table Finish{kFinish};
const Table LevMap{kLevMap};
const Table MainHUD{kMainHUD};
const Table GameLayer{kGameLayer};
const Table Options{kOptions};
const Table Untranslated{kUntranslated};
const Table ExitQuestion{kExitQuestion};
const Table Scores{kScores};
const Table Hints{kHints};
// Holds copies of the views above and so stands after them. The bound 11 is repeated in the
// header: a new table needs both raised, and a missing entry would be an empty Table, not an
// error.
const Table All[11] = {Intro,   Shop,         Finish,       LevMap, MainHUD, GameLayer,
                       Options, Untranslated, ExitQuestion, Scores, Hints};

// Language 1 picks the Russian entry, any other value the English one. In Intro, pair 1 in
// language 1 is index 3, "Настройки"; pair 5 starts at index 10, past the ten entries, and gives
// the empty text.
const char* text(Table table, int k, int language) {
    size_t index = size_t(2 * k + (language == 1 ? 1 : 0));
    return k >= 0 && index < table.size() ? table[index] : "";
}

}  // namespace Texts
