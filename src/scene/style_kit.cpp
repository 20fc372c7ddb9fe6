/*
 * Builds the common pieces of a screen on engine nodes. Place and Fill create child nodes; Panel
 * and Label dress an existing node, and the larger builders combine these. The dressing functions
 * return the node they were given, not the label or fill child they add.
 */
#include "scene/style_kit.h"

namespace ink::style {

// Both anchors are the same point, so sizeDelta is the node's real size. With anchor {0.5, 1} and
// offset {0, -36}, the bottom edge sits 36 above the parent's.
Node& Place(Node& parent, std::string name, Vec2 anchor, Vec2 offset, Vec2 size) {
  Node& n = parent.AddChild(std::move(name));
  RectTransform& r = n.EditRect();
  r.anchorMin = anchor;
  r.anchorMax = anchor;
  r.pivot = anchor;
  r.anchoredPosition = offset;
  r.sizeDelta = size;
  return n;
}

Node& Fill(Node& parent, std::string name, float inset) {
  Node& n = parent.AddChild(std::move(name));
  // A negative inset makes the node larger than its parent.
  n.Stretch(inset, inset, inset, inset);
  return n;
}

Node& Panel(Node& node, Color color, float radius) {
  Image& img = node.AddImage();
  img.color = color;
  img.cornerRadius = radius;
  return node;
}

Node& Label(Node& node, std::string_view text, float size, Color color, TextAlign align,
            std::string_view font) {
  Text& t = node.AddText();
  t.text = std::string(text);
  t.fontSize = size;
  t.color = color;
  t.align = align;
  t.font = std::string(font);
  return node;
}

Node& MakeButton(Node& node, std::string_view label, ButtonStyle style) {
  Color fill = kGold;
  Color text = kInk;
  switch (style) {
    case ButtonStyle::Primary:
      break;
    case ButtonStyle::Secondary:
      fill = kDusk;
      text = kPaper;
      break;
    case ButtonStyle::Quiet:
      fill = Color{255, 255, 255, 40};
      text = kPaper;
      break;
  }
  // Half the height gives fully round ends: 110 high means radius 55. The node must already have
  // its fixed size, since a stretched node's sizeDelta isn't its height.
  Panel(node, fill, node.rect().sizeDelta.y * 0.5f);
  node.AddButton();
  Node& l = Fill(node, "Label");
  Label(l, label, kBodySize, text, TextAlign::Center);
  l.text()->bold = true;
  return node;
}

Node& Badge(Node& node, std::string_view text, Color color) {
  Panel(node, color, node.rect().sizeDelta.y * 0.5f);
  Node& l = Fill(node, "Label");
  Label(l, text, kSmallSize, kInk, TextAlign::Center);
  l.text()->bold = true;
  return node;
}

Node& ProgressBar(Node& node, float fill) {
  const float radius = node.rect().sizeDelta.y * 0.5f;
  Panel(node, Color{255, 255, 255, 46}, radius);
  Node& f = Fill(node, "Fill");
  Image& img = Panel(f, kGold, radius).AddImage();
  img.fillMethod = FillMethod::Horizontal;
  img.fillAmount = fill;
  return node;
}

Node& Shade(Node& parent, std::string name) {
  Node& n = Fill(parent, std::move(name));
  Panel(n, kShade);
  n.AddInputBlocker();
  return n;
}

}  // namespace ink::style
