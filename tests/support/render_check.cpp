/*
 * Draws a scene offscreen and reports in words what looks wrong under one node. It first rules out
 * a hidden root and a renderer that cannot start, then compares the root's pixels for a blank
 * area, and last walks the draw list to measure each visible text. A text's glyph box is cut to
 * its clip, then held against the canvas and, if it fits there, against the panel found for it.
 * All boxes are in canvas units, and the frame is drawn at one pixel per unit, so the same numbers
 * serve both checks.
 */
#include "support/render_check.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/fonts.h"
#include "engine/node.h"
#include "engine/render/headless.h"
#include "engine/rich_text.h"
#include "engine/scene.h"

namespace ink::test {
namespace {

// Glyphs may touch the edge; a canvas unit of slack keeps rounding from reporting.
constexpr float kSlack = 1.0f;

// The upright box around a transformed rectangle. All four corners are needed because a turn or a
// flip changes which one is leftmost or topmost: a 100 x 20 box turned by 90 degrees comes out 20
// x 100, and a flipped one still gets a positive size.
Rect Bounds(const Affine& world, const Rect& r) {
  const Vec2 corners[4] = {world.Apply({r.x, r.y}), world.Apply({r.x + r.w, r.y}),
                           world.Apply({r.x, r.y + r.h}), world.Apply({r.x + r.w, r.y + r.h})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Each edge has its own slack: against a panel starting at x = 0, text at -0.8 passes and text at
// -1.5 does not.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack &&
         inner.y + inner.h <= outer.y + outer.h + kSlack;
}

std::string Show(const Rect& r) {
  return fmt::format("({:.0f}, {:.0f}, {:.0f} x {:.0f})", r.x, r.y, r.w, r.h);
}

std::string Quote(const std::string& text) {
  // The cut moves by whole UTF-8 sequences, so no character is split. The result may run slightly
  // past 32 bytes: a three-byte character starting at byte 31 ends the cut at 34.
  size_t end = 0;
  while (end < text.size() && end < 32) end += Utf8SequenceLength(text, end);
  std::string s = text.substr(0, end);
  if (s.size() < text.size()) s += "...";
  // Line breaks become spaces, which keeps each problem on one line.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return "\"" + s + "\"";
}

// The root counts as under itself, so a text on the root node is checked too.
bool IsUnder(const Node& node, const Node& root) {
  for (const Node* p = &node; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

// Where the glyphs of a text widget land on the canvas; false when it draws nothing.
bool DrawnTextBounds(const Node& node, const Text& t, TextSystem& text, TextLayout& layout,
                     Rect& out) {
  const Rect& r = node.localRect();
  text.Layout(t, r.w, 1.0f, layout);
  float x0 = 0, x1 = 0;
  bool any = false;
  for (const TextLayout::Piece& p : layout.pieces) {
    const std::string_view s = layout.PieceText(p);
    // Pieces made only of spaces leave no mark, so they must not widen the box and report an
    // overflow nobody sees.
    if (s.find_first_not_of(' ') == std::string_view::npos || p.width <= 0) continue;
    // The first visible piece sets the range; starting from 0 would stretch the box to the left
    // edge for centred or right-aligned text.
    x0 = any ? std::min(x0, p.x) : p.x;
    x1 = any ? std::max(x1, p.x + p.width) : p.x + p.width;
    any = true;
  }
  if (!any || layout.height <= 0) return false;
  // The spare height is shared out by the alignment: 40 units of text in a 100-unit box with a
  // factor of 0.5 start at 30. Text taller than its box gives a negative top, so an overflow
  // upwards shows as well.
  const float top = (r.h - layout.height) * VerticalFactor(t.align);
  out = Bounds(node.worldTransform(), {r.x + x0, r.y + top, x1 - x0, layout.height});
  return true;
}

bool HasColour(const Node& n) {
  return n.image() && n.image()->color.a > 0;
}

// The panel a text is judged against: the nearest node, itself or above, with an image; or,
// for a holder without one, the card drawn under the text as the holder's own child (an earlier
// sibling of the text's branch that covers the holder), the smallest when there are several.
const Node* PanelOf(const Node& node, const std::unordered_map<const Node*, float>& drawnAlpha) {
  // The child through which the walk reached p. It is null at the text's own node, whose children
  // are therefore not searched for a card.
  const Node* branch = nullptr;
  for (const Node* p = &node; p; branch = p, p = p->parent()) {
    if (HasColour(*p)) return p;
    if (!branch) continue;
    const Rect holder = p->WorldBounds();
    if (holder.w <= 0 || holder.h <= 0) continue;
    const Node* card = nullptr;
    float cardArea = 0;
    for (const auto& c : p->children()) {
      // Stop at the text's own branch: later siblings are drawn over it and cannot be the paper
      // beneath.
      if (c.get() == branch) break;
      const auto drawn = drawnAlpha.find(c.get());
      if (!HasColour(*c) || drawn == drawnAlpha.end() || !(drawn->second > 0.0f)) continue;
      const Rect b = c->WorldBounds();
      const Rect overlap = b.Intersect(holder);
      // The card must cover at least nine tenths of the holder: for 200 x 100 that is 18000 of
      // 20000 square units. Only the overlap counts, so a card larger than its holder qualifies.
      if (overlap.w <= 0 || overlap.h <= 0 || overlap.w * overlap.h < 0.9f * holder.w * holder.h)
        continue;
      if (!card || b.w * b.h < cardArea) {
        card = c.get();
        cardArea = b.w * b.h;
      }
    }
    // The nearest level with a card wins, even if a node further up has an image.
    if (card) return card;
  }
  // With no panel, the text is held against the canvas alone.
  return nullptr;
}

}  // namespace

std::vector<std::string> CheckRendered(Scene& scene, Node& root, TextSystem* text) {
  std::vector<std::string> problems;
  const std::string where =
      root.Path().empty() ? std::string("the scene") : "'" + root.Path() + "'";
  if (!root.activeInHierarchy()) {
    problems.push_back(where + " is not shown");
    return problems;
  }
  if (!text) text = dynamic_cast<TextSystem*>(scene.textMeasurer());
  // Declared out here so that a fallback text system lives as long as the renderer and the text
  // pass that use it.
  std::unique_ptr<TextSystem> ownText;
  if (!text) {
    ownText = std::make_unique<TextSystem>();
    text = ownText.get();
  }

  // Lay out first; the bounds read below depend on it.
  scene.Layout();
  const Vec2 canvasSize = scene.canvasSize();
  const int w = static_cast<int>(canvasSize.x);
  const int h = static_cast<int>(canvasSize.y);
  HeadlessRenderer out(w, h, text);
  if (!out.ok()) {
    problems.push_back("cannot draw the frame to check it");
    return problems;
  }
  out.Render(scene);

  // Blank: the root's part of the frame is one colour.
  const Rect canvas{0, 0, canvasSize.x, canvasSize.y};
  // The scene root stands for the whole canvas; any other node is judged by the part of it on the
  // canvas.
  const Rect area = (&root == &scene.root() ? canvas : root.WorldBounds()).Intersect(canvas);
  const int px0 = std::clamp(static_cast<int>(area.x), 0, w);
  const int py0 = std::clamp(static_cast<int>(area.y), 0, h);
  const int px1 = std::clamp(static_cast<int>(area.x + area.w), 0, w);
  const int py1 = std::clamp(static_cast<int>(area.y + area.h), 0, h);
  // An empty range must be caught here, before the first pixel is read.
  if (px1 <= px0 || py1 <= py0) {
    problems.push_back(where + " lies outside the canvas " + Show(root.WorldBounds()));
  } else {
    const auto pixels = out.pixels();
    // Pixels run row by row. The top left one is the reference, and the scan ends at the first
    // that differs.
    const uint32_t first = pixels[static_cast<size_t>(py0) * w + px0];
    bool varied = false;
    for (int y = py0; y < py1 && !varied; ++y)
      for (int x = px0; x < px1 && !varied; ++x)
        varied = pixels[static_cast<size_t>(y) * w + x] != first;
    if (!varied)
      problems.push_back(fmt::format("blank frame: {} is all #{:06X}", where, first & 0xFFFFFF));
  }

  // Text past its panel or the canvas.
  std::unordered_map<const Node*, float> drawnAlpha;
  // Collected before the text pass, because PanelOf asks whether a card was really drawn and with
  // what alpha.
  for (const Scene::DrawItem& item : scene.DrawList()) drawnAlpha[item.node] = item.alpha;
  TextLayout layout;
  for (const Scene::DrawItem& item : scene.DrawList()) {
    const Node& node = *item.node;
    const Text* t = node.text();
    if (!t || t->text.empty() || !(item.alpha > 0.0f) || t->color.a == 0) continue;
    if (!IsUnder(node, root)) continue;
    // A mask that hides its own graphic does not show its text either.
    if (node.mask() && !node.mask()->showGraphic) continue;
    Rect drawn;
    if (!DrawnTextBounds(node, *t, *text, layout, drawn)) continue;
    // Cut to the clip before judging, so that a half-scrolled line is not reported for its hidden
    // part.
    if (item.clip) {
      drawn = drawn.Intersect(Scene::MaskClip(*item.clip));
      if (drawn.w <= 0 || drawn.h <= 0) continue;  // scrolled out of view
    }
    const std::string name = "text '" + node.Path() + "' " + Quote(t->text);
    if (!Inside(drawn, canvas)) {
      problems.push_back(name + " is drawn off the canvas: " + Show(drawn));
      // One problem per text: off the canvas, the panel is not checked as well.
      continue;
    }
    if (const Node* panel = PanelOf(node, drawnAlpha)) {
      const Rect bounds = panel->WorldBounds();
      if (!Inside(drawn, bounds)) {
        problems.push_back(name + " reaches past its panel '" + panel->Path() + "': text " +
                           Show(drawn) + ", panel " + Show(bounds));
      }
    }
  }
  return problems;
}

}  // namespace ink::test
