#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_phone.h"

namespace ink {

using namespace style;

UIStoryPhone& PhoneBehaviour(const ScreenContext& ctx) {
  Node& holder = kit::Holder(ctx, "UIStoryPhone");
  if (auto* p = holder.GetBehaviour<UIStoryPhone>()) return *p;
  return holder.AddBehaviour<UIStoryPhone>(ctx.services);
}

// A call on the story's phone: the caller, the state of the call, and the spoken line in a
// card with the speaker's name on their side.
void BuildPhoneCallScreen(const ScreenContext& ctx) {
  Node& root = kit::DeviceLayer(ctx.MakeRoot());
  UIStoryPhone& phone = PhoneBehaviour(ctx);
  kit::Veil(root);

  // The whole screen continues a spoken line; the answer button sits above it.
  Node& overall = Fill(root, "Overall");
  overall.AddButton().AddListener([&phone] { phone.ConfirmChoice(0); });
  phone.callPhoneOverall = &overall;

  Node* body = nullptr;
  Node& screen = kit::PhoneBody(root, ctx.layout, &body);
  Animator& pulse = body->AddAnimator();
  AnimatorClip idle;
  idle.duration = 0.1f;
  pulse.states["Idle"] = idle;
  AnimatorClip buzz;
  buzz.duration = 0.4f;
  buzz.scale = {{0, {1, 1}}, {0.1f, {1.02f, 1.02f}}, {0.2f, {0.99f, 0.99f}}, {0.4f, {1, 1}}};
  buzz.next = "Idle";
  pulse.states["Buzz"] = buzz;
  pulse.defaultState = "Idle";
  kit::OnTrigger(pulse, "Buzz", "SMS");
  phone.phoneSmsObjectParent = &pulse;

  // Soft rings behind the caller, as on a ringing phone.
  kit::Circle(screen, "RingOuter", {0.5f, 0.27f}, 520, Color{232, 180, 84, 28});
  kit::Circle(screen, "RingInner", {0.5f, 0.27f}, 420, Color{232, 180, 84, 46});
  Node& avatar = kit::Avatar(screen, "Avatar", {0.5f, 0.27f}, 320, kGold);
  phone.callPhoneAvatar = avatar.Find("Inner")->image();

  Node& name = kit::At(screen, "Name", {0.5f, 0.42f}, {760, 90});
  Label(name, "", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  name.text()->bold = true;
  phone.callPhoneName = &name;
  Node& title = kit::At(screen, "Title", {0.5f, 0.47f}, {760, 60});
  Label(title, "Calling...", kSmallSize, kMuted, TextAlign::Center);
  title.text()->italic = true;
  phone.callPhoneTitle = &title;

  Node& panel = kit::At(screen, "MessagePanel", {0.5f, 0.67f}, {720, 360});
  Panel(panel, kPaper, 40);
  phone.messageBackgroundPanel = &panel;
  Node& left = Place(panel, "CallerLeft", {0, 0}, {40, 28}, {400, 54});
  Label(left, "", kSmallSize, kRose, TextAlign::Left);
  left.text()->bold = true;
  phone.callerPhone = &left;
  Node& right = Place(panel, "CallerRight", {1, 0}, {-40, 28}, {400, 54});
  Label(right, "", kSmallSize, Color{176, 120, 30, 255}, TextAlign::Right);
  right.text()->bold = true;
  phone.callerRightPhone = &right;
  Node& content = Fill(panel, "Content", 40);
  content.EditRect().sizeDelta = {-80, -130};
  content.EditRect().anchoredPosition = {0, 30};
  Label(content, "", kBodySize * 0.9f, kInk, TextAlign::TopLeft);
  phone.callPhoneContent = &content;

  // Call controls: the red one is the phone's own, the green one answers an incoming call.
  Node& hang = kit::Circle(screen, "Hangup", {0.3f, 0.88f}, 150, kRose);
  Node& down = Fill(hang, "Handset");
  Label(down, "\xE2\x98\x8E", 84, kPaper, TextAlign::Center);
  down.EditRect().rotation = 135;
  Node& answer = kit::Circle(screen, "Answer", {0.7f, 0.88f}, 150, kMint);
  Node& up = Fill(answer, "Handset");
  Label(up, "\xE2\x98\x8E", 84, kPaper, TextAlign::Center);
  answer.AddButton().AddListener([&phone] { phone.ConfirmChoice(0); });
  answer.SetActive(false);
  phone.asnwerPhoneButton = &answer;
  const float top = (ctx.layout.canvas.y - kit::PhoneBodySize(ctx.layout).y) * 0.5f + 22;
  kit::ContinueHint(overall, ctx.layout, top + (kit::PhoneBodySize(ctx.layout).y - 44) * 0.79f);
}

}  // namespace ink
