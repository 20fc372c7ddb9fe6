/*
 * Draws the shared parts of the story screens from plain nodes: rounded panels placed by their
 * centre, stacked into phones, cards, avatars, chat bubbles and currency icons. At is the base;
 * Circle and Bar add a panel to it, and the larger pieces are made of those. The node icons have
 * painted twins, where PaintIcon samples a shape function for each pixel and packs the result into
 * a sprite. Behaviours that must outlive a screen, the fly-to pool among them, hang from nodes
 * that Holder finds or creates under the managers. WireSceneScreens comes last in the order of
 * calls: it reads the screens' singletons, so the screens must be built before it.
 */
#include "scene/screens/scene_screen_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"
#include "ui/animation_helpers.h"
#include "ui/custom_animation.h"
#include "ui/fly_to.h"

namespace ink::kit {

using namespace style;

// Find-or-create at both levels, so asking twice for one name gives the same node, and the stretch
// is applied just once, on creation. ctx.refs.managers must not be null.
Node& Holder(const ScreenContext& ctx, std::string_view name) {
  Node& managers = *ctx.refs.managers;
  Node* folder = managers.Find("StoryScreens");
  if (!folder) folder = &managers.AddChild("StoryScreens");
  if (Node* n = folder->Find(name)) return *n;
  Node& n = folder->AddChild(std::string(name));
  n.Stretch();
  return n;
}

Node& DeviceLayer(Node& root) {
  Node& n = Fill(root, "Held");
  n.AddDrawLayer().order = kDeviceLayer;
  return n;
}

// Equal minimum and maximum anchors make sizeDelta the real size rather than a difference from the
// parent. On the phone layout's 836 x 1616 screen area, anchor {0.5, 0.27} puts the centre at
// about (418, 436).
Node& At(Node& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset) {
  Node& n = parent.AddChild(std::move(name));
  RectTransform& r = n.EditRect();
  r.anchorMin = anchor;
  r.anchorMax = anchor;
  r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = offset;
  r.sizeDelta = size;
  return n;
}

// A corner radius of half the side turns the square panel into a circle.
Node& Circle(Node& parent, std::string name, Vec2 anchor, float diameter, Color color) {
  Node& n = At(parent, std::move(name), anchor, {diameter, diameter});
  Panel(n, color, diameter * 0.5f);
  return n;
}

// The centre pivot set by At makes the bar turn in place, and nodes placed under it turn with it.
Node& Bar(Node& parent, std::string name, Vec2 anchor, Vec2 size, Color color, float radius,
          float degrees) {
  Node& n = At(parent, std::move(name), anchor, size);
  Panel(n, color, radius);
  n.EditRect().rotation = degrees;
  return n;
}

Node& Veil(Node& root, Color color) {
  Node& n = Fill(root, "Veil");
  Panel(n, color);
  return n;
}

// The rim is 8 larger than the size asked for and the body is inset by 4 on each side, so the body
// comes out at exactly that size. The radii differ by the same 4, which keeps the border even
// around the corners. The returned node is the body; its parent is the rim, so hiding the body
// alone leaves the rim drawn.
Node& Card(Node& parent, std::string name, Vec2 anchor, Vec2 size, Color fill) {
  Node& rim = At(parent, name, anchor, {size.x + 8, size.y + 8});
  Panel(rim, Color{232, 180, 84, 90}, 52);
  Node& card = Fill(rim, "Body", 4);
  Panel(card, fill, 48);
  return card;
}

Node& TapHint(Node& parent, Vec2 anchor, std::string_view text) {
  Node& n = At(parent, "TapHint", anchor, {700, 60});
  Label(n, text, kSmallSize, kMuted, TextAlign::Center);
  n.text()->italic = true;
  return n;
}

// Divides by the canvas height to get an anchor, which assumes that overall covers the whole
// canvas. One layer above the device is needed because the hint's parent is not part of the phone
// and the body would otherwise cover it.
Node& ContinueHint(Node& overall, const LayoutMetrics& layout, float y) {
  Node& hint = TapHint(overall, {0.5f, y / layout.canvas.y});
  hint.AddDrawLayer().order = kDeviceLayer + 1;
  return hint;
}

// Both PhoneBody and the call screen's hint position read the size from here, so a change moves
// them together.
Vec2 PhoneBodySize(const LayoutMetrics& layout) {
  return layout.tablet ? Vec2{900, 1700} : Vec2{880, 1660};
}

// Nested panels form the frame: 6 of body colour, then 16 of rim, then the screen inset by 22. An
// 880 x 1660 body therefore has an 836 x 1616 screen. Content goes on the returned screen; bodyOut
// gives the whole device, for callers that animate it.
Node& PhoneBody(Node& root, const LayoutMetrics& layout, Node** bodyOut) {
  const Vec2 size = PhoneBodySize(layout);
  Node& body = At(root, "Device", {0.5f, 0.5f}, size);
  Panel(body, Color{10, 11, 22, 255}, 110);
  Node& rim = Fill(body, "Rim", 6);
  Panel(rim, Color{58, 62, 104, 255}, 104);
  Node& screen = Fill(body, "Screen", 22);
  Panel(screen, Color{24, 27, 52, 255}, 90);
  Node& notch = At(screen, "Notch", {0.5f, 0.0f}, {220, 44}, {0, 34});
  Panel(notch, Color{10, 11, 22, 255}, 22);
  Node& home = At(screen, "HomeBar", {0.5f, 1.0f}, {260, 10}, {0, -28});
  Panel(home, Color{255, 255, 255, 90}, 5);
  if (bodyOut) *bodyOut = &body;
  return screen;
}

// The inner disc is 0.9 of the diameter, so a 320 avatar has a 288 disc and a ring 16 wide. The
// name "Inner" is part of the contract: the call screen looks it up to reach the portrait image.
Node& Avatar(Node& parent, std::string name, Vec2 anchor, float diameter, Color ring) {
  Node& a = Circle(parent, std::move(name), anchor, diameter, ring);
  Node& inner = Circle(a, "Inner", {0.5f, 0.5f}, diameter * 0.9f, Color{46, 51, 96, 255});
  inner.AddMask();
  Circle(inner, "Head", {0.5f, 0.4f}, diameter * 0.36f, Color{246, 239, 226, 210});
  // Centred near the disc's bottom edge, so about half of the shape lies outside and the mask
  // trims it to the round outline.
  Node& shoulders = At(inner, "Shoulders", {0.5f, 1.0f}, {diameter * 0.72f, diameter * 0.5f},
                       {0, -diameter * 0.02f});
  Panel(shoulders, Color{246, 239, 226, 210}, diameter * 0.25f);
  return a;
}

// Fills an SmsMessage with pointers to the new nodes, which stay owned by the list. The texts
// start empty.
SmsMessage ChatSlot(Node& list, std::string name, bool mine, float width, float height,
                    float fontSize) {
  Node& slot = list.AddChild(std::move(name));
  // Sets the slot's height but no position; placing slots within the list is not done here.
  slot.EditRect().sizeDelta = {0, height};
  SmsMessage m;
  m.parent = &slot;
  const float x = mine ? 1.0f : 0.0f;
  Node& sender = Place(slot, "Sender", {x, 0}, {mine ? -24.0f : 24.0f, 0}, {width, 44});
  Label(sender, "", kSmallSize * 0.9f, mine ? kGold : kMuted,
        mine ? TextAlign::Right : TextAlign::Left);
  sender.text()->bold = true;
  m.sender = &sender;
  // The bubble starts at 50, under the sender label, and ends 4 above the slot's bottom, so height
  // must be more than 54.
  Node& bubble = Place(slot, "Bubble", {x, 0}, {0, 50}, {width, height - 54});
  Panel(bubble, mine ? kGold : Color{58, 64, 118, 255}, 36);
  // The tail of the bubble, towards its speaker.
  Bar(bubble, "Tail", {mine ? 0.96f : 0.04f, 0.08f}, {40, 40},
      mine ? kGold : Color{58, 64, 118, 255}, 6, 45);
  Node& text = Fill(bubble, "Text", 26);
  Label(text, "", fontSize, mine ? kInk : kPaper, TextAlign::Left);
  auto& typer = text.AddBehaviour<TextTyper>();
  typer.textComponent = text.text();
  typer.typeSpeed = 0.025f;
  typer.startDelay = 0.05f;
  // The message's content is the typer, not the text node, so a line is given to the typer, which
  // writes into the label.
  m.content = &typer;
  return m;
}

// Returns the labels, not the buttons, so callers can set the texts; a button is its label's
// parent. A count of zero gives an empty list.
std::vector<Node*> ReplyButtons(Node& group, int count, float height, float gap,
                                std::function<void(int)> onTap) {
  std::vector<Node*> labels;
  for (int i = 0; i < count; ++i) {
    Node& b = group.AddChild("Reply" + std::to_string(i + 1));
    RectTransform& r = b.EditRect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    r.pivot = {0.5f, 0};
    // Buttons stack down from the top of the group: with height 90 and gap 20 the third starts at
    // 220.
    r.anchoredPosition = {0, static_cast<float>(i) * (height + gap)};
    r.sizeDelta = {0, height};
    Panel(b, kPaper, height * 0.5f);
    // The listener holds its own copy of onTap and passes a zero-based index, so "Reply1" reports
    // 0.
    b.AddButton().AddListener([onTap, i] { onTap(i); });
    Node& l = Fill(b, "Label", 10);
    Label(l, "", kSmallSize * 1.05f, kInk, TextAlign::Center);
    l.text()->bold = true;
    labels.push_back(&l);
  }
  return labels;
}

// The node needs its size in sizeDelta before this is called, as with the other node icons,
// because the parts are scaled from it once. Discs go from large to small so that each leaves a
// ring of the one beneath: for a size of 84 the rim is 84 and the face about 70.6.
void CoinIcon(Node& n) {
  const float d = n.rect().sizeDelta.x;
  Circle(n, "Rim", {0.5f, 0.5f}, d, Color{176, 120, 30, 255});
  Circle(n, "Face", {0.5f, 0.5f}, d * 0.84f, kGold);
  Circle(n, "Ring", {0.5f, 0.5f}, d * 0.6f, Color{214, 156, 56, 255});
  Circle(n, "Core", {0.5f, 0.5f}, d * 0.5f, Color{246, 204, 110, 255});
  Bar(n, "Shine", {0.34f, 0.3f}, {d * 0.22f, d * 0.08f}, Color{255, 246, 214, 200}, d * 0.04f, -40);
}

// Squares turned by 45 degrees. The stone's diagonal is 0.66 * 1.414, about 0.93 of the size, so
// it stays inside the node.
void DiamondIcon(Node& n) {
  const float d = n.rect().sizeDelta.x;
  Bar(n, "Stone", {0.5f, 0.5f}, {d * 0.66f, d * 0.66f}, Color{64, 196, 222, 255}, d * 0.08f, 45);
  Bar(n, "Facet", {0.5f, 0.42f}, {d * 0.36f, d * 0.36f}, Color{160, 236, 248, 255}, d * 0.05f, 45);
  Bar(n, "Glint", {0.4f, 0.34f}, {d * 0.1f, d * 0.1f}, kWhite, d * 0.05f, 45);
}

// The notches are discs in the night colour laid over the ticket, not holes, so they blend in on a
// background of that colour. They are children of the body and share its tilt.
void TicketIcon(Node& n) {
  const float d = n.rect().sizeDelta.x;
  Node& body = Bar(n, "Body", {0.5f, 0.5f}, {d * 0.92f, d * 0.6f}, kRose, d * 0.1f, -12);
  Circle(body, "NotchL", {0.0f, 0.5f}, d * 0.2f, kNightDeep);
  Circle(body, "NotchR", {1.0f, 0.5f}, d * 0.2f, kNightDeep);
  Bar(body, "Stub", {0.68f, 0.5f}, {d * 0.04f, d * 0.4f}, Color{255, 220, 228, 200});
  Circle(body, "Star", {0.36f, 0.5f}, d * 0.2f, Color{255, 220, 228, 255});
}

void InfoIcon(Node& n) {
  const float d = n.rect().sizeDelta.x;
  Circle(n, "Disc", {0.5f, 0.5f}, d, kDusk);
  Node& i = At(n, "I", {0.5f, 0.5f}, {d, d});
  Label(i, "i", d * 0.62f, kGold, TextAlign::Center, kFontDisplay);
  i.text()->bold = true;
}

namespace {

// Paints a sprite from a coverage function: colour and coverage (0..1) per pixel centre, with
// 4x4 supersampling for smooth edges.
template <typename F>
Sprite PaintIcon(int side, const std::string& name, F&& shade) {
  // Starts from a fully transparent sprite; if none could be made, the null goes back to the
  // caller.
  Sprite s = MakeSolidSprite(side, side, 0u, name);
  if (!s) return s;
  // Made here and not shared yet, so it may still be painted.
  auto& data = const_cast<SpriteData&>(*s);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Maps the sample to -1..1 across the sprite, so shapes do not depend on side. For side
          // 128 the first sample is 0.125 / 128 * 2 - 1, about -0.998.
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4) /
                              static_cast<float>(side) * 2 -
                          1;
          const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4) /
                              static_cast<float>(side) * 2 -
                          1;
          Color c{0, 0, 0, 0};
          if (shade(u, v, c)) {
            const float ca = static_cast<float>(c.a) / 255.0f;
            // Colour is weighted by its alpha before summing, so samples outside the shape add
            // nothing and do not darken the edge.
            r += static_cast<float>(c.r) * ca;
            g += static_cast<float>(c.g) * ca;
            b += static_cast<float>(c.b) * ca;
            a += ca;
          }
        }
      uint32_t px = 0;
      // A pixel with no coverage stays 0, which also avoids dividing by zero.
      if (a > 0) {
        const auto ch = [&](float v) {
          return static_cast<uint32_t>(std::min(255.0f, v / a + 0.5f));
        };
        // Colour is divided by the covered weight, alpha by the 16 samples. With 8 opaque samples
        // of red 232, red stays 232 and alpha becomes 128. Red goes in the top byte and alpha in
        // the lowest; the cap at 255 keeps rounding from spilling into the next byte.
        px = (ch(r) << 24) | (ch(g) << 16) | (ch(b) << 8) |
             static_cast<uint32_t>(std::min(255.0f, a / 16.0f * 255.0f + 0.5f));
      }
      data.pixels[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] = px;
    }
  return s;
}

}  // namespace

// Picks the colour by distance from the centre, then paints the slanted middle stroke and the
// upper-left highlight over it, so those tests must follow the bands.
Sprite CoinSprite(int side) {
  return PaintIcon(side, "coin", [](float u, float v, Color& c) {
    const float d = std::sqrt(u * u + v * v);
    if (d > 0.96f) return false;
    c = d > 0.84f   ? Color{176, 120, 30, 255}
        : d > 0.62f ? kGold
        : d > 0.54f ? Color{196, 138, 44, 255}
                    : Color{246, 204, 110, 255};
    if (d < 0.5f && std::fabs(u + v * 0.2f) < 0.09f && std::fabs(v) < 0.34f)
      c = Color{196, 138, 44, 255};
    if (u < -0.2f && v < -0.3f && d > 0.6f && d < 0.78f) c = Color{255, 240, 200, 255};
    return true;
  });
}

Sprite DiamondSprite(int side) {
  return PaintIcon(side, "diamond", [](float u, float v, Color& c) {
    // A brilliant cut: a crown (trapezoid) over a pavilion (triangle).
    float w = 0;
    // w is half the width at this height: it grows from 0.5 at v = -0.5 to 0.9 at -0.1, then
    // shrinks to 0 at 0.85. Both formulas give 0.9 where they meet, so the outline has no step.
    // Above and below the stone w stays 0.
    if (v >= -0.5f && v < -0.1f)
      w = 0.5f + (v + 0.5f) * 1.0f;
    else if (v >= -0.1f && v <= 0.85f)
      w = 0.9f * (0.85f - v) / 0.95f;
    if (std::fabs(u) > w) return false;
    if (v < -0.1f)
      c = std::fabs(u) < 0.28f ? Color{214, 250, 255, 255} : Color{150, 232, 246, 255};
    else
      c = u < -0.05f ? Color{64, 196, 222, 255}
                     : (u > 0.3f ? Color{30, 140, 180, 255} : Color{46, 170, 206, 255});
    return true;
  });
}

Sprite TicketSprite(int side) {
  return PaintIcon(side, "ticket", [](float u, float v, Color& c) {
    if (std::fabs(u) > 0.92f || std::fabs(v) > 0.56f) return false;
    // Distances to the middles of the left and right edges. Samples within 0.2 are left out, so
    // these notches are truly transparent, unlike those of TicketIcon.
    const float nl = std::sqrt((u + 0.92f) * (u + 0.92f) + v * v);
    const float nr = std::sqrt((u - 0.92f) * (u - 0.92f) + v * v);
    if (nl < 0.2f || nr < 0.2f) return false;
    c = kRose;
    // Dashes the tear line in steps of 0.1: v = 0.05 gives 10, which is even and painted; v = 0.15
    // gives 11 and stays rose.
    if (std::fabs(u - 0.4f) < 0.03f && static_cast<int>((v + 1) * 10) % 2 == 0)
      c = Color{255, 220, 228, 255};
    const float sd = std::sqrt((u + 0.2f) * (u + 0.2f) + v * v);
    if (sd < 0.2f) c = Color{255, 220, 228, 255};
    return true;
  });
}

Sprite InfoSprite(int side) {
  return PaintIcon(side, "information", [](float u, float v, Color& c) {
    const float d = std::sqrt(u * u + v * v);
    if (d > 0.96f) return false;
    c = d > 0.86f ? Color{232, 180, 84, 255} : kDusk;
    const float dd = std::sqrt(u * u + (v + 0.42f) * (v + 0.42f));
    // The first test is the dot of the letter, the second its stem; both override the disc colour
    // chosen above.
    if (dd < 0.14f || (std::fabs(u) < 0.11f && v > -0.18f && v < 0.52f)) c = kGold;
    return true;
  });
}

void EnsurePool(const ScreenContext& ctx) {
  Node& holder = Holder(ctx, "Pool");
  // An existing pool ends the call here, so builders may call this freely without adding the
  // entries twice.
  if (holder.GetBehaviour<Pool>()) return;
  holder.AddDrawLayer().order = 60;
  Pool& pool = holder.AddBehaviour<Pool>();
  // Wraps a draw function so that the node is sized before it is drawn, as the icons read their
  // size from the node. The function pointer is captured by value and stays usable after this call
  // returns.
  auto withPulse = [](void (*draw)(Node&)) {
    return [draw](Node& n) {
      n.EditRect().sizeDelta = {84, 84};
      draw(n);
      // A little swell as the icon leaves.
      auto& anim = n.AddBehaviour<CustomAnimation>();
      anim.animationSpeed = 3;
      ObjectRectAnimation o;
      o.refObject = &n;
      // Both axes grow from half size to full over the curve, so the icon keeps its proportions.
      o.components.push_back({ComponentType::scaleX, AnimationCurve::EaseInOut(0, 0.5f, 1, 1)});
      o.components.push_back({ComponentType::scaleY, AnimationCurve::EaseInOut(0, 0.5f, 1, 1)});
      anim.objects.push_back(o);
    };
  };
  // The order of these entries is their id: the ad tiles ask for sprite 0 to get coins.
  pool.Objects.push_back({withPulse(CoinIcon), 15, "Coin"});
  pool.Objects.push_back({withPulse(DiamondIcon), 15, "Diamond"});
  pool.Objects.push_back({withPulse(TicketIcon), 5, "Ticket"});
}

// Appends a transition without creating the target state, which the caller adds separately, as the
// call screen does with "Buzz". A repeated call adds a second copy.
void OnTrigger(Animator& a, const std::string& to, const std::string& trigger) {
  AnimatorTransition t;
  t.from = "*";
  t.to = to;
  t.trigger = trigger;
  a.transitions.push_back(t);
}

// Overshoots before settling: at 0.35 seconds alpha is full by 0.21 and scale peaks at 1.06 by
// 0.245. A clip already stored under this state name is replaced, and no transition is added, so
// something else must lead to the state.
void PopInState(Animator& a, const std::string& state, float duration) {
  AnimatorClip clip;
  clip.duration = duration;
  clip.alpha = {{0, 0}, {duration * 0.6f, 1}, {duration, 1}};
  clip.scale = {{0, {0.7f, 0.7f}}, {duration * 0.7f, {1.06f, 1.06f}}, {duration, {1, 1}}};
  a.states[state] = clip;
}

}  // namespace ink::kit

#include "story/episode_reader.h"
#include "story_screens/ui_collect_manager.h"
#include "story_screens/ui_episode_end.h"
#include "story_screens/ui_notification.h"
#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_hopa.h"
#include "story_screens/ui_story_wardrobe.h"

namespace ink {

// Copies the singletons as they are at this moment; a screen not built yet leaves null in the
// reader. The wardrobe and conversation are checked first because their members are read.
void WireSceneScreens(EpisodeReader& reader) {
  reader.uistoryphone = UIStoryPhone::Instance;
  reader.uiComputer = UIStoryComputer::Instance;
  reader.uistorywardrobe = UIStoryWardrobe::Instance;
  reader.uistoryhopa = UIStoryHOPA::Instance;
  reader.uiCollectManager = UICollectManager::Instance;
  reader.uirewardscreen = UIRewardScreen::Instance;
  reader.uiepisodeend = UIEpisodeEnd::Instance;
  reader.uinotification = UINotification::Instance;
  if (UIStoryWardrobe* w = UIStoryWardrobe::Instance)
    reader.diamondTopSendChoiceWardrobe = w->premiumDiamonds;
  if (UIStoryConversation* c = UIStoryConversation::Instance) {
    // Phone and tablet targets are both handed over, whichever layout is in use. The values are
    // copied, so the conversation screen must have filled its slots before this runs.
    reader.diamondTopSendChoiceOne = c->choicePhoneDiamonds[0];
    reader.diamondTopSendChoiceTwo = c->choicePhoneDiamonds[1];
    reader.diamondTopSendChoiceThree = c->choicePhoneDiamonds[2];
    reader.diamondTopSendChoiceOneTablet = c->choiceTabletDiamonds[0];
    reader.diamondTopSendChoiceTwoTablet = c->choiceTabletDiamonds[1];
    reader.diamondTopSendChoiceThreeTablet = c->choiceTabletDiamonds[2];
  }
}

}  // namespace ink
