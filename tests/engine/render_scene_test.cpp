/*
 * Builds small scenes in code, renders them off screen and checks single pixels, pixel counts and
 * the renderer's own counters. Most tests share a fixture whose Draw starts the scene, runs one
 * frame and renders it; At and Count then read that last output. Scene and renderer both live on
 * between draws of a test, so a test can change a node, draw again and see the effect on pixels
 * and caches. A few tests bypass Draw to use a renderer of their own, and the Fonts tests measure
 * text with no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/png_image.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine_test_util.h"
#include "support/test_paths.h"

namespace ink {
namespace {

using test::ErrorLines;

// Black is also what an output pixel shows where nothing was drawn, so the tests use it to mean
// empty.
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// A 100x100 canvas drawn 1:1 unless a test asks for another output.
class RenderTest : public testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so the scene starts without nodes from other
  // tests. out_ stays null until the first Draw, which has to come before At or Count.
  RenderTest() : scene_(std::make_unique<VirtualFrameClock>(), {100, 100}) {}

  // A node placed by its top-left corner in canvas units.
  Node& Place(Node& parent, const char* name, Rect r) {
    Node& n = parent.AddChild(name);
    RectTransform& rt = n.EditRect();
    // With both anchors on the same point the size does not depend on the parent, so sizeDelta is
    // the plain width and height. The zero pivot makes anchoredPosition the corner itself.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.w, r.h};
    return n;
  }
  // Returns the live image, so a test can set its sprite, fill or corners afterwards, or change
  // them between draws.
  Image& Box(Node& parent, const char* name, Rect r, Color c) {
    Image& img = Place(parent, name, r).AddImage();
    img.color = c;
    return img;
  }
  Node& root() { return scene_.root(); }

  // Runs one frame and renders it. The renderer is replaced only when the output size changes, so
  // draws of one size share its caches, while a new size starts with empty ones. A reference
  // returned earlier dies with the replaced renderer.
  HeadlessRenderer& Draw(int w = 100, int h = 100) {
    if (!out_ || out_->width() != w || out_->height() != h)
      out_ = std::make_unique<HeadlessRenderer>(w, h);
    scene_.Start();
    scene_.Frame();
    out_->Render(scene_);
    return *out_;
  }
  Color At(int x, int y) const { return out_->PixelAt(x, y); }
  // The area is half open: {80, 0, 20, 40} visits x 80 to 99 and y 0 to 39. It is in output pixels
  // and must lie inside the last output.
  int Count(const std::function<bool(Color)>& pred, Rect area = {0, 0, 100, 100}) const {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x)
        n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
  // One channel above 40 is enough, which leaves out black and the faintest smoothed edges.
  static bool Lit(Color c) { return c.r > 40 || c.g > 40 || c.b > 40; }

  // Declared before the renderer, so it is destroyed after it.
  Scene scene_;
  std::unique_ptr<HeadlessRenderer> out_;
};

TEST_F(RenderTest, ImageLandsOnItsRectangle) {
  Box(root(), "red", {10, 20, 30, 40}, kRed);
  Draw();
  // A box at 10, 20 of size 30 x 40 owns x 10 to 39 and y 20 to 59; the right and bottom edges
  // belong to the neighbours. The exact count shows that no edge pixel is blended.
  EXPECT_EQ(At(10, 20), kRed);
  EXPECT_EQ(At(39, 59), kRed);
  EXPECT_EQ(At(9, 20), kBlack);
  EXPECT_EQ(At(40, 59), kBlack);
  EXPECT_EQ(At(39, 60), kBlack);
  EXPECT_EQ(Count([](Color c) { return c == kRed; }), 30 * 40);
}

TEST_F(RenderTest, CanvasIsScaledAndLetterboxed) {
  Box(root(), "full", {0, 0, 100, 100}, kWhite);
  Box(root(), "red", {10, 20, 30, 40}, kRed);
  // The smaller of 200/100 and 100/100 is the scale, and the spare 100 columns are shared between
  // the two sides. Canvas x 10 thus appears at 50 + 10 = 60.
  Draw(200, 100);  // scale 1, bars of 50 on each side
  EXPECT_EQ(At(49, 50), kBlack);
  EXPECT_EQ(At(50, 0), kWhite);
  EXPECT_EQ(At(60, 20), kRed);
  EXPECT_EQ(At(149, 99), kWhite);
  EXPECT_EQ(At(150, 50), kBlack);
  // Here the scale is the smaller of 0.5 and 0.6, so the canvas is 50 high in an output of 60. The
  // red box covers x 5 to 19, and y from 5 + 10 = 15 to 34.
  Draw(50, 60);  // scale 0.5, bars of 5 above and below
  EXPECT_EQ(At(25, 4), kBlack);
  EXPECT_EQ(At(25, 5), kWhite);
  EXPECT_EQ(At(5, 15), kRed);
  EXPECT_EQ(At(19, 34), kRed);
  EXPECT_EQ(At(20, 34), kWhite);
  EXPECT_EQ(At(25, 55), kBlack);
}

// One fill setting with sample points in output pixels: those in filled must be pure white and
// those in empty untouched black. The points stay off the slanting or blended edges of radial
// fills.
struct FillCase {
  const char* name;
  FillMethod method;
  FillOrigin origin;
  float amount;
  std::vector<std::pair<int, int>> filled;
  std::vector<std::pair<int, int>> empty;
};

class RenderFill : public RenderTest, public testing::WithParamInterface<FillCase> {};

TEST_P(RenderFill, FillsTheExpectedPart) {
  const FillCase& c = GetParam();
  // The box fills the 100 x 100 output, so a fill amount of 0.25 means 25 columns or rows and the
  // sample points read as percentages.
  Image& img = Box(root(), "fill", {0, 0, 100, 100}, kWhite);
  img.fillMethod = c.method;
  img.fillOrigin = c.origin;
  img.fillAmount = c.amount;
  Draw();
  for (auto [x, y] : c.filled) EXPECT_EQ(At(x, y), kWhite) << c.name << " at " << x << "," << y;
  for (auto [x, y] : c.empty) EXPECT_EQ(At(x, y), kBlack) << c.name << " at " << x << "," << y;
}

// Start means left for horizontal, bottom for vertical and clockwise from the top for radial; End
// is the opposite. As y grows downwards, half from the bottom is rows 50 to 99, and 0.3 from the
// top is rows 0 to 29. A clockwise quarter covers the upper right, an anticlockwise one the upper
// left, and three quarters clockwise leave just the upper left empty.
INSTANTIATE_TEST_SUITE_P(Methods, RenderFill,
                         testing::Values(FillCase{"horizontal half",
                                                  FillMethod::Horizontal,
                                                  FillOrigin::Start,
                                                  0.5f,
                                                  {{0, 50}, {49, 99}},
                                                  {{50, 0}, {99, 50}}},
                                         FillCase{"horizontal from the end",
                                                  FillMethod::Horizontal,
                                                  FillOrigin::End,
                                                  0.25f,
                                                  {{75, 0}, {99, 99}},
                                                  {{74, 50}, {0, 0}}},
                                         FillCase{"vertical from the bottom",
                                                  FillMethod::Vertical,
                                                  FillOrigin::Start,
                                                  0.5f,
                                                  {{0, 50}, {99, 99}},
                                                  {{50, 49}, {0, 0}}},
                                         FillCase{"vertical from the top",
                                                  FillMethod::Vertical,
                                                  FillOrigin::End,
                                                  0.3f,
                                                  {{0, 0}, {99, 29}},
                                                  {{50, 30}, {50, 99}}},
                                         FillCase{"radial quarter",
                                                  FillMethod::Radial360,
                                                  FillOrigin::Start,
                                                  0.25f,
                                                  {{75, 10}, {90, 45}},
                                                  {{25, 25}, {75, 75}, {25, 75}}},
                                         FillCase{"radial anticlockwise",
                                                  FillMethod::Radial360,
                                                  FillOrigin::End,
                                                  0.25f,
                                                  {{25, 10}, {10, 45}},
                                                  {{75, 25}, {75, 75}}},
                                         FillCase{"radial three quarters",
                                                  FillMethod::Radial360,
                                                  FillOrigin::Start,
                                                  0.75f,
                                                  {{75, 25}, {75, 75}, {25, 75}},
                                                  {{25, 25}}},
                                         FillCase{"nothing at zero",
                                                  FillMethod::Horizontal,
                                                  FillOrigin::Start,
                                                  0.0f,
                                                  {},
                                                  {{0, 0}, {50, 50}}},
                                         FillCase{"amount ignored without a method",
                                                  FillMethod::None,
                                                  FillOrigin::Start,
                                                  0.0f,
                                                  {{0, 0}, {99, 99}},
                                                  {}}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                           // Googletest does not accept spaces in a parameter name, so "horizontal
                           // half" becomes horizontal_half. Case names must stay distinct after
                           // this change.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += *p == ' ' ? '_' : *p;
                           return name;
                         });

TEST_F(RenderTest, HalfFillCoversExactlyHalf) {
  Image& img = Box(root(), "fill", {0, 0, 100, 100}, kWhite);
  img.fillMethod = FillMethod::Horizontal;
  img.fillAmount = 0.5f;
  Draw();
  // 50 columns of 100 rows. Only exact white is counted, so a missing column or a blended edge
  // would show.
  EXPECT_EQ(Count([](Color c) { return c == kWhite; }), 5000);
}

TEST_F(RenderTest, AlphaGroupsFadeTheirSubtree) {
  Node& hidden = Place(root(), "hidden", {0, 0, 50, 100});
  // The alpha is set on the parent and the image sits on a child, so the result depends on the
  // group reaching down the tree.
  hidden.AddAlphaGroup().alpha = 0;
  Box(hidden, "child", {0, 0, 50, 100}, kWhite);
  Node& half = Place(root(), "half", {50, 0, 50, 100});
  half.AddAlphaGroup().alpha = 0.5f;
  Box(half, "child", {0, 0, 50, 100}, kWhite);
  Draw();
  EXPECT_EQ(Count(Lit, {0, 0, 50, 100}), 0);
  const Color c = At(75, 50);
  // White at half alpha over black is 127.5; the tolerance leaves room for rounding either way.
  EXPECT_NEAR(c.r, 128, 2);
  EXPECT_EQ(c.r, c.g);
}

TEST_F(RenderTest, DrawingLayersDecideWhatIsOnTop) {
  Node& a = Place(root(), "a", {0, 0, 60, 60});
  a.AddImage().color = kRed;
  Node& b = Place(root(), "b", {40, 40, 60, 60});
  b.AddImage().color = kBlue;
  Draw();
  EXPECT_EQ(At(50, 50), kBlue);  // tree order: later sibling on top
  // The boxes overlap from 40 to 59. An order of 1 lifts the first box above a sibling that has no
  // layer, and an order of 2 on that sibling then beats it.
  a.AddDrawLayer().order = 1;
  Draw();
  EXPECT_EQ(At(50, 50), kRed);
  b.AddDrawLayer().order = 2;
  Draw();
  EXPECT_EQ(At(50, 50), kBlue);
}

TEST_F(RenderTest, RotationTurnsTheImage) {
  Node& bar = root().AddChild("bar");
  bar.SetSize({80, 10});
  bar.AddImage().color = kWhite;
  Draw();
  // The node keeps its default placement, which centres it: x 10 to 89, y 45 to 54. After a
  // quarter turn the two ranges change places.
  EXPECT_EQ(At(15, 50), kWhite);
  EXPECT_EQ(At(50, 15), kBlack);
  bar.EditRect().rotation = 90;
  Draw();
  EXPECT_EQ(At(15, 50), kBlack);
  EXPECT_EQ(At(50, 15), kWhite);
  EXPECT_EQ(At(50, 85), kWhite);
  // The area stays 80 x 10 = 800; the tolerance is for edge pixels that turn out blended.
  EXPECT_NEAR(Count([](Color c) { return c == kWhite; }), 800, 40);
}

TEST_F(RenderTest, SpritesAreTintedAndKeepTheirAspect) {
  Image& img = Box(root(), "sprite", {0, 0, 100, 100}, {0, 255, 0, 255});
  // A 2 x 1 sprite kept in proportion in a 100 x 100 box is 100 x 50 and centred, so it covers y
  // 25 to 74. Its white pixels take on the green tint unchanged.
  img.sprite = MakeSolidSprite(2, 1, 0xffffffff, "wide");
  img.preserveAspect = true;
  Draw();
  EXPECT_EQ(At(50, 50), (Color{0, 255, 0, 255}));
  EXPECT_EQ(At(50, 30), (Color{0, 255, 0, 255}));
  EXPECT_EQ(At(50, 20), kBlack);
  EXPECT_EQ(At(50, 80), kBlack);
}

TEST_F(RenderTest, MissingImageDrawsItsRectangle) {
  // Has to exist before the load, because the error line is written there and not when drawing.
  ErrorLines errors;
  Image& img = Box(root(), "photo", {10, 10, 20, 20}, {90, 90, 90, 255});
  img.sprite = LoadSpriteFromFile((test::TempDir().path() / "gone.png").string());
  EXPECT_EQ(errors.count(), 1);
  Draw();
  EXPECT_EQ(At(20, 20), (Color{90, 90, 90, 255}));
}

TEST_F(RenderTest, RoundedCornersAreCutAway) {
  Image& img = Box(root(), "panel", {0, 0, 100, 100}, kWhite);
  img.cornerRadius = 30;
  Draw();
  // The corner circle is centred at (30, 30), and (1, 1) is about 40 away from it, beyond the
  // radius of 30. The middles of the sides lie outside the rounded stretches and stay solid.
  EXPECT_EQ(At(1, 1), kBlack);
  EXPECT_EQ(At(98, 98), kBlack);
  EXPECT_EQ(At(50, 0), kWhite);
  EXPECT_EQ(At(0, 50), kWhite);
  EXPECT_EQ(At(50, 50), kWhite);
}

TEST_F(RenderTest, ButtonsShowTheirState) {
  Node& n = Place(root(), "button", {0, 0, 100, 100});
  n.AddImage().color = kWhite;
  Button& b = n.AddButton();
  b.normalTint = {250, 250, 250, 255};
  b.pressedTint = {200, 200, 200, 255};
  b.disabledTint = {100, 100, 100, 255};
  // The steps build on each other and must run in this order. Disabling comes while pressed is
  // still true, so 100 shows that disabled wins over pressed. The last step clears both and
  // disables through an alpha group instead. On a white image the red channel equals the tint.
  const std::pair<std::function<void()>, uint8_t> cases[] = {
      {[&] {}, 250},
      {[&] { b.pressed = true; }, 200},
      {[&] { b.interactable = false; }, 100},
      {[&] {
         b.interactable = true;
         b.pressed = false;
         n.AddAlphaGroup().interactable = false;
       },
       100},
  };
  for (const auto& [change, expected] : cases) {
    change();
    Draw();
    EXPECT_EQ(At(50, 50).r, expected);
  }
}

TEST_F(RenderTest, RichTextDrawsColouredGlyphsInsideItsBox) {
  Node& n = Place(root(), "label", {0, 0, 100, 50});
  Text& t = n.AddText();
  t.text = "Hi <color=red>red</color>";
  t.fontSize = 24;
  t.color = kWhite;
  Draw();
  // Counts pixels instead of comparing shapes, since the glyphs depend on the fonts found. Red and
  // green both high means the white text; red without green means the tagged word.
  EXPECT_GT(Count([](Color c) { return c.r > 200 && c.g > 200; }, {0, 0, 100, 50}), 20);
  EXPECT_GT(Count([](Color c) { return c.r > 200 && c.g < 60; }, {0, 0, 100, 50}), 20);
  EXPECT_EQ(Count(Lit, {0, 50, 100, 50}), 0);

  // Centred alignment moves the ink to the middle of the box.
  auto inkLeft = [&] {
    // Finds the first column with visible ink in the last output; 100 means there was none.
    for (int x = 0; x < 100; ++x)
      if (Count(Lit, {static_cast<float>(x), 0, 1, 50}) > 0) return x;
    return 100;
  };
  // Taken while the last output still shows the old alignment; the next Draw overwrites it.
  const int left = inkLeft();
  t.align = TextAlign::Center;
  Draw();
  EXPECT_GT(inkLeft(), left + 5);
}

TEST_F(RenderTest, NoFontsMeansBoxesAndOneErrorLine) {
  test::TempDir empty;
  ErrorLines errors;
  // Searches an empty folder, so no font can be found. It is declared before the renderer that
  // keeps a pointer to it, and therefore outlives it. The fixture's Draw is not used because it
  // would create a renderer with its own text system.
  TextSystem text({empty.path()});
  HeadlessRenderer out(100, 100, &text);
  Node& n = Place(root(), "label", {0, 0, 100, 50});
  n.AddText().text = "Boxes <b>here</b>";
  Place(root(), "second", {0, 50, 100, 50}).AddText().text = "and <i>here</i>";
  scene_.Start();
  scene_.Frame();
  out.Render(scene_);
  // The second render, like the bold and italic requests, must not add to the single error line.
  out.Render(scene_);
  EXPECT_EQ(errors.count(), 1);
  int lit = 0;
  for (uint32_t p : out.pixels()) lit += (p & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 100);
  EXPECT_EQ(text.fonts().FilePath("", false, false), "");
}

TEST(Fonts, MissingRolesFallBackWithOneErrorLine) {
  TextSystem text;
  if (!text.fonts().HasAnyFont()) GTEST_SKIP() << "no fonts installed";
  // Read before the families change, as the path the missing roles must fall back to.
  const std::string regular = text.fonts().FilePath("", false, false);
  ErrorLines errors;
  text.fonts().SetFamily("display", FontFamily{{"NoSuchFont-Regular.ttf"}, {}, {}, {}});
  EXPECT_EQ(text.fonts().FilePath("display", false, false), regular);
  // The fallback respects style: bold text in the missing role gets the default bold, not the
  // default regular.
  EXPECT_EQ(text.fonts().FilePath("display", true, false), text.fonts().FilePath("", true, false));
  EXPECT_EQ(text.fonts().FilePath("fancy", false, false), regular);
  Text t;
  t.text = "still measured";
  t.font = "display";
  EXPECT_GT(text.MeasureHeight(t, 500), 0);
  EXPECT_EQ(errors.count(), 2);  // one per role, however often it is used
}

TEST(Fonts, MeasuresWrappedHeight) {
  TextSystem text;
  Text t;
  t.fontSize = 40;
  t.text = "one two three four five six seven eight";
  // At 5000 the text fits on one line; at 200 it must wrap. Being over 2.5 times as high means
  // more than two lines.
  const float wide = text.MeasureHeight(t, 5000);
  const float narrow = text.MeasureHeight(t, 200);
  EXPECT_GT(wide, 30);
  EXPECT_GT(narrow, wide * 2.5f);
  t.text.clear();
  EXPECT_EQ(text.MeasureHeight(t, 200), 0);
}

TEST_F(RenderTest, StaticScreenReusesItsTextures) {
  Image& img = Box(root(), "sprite", {0, 0, 50, 50}, kWhite);
  img.sprite = MakeSolidSprite(4, 4, 0xff0000ff, "red");
  Place(root(), "label", {0, 50, 100, 50}).AddText().text = "<b>Static</b> text";
  Draw();
  // Copied by value, because the next Draw replaces the counts. They describe one frame: the
  // second frame reports zero uploads although the same renderer made one before.
  const RenderStats first = out_->renderer().stats();
  EXPECT_EQ(first.spriteUploads, 1);
  EXPECT_EQ(first.textRasterized, 1);
  Draw();
  const RenderStats second = out_->renderer().stats();
  EXPECT_EQ(second.spriteUploads, 0);
  EXPECT_EQ(second.textRasterized, 0);
  EXPECT_EQ(second.drawCalls, first.drawCalls);
}

TEST_F(RenderTest, TexturesOfDeadSpritesAreDropped) {
  Image& img = Box(root(), "sprite", {0, 0, 50, 50}, kWhite);
  img.sprite = MakeSolidSprite(4, 4, 0xff0000ff, "red");
  Draw();
  EXPECT_EQ(out_->renderer().stats().cachedSprites, 1);
  img.sprite.reset();
  // Dropping the image's reference does not free the texture at once; the renderer gets 40 frames
  // to notice and let it go.
  for (int i = 0; i < 40; ++i) Draw();
  EXPECT_EQ(out_->renderer().stats().cachedSprites, 0);
}

TEST_F(RenderTest, FramesAreTheSameEveryTime) {
  Box(root(), "bg", {0, 0, 100, 100}, {30, 40, 50, 255}).cornerRadius = 12;
  Node& label = Place(root(), "label", {5, 5, 90, 90});
  label.EditRect().rotation = 17;
  label.AddText().text = "Same <i>pixels</i> <color=orange>always</color>";
  Draw();
  // A copy, to be compared with a second renderer that starts with empty caches. The scene gets no
  // further frame in between, so both draw the same state. Rotation, rounded corners and slanted
  // text bring in smoothed edges, where small differences would show first.
  const std::vector<uint32_t> first(out_->pixels().begin(), out_->pixels().end());
  HeadlessRenderer other(100, 100);
  other.Render(scene_);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), other.pixels().begin(), other.pixels().end()));
}

TEST_F(RenderTest, InputFieldsShowPlaceholderTextAndCaret) {
  Node& n = Place(root(), "field", {0, 0, 100, 40});
  InputField& f = n.AddInputField();
  f.fontSize = 20;
  f.placeholder = "Name";
  f.placeholderColor = {0, 200, 0, 255};
  f.textColor = {200, 0, 0, 255};
  // Placeholder and text use separate pure colours, so a count per colour tells which of them was
  // drawn.
  auto green = [](Color c) { return c.g > 100 && c.r < 60; };
  auto red = [](Color c) { return c.r > 100 && c.g < 60; };
  Draw();
  EXPECT_GT(Count(green), 10);
  // Without focus or text nothing may use the text colour. That makes the red pixels in the next
  // draw the caret's.
  EXPECT_EQ(Count(red), 0);
  f.focused = true;
  Draw();
  EXPECT_GT(Count(red), 10);  // the caret, in the text colour
  f.text = "A long name that cannot fit in the field";
  Draw();
  EXPECT_EQ(Count(green), 0);
  EXPECT_EQ(Count(Lit, {0, 40, 100, 60}), 0);  // clipped to the field
  // Looks at the last 20 columns only: text wider than the field must scroll so that the caret end
  // shows.
  EXPECT_GT(Count(red, {80, 0, 20, 40}), 10);  // the end of the text stays in view
}

// Numbers that come from content can be anything; drawing them must not crash or spoil the
// rest of the frame.
TEST_F(RenderTest, HostileNumbersDoNotBreakTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Runs from -1e9 to 2e9 on both axes, so it covers the canvas while its corners lie far beyond
  // what an int can hold once scaled or rounded up.
  Image& huge = Box(root(), "huge", {-1e9f, -1e9f, 3e9f, 3e9f}, {0, 0, 0, 255});
  huge.cornerRadius = 1e12f;
  Image& odd = Box(root(), "odd", {0, 0, 50, 50}, kWhite);
  odd.fillMethod = FillMethod::Radial360;
  // NaN fails each ordered comparison, so a clamp written with plain less-than tests can let it
  // through.
  odd.fillAmount = nan;
  Node& spun = Place(root(), "spun", {0, 0, 1e8f, 10});
  spun.EditRect().rotation = 45;
  spun.AddImage().cornerRadius = 5;
  Text& big = Place(root(), "big", {0, 0, 100, 100}).AddText();
  big.text = "<size=99999999>x</size> y";
  big.fontSize = 1e6f;
  big.lineSpacing = nan;
  Text& none = Place(root(), "none", {0, 0, nan, nan}).AddText();
  none.text = "nan box";
  none.fontSize = nan;
  // Added last and so drawn on top: its colour proves that drawing went on past the odd nodes.
  Box(root(), "marker", {60, 60, 10, 10}, kRed);
  // Drawn twice so that the second frame also meets whatever the first one left in the caches.
  Draw();
  Draw();
  EXPECT_EQ(At(65, 65), kRed);
}

TEST_F(RenderTest, ParticlesAreDrawnWhereTheyAre) {
  Node& n = Place(root(), "sparks", {0, 0, 100, 100});
  ParticleEffect& p = n.AddParticleEffect();
  Particle q;
  // Put straight into the list instead of waiting for emission, so its place is known. The node's
  // corner is at the canvas origin, which makes position and output pixel the same. The long
  // maxLife keeps it alive through the frame that Draw runs.
  q.position = {20, 30};
  q.size = 10;
  q.maxLife = 100;
  q.color = kWhite;
  p.particles.push_back(q);
  Draw();
  EXPECT_GT(At(20, 30).r, 200);
  EXPECT_EQ(At(70, 70), kBlack);
}

// A hand-made w x h sprite whose left half is opaque red and right half fully clear.
Sprite HalfRedSprite(int w, int h) {
  auto s = std::make_shared<SpriteData>();
  s->width = w;
  s->height = h;
  s->name = "half red";
  // Clear pixels hold zero colour too. An odd width gives the extra column to the clear half;
  // width 10 makes columns 0 to 4 red.
  s->pixels.assign(static_cast<size_t>(w) * h, 0x00000000u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) s->pixels[static_cast<size_t>(y) * w + x] = 0xff0000ffu;
  return s;
}

TEST_F(RenderTest, ScaledAndMirroredSpritesKeepTheirClearPartsClear) {
  Box(root(), "bg", {0, 0, 100, 100}, kBlue);
  Node& figure = Place(root(), "figure", {20, 20, 40, 40});
  Image& img = figure.AddImage();
  img.color = kWhite;
  img.sprite = HalfRedSprite(10, 10);
  auto red = [](Color c) { return c.r > 200 && c.b < 55; };
  Draw();
  // The 10 x 10 sprite is drawn 40 x 40 at (20, 20), so red covers x 20 to 39 and the clear half x
  // 40 to 59.
  EXPECT_EQ(At(25, 40), kRed);
  EXPECT_EQ(At(55, 40), kBlue);           // the clear half leaves what is under it exactly
  EXPECT_NEAR(Count(red), 20 * 40, 100);  // less the smoothed edge between the halves
  EXPECT_EQ(out_->renderer().stats().cachedScaled, 1);

  RectTransform& rt = figure.EditRect();
  // Moving the pivot to the middle and the position to 40, 40 keeps the square at 20 to 59. With
  // the corner as pivot, a scale of -1 would throw the figure to the left of x 20.
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = {40, 40};
  rt.scale = {-1, 1};  // mirrored: the red half is now on the right
  Draw();
  EXPECT_EQ(At(25, 40), kBlue);
  EXPECT_EQ(At(55, 40), kRed);
  EXPECT_EQ(At(40, 19), kBlue);
  EXPECT_EQ(At(55, 60), kBlue);
  EXPECT_NEAR(Count(red, {40, 20, 20, 40}), 20 * 40, 100);

  img.color = {255, 255, 255, 128};  // translucent: blended, the clear half still untouched
  Draw();
  // Alpha 128 of 255 gives red 128 and leaves 127 of the blue below.
  EXPECT_NEAR(At(55, 40).r, 128, 3);
  EXPECT_NEAR(At(55, 40).b, 127, 3);
  EXPECT_EQ(At(25, 40), kBlue);

  figure.EditRect().rotation = 90;  // turned: drawn as triangles, red on one half
  figure.EditRect().scale = {1, 1};
  img.color = kWhite;
  Draw();
  // The left strip is 20 x 40, and 400 red pixels in it mean that the line between the halves now
  // runs across, not down.
  EXPECT_NEAR(Count(red, {20, 20, 20, 40}), 20 * 20, 80);  // half of it left of the middle
  EXPECT_NEAR(Count(red, {20, 20, 40, 40}), 20 * 40, 100);
  EXPECT_NEAR(Count([](Color c) { return c == kBlue; }, {20, 20, 40, 40}), 20 * 40, 100);

  // Upright again at a size drawn before. The counters are those of the second Draw, which may
  // upload nothing.
  figure.EditRect().rotation = 0;
  Draw();
  Draw();
  EXPECT_EQ(out_->renderer().stats().spriteUploads, 0);  // every size drawn once is kept
}

TEST_F(RenderTest, OnlyAnOpaqueFullCanvasFillHidesWhatIsUnderIt) {
  struct Case {
    const char* name;
    Color cover;
    bool masked;
    bool hides;
    // White at 128 of 255 over red keeps red at 255 and lifts green and blue to 128.
    Color seen;  // at the centre, where a red box lies under the cover
  };
  const Case cases[] = {
      {"opaque", kWhite, false, true, kWhite},
      {"translucent", {255, 255, 255, 128}, false, false, {255, 128, 128, 255}},
      {"under a mask", kWhite, true, false, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node& group = Place(root(), "case", {0, 0, 100, 100});
    Box(group, "red", {40, 40, 20, 20}, kRed);
    Node& holder = Place(group, "holder", {0, 0, 100, 100});
    if (c.masked) holder.AddMask();
    // Reaches 10 units past the canvas on each side, so the edges of the fill cannot leave part of
    // the output uncovered.
    Box(holder, "cover", {-10, -10, 120, 120}, c.cover);
    Draw(300, 300);  // big enough for a translucent fill to go as tiles
    // The masked cover gives the same white pixel as the opaque one, so only this counter shows
    // whether items below were skipped. At scale 3 the red box covers 120 to 179, with the sampled
    // centre inside it.
    EXPECT_EQ(out_->renderer().stats().coveredItems > 0, c.hides);
    const Color at = At(150, 150);
    EXPECT_NEAR(at.r, c.seen.r, 2);
    EXPECT_NEAR(at.g, c.seen.g, 2);
    EXPECT_NEAR(at.b, c.seen.b, 2);
    // Removes the whole case, so that its cover does not hide the next one.
    root().DestroyChild(group);
  }
}

// A w x h PNG of one colour, and the same with its image data damaged inside whole chunks (the
// header and the chunk walk pass; the pixels do not decode).
std::shared_ptr<const std::vector<unsigned char>> SolidPng(int w, int h, uint32_t rgba,
                                                           bool damaged) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, rgba);
  std::string png, why;
  EXPECT_TRUE(EncodePngRgba(pixels.data(), w, h, {}, png, why)) << why;
  if (damaged) {
    // The data starts at +4 with the two-byte zlib header, so +6 to +11 is compressed data. The
    // length field is left alone, which is why walking from chunk to chunk still works.
    const size_t idat = png.find("IDAT");
    for (size_t i = idat + 6; i < idat + 12 && i < png.size(); ++i) png[i] = '\xff';
  }
  // Shared ownership, because the test keeps no reference of its own and the decode happens later,
  // in a frame.
  return std::make_shared<const std::vector<unsigned char>>(png.begin(), png.end());
}

// A picture left to decode on first need is decoded by the frame that shows it, whether that
// frame waits for pictures or not (nobody had begun it); one that does not decode draws
// nothing, a blank over what is under it, with one error line however often it is drawn.
TEST_F(RenderTest, DeferredPicturesDrawOnceDecodedAndBlankWhenTheyDoNot) {
  Box(root(), "bg", {0, 0, 100, 100}, kBlue);
  Image& good = Box(root(), "good", {10, 10, 30, 30}, kWhite);
  Image& bad = Box(root(), "bad", {60, 10, 30, 30}, kWhite);
  good.sprite = LoadSpriteDeferred(SolidPng(6, 6, 0xff0000ffu, false), "good");
  bad.sprite = LoadSpriteDeferred(SolidPng(6, 6, 0xff0000ffu, true), "bad");
  ASSERT_TRUE(good.sprite && bad.sprite);
  EXPECT_EQ(bad.sprite->width, 6);  // the header holds
  EXPECT_FALSE(good.sprite->pending->Started());
  // Created after both loads, so it counts what decoding reports and not the loading.
  test::ErrorLines errors;
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "waits" : "does not wait");
    // The first draw comes before the setting because the renderer does not exist until then. The
    // output size never changes here, so the same renderer and its setting carry over to the
    // second pass.
    Draw();
    out_->renderer().SetWaitForPictures(wait);
    Draw();
    EXPECT_EQ(At(25, 25), kRed);
    EXPECT_EQ(At(75, 25), kBlue);
  }
  // The bad picture was on screen for four draws, two in each pass, and a failed decode must not
  // be reported again.
  EXPECT_EQ(errors.count(), 1);
  EXPECT_TRUE(bad.sprite->Pixels().empty());
}

}  // namespace
}  // namespace ink
