// The generated bitmap fonts: every text the game shows has its glyphs in every font, the pages
// match their descriptions, and the letters are white over a dark shadow so labels can be tinted.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses each .fnt description into a Font and its picture into a Page, then checks the two
// against each other and against the texts below. The texts are split into code points, which are
// the keys of the glyph map. The second half writes small recipes to a temporary folder, runs the
// font generator on them and reads the results with the same load and readPage. The generator
// tests thus depend on the parsing helpers at the top as much as the tests of the built fonts do.
const std::string kRoot = TUMBLEKIN_ASSET_DIR;

// Everything the game writes with its fonts, in both languages, as the screens show it.
// clang-format off
const char* const kTexts[] = {
    // Main menu, exit question
    "Start", "Играть", "Options", "Настройки", "Levels", "Уровни", "Shop", "Магазин", "Scores", "Очки",
    "Do you want to exit the game?", "No", "Yes", "Вы хотите выйти из игры?", "Нет", "Да",
    // Shop
    "Coins:", "Монет:", "Cost", "Цена", "Helmet", "Шлем",
    "With this helmet, you can not fear that comes from the top. It will protect against stones, drops and falls. Designed for 40 hits",
    "С этим шлемом можно не бояться того, что падает сверху. Он защитит от камней, капель и водопадов. Рассчитан на 40 попаданий",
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
    "Buy it", "Купить", "You have already bought this item", "Вы уже купили этот товар", "Item purchased",
    "Предмет куплен", "You do not have enough coins to purchase that item",
    "У вас не хватает монет для покупки этого предмета", "Cost:1500", "Цена:1500", "Coins: 12345",
    // Finish screen, level selection
    "You won !", "Вы победили !", "Play again", "Играть сначала", "CLICK ON THE DOOR", "НАЖМИТЕ НА ДВЕРЬ",
    "1", "2", "3", "4", "5", "6",
    // HUD, pause menu, game over, level door
    "Resume", "В игру", "Exit", "Выход", "Sound: on", "Звук: вкл", "Sound: off", "Звук: выкл", "Music: on",
    "Музыка: вкл", "Music: off", "Музыка: выкл", "Score:", "Очков:", "Replay", "Game over", "Конец игры",
    "WARNING !", "ВНИМАНИЕ !", "Find the level door\nThe level door opened", "Найди эту дверь\nДверь для перехода открыта",
    // Options
    "Sound", "Звуки", "OFF", "ВЫКЛ.", "Music", "Музыка", "Buttons", "Кнопки", "Left", "Слева", "Right", "Справа",
    "Language", "Язык", "English", "Русский", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100",
    // Scores screen, hints, the social button
    "Level", "Уровень", "Best", "Рекорд", "Date", "Дата", "No level finished yet", "Пока ни один уровень не пройден",
    "Close", "Закрыть", "Esc, Backspace, B or a tap outside closes it", "Закрыть: Esc, Backspace, B или нажатие вне окна",
    "Walk and climb: arrows   Jump: Space   Kick: X   Pause: Esc", "Ходить и лазить: стрелки   Прыжок: Space   Удар: X   Пауза: Esc",
    "Pad: stick or d-pad, A jumps, X kicks, Start pauses", "Пульт: стик или крестовина, A прыжок, X удар, Start пауза",
    "Visit our page", "Посетите нас", "+3000 coins", "+3000 монет", "2026-12-25",
    // Both alphabets whole (level titles and briefings come from the level files), digits, punctuation
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
    "0123456789", ".,:;!?-+*/=%()[]'\"&#@_<>«»—–…№",
};
// clang-format on

std::vector<uint32_t> codePoints(const std::string& s) {
    // Expects well-formed UTF-8 and does not validate it; the literals above are its input.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: below 0x80 none, below 0xe0 one, below 0xf0
        // two, otherwise three.
        int extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
        // The mask drops the length bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or
        // three following bytes. "Ш" is 0xd0 0xa8, so 0xd0 leaves 0x10, and 0x10 << 6 with 0x28
        // added gives 0x428.
        uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        // Six bits come from each following byte. The size check keeps a sequence cut off at the
        // end of the string from reading past it.
        for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3f);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// The way back from codePoints, used to show glyphs in failure messages. It writes one to three
// bytes, which reaches U+FFFF: 0x2116 becomes 0xe2 0x84 0x96.
std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) s += char(cp);
    else if (cp < 0x800) {
        s += char(0xc0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3f));
    } else {
        s += char(0xe0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3f));
        s += char(0x80 | (cp & 0x3f));
    }
    return s;
}

// load fills this by position, so the order of the members must match the order of the values
// there.
struct Char {
    int x, y, width, height, xoffset, yoffset, xadvance, page;
};

// Glyphs and kerning pairs are keyed by code point, so a repeated line overwrites the earlier one.
// The declared count then exceeds the map's size, which is how the tests notice duplicates.
struct Font {
    std::map<std::string, int> common;
    std::map<int, std::string> pages;
    std::map<uint32_t, Char> chars;
    std::map<std::pair<uint32_t, uint32_t>, int> kernings;
    // -1 means that the description had no such line; it can't equal the size of a map, so a
    // missing count fails the comparison.
    int declaredChars = -1, declaredKernings = -1;
};

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starts at the first space and so skips the word that names the kind of line. Runs of spaces
    // between pairs are allowed, and trailing ones end the loop at the search for '='.
    for (size_t i = line.find(' '); i != std::string::npos && i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i), value;
        size_t end;
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            // A quoted value runs to the next quote, spaces included. If that quote is missing,
            // end is npos, the substr takes the rest of the line and the scan stops there.
            end = line.find('"', eq + 2);
            value = line.substr(eq + 2, end - eq - 2);
            end = end == std::string::npos ? line.size() : end + 1;
        } else {
            // The last value of a line has no space after it; min turns the npos of that search
            // into the end of the line.
            end = std::min(line.find(' ', eq), line.size());
            value = line.substr(eq + 1, end - eq - 1);
        }
        out[key] = value;
        i = end;
    }
    return out;
}

::testing::AssertionResult load(const std::string& name, Font& f, const std::string& dir = kRoot + "/fonts") {
    // Adds to f without clearing it, so every caller passes a fresh Font. Lines of a kind not
    // handled below are skipped.
    std::ifstream in(dir + "/" + name + ".fnt");
    if (!in) return ::testing::AssertionFailure() << "fonts/" << name << ".fnt is missing";
    for (std::string line; std::getline(in, line);) {
        auto kv = fields(line);
        // Throws when the key is missing or its value is no number. All calls are inside the try
        // below, which turns that into a failure quoting the line.
        auto num = [&](const char* k) { return std::stoi(kv.at(k)); };
        try {
            // rfind from position 0 tests for a prefix. The space at the end matters: it keeps
            // "char " from matching "chars " and "kerning " from matching "kernings ".
            if (line.rfind("common ", 0) == 0) {
                // Every value on this line must be a number; a single textual one makes the whole
                // font unreadable.
                for (auto& [k, v] : kv) f.common[k] = std::stoi(v);
            } else if (line.rfind("page ", 0) == 0) {
                f.pages[num("id")] = kv.at("file");
            } else if (line.rfind("chars ", 0) == 0) {
                f.declaredChars = num("count");
            } else if (line.rfind("char ", 0) == 0) {
                f.chars[uint32_t(num("id"))] = {num("x"),       num("y"),       num("width"),    num("height"),
                                                num("xoffset"), num("yoffset"), num("xadvance"), num("page")};
            } else if (line.rfind("kernings ", 0) == 0) {
                f.declaredKernings = num("count");
            } else if (line.rfind("kerning ", 0) == 0) {
                f.kernings[{uint32_t(num("first")), uint32_t(num("second"))}] = num("amount");
            }
        } catch (const std::exception&) {
            return ::testing::AssertionFailure() << name << ": unreadable line: " << line;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Returns false when the file can't be opened or its pixels can't be unpacked. The format is set
// between the two steps because the buffer size depends on it, and the pixel checks below count on
// four bytes per pixel.
bool readPage(const std::string& path, Page& page) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    page.width = int(image.width);
    page.height = int(image.height);
    page.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, page.rgba.data(), 0, nullptr) != 0;
}

// size is the nominal line height, used to bound the real one; it repeats the number in the name.
const struct {
    const char* name;
    int size;
} kFonts[] = {{"f8_25sd", 25}, {"f8_50sd", 50}, {"f8_100sd", 100}};

}  // namespace

TEST(Fonts, EveryTextOfTheGameHasItsGlyphsInEveryFont) {
    for (const auto& font : kFonts) {
        Font f;
        ASSERT_TRUE(load(font.name, f));
        // Gathers all missing glyphs of a font before failing, so one run lists everything to add
        // to the character set.
        std::set<uint32_t> missing;
        // A newline splits a label into lines and is not drawn, so it needs no glyph.
        for (const char* text : kTexts)
            for (uint32_t cp : codePoints(text))
                if (cp != '\n' && !f.chars.count(cp)) missing.insert(cp);
        std::string shown;
        for (uint32_t cp : missing) shown += utf8(cp);
        EXPECT_TRUE(missing.empty()) << font.name << " lacks: " << shown;
        EXPECT_EQ(f.declaredChars, int(f.chars.size())) << font.name;
        // A space may have an empty cell, but it still has to move the pen on, or words would run
        // together. at() throws, and so fails the test, when there is no space at all.
        EXPECT_GT(f.chars.at(' ').xadvance, 0) << font.name;
    }
}

TEST(Fonts, PagesMatchTheirDescriptionAndGlyphsLieInside) {
    for (const auto& font : kFonts) {
        SCOPED_TRACE(font.name);
        Font f;
        ASSERT_TRUE(load(font.name, f));
        // About as high as its name says, with the baseline inside the line.
        EXPECT_GE(f.common["lineHeight"], font.size);
        // Allows up to 30 percent above the nominal size, in whole numbers: 25 to 32 for the
        // smallest font, 50 to 65 and 100 to 130 for the others. A value missing from the common
        // line reads as 0 and fails the lower bound.
        EXPECT_LE(f.common["lineHeight"], font.size * 13 / 10);
        EXPECT_GT(f.common["base"], 0);
        EXPECT_LT(f.common["base"], f.common["lineHeight"]);
        // The glyph checks below look at a single picture, so a font that spills over to a second
        // page must fail here first.
        ASSERT_EQ(f.common["pages"], 1);
        ASSERT_EQ(f.pages.size(), 1u);
        const std::string& file = f.pages[0];
        EXPECT_EQ(file.find('/'), std::string::npos);  // beside the .fnt, never elsewhere
        Page page;
        ASSERT_TRUE(readPage(kRoot + "/fonts/" + file, page)) << file;
        EXPECT_EQ(page.width, f.common["scaleW"]);
        EXPECT_EQ(page.height, f.common["scaleH"]);
        for (int side : {page.width, page.height}) EXPECT_EQ(side & (side - 1), 0) << side << " is not a power of two";
        for (const auto& [cp, c] : f.chars) {
            EXPECT_EQ(c.page, 0);
            // Touching the right or bottom border is allowed: a cell at x = 500 and 12 wide just
            // fits a page of 512.
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.width <= page.width && c.y + c.height <= page.height)
                << utf8(cp) << " lies outside the page";
            EXPECT_GE(c.xadvance, 0);
        }
    }
}

TEST(Fonts, KerningPairsTightenTheUsualLetters) {
    for (const auto& font : kFonts) {
        Font f;
        ASSERT_TRUE(load(font.name, f));
        EXPECT_EQ(f.declaredKernings, int(f.kernings.size())) << font.name;
        // A pair naming a character the font lacks could not take effect, and an amount of 0 would
        // change nothing, so both count as errors in the generated table.
        for (const auto& [pair, amount] : f.kernings) {
            EXPECT_TRUE(f.chars.count(pair.first) && f.chars.count(pair.second)) << font.name;
            EXPECT_NE(amount, 0);
        }
        for (const char* pair : {"AV", "To", "LT"}) {
            // Plain ASCII, so each byte is a code point. The order counts: "AV" is looked up as
            // {65, 86}, and an entry for {86, 65} would not satisfy it. A negative amount moves
            // the second letter closer.
            auto k = f.kernings.find({uint32_t(pair[0]), uint32_t(pair[1])});
            EXPECT_TRUE(k != f.kernings.end() && k->second < 0) << font.name << " does not kern " << pair;
        }
    }
}

// Tinting multiplies the colours of a picture: white takes on the tint, black stays black. That
// works when the page holds nothing but shades of grey, with the letters at full white.
TEST(Fonts, LettersAreWhiteOverADarkShadowSoTintingColoursThemAlone) {
    for (const auto& font : kFonts) {
        SCOPED_TRACE(font.name);
        Font f;
        ASSERT_TRUE(load(font.name, f));
        Page page;
        ASSERT_TRUE(readPage(kRoot + "/fonts/" + f.pages[0], page));
        // In the cell of "Ш": the solid strokes are white, and the shadow below-right is dark.
        const Char& c = f.chars.at(0x0428);
        int white = 0, dark = 0, coloured = 0;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                const uint8_t* p = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
                if (p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
                // Testing red alone is enough, because the count of coloured pixels, which must be
                // 0, proves the three channels equal.
                if (p[3] >= 64 && p[0] < 40) ++dark;
                if (p[0] != p[1] || p[1] != p[2]) ++coloured;
            }
        EXPECT_EQ(coloured, 0);
        // At least a twentieth of the cell has to be covered, so a few stray pixels don't pass: a
        // cell of 20 x 24 needs more than 24 of each kind.
        EXPECT_GT(white, c.width * c.height / 20);
        EXPECT_GT(dark, c.width * c.height / 20);
    }
}

// --- The font generator itself, on small recipes ------------------------------------------------

#include "RunTool.h"

using namespace assettest;

TEST(FontGen, RefusesABrokenRecipeAndKeepsTheOldFont) {
    // The first three cases keep this recipe and spoil the character list: glyphs the face lacks,
    // a range running backwards, and bytes that can't occur in UTF-8. The remaining cases use the
    // list "ab" and spoil the recipe instead.
    const std::string good = "face DejaVuSans.ttf\nsize 12\ncharset chars.txt\n";
    // clang-format off
    const struct { std::string recipe, chars; const char* says; } cases[] = {
        {good, "U+E000..U+E001\nab\n", "has no glyph for U+E000 U+E001"},
        {good, "U+0041..U+0030\n", "a range reads"},
        {good, std::string("ok\xff\xfe\n"), "not UTF-8"},
        {"face DejaVuSans.ttf\nsize 5000\ncharset chars.txt\n", "ab\n", "'size'"},
        {"face ../../etc/passwd\nsize 12\ncharset chars.txt\n", "ab\n", "'face' needs a file name"},
        {"face DejaVuSans.ttf\nsize 12\ncharset ../chars.txt\n", "ab\n", "'charset' needs a file beside"},
        {"face DejaVuSans.ttf\nshadow 1 1 99 0.5\nsize 12\ncharset chars.txt\n", "ab\n", "'shadow'"},
        {"face DejaVuSans.ttf\noutline 12 0.5\nsize 12\ncharset chars.txt\n", "ab\n", "'outline'"},
        {"face DejaVuSans.ttf\noutline 2 1.5\nsize 12\ncharset chars.txt\n", "ab\n", "'outline'"},
        {"face DejaVuSans.ttf\nsize 12\n", "ab\n", "needs 'face', 'size' and 'charset'"},
        {"face DejaVuSans.ttf\nsize 12\nweight 3\ncharset chars.txt\n", "ab\n", "unknown line 'weight'"},
        {"face NoSuchFace.ttf\nsize 12\ncharset chars.txt\n", "ab\n", "not a font FreeType can read"},
    };
    // clang-format on
    test::TempDir dir("assets");
    // Each round rewrites the recipe, the character list and the placeholder font, so no case
    // depends on what the one before left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe + c.chars);
        dir.write("tiny.font", c.recipe);
        dir.write("chars.txt", c.chars);
        dir.write("tiny.fnt", "the previous build");
        // The arguments are the recipe, the folder with the font faces and the output folder. The
        // output goes beside the recipe, where the placeholder font waits to be overwritten.
        ToolRun run = runTool(std::string(TUMBLEKIN_FONTGEN) + " " + quoted(dir.path() / "tiny.font") + " " +
                              quoted(TUMBLEKIN_DEJAVU_DIR) + " " + quoted(dir.path()));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // An error must leave the font already there untouched, even when it turns up late, as a
        // missing glyph can only after the face has been opened.
        EXPECT_EQ(readFile(dir.path() / "tiny.fnt"), "the previous build");
    }
}

TEST(FontGen, TheSameRecipeGivesTheSameBytes) {
    test::TempDir dir("assets");
    dir.write("tiny.font", "face DejaVuSans-Bold.ttf\nsize 14\nshadow 1 1 1 0.7\ncharset chars.txt\n");
    dir.write("chars.txt", "U+0041..U+005A\nЖёж\n");
    std::string fnt, png;
    for (int i = 0; i < 2; ++i) {
        ToolRun run = runTool(std::string(TUMBLEKIN_FONTGEN) + " " + quoted(dir.path() / "tiny.font") + " " +
                              quoted(TUMBLEKIN_DEJAVU_DIR) + " " + quoted(dir.path()));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Keeps the output of the first run; after the loop the files on disk are those of the
        // second, which is what the comparisons at the end read.
        if (i == 0) {
            fnt = readFile(dir.path() / "tiny.fnt");
            png = readFile(dir.path() / "tiny.png");
        }
    }
    // 26 letters from U+0041 to U+005A, both ends included, and three Cyrillic ones make 29. The
    // line breaks of the list don't count as characters.
    EXPECT_NE(fnt.find("chars count=29"), std::string::npos) << fnt.substr(0, 300);
    EXPECT_EQ(readFile(dir.path() / "tiny.fnt"), fnt);
    EXPECT_EQ(readFile(dir.path() / "tiny.png"), png);
}

// The outline rings every letter in dark, inside the glyph's cell (not cut at its edges), and
// leaves the letter itself white; without one (and without a shadow) the cell holds only the letter.
TEST(FontGen, AnOutlineRingsEachLetterInsideItsCell) {
    test::TempDir dir("assets");
    dir.write("chars.txt", "I\n");
    // Builds a font holding just "I" and returns its number of dark pixels, with the white ones
    // handed back through the reference. The recipe must end in a newline, as the charset line is
    // appended to it. Checks in here are EXPECTs because ASSERT can't be used in a function that
    // returns a value.
    auto darkAround = [&](const std::string& recipe, int& white) {
        dir.write("tiny.font", recipe + "charset chars.txt\n");
        ToolRun run = runTool(std::string(TUMBLEKIN_FONTGEN) + " " + quoted(dir.path() / "tiny.font") + " " +
                              quoted(TUMBLEKIN_DEJAVU_DIR) + " " + quoted(dir.path()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Font f;
        Page page;
        EXPECT_TRUE(load("tiny", f, dir.path().string()));
        EXPECT_TRUE(readPage((dir.path() / "tiny.png").string(), page));
        const Char& c = f.chars.at('I');
        int dark = 0, edge = 0;
        white = 0;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                const uint8_t* p = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
                // The outermost rows and columns of the cell. An outline that is opaque there has
                // no room left and would look cut off on screen.
                const bool rim = x == c.x || y == c.y || x == c.x + c.width - 1 || y == c.y + c.height - 1;
                if (p[3] > 200 && p[0] < 40) ++dark;
                // Counts nearly opaque pixels at full red, so the blended ones between letter and
                // outline are left out.
                if (p[3] > 200 && p[0] == 255) ++white;
                if (rim && p[3] > 128) ++edge;
            }
        // Checked for the outlined letter alone; a plain one may fill its cell right up to the
        // edge.
        if (recipe.find("outline") != std::string::npos) {
            EXPECT_EQ(edge, 0) << recipe << ": the cell cuts the outline";
        }
        return dark;
    };
    int plainWhite = 0, ringedWhite = 0;
    // An all-zero shadow line turns the shadow off, so any dark pixel in this run would have to
    // come from the letter itself.
    EXPECT_EQ(darkAround("face DejaVuSans-Bold.ttf\nsize 30\nshadow 0 0 0 0\n", plainWhite), 0);
    const int ring = darkAround("face DejaVuSans-Bold.ttf\nsize 30\nshadow 0 0 0 0\noutline 2 1\n", ringedWhite);
    EXPECT_GT(ring, 2 * 20);  // more than a pixel each side of a bar some 20 pixels high
    EXPECT_GT(ringedWhite, 0);
    // The outline has to lie around the letter and not over it, so the white area may change by a
    // tenth at most: from 100 pixels to between 90 and 110.
    EXPECT_NEAR(ringedWhite, plainWhite, plainWhite / 10);
}
