// The tower's colours by level range: which palette a level takes, and a
// chunk painted with it.

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "level/TowerPalette.h"
#include "tests/level/LevelFixture.h"

namespace level_test {
namespace {

// The expected index is (level - 1) / perPalette, wrapped by count: level 13 at 4 a palette gives
// 12 / 4 = 3, and 3 % 3 = 0, the first palette again.
TEST(TowerPaletteTest, LevelRangesTakeTheNextPaletteAndGoRoundAfterTheLast) {
    struct Case {
        int level, perPalette, count, expected;
    };
    for (Case c : {Case{1, 4, 3, 0},
                   {4, 4, 3, 0},
                   {5, 4, 3, 1},
                   {8, 4, 3, 1},
                   {9, 4, 3, 2},
                   {13, 4, 3, 0},
                   {2147483647, 4, 3, (2147483646 / 4) % 3},
                   {0, 4, 3, 0},
                   {-7, 4, 3, 0},
                   {3, 1, 3, 2},
                   {3, 0, 3, 2},
                   {6, 4, 1, 0},
                   {6, 4, 0, -1}})
        EXPECT_EQ(TowerPalette::PaletteFor(c.level, c.perPalette, c.count), c.expected)
                << "level " << c.level << ", " << c.perPalette << " a palette, " << c.count << " palettes";
}

class PaletteTest : public LevelTest {
protected:
    // White is in neither palette of the test below, so a part left unpainted cannot pass for a
    // painted one.
    engine::Material& MaterialNamed(const char* name) {
        engine::Material& m = World().CreateAsset<engine::Material>(name);
        m.color = engine::Color::white;
        return m;
    }
    engine::Renderer& Drawing(engine::SceneObject& parent, engine::Material& m) {
        auto* r = Make("Part", &parent).Add<engine::Renderer>();
        r->material = &m;
        return *r;
    }
};

TEST_F(PaletteTest, AChunkTakesThePaletteOfItsLevelRangeAndLeavesOtherMaterialsAlone) {
    engine::Material& wall = MaterialNamed("Wall");
    engine::Material& back = MaterialNamed("Back");
    engine::Material& leaf = MaterialNamed("Leaf");
    engine::Material& other = MaterialNamed("Other");
    const TowerPalette::Colours first{engine::Color::red, engine::Color::green, engine::Color::blue};
    const TowerPalette::Colours second{engine::Color::yellow, engine::Color(0, 1, 1, 1), engine::Color(1, 0, 1, 1)};
    GameController& game = Game(nullptr, GameState::Home);
    // With two palettes, level 9 is in the third range, (9 - 1) / 4 = 2, and 2 % 2 = 0 brings back
    // the first.
    for (auto [level, expected] : {std::pair{4, first}, {5, second}, {9, first}}) {
        game.level.Set(level, false);
        engine::SceneObject& chunk = Make("Chunk");
        auto* palette = chunk.Add<TowerPalette>();
        // The fields and renderers come after the component is added, so the painting checked
        // below has to wait for the frame.
        palette->palettes = {first, second};
        palette->shaft = &wall;
        palette->backWall = &back;
        palette->door = &leaf;
        engine::Renderer& w = Drawing(chunk, wall);
        engine::Renderer& b = Drawing(chunk, back);
        // This renderer is a grandchild of the chunk, so painting has to reach below the direct
        // children.
        engine::Renderer& d = Drawing(Make("Door", &chunk), leaf);
        engine::Renderer& o = Drawing(chunk, other);
        Frames(1);
        EXPECT_EQ(w.DrawnMaterial()->color, expected.shaft) << "level " << level;
        EXPECT_EQ(b.DrawnMaterial()->color, expected.backWall) << "level " << level;
        EXPECT_EQ(d.DrawnMaterial()->color, expected.door) << "level " << level;
        // A renderer whose material is none of the three keeps drawing with the shared one.
        EXPECT_FALSE(o.HasOwnMaterial());
        // The shared materials, which other levels draw with, stay as they were.
        EXPECT_EQ(wall.color, engine::Color::white);
        EXPECT_EQ(leaf.color, engine::Color::white);
        Destroy(&chunk);
        Frames(1);
    }
}

}  // namespace
}  // namespace level_test
