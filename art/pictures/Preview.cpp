// A mock room built from the real tiles and sprites, framed by the HUD's screen picture, so the
// look can be judged as a whole on the contact sheet. Standing heights follow the game's rules:
// feet on the top edge of the floor tile.
#include "Art.h"

namespace art {

// Registers three "preview" frames: the room and two seam sheets. Tiles are picked by their
// position in the lists of Tiles.cpp and sprites by name, so reordering a tile list or renaming a
// frame changes what is drawn here.
void addPreview() {
    frame("preview", "room", 1136, 640, [](Canvas& c) {
        // The grid is 20 by 12 tiles of 45 points, so the room spans x 118 to 1018 and y 50 to
        // 590; the item panel at y 592 starts just below it.
        const float ox = 118, oy = 50;  // the room inside the screen frame
        auto at = [&](int i, int j) { return Pt{ox + i * 45.f, oy + j * 45.f}; };
        auto tile = [&](const char* ts, int idx, int i, int j) {
            Pt p = at(i, j);
            stampTile(c, ts, idx, p.x, p.y);
        };
        // Drawing runs back to front, so the backdrop fills the whole grid first. 7i + 3j is a
        // multiple of 11 once in any 11 neighbouring columns, which scatters the dark tiles:
        // column 1 of row 5 gives 22 and is dark.
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 20; ++i) tile("scenery", (i * 7 + j * 3) % 11 == 0 ? 1 : 0, i, j);
        tile("scenery", 2, 4, 2), tile("scenery", 3, 4, 3);
        tile("scenery", 2, 15, 2), tile("scenery", 3, 15, 3);
        tile("scenery", 4, 8, 1), tile("scenery", 5, 8, 2);
        tile("scenery", 6, 12, 3), tile("scenery", 6, 2, 8);
        tile("scenery", 8, 0, 1), tile("scenery", 9, 17, 8), tile("scenery", 11, 6, 10), tile("scenery", 7, 13, 8);
        for (int i = 0; i < 20; ++i) tile("walls", 0, i, 0), tile("walls", 1, i, 11);
        for (int j = 1; j < 11; ++j) tile("walls", 0, 0, j), tile("walls", 0, 19, j);
        for (int i = 3; i < 10; ++i) tile("walls", i == 3 || i == 9 ? 13 : 12 + 1, i, 7);
        // Walls hold six tiles per colour, so 25 = 4 * 6 + 1 is the floor tile of the fifth
        // colour, red.
        for (int i = 12; i < 17; ++i) tile("walls", 25, i, 5);
        // Has to follow the wall loops, because it goes over the floor tile already laid in this
        // cell.
        tile("walls", 2, 6, 11);
        // The ladder top sits in row 7, level with the platform that ends one column to the left,
        // and plain ladder runs down to the floor row.
        for (int j = 7; j < 11; ++j) tile("stairs", j == 7 ? 1 : 0, 10, j);
        tile("doors", 0, 17, 9), tile("doors", 1, 17, 10);
        for (int i = 1; i < 3; ++i) tile("water", 0, i, 11);
        // Actors: the frame's bottom edge on the floor's top edge.
        const float floorY = oy + 11 * 45, platY = oy + 7 * 45, highY = oy + 5 * 45;
        // floorY is 545, platY 365 and highY 275. The amount subtracted puts the frame's top edge:
        // 545 - 62 starts the hero at y 483.
        stamp(c, "hero", "g2", ox + 5 * 45, floorY - 62);
        stamp(c, "ment1", "m_g3", ox + 6 * 45, platY - 70, true);
        stamp(c, "ment1", "m2_kc2", ox + 13 * 45, highY - 70);
        stamp(c, "enimes", "skull2", ox + 8 * 45, floorY - 40);
        stamp(c, "enimes", "frog1_g2", ox + 12 * 45, floorY - 40);
        stamp(c, "enimes", "scorp1_1", ox + 14 * 45, floorY - 40);
        stamp(c, "enimes", "bat1_2", ox + 9 * 45, oy + 3 * 45);
        stamp(c, "enimes", "ghost2", ox + 2 * 45, oy + 2 * 45);
        stamp(c, "items", "key1", ox + 4 * 45, platY - 34);
        stamp(c, "items", "brother1", ox + 16 * 45 + 5, highY - 34);
        // 1 + 2k picks coin1, coin3 and coin5, so three different frames show side by side.
        for (int k = 0; k < 3; ++k)
            stamp(c, "items", "coin" + std::to_string(1 + 2 * k), ox + (3 + k) * 45 + 10, floorY - 40);
        stamp(c, "objects", "broke_t1_", ox + 11 * 45, oy + 45);
        stamp(c, "objects", "weight", ox + 7 * 45, oy + 3 * 45);
        for (int k = 0; k < 4; ++k) stamp(c, "objects", "chain", ox + 7 * 45 + 15, oy + 45 + k * 20 - 10);
        stamp(c, "objects", "wfbase", ox + 18 * 45, oy + 45);
        for (int k = 0; k < 7; ++k)
            stamp(c, "objects", "wfe" + std::to_string(1 + k % 4), ox + 18 * 45 + 8, oy + 45 + 22 + k * 25);
        // platY plus four tiles is floorY again, so the door starts at y 455, 90 above the floor.
        stamp(c, "doors", "levdoor1", ox + 1 * 45 - 10, platY - 90 + 45 * 4);
        // The flow frames are 45 tall, so this one burns on top of the upper platform.
        stamp(c, "smoke", "flow3", ox + 15 * 45, highY - 45);
        stamp(c, "objects", "bullet1", ox + 12 * 45, highY - 40);
        // The screen picture comes after the room and actors so that it frames them, and each
        // panel comes before the icons that lie on it.
        stamp(c, "", "screen.png", 0, 0);
        stamp(c, "", "panel.png", 118, 0);
        stamp(c, "", "liframe.png", 128, 15);
        stamp(c, "", "life.png", 150, 15);
        stamp(c, "", "exframe.png", 258, 15);
        stamp(c, "", "exp.png", 280, 15);
        stamp(c, "", "hpanel.png", 775, 5);
        stamp(c, "", "head.png", 775, 13);
        stamp(c, "", "head.png", 799, 13);
        stamp(c, "", "key.png", 739, 10);
        stamp(c, "", "btnPause.png", 974, 3);
        stamp(c, "", "itemPanel.png", 118, 592);
        stamp(c, "", "boots.png", 130, 597);
        stamp(c, "", "helmet.png", 176, 597);
    });

    // Blocks of each tileset laid edge to edge: any seam between tiles shows here.
    frame("preview", "seams", 45 * 14, 45 * 3, [](Canvas& c) {
        // Each colour gets a block two tiles wide and three high: floor tiles on top, then plain
        // ones, with a worn one at the lower right, where i + j is 3.
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 2; ++i)
                    stampTile(c, "walls",
                              k * 6 + (j == 0             ? 1
                                       : (i + j) % 3 == 0 ? 2
                                                          : 0),
                              (k * 2 + i) * 45.f, j * 45.f);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i) {
                // Columns 10 and 11 hold water, with surface tiles 0 and 1 above deep tiles 2 and
                // 3; ground fills columns 12 and 13.
                stampTile(c, "water", j == 0 ? i : 2 + i, (10 + i) * 45.f, j * 45.f);
                stampTile(c, "ground", j == 0 ? 1 : 0, (12 + i) * 45.f, j * 45.f);
            }
    });

    // Each look's kinds laid edge to edge, every variant beside every other: any seam shows here.
    frame("preview", "looks", 3 * 6 * 45 + 2 * 10, 2 * 6 * 45 + 10, [](Canvas& c) {
        const char* looks[] = {"cellar", "well", "halls", "forge", "catacombs", "caves"};
        for (int k = 0; k < 6; ++k) {
            // A block is 270 points wide and the gap is 10, so look 4 lands in column 1, row 1, at
            // (280, 280).
            const float ox = float(k % 3) * (6 * 45 + 10), oy = float(k / 3) * (6 * 45 + 10);
            for (int j = 0; j < 6; ++j)
                for (int i = 0; i < 6; ++i) {
                    // The variant moves by 1 per column and by 2 per row, modulo 3, so neighbours
                    // differ both ways: row 0 runs 0, 1, 2 and row 1 runs 2, 0, 1.
                    const int v = (i + 2 * j) % 3;
                    const int tile = j == 0  ? 1 + 16 * v     // floor tops
                                     : j < 3 ? 16 * v         // solid
                                     : j < 5 ? 48 + v         // back wall
                                             : 66 + (i % 2);  // water
                    stampTile(c, looks[k], tile, ox + i * 45.f, oy + j * 45.f);
                }
        }
    });
}

}  // namespace art
