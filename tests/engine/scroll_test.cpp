#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render/headless.h"
#include "engine/scene.h"

namespace ink {
namespace {

// A 400x400 list at (100,100) on a 1000x1000 canvas; its content is 1200 tall, twelve rows of
// buttons 100 tall, so it scrolls by up to 800.
class ScrollTest : public ::testing::Test {
 protected:
  ScrollTest() : scene_(std::make_unique<VirtualFrameClock>(), {1000, 1000}) {
    view_ = &Place(scene_.root(), "view", {100, 100, 400, 400});
    scroll_ = &view_->AddScrollRect();
    view_->AddMask();
    content_ = &view_->AddChild("content");
    content_->EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 1200}, 0, {1, 1}};
    scroll_->content = content_;
    for (int i = 0; i < 12; ++i) {
      const std::string name = "row" + std::to_string(i);
      Node& row = Place(*content_, name.c_str(), {0, i * 100.0f, 400, 100});
      row.AddButton().AddListener([this, name] { clicks_.push_back(name); });
    }
    scene_.Start();
    scene_.Frame();
  }

  static Node& Place(Node& parent, const char* name, Rect r) {
    Node& n = parent.AddChild(name);
    n.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}, 0, {1, 1}};
    return n;
  }
  // Press, move in equal steps with a frame after each, release at the end.
  void Drag(Vec2 from, Vec2 to, int steps) {
    scene_.PointerDown(from);
    scene_.Frame();
    for (int k = 1; k <= steps; ++k) {
      const float f = static_cast<float>(k) / static_cast<float>(steps);
      scene_.PointerMove(from + (to - from) * f);
      scene_.Frame();
    }
    scene_.PointerUp(to);
    scene_.Frame();
  }
  void Tap(Vec2 p) {
    scene_.PointerDown(p);
    scene_.PointerUp(p);
    scene_.Frame();
  }
  // Frames until the scene would let the loop sleep; how many it took.
  int Settle(int limit = 2000) {
    int n = 0;
    while (scene_.WantsNextFrame() && n < limit) {
      scene_.Frame();
      ++n;
    }
    return n;
  }
  float Y() const { return content_->rect().anchoredPosition.y; }

  Scene scene_;
  Node* view_;
  ScrollRect* scroll_;
  Node* content_;
  std::vector<std::string> clicks_;
};

TEST_F(ScrollTest, ADragScrollsTheListAndClicksNothingWhileATapStillClicks) {
  scroll_->inertia = false;
  Tap({300, 150});
  scene_.PointerDown({300, 160});
  scene_.PointerMove({300, 170});  // a wobble under the drag threshold
  scene_.PointerUp({300, 150});
  scene_.Frame();
  EXPECT_EQ(clicks_, (std::vector<std::string>{"row0", "row0"}));

  scene_.PointerDown({300, 450});
  scene_.Frame();
  EXPECT_TRUE(content_->Find("row3")->button()->pressed);
  scene_.PointerMove({300, 400});  // past the threshold: the drag starts here
  scene_.Frame();
  EXPECT_EQ(scene_.draggedScroll(), view_);
  EXPECT_FALSE(content_->Find("row3")->button()->pressed) << "a drag releases the pressed look";
  scene_.PointerMove({300, 150});
  scene_.PointerUp({300, 150});
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), -250);
  EXPECT_EQ(clicks_.size(), 2u) << "releasing a drag is not a click";
  EXPECT_EQ(scene_.draggedScroll(), nullptr);
  EXPECT_FALSE(scene_.WantsNextFrame());
  // The rows moved with the content: a tap at the old place of row0 reaches row3.
  Tap({300, 160});
  EXPECT_EQ(clicks_.back(), "row3");
}

TEST_F(ScrollTest, EdgesHoldByMovementType) {
  struct Case {
    const char* name;
    ScrollMovement movement;
    bool pulledPastEdge;
    bool springsBack;
  };
  const Case cases[] = {
      {"clamped", ScrollMovement::Clamped, false, true},
      {"elastic", ScrollMovement::Elastic, true, true},
      {"unrestricted", ScrollMovement::Unrestricted, true, false},
  };
  for (const Case& c : cases) {
    scroll_->movement = c.movement;
    scroll_->inertia = false;
    scroll_->SetNormalizedPosition({0, 1});
    Settle();
    ASSERT_NEAR(Y(), 0, 1e-3) << c.name;
    // Pull the top of the list 300 down: the drag starts 25 in, so 275 of it counts.
    scene_.PointerDown({300, 150});
    scene_.PointerMove({300, 175});
    scene_.PointerMove({300, 450});
    scene_.Frame();
    if (!c.pulledPastEdge) {
      EXPECT_FLOAT_EQ(Y(), 0) << c.name;
    }
    if (c.movement == ScrollMovement::Elastic) {
      EXPECT_GT(Y(), 20) << c.name;
      EXPECT_LT(Y(), 200) << c.name << ": a rubber band gives less than the pull";
    }
    if (c.movement == ScrollMovement::Unrestricted) {
      EXPECT_FLOAT_EQ(Y(), 275) << c.name;
    }
    scene_.PointerUp({300, 450});
    scene_.Frame();
    const int frames = Settle();
    EXPECT_LT(frames, 200) << c.name << ": settles and lets the loop sleep";
    if (c.springsBack) {
      EXPECT_NEAR(Y(), 0, 1e-3) << c.name;
    }
    EXPECT_TRUE(clicks_.empty()) << c.name;
  }
}

TEST_F(ScrollTest, InertiaCoastsAfterAFlingThenStopsWithinTheEdges) {
  Drag({300, 450}, {300, 210}, 6);  // 40 a frame, upwards
  const float atRelease = Y();
  EXPECT_LT(atRelease, -150);
  ASSERT_TRUE(scene_.WantsNextFrame());
  scene_.Frame();
  EXPECT_LT(Y(), atRelease) << "still moving after the finger left";
  EXPECT_LT(scroll_->velocity.y, 0);
  const int frames = Settle();
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(scroll_->velocity, (Vec2{0, 0}));
  EXPECT_FALSE(scroll_->moving());
  EXPECT_LE(Y(), atRelease - 20);
  EXPECT_GE(Y(), -800);

  // A hard fling runs into the bottom edge and springs back onto it exactly.
  Drag({300, 480}, {300, 120}, 3);
  Settle();
  EXPECT_NEAR(Y(), -800, 1e-3);
  EXPECT_FLOAT_EQ(scroll_->normalizedPosition.y, 0);

  // A touch stops a fling where it is.
  scroll_->SetNormalizedPosition({0, 1});
  Settle();
  Drag({300, 450}, {300, 210}, 6);
  scene_.Frame();
  scene_.PointerDown({300, 300});
  scene_.Frame();
  const float held = Y();
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), held);
  scene_.PointerUp({300, 300});
  scene_.Frame();
}

TEST_F(ScrollTest, TheWheelScrollsTheViewUnderThePointerWithinItsEdges) {
  scene_.Wheel({300, 300}, {0, -1});  // towards the user: further down the list
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), -scroll_->wheelStep);
  scene_.Wheel({300, 300}, {0, 5});
  scene_.Frame();
  EXPECT_NEAR(Y(), 0, 1e-3);
  scene_.Wheel({800, 800}, {0, -3});  // not over the list
  scene_.Wheel({300, 300}, {0, std::numeric_limits<float>::quiet_NaN()});
  scene_.Frame();
  EXPECT_NEAR(Y(), 0, 1e-3);
  scene_.Wheel({300, 300}, {0, -100});
  scene_.Frame();
  EXPECT_NEAR(Y(), -800, 1e-3);
  EXPECT_FALSE(scene_.WantsNextFrame());
}

TEST_F(ScrollTest, NormalizedPositionIsReadAndWrittenTopToBottom) {
  std::vector<float> seen;
  scroll_->onValueChanged = [&](Vec2 n) { seen.push_back(n.y); };
  EXPECT_EQ(scroll_->normalizedPosition, (Vec2{0, 1}));
  scroll_->normalizedPosition.y = 0;
  EXPECT_TRUE(scene_.WantsNextFrame());
  scene_.Frame();
  EXPECT_NEAR(Y(), -800, 1e-3);
  scroll_->SetNormalizedPosition({0, 0.5f});
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), -400);
  EXPECT_EQ(seen, (std::vector<float>{0, 0.5f}));
  scroll_->normalizedPosition.y = std::numeric_limits<float>::quiet_NaN();
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), -400);
  EXPECT_FLOAT_EQ(scroll_->normalizedPosition.y, 0.5f);
  scroll_->normalizedPosition.y = 7;  // clamped
  scene_.Frame();
  EXPECT_NEAR(Y(), 0, 1e-3);
  // A list that just grew is shown from its new end after the next layout.
  content_->SetSize({0, 2000});
  scroll_->SetNormalizedPosition({0, 0});
  scene_.Frame();
  EXPECT_FLOAT_EQ(Y(), -1600);
  // Content shorter than the view stays at the top however it is pushed.
  content_->SetSize({0, 300});
  Settle();
  EXPECT_NEAR(Y(), 0, 1e-3);
  EXPECT_FLOAT_EQ(scroll_->normalizedPosition.y, 1);
  Drag({300, 300}, {300, 100}, 4);
  Settle();
  EXPECT_NEAR(Y(), 0, 1e-3);
}

TEST_F(ScrollTest, InputOutsideTheMaskReachesNothingInside) {
  // Row 4 is laid out at 500..600 on the canvas, just below the viewport.
  Node& below = Place(scene_.root(), "below", {0, 520, 1000, 100});
  below.AddButton().AddListener([this] { clicks_.push_back("below"); });
  below.SetAsLastSibling();
  view_->SetAsLastSibling();  // the list is drawn over "below"
  scene_.Frame();
  Tap({300, 550});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"below"}));
  Tap({300, 450});
  EXPECT_EQ(clicks_.back(), "row3");
}

TEST_F(ScrollTest, NestedScrollViewsTakeTheDragInTheirDirection) {
  scroll_->inertia = false;
  Node& rowView = *content_->Find("row1");
  ScrollRect& inner = rowView.AddScrollRect();
  inner.vertical = false;
  inner.horizontal = true;
  inner.inertia = false;
  rowView.AddMask();
  Node& strip = Place(rowView, "strip", {0, 0, 1200, 100});
  inner.content = &strip;
  scene_.Frame();
  Drag({400, 250}, {200, 250}, 4);                         // sideways over row1
  EXPECT_FLOAT_EQ(strip.rect().anchoredPosition.x, -150);  // from where the drag began
  EXPECT_NEAR(Y(), 0, 1e-3);
  Drag({400, 250}, {400, 100}, 4);  // up over row1
  EXPECT_FLOAT_EQ(Y(), -112.5f);
  EXPECT_FLOAT_EQ(strip.rect().anchoredPosition.x, -150);
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(ScrollTest, DestroyingTheViewOrItsContentMidDragIsHarmless) {
  scene_.PointerDown({300, 450});
  scene_.PointerMove({300, 300});
  scene_.Frame();
  ASSERT_EQ(scene_.draggedScroll(), view_);
  view_->DestroyChild(*content_);
  EXPECT_EQ(scroll_->content, nullptr);
  scene_.PointerMove({300, 200});
  scene_.Frame();
  EXPECT_EQ(scene_.draggedScroll(), nullptr);
  scene_.root().DestroyChild(*view_);
  scene_.PointerMove({300, 100});
  scene_.PointerUp({300, 100});
  scene_.Wheel({300, 300}, {0, 1});
  scene_.Frame();
  EXPECT_FALSE(scene_.WantsNextFrame());
}

// Masked content is drawn only inside its mask, and masks inside masks clip to both.
TEST(Mask, ClipsDrawingToTheIntersectionOfMasks) {
  Scene scene(std::make_unique<VirtualFrameClock>(), {100, 100});
  auto place = [](Node& parent, const char* name, Rect r, Color c) -> Node& {
    Node& n = parent.AddChild(name);
    n.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}, 0, {1, 1}};
    n.AddImage().color = c;
    return n;
  };
  Node& outer = place(scene.root(), "outer", {20, 20, 60, 60}, {0, 0, 80, 255});
  outer.AddMask();
  place(outer, "red", {-20, -20, 100, 40}, {255, 0, 0, 255});              // spills out of the mask
  Node& inner = place(outer, "inner", {40, 40, 60, 60}, {0, 80, 0, 255});  // half outside
  inner.AddMask().showGraphic = false;
  place(inner, "green", {0, 0, 100, 100}, {0, 255, 0, 255});
  scene.Start();
  scene.Frame();
  HeadlessRenderer out(100, 100);
  out.Render(scene);
  if (const char* dir = std::getenv("INKVALE_SHOTS"))
    out.SaveFramePng(std::string(dir) + "/mask.png");
  const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 80, 255}, black{0, 0, 0, 255};
  EXPECT_EQ(out.PixelAt(50, 30), red);
  EXPECT_EQ(out.PixelAt(10, 10), black) << "red clipped at the outer mask";
  EXPECT_EQ(out.PixelAt(50, 50), blue);
  EXPECT_EQ(out.PixelAt(70, 70), green);
  EXPECT_EQ(out.PixelAt(79, 79), green);
  EXPECT_EQ(out.PixelAt(85, 85), black) << "green clipped at the outer mask too";
  EXPECT_EQ(out.PixelAt(61, 61), green) << "the inner mask draws no graphic of its own";
  // Scrolling the outer content moves what is visible, never the clip.
  outer.Find("red")->SetAnchoredPosition({-20, 40});
  scene.Frame();
  out.Render(scene);
  EXPECT_EQ(out.PixelAt(50, 30), blue);
  EXPECT_EQ(out.PixelAt(30, 65), red);
  EXPECT_EQ(out.PixelAt(30, 90), black);
}

}  // namespace
}  // namespace ink
