/*
 * Renders the story screens in the phone and the tablet layout and holds each picture to the
 * checks of ExpectRealPicture. A test builds its own SceneRig from the suite's parameter, brings a
 * screen into one state through that screen's static Instance, and lets game time run until the
 * state can be seen. The rig has to come first, because it builds the scene and wires the screens
 * the test then reaches. Picture names end in the layout, so the two runs of a test write separate
 * PNG files.
 */
#include "scene_screens/scene_rig.h"

#include <fstream>

#include "platform/settings_store.h"
#include "scene/screens/story_look.h"
#include "stats/ftue_manager.h"
#include "story_screens/ui_collect_manager.h"
#include "story_screens/ui_episode_end.h"
#include "story_screens/ui_notification.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_hopa.h"
#include "story_screens/ui_story_phone.h"
#include "story_screens/ui_story_wardrobe.h"

namespace ink::test {
namespace {

// The parameter picks the layout: false gives SceneRig the phone preset, true the tablet preset.
class Render : public ::testing::TestWithParam<bool> {};

// The result ends the picture names and also names the test instances, so it must differ between
// the layouts and hold only characters GoogleTest accepts in a test name.
std::string Variant(bool tablet) {
  return tablet ? "tablet" : "phone";
}

TEST_P(Render, PhoneCallWithALine) {
  SceneRig rig(GetParam());
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(1, 0);
  phone.SetElement(6, "I found the letter under the floorboards. Meet me at the old mill.", {}, 1);
  rig.game.RunFor(1.0);
  // The check skips inactive nodes, so the call screen has to be up by now for its text and
  // buttons to be looked at.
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
  // An element with empty text brings just the replies, and the label of a reply is the last
  // argument of its Choice. The waits before it give the two messages time to come in.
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

// The books' longest options as chat replies, on the phone and on the computer: every glyph
// stays on its reply button.
TEST_P(Render, ChatRepliesWithTheBooksLongestOptions) {
  const std::vector<Choice> longest = {
      Choice(0, -1, 0, {}, {}, "\"Or take away the right one, and it finally sees you clearly.\""),
      Choice(0, -1, 0, {}, {}, "Sail away on the ferry, and come back when the lamps call"),
      Choice(0, -1, 0, {}, {}, "\"Nothing. The Ring belongs to the people who live on it.\"")};
  {
    // The block ends this rig's life before the computer's rig is built. Screens are reached
    // through static Instance pointers, so two live scenes would compete for them.
    SceneRig rig(GetParam());
    UIStoryPhone& phone = *UIStoryPhone::Instance;
    phone.NewCall(1, 2);
    phone.SetElement(7, "So? What will you do?", {}, 1);
    rig.game.RunFor(2.0);
    phone.SetElement(7, "", longest, 0);
    rig.game.RunFor(0.5);
    ExpectRealPicture(rig.game.scene(), rig.Root(Screens::PhoneText),
                      "phone_text_longest_" + Variant(GetParam()));
    // CheckRendered returns one string per problem under the given path. ADD_FAILURE does not stop
    // the test, so one run reports the whole list.
    for (const std::string& p : rig.game.CheckRendered(rig.Root(Screens::PhoneText).Path()))
      ADD_FAILURE() << p;
  }
  SceneRig rig(GetParam());
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  pc.NewCall(2, 4);
  pc.SetElement(8, "So? What will you do?", {}, 2);
  rig.game.RunFor(1.0);
  pc.SetElement(8, "", longest, 0);
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::ComputerText),
                    "computer_text_longest_" + Variant(GetParam()));
  for (const std::string& p : rig.game.CheckRendered(rig.Root(Screens::ComputerText).Path()))
    ADD_FAILURE() << p;
}

// The reading screens' character stage behind the wardrobe, with the small fixture figures.
void UseFixtureArt(SceneRig& rig) {
  auto info = std::make_shared<EpisodeInfo>();
  info->storyID = "vlm";
  const auto dir = std::filesystem::path(INKVALE_FIXTURES_DIR) / "story_screens" / "art";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    auto img = std::make_shared<EpisodeImage>();
    img->name = entry.path().stem().string();
    img->bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The file name without its extension is the sprite's key: a file called 15033.png would be
    // stored under 15033. A name that does not start with a number makes std::stoi throw, so the
    // art folder must hold nothing else.
    info->sprites[std::stoi(img->name)] = img;
  }
  rig.reader->episode = info;
  WireReadingScreens(*rig.reader, rig.game.refs());
}

// Front and back hair take the same number so that they belong together. Look(33, 3) gives front
// hair 15033, back hair 25033 and outfit 55003; face and body stay fixed.
CharacterJSON Look(int hair, int outfit) {
  CharacterJSON c = Person("P", "Alex", "Rowan");
  c.fronthair = 15000 + hair;
  c.backhair = 25000 + hair;
  c.face = 35011;
  c.body = 45011;
  c.outfit = 55000 + outfit;
  return c;
}

TEST_P(Render, WardrobeWithAPaidLook) {
  SceneRig rig(GetParam());
  UseFixtureArt(rig);
  rig.ShowNow(Screens::Background);
  rig.ShowNow(Screens::Character);
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  rig.ShowNow(Screens::Wardrobe);
  // The second look costs 25 and the first is free, so the step to the right below puts a paid
  // look in the picture.
  w.SetElement({Look(33, 3), Look(7, 43)}, {0, 25}, 9, true);
  rig.game.RunFor(1.5);
  w.MoveNext(1);
  rig.game.RunFor(2.5);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Wardrobe),
                    "wardrobe_" + Variant(GetParam()));
  // Asks for confirmation of the paid look still on show; the popup gets its own picture 0.2
  // seconds later.
  w.TryShowConfirmation();
  rig.game.RunFor(0.2);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Wardrobe),
                    "wardrobe_confirm_" + Variant(GetParam()));
}

TEST_P(Render, HiddenObjectRooms) {
  SceneRig rig(GetParam());
  rig.game.settings().SetInt(FTUEManager::FlagKey(FTUEType::HOPA), 1);
  rig.ShowNow(Screens::Hopa);
  const char* names[] = {"hopa_study_", "hopa_creepy_room_", "hopa_underground_"};
  // k is both the HOPAType value and the index into names, so the names must keep the order of the
  // enum: 0 is the study, which HOPAType::VLM opens again below.
  for (int k = 0; k < 3; ++k) {
    HOPAManager::Instance->ActivateHopaStory(static_cast<HOPAType>(k));
    rig.game.RunFor(0.3);
    ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Hopa), names[k] + Variant(GetParam()));
  }
  // A find on its way to the footer.
  HOPAManager::Instance->ActivateHopaStory(HOPAType::VLM);
  rig.game.RunFrames(1);
  ASSERT_TRUE(rig.game.Tap("Screens/Hopa/Scenes/Study/Objects/Spot_Watch/Watch"));
  // A flight lasts about a second, so at 0.45 seconds the watch is caught between its spot and the
  // footer.
  rig.game.RunFor(0.45);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Hopa),
                    "hopa_flight_" + Variant(GetParam()));
}

TEST_P(Render, CollectOfferCollectedAndAssembled) {
  SceneRig rig(GetParam());
  UICollectManager& cm = *UICollectManager::Instance;
  // Enough diamonds for the offer's price of 5.
  rig.currency->currency_diamonds = 50;
  rig.game.settings().SetString("1", "0,3,4");
  rig.ShowNow(Screens::Collect);
  JSON_Episode_Element e;
  e.prices = {5};
  cm.SetCollectElements(1, "Keep the piece", "Leave it behind", 6, e);
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_offer_" + Variant(GetParam()));
  cm.InitiateCollect();
  rig.game.RunFor(0.6);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_collected_" + Variant(GetParam()));
  // With the 0.6 seconds above this makes 2.8 seconds since the collect, the same wait the later
  // collects use before their finished picture.
  rig.game.RunFor(2.2);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_assembled_" + Variant(GetParam()));
  cm.collectedPrices = {5, 4};
  cm.SetCollectElements(1, "Keep the piece", "Leave it behind", 7, {});
  cm.InitiateCollect();
  rig.game.RunFor(2.8);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_last_chance_" + Variant(GetParam()));
  // The second book's own collection.
  rig.reader->CurrentStoryId = "Zenquil";
  // Drops the prices set for the last-chance picture, so the second book's offer does not start
  // from them.
  cm.collectedPrices.clear();
  cm.SetCollectElements(1, "Keep the brass leaf", "Leave it", 2, {});
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_zenquil_offer_" + Variant(GetParam()));
  cm.InitiateCollect();
  rig.game.RunFor(2.8);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Collect),
                    "collect_zenquil_assembled_" + Variant(GetParam()));
}

TEST_P(Render, ChapterRewardAndNextEpisode) {
  SceneRig rig(GetParam());
  rig.ShowNow(Screens::CompletedStory);
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::CompletedStory),
                    "completed_story_" + Variant(GetParam()));
  // Takes the reward screen down first, so that the next-episode picture shows its own screen and
  // nothing left from the one before.
  rig.HideEverything();
  rig.ShowNow(Screens::NextStory);
  UIEpisodeEnd::Instance->SetElement(
      3, "The storm reaches Velmora, and with it a stranger who knows your name.");
  rig.game.RunFor(0.3);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::NextStory),
                    "next_story_" + Variant(GetParam()));
}

TEST_P(Render, NotificationBannerAndPopMessage) {
  SceneRig rig(GetParam());
  UINotification& n = *UINotification::Instance;
  n.PushNotification("Maya trusts you", "She will remember this.", AchievementRewardType::Coin, 5,
                     rig.gm->coinSprite, {}, false);
  rig.game.RunFor(1.4);
  // The message joins a banner that is already up: at the picture the banner is 1.8 seconds old
  // and the message 0.4, and both must fit the canvas.
  n.PushPopMessage("Body Selected");
  rig.game.RunFor(0.4);
  ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Notification),
                    "notification_" + Variant(GetParam()));
}

// Bool() yields false and true, so each test above runs once per layout.
INSTANTIATE_TEST_SUITE_P(Layouts, Render, ::testing::Bool(),
                         [](const auto& info) { return Variant(info.param); });

}  // namespace
}  // namespace ink::test
