/*
 * Builds the node tree of a find-the-object puzzle and wires it to the behaviours that run it.
 * BuildHopaScreen fixes the picture and footer sizes, then passes each entry of a small table to
 * BuildScene, which paints the room, lays the objects over it and gives each a footer slot. A tap
 * calls Play on the object's Hopa, whose onFound reports to the one UIStoryHOPA shared by all
 * scenes. A HOPAManager on a separate holder receives that screen and the scene roots. Shapes are
 * placed by their middle and later ones cover earlier ones, so the order of drawing calls matters.
 */
#include <functional>

#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_hopa.h"
#include "ui/custom_animation.h"

namespace ink {

using namespace style;

namespace {

// Palette of the puzzle pictures: painted, a little muted, lit by candles and the moon.
constexpr Color kWood{92, 58, 40, 255};
constexpr Color kWoodDark{58, 36, 26, 255};
constexpr Color kBrass{214, 160, 64, 255};
constexpr Color kBrassDark{150, 104, 36, 255};
constexpr Color kBone{226, 218, 196, 255};
constexpr Color kFlame{255, 200, 90, 255};

using Draw = void (*)(Node&, float);

// --- The findable objects, each drawn in a square of side s. ----------------------------------

void DrawKey(Node& n, float s) {
  // Places are fractions of the node while sizes come from s, so the node has to be s by s or the
  // parts drift apart. In return the same function serves the footer icon and the object in the
  // room at their different sizes. The hole is not cut out; it is a darker circle over the bow.
  kit::Circle(n, "Bow", {0.28f, 0.5f}, s * 0.44f, kBrass);
  kit::Circle(n, "Hole", {0.28f, 0.5f}, s * 0.2f, kBrassDark);
  kit::Bar(n, "Shaft", {0.64f, 0.5f}, {s * 0.6f, s * 0.1f}, kBrass, s * 0.03f);
  kit::Bar(n, "Bit1", {0.86f, 0.6f}, {s * 0.07f, s * 0.16f}, kBrass);
  kit::Bar(n, "Bit2", {0.75f, 0.58f}, {s * 0.06f, s * 0.12f}, kBrass);
  kit::Bar(n, "Shine", {0.22f, 0.4f}, {s * 0.1f, s * 0.04f}, Color{255, 240, 190, 200}, s * 0.02f,
           -40);
}

void DrawWatch(Node& n, float s) {
  kit::Bar(n, "Chain", {0.5f, 0.1f}, {s * 0.06f, s * 0.2f}, kBrassDark);
  kit::Circle(n, "Crown", {0.5f, 0.17f}, s * 0.14f, kBrass);
  kit::Circle(n, "Case", {0.5f, 0.56f}, s * 0.78f, kBrass);
  kit::Circle(n, "Face", {0.5f, 0.56f}, s * 0.62f, kPaper);
  for (int i = 0; i < 4; ++i) {
    // Turns the index into a direction, clockwise from the top: 0 gives (0, -1), 1 gives (1, 0), 2
    // gives (0, 1) and 3 gives (-1, 0). Tick 1 therefore lands at x = 0.5 + 0.25 = 0.75, and the
    // odd ticks are turned by 90 degrees to lie along the radius.
    const float dx = (i == 1) - (i == 3) * 1.0f, dy = (i == 2) - (i == 0) * 1.0f;
    kit::Bar(n, "Tick" + std::to_string(i), {0.5f + dx * 0.25f, 0.56f + dy * 0.25f},
             {s * 0.03f, s * 0.07f}, kInk, 0, i % 2 ? 90.0f : 0.0f);
  }
  // A hand is placed by its middle, not by its end, so both middles are shifted off the pin to
  // bring the lower ends of the tilted bars close to it. Changing an angle or a length means
  // moving the middle too. The pin is drawn last and covers the joint.
  kit::Bar(n, "Hour", {0.56f, 0.5f}, {s * 0.04f, s * 0.2f}, kInk, s * 0.02f, 40);
  kit::Bar(n, "Minute", {0.44f, 0.47f}, {s * 0.03f, s * 0.26f}, kInk, s * 0.015f, -30);
  kit::Circle(n, "Pin", {0.5f, 0.56f}, s * 0.06f, kBrassDark);
}

void DrawPotion(Node& n, float s) {
  kit::Circle(n, "Glow", {0.5f, 0.62f}, s * 0.8f, Color{217, 103, 123, 50});
  kit::Bar(n, "Neck", {0.5f, 0.3f}, {s * 0.2f, s * 0.28f}, Color{200, 150, 170, 255}, s * 0.04f);
  kit::Bar(n, "Cork", {0.5f, 0.14f}, {s * 0.24f, s * 0.12f}, kWood, s * 0.03f);
  kit::Circle(n, "Body", {0.5f, 0.64f}, s * 0.58f, Color{176, 70, 110, 255});
  kit::Circle(n, "Liquid", {0.5f, 0.7f}, s * 0.44f, kRose);
  kit::Circle(n, "Bubble", {0.42f, 0.66f}, s * 0.08f, Color{255, 220, 228, 220});
  kit::Bar(n, "Shine", {0.36f, 0.56f}, {s * 0.06f, s * 0.2f}, Color{255, 255, 255, 150}, s * 0.03f,
           20);
}

void DrawSkull(Node& n, float s) {
  kit::Circle(n, "Cranium", {0.5f, 0.42f}, s * 0.7f, kBone);
  kit::Bar(n, "Jaw", {0.5f, 0.72f}, {s * 0.42f, s * 0.26f}, kBone, s * 0.08f);
  kit::Circle(n, "EyeL", {0.38f, 0.46f}, s * 0.18f, Color{30, 24, 30, 255});
  kit::Circle(n, "EyeR", {0.62f, 0.46f}, s * 0.18f, Color{30, 24, 30, 255});
  kit::Bar(n, "Nose", {0.5f, 0.6f}, {s * 0.07f, s * 0.1f}, Color{30, 24, 30, 255}, s * 0.03f, 0);
  // The teeth are the dark gaps, not the teeth themselves: three thin lines at x = 0.42, 0.50 and
  // 0.58 over the lower edge of the jaw.
  for (int i = 0; i < 3; ++i)
    kit::Bar(n, "Tooth" + std::to_string(i), {0.42f + 0.08f * static_cast<float>(i), 0.8f},
             {s * 0.02f, s * 0.1f}, Color{120, 110, 96, 255});
}

void DrawLantern(Node& n, float s) {
  kit::Circle(n, "Halo", {0.5f, 0.58f}, s * 0.9f, Color{255, 200, 90, 50});
  kit::Circle(n, "Ring", {0.5f, 0.1f}, s * 0.16f, Color{60, 60, 70, 255});
  kit::Bar(n, "Cap", {0.5f, 0.24f}, {s * 0.46f, s * 0.12f}, Color{60, 60, 70, 255}, s * 0.04f);
  kit::Bar(n, "Glass", {0.5f, 0.56f}, {s * 0.38f, s * 0.5f}, Color{255, 214, 130, 230}, s * 0.06f);
  // Drawn after the glass, which is nearly opaque at alpha 230 and would dull the flame if it came
  // later.
  kit::Bar(n, "Flame", {0.5f, 0.58f}, {s * 0.1f, s * 0.18f}, Color{255, 140, 40, 255}, s * 0.05f);
  kit::Bar(n, "FrameL", {0.3f, 0.56f}, {s * 0.05f, s * 0.52f}, Color{60, 60, 70, 255});
  kit::Bar(n, "FrameR", {0.7f, 0.56f}, {s * 0.05f, s * 0.52f}, Color{60, 60, 70, 255});
  kit::Bar(n, "Base", {0.5f, 0.86f}, {s * 0.5f, s * 0.1f}, Color{60, 60, 70, 255}, s * 0.03f);
}

void DrawAmulet(Node& n, float s) {
  kit::Bar(n, "CordL", {0.34f, 0.22f}, {s * 0.04f, s * 0.4f}, kBrassDark, 0, -30);
  kit::Bar(n, "CordR", {0.66f, 0.22f}, {s * 0.04f, s * 0.4f}, kBrassDark, 0, 30);
  kit::Circle(n, "Disc", {0.5f, 0.6f}, s * 0.56f, kBrass);
  kit::Circle(n, "Inner", {0.5f, 0.6f}, s * 0.42f, kBrassDark);
  // A square turned by 45 degrees reads as a diamond. Its diagonal is about 0.22 * 1.41 = 0.31 of
  // s, which still fits inside the 0.42 inner disc.
  kit::Bar(n, "Gem", {0.5f, 0.6f}, {s * 0.22f, s * 0.22f}, kMint, s * 0.03f, 45);
}

void DrawMap(Node& n, float s) {
  kit::Bar(n, "Sheet", {0.5f, 0.5f}, {s * 0.84f, s * 0.6f}, Color{222, 200, 150, 255}, s * 0.05f,
           -8);
  kit::Bar(n, "RollL", {0.12f, 0.53f}, {s * 0.1f, s * 0.66f}, Color{196, 170, 120, 255}, s * 0.05f,
           -8);
  kit::Bar(n, "Path", {0.5f, 0.48f}, {s * 0.44f, s * 0.03f}, kRose, 0, 20);
  kit::Bar(n, "Cross1", {0.7f, 0.42f}, {s * 0.12f, s * 0.03f}, kRose, 0, 45);
  kit::Bar(n, "Cross2", {0.7f, 0.42f}, {s * 0.12f, s * 0.03f}, kRose, 0, -45);
}

// The whole picture of a scene: the room's back wall and everything in it that is not found.
struct Canvas {
  // A reference, so a Canvas can be passed by value and each copy still draws into the same node.
  // The size has to be that node's real size, since places are resolved against the node and sizes
  // against this field.
  Node& pic;
  Vec2 size;
  // Width and height are fractions of the picture's own width and height, so a box changes its
  // proportions with the screen. On a picture of 1000 by 1400, {0.5, 0.03} becomes 500 by 42.
  Node& Box(const std::string& name, Vec2 at, Vec2 frac, Color c, float radius = 0, float deg = 0) {
    return kit::Bar(pic, name, at, {frac.x * size.x, frac.y * size.y}, c, radius, deg);
  }
  // The diameter is a fraction of the width alone, which keeps circles round on any picture shape.
  // The place still uses both axes, so the distance between a circle and a box next to it shifts a
  // little with the height.
  Node& Round(const std::string& name, Vec2 at, float frac, Color c) {
    return kit::Circle(pic, name, at, frac * size.x, c);
  }
};

void PaintStudy(Canvas c) {
  c.Box("Wall", {0.5f, 0.5f}, {1, 1}, Color{62, 38, 76, 255});
  for (int i = 0; i < 9; ++i)
    c.Box("Stripe" + std::to_string(i), {0.06f + 0.11f * static_cast<float>(i), 0.34f},
          {0.02f, 0.68f}, Color{255, 255, 255, 10});
  // Spans 0.66 to 0.94 of the height; the floor, drawn later from 0.9 down, covers its lower edge.
  c.Box("Wainscot", {0.5f, 0.8f}, {1, 0.28f}, Color{46, 28, 54, 255});
  c.Box("Rail", {0.5f, 0.66f}, {1, 0.012f}, Color{120, 84, 60, 255});
  c.Box("Floor", {0.5f, 0.95f}, {1, 0.1f}, kWood);
  // Window with the moon.
  c.Box("WindowFrame", {0.72f, 0.3f}, {0.38f, 0.36f}, kWoodDark, 12);
  c.Box("Sky", {0.72f, 0.3f}, {0.33f, 0.32f}, Color{26, 34, 80, 255}, 6);
  c.Box("SkyLow", {0.72f, 0.39f}, {0.33f, 0.13f}, Color{44, 52, 110, 255});
  c.Round("Moon", {0.8f, 0.22f}, 0.09f, Color{246, 236, 200, 255});
  // Makes the crescent by covering part of the moon with a second disc. Its colour has to equal
  // that of Sky, or the disc shows up as a shape of its own.
  c.Round("MoonShade", {0.83f, 0.205f}, 0.075f, Color{26, 34, 80, 255});
  // The remainder spreads the seven stars over three heights, 0.17, 0.21 and 0.25, while x moves
  // steadily from 0.6 to 0.81.
  for (int i = 0; i < 7; ++i)
    c.Round("Star" + std::to_string(i),
            {0.6f + 0.035f * static_cast<float>(i), 0.17f + 0.04f * static_cast<float>(i % 3)},
            0.008f, kPaper);
  // The window bars come after the moon and the stars so that they cross in front of them.
  c.Box("MullionV", {0.72f, 0.3f}, {0.012f, 0.32f}, kWoodDark);
  c.Box("MullionH", {0.72f, 0.3f}, {0.33f, 0.008f}, kWoodDark);
  c.Box("Sill", {0.72f, 0.49f}, {0.44f, 0.025f}, kWood, 4);
  // Bookshelf.
  c.Box("Shelf", {0.2f, 0.46f}, {0.34f, 0.6f}, kWoodDark, 8);
  c.Box("ShelfBack", {0.2f, 0.46f}, {0.3f, 0.56f}, Color{40, 24, 20, 255});
  const Color books[] = {kRose,
                         kMint,
                         kGold,
                         Color{110, 90, 170, 255},
                         Color{200, 120, 70, 255},
                         Color{80, 130, 170, 255},
                         kPaper};
  for (int row = 0; row < 3; ++row) {
    // The rows sit at y = 0.26, 0.45 and 0.64. The board's middle is 0.075 lower and it is 0.014
    // thick, so its top edge is at y + 0.068, the line the books stand on.
    const float y = 0.26f + 0.19f * static_cast<float>(row);
    c.Box("Board" + std::to_string(row), {0.2f, y + 0.075f}, {0.31f, 0.014f}, kWood);
    for (int b = 0; b < 7; ++b) {
      if (row == 1 && b == 5) continue;  // the gap where the quill lies
      // Varies the heights in a fixed pattern, so the shelf looks the same on every build. The
      // remainder is 0 to 3, giving 0.10 to 0.13: in row 0, book 0 gets 0.10 and book 1 gets 0.13,
      // since 7 % 4 = 3.
      const float h = 0.1f + 0.03f * static_cast<float>((b * 7 + row * 3) % 4) / 3.0f;
      // The middle is raised by half the book's height, so that tall and short books share one
      // bottom line. The colours start two places further on in each row, which keeps equal
      // colours from standing in one column.
      c.Box("Book" + std::to_string(row) + std::to_string(b),
            {0.075f + 0.038f * static_cast<float>(b), y + 0.068f - h * 0.5f}, {0.03f, h},
            books[(b + row * 2) % 7], 3, (row == 2 && b == 6) ? -12.0f : 0.0f);
    }
  }
  // A painting and the desk with its candle.
  c.Box("PaintingFrame", {0.5f, 0.14f}, {0.16f, 0.12f}, kBrass, 6);
  c.Box("Painting", {0.5f, 0.14f}, {0.13f, 0.095f}, Color{70, 110, 100, 255});
  c.Box("Hill", {0.5f, 0.165f}, {0.13f, 0.04f}, Color{46, 80, 70, 255}, 10);
  c.Box("Rug", {0.5f, 0.93f}, {0.7f, 0.06f}, Color{120, 46, 66, 255}, 40);
  c.Box("RugInner", {0.5f, 0.93f}, {0.6f, 0.035f}, Color{160, 70, 90, 255}, 30);
  c.Box("DeskTop", {0.66f, 0.7f}, {0.5f, 0.03f}, kWood, 4);
  c.Box("DeskBody", {0.66f, 0.78f}, {0.46f, 0.13f}, kWoodDark, 6);
  c.Box("Drawer", {0.66f, 0.76f}, {0.18f, 0.04f}, kWood, 4);
  c.Round("Knob", {0.66f, 0.76f}, 0.014f, kBrass);
  // The glow goes in before the candle, so the light lies on the wall behind it and does not wash
  // out the candle itself.
  c.Round("CandleGlow", {0.86f, 0.6f}, 0.2f, Color{255, 200, 90, 36});
  c.Box("Candle", {0.86f, 0.64f}, {0.03f, 0.07f}, kPaper, 4);
  c.Box("Flame", {0.86f, 0.59f}, {0.018f, 0.03f}, kFlame, 8);
  c.Box("Holder", {0.86f, 0.68f}, {0.07f, 0.012f}, kBrass, 4);
  c.Box("BookOpen", {0.52f, 0.675f}, {0.14f, 0.025f}, kPaper, 3, -3);
}

void PaintCreepyRoom(Canvas c) {
  c.Box("Wall", {0.5f, 0.5f}, {1, 1}, Color{36, 46, 44, 255});
  for (int i = 0; i < 6; ++i)
    c.Box("Peel" + std::to_string(i), {0.1f + 0.17f * static_cast<float>(i), 0.3f}, {0.05f, 0.6f},
          Color{70, 84, 72, 60});
  c.Box("Torn", {0.3f, 0.2f}, {0.12f, 0.08f}, Color{24, 30, 28, 255}, 20, 18);
  c.Box("Floor", {0.5f, 0.9f}, {1, 0.2f}, Color{44, 34, 30, 255});
  // Five thin seams from y = 0.82 to 0.98, all inside the floor, which covers 0.8 to 1.0.
  for (int i = 0; i < 5; ++i)
    c.Box("Board" + std::to_string(i), {0.5f, 0.82f + 0.04f * static_cast<float>(i)}, {1, 0.004f},
          Color{20, 16, 14, 255});
  // The window, cracked, with lightning behind it.
  c.Box("Window", {0.7f, 0.3f}, {0.34f, 0.34f}, Color{20, 22, 24, 255}, 6);
  c.Box("Storm", {0.7f, 0.3f}, {0.3f, 0.3f}, Color{40, 50, 80, 255});
  c.Box("Bolt1", {0.66f, 0.22f}, {0.012f, 0.12f}, Color{230, 236, 255, 255}, 0, 20);
  // Leans the other way from Bolt1 and overlaps its lower end, so the two straight bars read as
  // one jagged flash.
  c.Box("Bolt2", {0.68f, 0.31f}, {0.012f, 0.1f}, Color{230, 236, 255, 255}, 0, -25);
  c.Box("Crack1", {0.76f, 0.26f}, {0.004f, 0.16f}, Color{200, 210, 220, 160}, 0, 35);
  c.Box("Crack2", {0.79f, 0.32f}, {0.004f, 0.1f}, Color{200, 210, 220, 160}, 0, -50);
  c.Box("Mullion", {0.7f, 0.3f}, {0.01f, 0.3f}, Color{20, 22, 24, 255});
  // A crooked portrait whose eyes follow you.
  c.Box("PortraitFrame", {0.26f, 0.38f}, {0.26f, 0.3f}, kBrassDark, 6, -7);
  // Has the same tilt and middle as its frame; if only one of them were changed, the canvas would
  // stick out of the frame.
  c.Box("Portrait", {0.26f, 0.38f}, {0.21f, 0.25f}, Color{50, 44, 52, 255}, 4, -7);
  c.Round("Face", {0.26f, 0.36f}, 0.11f, Color{140, 130, 120, 255});
  // The eyes are circles without a tilt of their own, so the portrait's tilt is put into their
  // places: the right eye sits at 0.345, slightly above the left one at 0.35.
  c.Round("EyeL", {0.235f, 0.35f}, 0.018f, Color{200, 40, 40, 255});
  c.Round("EyeR", {0.285f, 0.345f}, 0.018f, Color{200, 40, 40, 255});
  // Cobwebs in the corners.
  for (int i = 0; i < 4; ++i)
    c.Box("Web" + std::to_string(i), {0.05f, 0.05f}, {0.25f, 0.003f}, Color{220, 220, 220, 90}, 0,
          20.0f + 18.0f * static_cast<float>(i));
  // Ties the threads together. The four above share one middle near the corner and turn by 20, 38,
  // 56 and 74 degrees, which makes them fan out.
  c.Box("WebArc", {0.08f, 0.08f}, {0.1f, 0.003f}, Color{220, 220, 220, 90}, 0, -45);
  // Rocking chair and a candle stub.
  c.Box("ChairBack", {0.2f, 0.66f}, {0.04f, 0.22f}, kWoodDark, 6, -8);
  c.Box("ChairSeat", {0.28f, 0.74f}, {0.18f, 0.025f}, kWoodDark, 4);
  c.Box("ChairLeg1", {0.22f, 0.79f}, {0.015f, 0.08f}, kWoodDark);
  c.Box("ChairLeg2", {0.34f, 0.79f}, {0.015f, 0.08f}, kWoodDark);
  c.Box("Rocker", {0.28f, 0.84f}, {0.26f, 0.015f}, kWoodDark, 8, 4);
  c.Box("Table", {0.7f, 0.7f}, {0.3f, 0.025f}, kWoodDark, 4);
  c.Box("TableLeg", {0.7f, 0.78f}, {0.03f, 0.14f}, kWoodDark);
  c.Round("CandleGlow", {0.78f, 0.64f}, 0.14f, Color{255, 200, 90, 30});
  c.Box("Candle", {0.78f, 0.67f}, {0.025f, 0.035f}, kBone, 3);
  c.Box("Flame", {0.78f, 0.64f}, {0.014f, 0.024f}, kFlame, 6);
}

void PaintUnderground(Canvas c) {
  c.Box("Rock", {0.5f, 0.5f}, {1, 1}, Color{44, 42, 50, 255});
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 6; ++col) {
      // Odd rows move by 0.08, about half of the 0.165 step, to give a brick pattern. Their last
      // stone has its middle at 0.995 and runs past the right edge, where the picture's mask cuts
      // it off.
      const float x = 0.09f + 0.165f * static_cast<float>(col) + (row % 2 ? 0.08f : 0.0f);
      // Only the red part varies, from 64 to 81, so it fits a byte; the cast is needed because
      // braces do not allow a silent narrowing from int. Row and column are single digits, which
      // keeps the joined names distinct.
      c.Box("Stone" + std::to_string(row) + std::to_string(col),
            {x, 0.05f + 0.1f * static_cast<float>(row)}, {0.15f, 0.085f},
            Color{static_cast<uint8_t>(64 + (row * 7 + col * 5) % 18), 60, 70, 255}, 10);
    }
  // The circle and the box below have the same colour and the same width of 0.46, so they merge
  // into one arched opening. Changing one width alone would leave a step at the sides.
  c.Round("ArchTop", {0.5f, 0.38f}, 0.46f, Color{18, 16, 24, 255});
  c.Box("ArchBody", {0.5f, 0.62f}, {0.46f, 0.36f}, Color{18, 16, 24, 255});
  c.Box("Floor", {0.5f, 0.92f}, {1, 0.16f}, Color{34, 32, 38, 255});
  c.Box("Puddle", {0.62f, 0.93f}, {0.26f, 0.03f}, Color{60, 80, 120, 160}, 20);
  // Draws the same torch at both sides. The suffix keeps the node names apart, and glow, stick,
  // fire and core go from back to front.
  for (float x : {0.16f, 0.84f}) {
    const std::string side = x < 0.5f ? "L" : "R";
    c.Round("TorchGlow" + side, {x, 0.36f}, 0.26f, Color{255, 170, 70, 40});
    c.Box("Torch" + side, {x, 0.42f}, {0.025f, 0.1f}, kWoodDark, 4);
    c.Box("Fire" + side, {x, 0.36f}, {0.04f, 0.05f}, Color{255, 140, 40, 255}, 12);
    c.Box("FireCore" + side, {x, 0.365f}, {0.02f, 0.03f}, kFlame, 8);
  }
  c.Box("Chest", {0.3f, 0.82f}, {0.22f, 0.1f}, kWood, 8);
  c.Box("ChestLid", {0.3f, 0.77f}, {0.22f, 0.035f}, kWoodDark, 8);
  c.Box("ChestBand", {0.3f, 0.82f}, {0.03f, 0.1f}, kBrass);
}

// The name becomes the object's node name and also the end of its Slot_ and Spot_ names, so it
// should be unique within a scene. The place is a fraction of the picture and marks the object's
// middle.
struct Find {
  const char* name;
  Draw draw;
  Vec2 at;  // where it lies in the picture
};

// Describes one room as data. finds and slots are parallel lists: BuildScene reads slots at each
// find's index without a check, so slots needs at least as many entries as finds.
struct SceneSpec {
  const char* name;
  void (*paint)(Canvas);
  std::vector<Find> finds;
  std::vector<int> slots;  // footer slot index per find in UIStoryHOPA, -1 for none
};

// One scene: the picture, its findable objects, the footer strip with their slots and the hint
// glow. Finds call the screen's count with their slot index.
Node& BuildScene(const ScreenContext& ctx, Node& parent, UIStoryHOPA& screen, const SceneSpec& spec,
                 Vec2 picSize, float footerH) {
  Node& sceneRoot = Fill(parent, spec.name);
  // The 170 is the height of the title bar that BuildHopaScreen adds. The Objects node below
  // repeats this anchor, offset and size, so that a find's fractions mean the same point in both;
  // change them together.
  Node& pic = Place(sceneRoot, "Picture", {0.5f, 0}, {0, 170}, picSize);
  pic.AddMask();
  spec.paint({pic, picSize});
  // A soft vignette so the edges of the room recede.
  Node& vignetteTop = Place(pic, "VignetteTop", {0.5f, 0}, {0, 0}, {picSize.x, picSize.y * 0.06f});
  Panel(vignetteTop, Color{0, 0, 0, 60});

  // Objects lie over the picture but outside its mask, so they can fly down to the footer.
  Node& objects = Place(sceneRoot, "Objects", {0.5f, 0}, {0, 170}, picSize);

  Node& footer = Place(sceneRoot, "Footer", {0.5f, 1}, {0, 0}, {picSize.x, footerH});
  Panel(footer, Color{17, 20, 42, 245});
  Node& edge = Place(footer, "Edge", {0.5f, 0}, {0, 0}, {picSize.x, 6});
  Panel(edge, Color{232, 180, 84, 140});
  Node& footerLabel = Place(footer, "Label", {0.5f, 0}, {0, 20}, {picSize.x, 50});
  Label(footerLabel, spec.finds.size() == 1 ? "Find it" : "Find them all", kSmallSize * 0.9f,
        kMuted, TextAlign::Center);

  Random* random = ctx.services.random;
  // Objects scale with the picture's width but slots with the footer's height, so their ratio
  // differs between screens. The swell curve below makes up for that.
  const float objSize = picSize.x * 0.15f;
  const float slotSize = footerH * 0.58f;
  const int n = static_cast<int>(spec.finds.size());
  std::vector<Node*> spots;
  for (int i = 0; i < n; ++i) {
    const Find& f = spec.finds[static_cast<size_t>(i)];
    // Footer slot: a dim silhouette that lights up when its object lands.
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    // Splits the footer into n equal columns and centres a slot in each: three finds give x = 1/6,
    // 1/2 and 5/6, a single find gives 1/2. With no finds the loop does not run, so there is no
    // division by zero.
    Node& slot = kit::At(footer, std::string("Slot_") + f.name, {x, 0.58f}, {slotSize, slotSize});
    Panel(slot, Color{36, 40, 78, 255}, 28);
    Node& icon = kit::At(slot, "Icon", {0.5f, 0.5f}, {slotSize * 0.8f, slotSize * 0.8f});
    f.draw(icon, slotSize * 0.8f);
    // The dimming is on the icon alone, so the slot's panel and the badge keep their full
    // strength.
    icon.AddAlphaGroup().alpha = UIStoryHOPA::kSlotDim;
    Node& found = kit::At(slot, "Found", {0.85f, 0.15f}, {slotSize * 0.36f, slotSize * 0.36f});
    // The radius is half the badge's side of 0.36, which turns the square panel into a disc.
    Panel(found, kMint, slotSize * 0.18f);
    Node& tick = Fill(found, "Tick");
    Label(tick, "\xE2\x9C\x93", slotSize * 0.26f, kNightDeep, TextAlign::Center);
    tick.text()->bold = true;
    found.SetActive(false);
    auto& pulse = slot.AddBehaviour<CustomAnimation>();
    pulse.animationSpeed = 2.5f;
    ObjectRectAnimation o;
    o.refObject = &slot;
    // Scales the slot from 1 up to 1.18 and back to 1, so that it ends at its normal size. Both
    // axes use the same curve to keep the shape.
    AnimationCurve bump{{0, 1, 0, 0}, {0.4f, 1.18f, 0, 0}, {1, 1, 0, 0}};
    o.components.push_back({ComponentType::scaleX, bump});
    o.components.push_back({ComponentType::scaleY, bump});
    pulse.objects.push_back(o);
    Node& sparkle = kit::At(slot, "Sparkle", {0.5f, 0.5f}, {slotSize, slotSize});
    ParticleEffect& fx = sparkle.AddParticleEffect();
    fx.duration = 0.5f;
    fx.emissionRate = 60;
    fx.lifetime = 0.6f;
    fx.speed = 220;
    fx.startSize = 14;
    fx.color = kGold;

    const int slotIndex = spec.slots[static_cast<size_t>(i)];
    if (slotIndex >= 0) {
      // Grows the list just far enough for this index and leaves any gap as null. After the Study
      // it has at least three entries, and slot 3 of the CreepyRoom extends it to four. An index
      // of -1 has to be kept out, as the cast would turn it into a huge size.
      if (screen.footerIcon.size() <= static_cast<size_t>(slotIndex))
        screen.footerIcon.resize(static_cast<size_t>(slotIndex) + 1, nullptr);
      screen.footerIcon[static_cast<size_t>(slotIndex)] = &icon;
    }

    // The object in the picture, in a spot that stays when the object has flown.
    Node& spot = kit::At(objects, std::string("Spot_") + f.name, f.at, {objSize, objSize});
    spots.push_back(&spot);
    Node& obj = Fill(spot, f.name);
    Node& look = Fill(obj, "Item");
    f.draw(look, objSize);
    // A second full drawing of the object over a halo. Hopa receives both versions, as item and
    // itemActive.
    Node& lit = Fill(obj, "ItemActive");
    kit::Circle(lit, "Halo", {0.5f, 0.5f}, objSize * 1.1f, Color{255, 230, 150, 70});
    f.draw(lit, objSize);
    auto& hopa = obj.AddBehaviour<Hopa>(random);
    hopa.to = &slot;
    hopa.particles = &sparkle;
    hopa.item = &look;
    hopa.itemActive = &lit;
    // The slot index is captured by value because the variable ends with this pass of the loop.
    // Finds without a slot pass -1, as all three in the Underground do, so ClearItem has to accept
    // that value.
    hopa.onFound = [&screen, slotIndex] { screen.ClearItem(slotIndex); };
    // One list across all scenes, in table order, so a position here is not a slot index: the
    // Lantern is added fifth but has slot -1.
    screen.objects.push_back(&hopa);
    auto& grow = obj.AddBehaviour<CustomAnimation>();
    grow.animationSpeed = 1;
    ObjectRectAnimation g;
    g.refObject = &obj;
    // Ends at the scale that makes the object exactly as large as the icon in its slot. With a
    // picture 1000 wide and a footer of 320, the object is 150 and the icon 320 * 0.58 * 0.8 =
    // 148.5, so the last value is about 0.99.
    AnimationCurve swell{{0, 1, 0, 0}, {0.2f, 1.3f, 0, 0}, {1, slotSize * 0.8f / objSize, 0, 0}};
    g.components.push_back({ComponentType::scaleX, swell});
    g.components.push_back({ComponentType::scaleY, swell});
    grow.objects.push_back(g);
    // Capturing the local reference binds to the Hopa itself, so the listener stays valid after
    // this pass as long as the behaviour exists.
    obj.AddButton().AddListener([&hopa] { hopa.Play(); });
  }

  // The hint starts on the first object and jumps on from there.
  const Vec2 first = spec.finds.empty() ? Vec2{0.5f, 0.5f} : spec.finds.front().at;
  // Added after all the spots, so the glow lies over the objects. Without finds it falls back to
  // the middle of the picture.
  Node& glow = kit::At(objects, "Glow", first, {objSize * 1.3f, objSize * 1.3f});
  Panel(glow, Color{255, 214, 120, 46}, objSize * 0.65f);
  kit::Circle(glow, "Halo", {0.5f, 0.5f}, objSize * 0.8f, Color{255, 226, 150, 60});
  kit::Bar(glow, "RayH", {0.5f, 0.5f}, {objSize * 0.9f, objSize * 0.05f}, Color{255, 246, 210, 150},
           objSize * 0.025f);
  kit::Bar(glow, "RayV", {0.5f, 0.5f}, {objSize * 0.05f, objSize * 0.9f}, Color{255, 246, 210, 150},
           objSize * 0.025f);
  kit::Circle(glow, "Glint", {0.5f, 0.5f}, objSize * 0.16f, Color{255, 252, 235, 220});
  auto& twinkle = glow.AddBehaviour<CustomAnimation>();
  twinkle.animationSpeed = 0.8f;
  ObjectRectAnimation t;
  t.refObject = &glow;
  AnimationCurve breathe{{0, 0.6f, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 0.7f, 0, 0}};
  t.components.push_back({ComponentType::scaleX, breathe});
  t.components.push_back({ComponentType::scaleY, breathe});
  twinkle.objects.push_back(t);
  auto& hint = glow.AddBehaviour<HopaGlow>(random);
  // Hands over the spots and not the objects, because an object leaves its place when it flies to
  // the footer. The order is that of the finds, and the first entry is where the glow already
  // stands.
  hint.items = spots;
  return sceneRoot;
}

}  // namespace

// The hidden-object puzzle: three painted rooms (the study of Velmora, the creepy room and the
// vault under Zenquil), each with its objects and footer, under one title bar with a skip.
void BuildHopaScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  const Vec2 canvas = ctx.layout.canvas;
  auto& screen = root.AddBehaviour<UIStoryHOPA>(ctx.services);
  Node& holder = kit::Holder(ctx, "HOPAManager");
  // Looks for a manager on the holder before adding one, so building again on the same holder
  // shares it and adds this screen to its list.
  HOPAManager* found = holder.GetBehaviour<HOPAManager>();
  HOPAManager& manager = found ? *found : holder.AddBehaviour<HOPAManager>();
  manager.hopaStories.push_back(&screen);

  Node& bg = Fill(root, "Background");
  Panel(bg, kNightDeep);
  screen.background = &bg;

  const float footerH = ctx.layout.tablet ? 300 : 320;
  // Title bar, picture and footer fill the canvas height exactly. For a phone canvas of 1080 by
  // 1920 the picture gets 1920 - 170 - 320 = 1430. Raising either bar's height without changing
  // this sum would make them overlap.
  const Vec2 picSize{canvas.x, canvas.y - 170 - footerH};
  Node& scenes = Fill(root, "Scenes");
  // Needed only while building: the behaviours keep node pointers and copied indices, nothing that
  // points into this table. The order of entries matters, as it sets each scene's index in the
  // manager.
  const std::vector<SceneSpec> specs = {
      {"Study",
       PaintStudy,
       {{"Key", DrawKey, {0.34f, 0.9f}},
        {"Watch", DrawWatch, {0.56f, 0.63f}},
        {"Potion", DrawPotion, {0.62f, 0.45f}}},
       {0, 1, 2}},
      {"CreepyRoom", PaintCreepyRoom, {{"Skull", DrawSkull, {0.62f, 0.64f}}}, {3}},
      {"Underground",
       PaintUnderground,
       {{"Lantern", DrawLantern, {0.5f, 0.62f}},
        {"Amulet", DrawAmulet, {0.3f, 0.72f}},
        {"Map", DrawMap, {0.8f, 0.86f}}},
       {-1, -1, -1}},
  };
  for (size_t k = 0; k < specs.size(); ++k) {
    Node& s = BuildScene(ctx, scenes, screen, specs[k], picSize, footerH);
    // Written by index, so hopaParents must already have room for every scene: 0 is the Study, 1
    // the CreepyRoom and 2 the Underground.
    manager.hopaParents[k] = &s;
    // Starts with the first scene alone, as all of them occupy the same area.
    s.SetActive(k == 0);
  }

  // Comes after the scenes so that the title bar and Skip lie over them. It stands outside the
  // scene roots and therefore stays when another scene is switched on.
  Node& frame = Fill(root, "Frame");
  screen.phoneParent = &frame;
  Node& bar = Place(frame, "TitleBar", {0.5f, 0}, {0, 0}, {canvas.x, 170});
  Panel(bar, Color{17, 20, 42, 245});
  Node& edge = Place(bar, "Edge", {0.5f, 1}, {0, 0}, {canvas.x, 6});
  Panel(edge, Color{232, 180, 84, 140});
  // Starts 60 from the left and ends 300 before the right edge, which keeps the text clear of the
  // Skip button.
  Node& title = Place(bar, "Title", {0, 0.5f}, {60, 10}, {canvas.x - 360, 90});
  title.EditRect().pivot = {0, 0.5f};
  Label(title, "Search the room", kHeadingSize * 0.85f, kPaper, TextAlign::Left, kFontDisplay);
  title.text()->bold = true;
  screen.title = &title;
  Node& skip = Place(bar, "Skip", {1, 0.5f}, {-40, 10}, {220, 96});
  MakeButton(skip, "Skip", ButtonStyle::Secondary);
  // Relies on MakeButton having created a child called Label, so this has to follow that call.
  skip.Find("Label")->text()->fontSize = kSmallSize;
  // The screen is held by reference; it lives on the root above this button, so the two belong to
  // the same tree.
  skip.button()->AddListener([&screen] { screen.SkipHOPA(); });
}

}  // namespace ink
