/*
 * Builds the story phone's text chat and gives its nodes to the UIStoryPhone that the call screen
 * also uses. A button over the whole screen and the three replies all end in ConfirmChoice, the
 * replies with their own index. The chat area starts transparent and the slots and replies
 * inactive, so no conversation shows until they are turned on.
 */
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_phone.h"

namespace ink {

using namespace style;

// Defined with the call screen and declared here by hand, so a change to its parameters must be
// made in both places or linking fails.
UIStoryPhone& PhoneBehaviour(const ScreenContext& ctx);

// The story's text chat: the partner in the header, four bubble slots that shift as messages
// arrive (the other party's on the left, the player's on the right in gold) and the replies.
void BuildPhoneTextScreen(const ScreenContext& ctx) {
  Node& root = kit::DeviceLayer(ctx.MakeRoot());
  UIStoryPhone& phone = PhoneBehaviour(ctx);
  kit::Veil(root);

  // Added before the phone so that the reply buttons lie above it. A tap here passes 0, the same
  // value as the first reply.
  Node& overall = Fill(root, "Overall");
  overall.AddButton().AddListener([&phone] { phone.ConfirmChoice(0); });
  phone.smsPhoneOverall = &overall;

  Node& screen = kit::PhoneBody(root, ctx.layout);
  // Reads the frame's sizeDelta, which is its width only while the frame has a fixed size, and
  // takes off 22 for each side.
  const float w = screen.parent()->rect().sizeDelta.x - 44;

  Node& header = Place(screen, "Header", {0.5f, 0}, {0, 0}, {w, 230});
  Panel(header, Color{36, 40, 78, 255}, 90);
  Node& avatar = kit::Avatar(header, "Avatar", {0.0f, 0.62f}, 120, kGold);
  avatar.EditRect().anchoredPosition = {110, 0};
  phone.smsPhoneAvatar = avatar.Find("Inner")->image();
  Node& name = Place(header, "Name", {0, 0.62f}, {196, -22}, {w - 260, 64});
  name.EditRect().pivot = {0, 0.5f};
  Label(name, "", kBodySize, kPaper, TextAlign::Left, kFontDisplay);
  name.text()->bold = true;
  phone.smsPhoneName = &name;
  Node& status = Place(header, "Status", {0, 0.62f}, {196, 30}, {w - 260, 44});
  status.EditRect().pivot = {0, 0.5f};
  Label(status, "online", kSmallSize * 0.85f, kMint, TextAlign::Left);

  Node& content = Fill(screen, "Content");
  content.Stretch(0, 250, 0, 0);
  content.AddAlphaGroup().alpha = 0;
  phone.smsPhoneParentContent = &content;
  Node& list = Fill(content, "Bubbles");
  list.Stretch(34, 0, 34, 0);
  VerticalLayout& v = list.AddVerticalLayout();
  v.spacing = 26;
  v.paddingTop = 10;
  v.controlChildWidth = true;
  phone.bubblesContainer = &list;
  const float bubbleW = w * 0.72f;
  // Slots 1 and 3 are made with the flag true, 0 and 2 with false, so the two sides alternate. The
  // count must fit smsPhoneMessages.
  for (int k = 0; k < 4; ++k) {
    SmsMessage m = kit::ChatSlot(list, "Slot" + std::to_string(k), k % 2 == 1, bubbleW, 220,
                                 kSmallSize * 1.15f);
    m.parent->SetActive(false);
    phone.smsPhoneMessages[static_cast<size_t>(k)] = m;
  }
  // Slot 0 fades out and back in when the chat shifts under a reply.
  Node& first = *phone.smsPhoneMessages[0].parent;
  first.AddAlphaGroup();
  Animator& bubble = first.AddAnimator();
  AnimatorClip on;
  on.duration = 0.3f;
  on.alpha = {{0, 0}, {0.3f, 1}};
  on.scale = {{0, {0.94f, 0.94f}}, {0.3f, {1, 1}}};
  AnimatorClip off;
  off.duration = 0.3f;
  off.alpha = {{0, 1}, {0.3f, 0}};
  AnimatorClip rest;
  rest.duration = 0.1f;
  // Rest has no curves, so the bubble keeps its normal look until a trigger arrives.
  bubble.states["Rest"] = rest;
  bubble.states["BubbleOn"] = on;
  bubble.states["BubbleOff"] = off;
  bubble.defaultState = "Rest";
  kit::OnTrigger(bubble, "BubbleOff", "BubbleOff");
  kit::OnTrigger(bubble, "BubbleOn", "BubbleOn");

  // The height is three buttons of 120 and two gaps of 22, 404 in all; the same numbers go to
  // ReplyButtons and must change with it.
  Node& choices = Place(screen, "Choices", {0.5f, 1}, {0, -70}, {w - 80, 3 * 120 + 2 * 22});
  Panel(choices, Color{0, 0, 0, 0});
  phone.choicesPhoneText =
      kit::ReplyButtons(choices, 3, 120, 22, [&phone](int i) { phone.ConfirmChoice(i); });
  choices.SetActive(false);
  phone.choicesPhoneGroup = &choices;
  // The lower edge of a phone centred on the canvas: a canvas 1920 high and a phone of 1700 give
  // 1810, and the hint sits 70 above that.
  const float bottom = (ctx.layout.canvas.y + kit::PhoneBodySize(ctx.layout).y) * 0.5f;
  kit::ContinueHint(overall, ctx.layout, bottom - 70);
}

}  // namespace ink
