/*
 * Builds a laptop chat window and registers its parts with a UIStoryComputer that the phone and
 * tablet variants share. Each variant fills its own set of pointers there, so building one leaves
 * the other intact. Taps outside the replies and the replies themselves both end in ConfirmChoice.
 */
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_computer.h"

namespace ink {

using namespace style;

namespace {

// Reuses the behaviour if the holder already has one; a second instance would split the phone and
// tablet pointers between two objects.
UIStoryComputer& ComputerBehaviour(const ScreenContext& ctx) {
  Node& holder = kit::Holder(ctx, "UIStoryComputer");
  if (auto* c = holder.GetBehaviour<UIStoryComputer>()) return *c;
  return holder.AddBehaviour<UIStoryComputer>(ctx.services);
}

}  // namespace

// A chat on a laptop: a messenger window with the partner's name, the previous message and the
// new one, and the replies; a wider machine on tablets.
void BuildComputerTextScreen(const ScreenContext& ctx) {
  Node& root = kit::DeviceLayer(ctx.MakeRoot());
  UIStoryComputer& computer = ComputerBehaviour(ctx);
  const bool tablet = ctx.tabletVariant;
  kit::Veil(root);

  Node& overall = Fill(root, "Overall");
  // Passes 0, the same index as the first reply, so ConfirmChoice cannot tell the two apart by its
  // argument.
  overall.AddButton().AddListener([&computer] { computer.ConfirmChoice(0); });

  const Vec2 canvas = ctx.layout.canvas;
  const Vec2 lid{canvas.x * (tablet ? 0.9f : 0.94f), canvas.y * (tablet ? 0.66f : 0.7f)};
  Node& laptop = kit::At(root, "Laptop", {0.5f, 0.46f}, lid);
  Panel(laptop, Color{12, 13, 26, 255}, 44);
  Node& bezel = Fill(laptop, "Bezel", 5);
  Panel(bezel, Color{52, 56, 96, 255}, 40);
  Node& camera = kit::Circle(bezel, "Camera", {0.5f, 0.0f}, 16, Color{10, 11, 22, 255});
  camera.EditRect().anchoredPosition = {0, 18};
  Node& window = Fill(bezel, "Window", 30);
  window.Stretch(30, 40, 30, 30);
  Panel(window, Color{22, 25, 48, 255}, 22);
  // Clips bubbles to the window when the list grows taller than the screen of the laptop.
  window.AddMask();
  const Vec2 base{lid.x * 1.08f, 56};
  // The offset follows half the lid's height, so the base stays at the lid's lower edge on both
  // variants.
  Node& deck = kit::At(root, "Deck", {0.5f, 0.46f}, base, {0, lid.y * 0.5f + 24});
  Panel(deck, Color{72, 76, 120, 255}, 28);
  Node& lip = kit::At(deck, "Lip", {0.5f, 0.0f}, {lid.x * 0.26f, 16}, {0, 8});
  Panel(lip, Color{40, 43, 78, 255}, 8);

  Node& bar = Place(window, "TitleBar", {0.5f, 0}, {0, 0}, {lid.x, 120});
  bar.EditRect().anchorMin = {0, 0};
  bar.EditRect().anchorMax = {1, 0};
  // With anchors at 0 and 1 the width comes from the window, so the x delta must be 0; the lid.x
  // given above would be added to it.
  bar.EditRect().sizeDelta = {0, 120};
  Panel(bar, Color{36, 40, 78, 255});
  const Color dots[] = {kRose, kGold, kMint};
  for (int i = 0; i < 3; ++i) {
    Node& d = kit::Circle(bar, "Dot" + std::to_string(i), {0, 0.5f}, 26, dots[i]);
    d.EditRect().anchoredPosition = {50 + 44.0f * static_cast<float>(i), 0};
  }
  Node& name = Place(bar, "Name", {0.5f, 0.5f}, {0, 0}, {lid.x * 0.6f, 70});
  Label(name, "", kBodySize, kPaper, TextAlign::Center, kFontDisplay);
  name.text()->bold = true;
  (tablet ? computer.callPhoneNameTablet : computer.callPhoneName) = &name;

  Node& list = Fill(window, "Bubbles");
  list.Stretch(36, 150, 36, 0);
  VerticalLayout& v = list.AddVerticalLayout();
  v.spacing = 24;
  const float bubbleW = (lid.x - 140) * 0.7f;
  auto& slots = tablet ? computer.smsTabletMessages : computer.smsPhoneMessages;
  // Slots alternate sides through the k % 2 flag, and all four start hidden. The slot struct is
  // copied into the behaviour's array, which needs room for four.
  for (int k = 0; k < 4; ++k) {
    SmsMessage m = kit::ChatSlot(list, "Slot" + std::to_string(k), k % 2 == 1, bubbleW,
                                 tablet ? 230 : 250, kSmallSize * (tablet ? 1.1f : 1.15f));
    m.parent->SetActive(false);
    slots[static_cast<size_t>(k)] = m;
  }

  const float replyH = tablet ? 104 : 112;
  // Height for three replies and two gaps: 3 * 112 + 2 * 18 = 372 on phones, 348 on tablets.
  Node& choices = Place(window, "Choices", {0.5f, 1}, {0, -34}, {lid.x - 160, 3 * replyH + 2 * 18});
  (tablet ? computer.choicesTabletText : computer.choicesPhoneText) =
      kit::ReplyButtons(choices, 3, replyH, 18, [&computer](int i) { computer.ConfirmChoice(i); });
  choices.SetActive(false);
  (tablet ? computer.choicesTabletGroup : computer.choicesPhoneGroup) = &choices;
  (tablet ? computer.smsTabletOverall : computer.smsPhoneOverall) = &overall;
  kit::ContinueHint(overall, ctx.layout, canvas.y * 0.9f);
}

}  // namespace ink
