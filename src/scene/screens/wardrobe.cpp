/*
 * Lays the wardrobe's controls around the figure and ties them to one UIStoryWardrobe. Taps go
 * from the nodes to that behaviour: the arrows call MoveNext with a step, the main button
 * ConfirmChoice, and the popup's answers LookChosenConfirmed or LookDenied. The other way, the
 * behaviour gets pointers to the nodes it has to work with. The tabs, the price and the popup
 * start inactive.
 */
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_wardrobe.h"
#include "ui/fly_to.h"

namespace ink {

using namespace style;

// The wardrobe over the character stage: the creator's three tabs, the look's arrows, the
// confirm button with its price, and the creator's "is this you?" popup. The middle is left
// clear for the figure.
void BuildWardrobeScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  Node& holder = kit::Holder(ctx, "UIStoryWardrobe");
  // The holder may already carry the behaviour, so it is looked up first. Adding another would
  // split the state between two of them.
  UIStoryWardrobe* found = holder.GetBehaviour<UIStoryWardrobe>();
  UIStoryWardrobe& w = found ? *found : holder.AddBehaviour<UIStoryWardrobe>(ctx.services);
  const Vec2 canvas = ctx.layout.canvas;

  // A darker rim at the top and bottom so the controls read over any background.
  Node& top = Place(root, "TopShade", {0.5f, 0}, {0, 0}, {canvas.x, 360});
  Panel(top, Color{8, 10, 26, 150});
  Node& bottom = Place(root, "BottomShade", {0.5f, 1}, {0, 0}, {canvas.x, 420});
  Panel(bottom, Color{8, 10, 26, 170});

  Node& header = kit::At(root, "Header", {0.5f, 0.0f}, {900, 120}, {0, 110});
  Panel(header, Color{17, 20, 42, 230}, 60);
  const char* tabs[] = {"Body", "Hair", "Outfit"};
  Node* tabNodes[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The anchors come out at 1/6, 3/6 and 5/6 of the header. On its width of 900 the tabs are 300
    // apart and 270 wide, which leaves 30 between neighbours.
    Node& t = kit::At(header, std::string("Tab") + tabs[i],
                      {(1.0f + 2.0f * static_cast<float>(i)) / 6.0f, 0.5f}, {270, 88});
    Panel(t, UIStoryWardrobe::kTabGrey, 44);
    Node& l = Fill(t, "Label");
    Label(l, tabs[i], kSmallSize, kInk, TextAlign::Center);
    l.text()->bold = true;
    tabNodes[i] = &t;
  }
  header.SetActive(false);
  w.header = &header;
  // Left, middle and right follow the order of `tabs`: Body, Hair, Outfit.
  w.header_left = tabNodes[0];
  w.header_mid = tabNodes[1];
  w.header_right = tabNodes[2];

  Node& message = kit::At(root, "Message", {0.5f, 0.0f}, {860, 90}, {0, 230});
  Label(message, "Find the look that feels like you", kSmallSize, kPaper, TextAlign::Center);
  message.text()->italic = true;
  w.message_content = &message;
  // These three nodes draw nothing here; they are there so that the behaviour's fields have
  // something to point at.
  Node& head = Fill(message, "Head");
  Node& inn = Fill(message, "Inner");
  Node& foot = Fill(message, "Foot");
  w.message_content_head = &head;
  w.message_content_inn = &inn;
  w.message_content_foot = &foot;

  // Both arrows hang under this one node, so the behaviour can treat them as a pair.
  Node& nav = Fill(root, "Navigation");
  w.navigation = &nav;
  // `arrow` captures by reference because it is used within this function alone. The listener
  // inside outlives the call, so it copies `step`; `w` refers to the behaviour on the holder.
  auto arrow = [&](const char* name, float x, const char* glyph, int step) -> Node& {
    Node& a = kit::At(nav, name, {x, 0.5f}, {150, 150});
    Panel(a, Color{17, 20, 42, 200}, 75);
    Node& ring = Fill(a, "Ring", 6);
    // The ring is inset by 6, so its radius is 75 - 6 = 69 and it stays concentric with the round
    // button.
    Panel(ring, Color{232, 180, 84, 60}, 69);
    Node& g = Fill(a, "Glyph");
    Label(g, glyph, kHeadingSize * 1.2f, kGold, TextAlign::Center, kFontDisplay);
    g.text()->bold = true;
    a.AddButton().AddListener([&w, step] { w.MoveNext(step); });
    return a;
  };
  // The step is the direction handed to MoveNext: -1 for the left arrow, 1 for the right.
  w.navigation_left = &arrow("Previous", 0.1f, "\xE2\x80\xB9", -1);
  w.navigation_right = &arrow("Next", 0.9f, "\xE2\x80\xBA", 1);

  Node& button = kit::At(root, "Confirm", {0.5f, 1.0f}, {620, 140}, {0, -150});
  MakeButton(button, "Choose this look");
  button.button()->AddListener([&w] { w.ConfirmChoice(); });
  w.button = &button;
  // A bought look sends its diamonds from the button to the top bar.
  kit::EnsurePool(ctx);
  // The mover sits with the managers rather than on this root, so it does not depend on the
  // wardrobe staying visible.
  auto& mover = ctx.refs.managers->AddBehaviour<moveSprite>(ctx.services.random);
  mover.timeAnimation = 0.9f;
  auto& diamonds = button.AddBehaviour<sendToSprite>();
  // The flight starts at the button, and the mover made above carries it.
  diamonds.from = &button;
  diamonds.moveSprite = &mover;
  diamonds.SetSpriteId(1);
  diamonds.SetPoolCount(7);
  w.premiumDiamonds = &diamonds;
  Node& badge = Place(button, "Price", {1, 0}, {20, -40}, {190, 80});
  Badge(badge, "", kPaper);
  // The label moves 24 to the right to make room for the diamond. This and `w.price` below count
  // on Badge making a child named "Label".
  badge.Find("Label")->EditRect().anchoredPosition = {24, 0};
  Node& gem = kit::At(badge, "Diamond", {0.0f, 0.5f}, {64, 64}, {44, 0});
  kit::DiamondIcon(gem);
  // Hidden from the start, since its label is still empty.
  badge.SetActive(false);
  w.button_price = &badge;
  w.price = badge.Find("Label");

  // The creator's last question.
  Node& popup = Fill(root, "Confirmation");
  // The popup is the last child of the root, so its shade and card lie over all the controls made
  // before it.
  Shade(popup);
  Node& card = kit::Card(popup, "Card", {0.5f, 0.5f}, {860, 620});
  Node& q = kit::At(card, "Question", {0.5f, 0.22f}, {760, 100});
  Label(q, "Is this you?", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  q.text()->bold = true;
  Node& sub = kit::At(card, "Detail", {0.5f, 0.4f}, {740, 110});
  Label(sub, "You can change outfits later in the story, but your face and hair stay.", kSmallSize,
        kMuted, TextAlign::Center);
  Node& yes = kit::At(card, "Yes", {0.5f, 0.64f}, {600, 120});
  MakeButton(yes, "Yes, that's me");
  yes.button()->AddListener([&w] { w.LookChosenConfirmed(); });
  Node& no = kit::At(card, "No", {0.5f, 0.86f}, {600, 110});
  MakeButton(no, "Start over", ButtonStyle::Secondary);
  no.button()->AddListener([&w] { w.LookDenied(); });
  // Switching off the parent hides the shade, the card and both answers together, so this one node
  // is what the behaviour needs.
  popup.SetActive(false);
  w.confirmationPopupObject = &popup;
}

}  // namespace ink
