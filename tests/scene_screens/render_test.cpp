#include "scene_screens/scene_rig.h"

#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_phone.h"

namespace ink::test {
namespace {

class Render : public ::testing::TestWithParam<bool> {};

std::string Variant(bool tablet) {
  return tablet ? "tablet" : "phone";
}

TEST_P(Render, PhoneCallWithALine) {
  SceneRig rig(GetParam());
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(1, 0);
  phone.SetElement(6, "I found the letter under the floorboards. Meet me at the old mill.", {}, 1);
  rig.game.RunFor(1.0);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::PhoneCall),
                    "phone_call_" + Variant(GetParam()));
}

TEST_P(Render, PhoneCallIncoming) {
  SceneRig rig(GetParam());
  UIStoryPhone::Instance->NewCall(2, 1);
  rig.game.RunFor(0.5);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::PhoneCall),
                    "phone_call_incoming_" + Variant(GetParam()));
}

TEST_P(Render, PhoneChatWithReplies) {
  SceneRig rig(GetParam());
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(1, 2);
  phone.SetElement(7, "Are you still awake?", {}, 1);
  rig.game.RunFor(1.5);
  phone.SetElement(7, "Yes. Couldn't sleep after tonight.", {}, 0);
  rig.game.RunFor(2.5);
  phone.SetElement(7, "",
                   {Choice(0, -1, 0, {}, {}, "Tell her about the letter"),
                    Choice(0, -1, 0, {}, {}, "Keep it to yourself")},
                   0);
  rig.game.RunFor(0.5);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::PhoneText),
                    "phone_text_" + Variant(GetParam()));
}

TEST_P(Render, ComputerChat) {
  SceneRig rig(GetParam());
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  pc.NewCall(2, 4);
  pc.SetElement(8, "The archive logs were wiped at 3:14 am.", {}, 2);
  rig.game.RunFor(0.5);
  pc.SetElement(8, "Then someone inside did it.", {}, 0);
  rig.game.RunFor(2.0);
  pc.SetElement(
      8, "",
      {Choice(0, -1, 0, {}, {}, "Ask who had the keys"), Choice(0, -1, 0, {}, {}, "Say nothing")},
      0);
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::ComputerText),
                    "computer_text_" + Variant(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Render, ::testing::Bool(),
                         [](const auto& info) { return Variant(info.param); });

}  // namespace
}  // namespace ink::test
