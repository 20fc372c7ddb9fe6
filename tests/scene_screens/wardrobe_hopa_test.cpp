/*
 * Checks the behaviour and timing of the wardrobe and the hidden-object puzzle by calling the
 * screens directly or tapping nodes by path. Time passes through RunFor, and a timed rule is
 * usually probed shortly before and shortly after its limit. Wardrobe tests load looks and prices
 * with SetElement and then read the screen's public state. Puzzle tests load a short episode in
 * which the puzzle is an element, so the indexes gathered in rig.played show when the reader goes
 * on and that it does so once.
 */
#include "platform/settings_store.h"
#include "scene_screens/scene_rig.h"
#include "stats/ftue_manager.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_hopa.h"
#include "story_screens/ui_story_wardrobe.h"
#include "ui/fly_to.h"

namespace ink::test {
namespace {

// Outfits count up from 55000, so a look can be told by its position: the look at index 1 wears
// 55001.
std::vector<CharacterJSON> Looks(int n) {
  std::vector<CharacterJSON> v;
  for (int i = 0; i < n; ++i) {
    CharacterJSON c = Person("P", "Alex", "Rowan");
    c.outfit = 55000 + i;
    v.push_back(c);
  }
  return v;
}

// --- Wardrobe -----------------------------------------------------------------------------

// At each creator step, in both layouts, the head sits under the tabs, the figure's top is on
// the canvas, and the art's waist (900 of its 1580) stays above the confirm button.
TEST(Wardrobe, CreatorFramesHeadToWaistBetweenTheTabsAndTheButton) {
  for (const bool tablet : {false, true}) {
    SceneRig rig(tablet);
    const std::string layout = tablet ? "tablet" : "phone";
    // The player and the looks below get a face, because the framing is measured on the stage's
    // active face node.
    rig.reader->characterList[0].face = 35011;
    rig.ShowNow(Screens::Character);
    rig.ShowNow(Screens::Wardrobe);
    UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
    UIStoryCharacter& stage = *rig.reader->uistorycharacter;
    ASSERT_EQ(stage.isDeviceTablet, tablet);
    std::vector<CharacterJSON> looks = Looks(2);
    for (CharacterJSON& c : looks) c.face = 35011;
    // One creator step: the change type handed to SetElement, and the stage's zoom that goes with
    // it, held as a member function pointer.
    struct Step {
      const char* name;
      int type;
      void (UIStoryCharacter::*zoom)();
    };
    for (const Step& step : {Step{"body", 11, &UIStoryCharacter::StartZoomInBodySelection},
                             Step{"hair", 8, &UIStoryCharacter::StartZoomInHairSelection},
                             Step{"outfit", 9, &UIStoryCharacter::StartZoomOutToOutfit}}) {
      SCOPED_TRACE(layout + " " + step.name);
      w.SetElement(looks, {}, step.type, true);
      stage.ShowCharacterInWardrobe();
      (stage.*step.zoom)();
      rig.game.RunFor(2);
      // The two seconds let the zoom finish, and the layout pass brings the bounds up to date
      // before they are read.
      rig.game.scene().Layout();
      Node& faces = stage.activeFaces()->node();
      const Rect head = faces.WorldBounds();
      const Rect figure = faces.parent()->WorldBounds();
      const Rect tabs = w.header->WorldBounds();
      const Rect button = w.button->WorldBounds();
      EXPECT_GE(head.y, tabs.y + tabs.h) << "the face starts under the tabs";
      EXPECT_GE(figure.y, 0) << "the figure's top is on the canvas";
      // y grows downwards. A figure 790 high that starts at y 100 has its waist at 100 + 790 * 900
      // / 1580 = 550, so the button may start no higher than 550.
      EXPECT_LE(figure.y + figure.h * (900.0f / 1580.0f), button.y)
          << "the waist clears the button";
      ExpectRealPicture(rig.game.scene(), rig.Root(Screens::Wardrobe),
                        std::string("creator_") + step.name + "_" + layout);
    }
  }
}

TEST(Wardrobe, PagingWrapsBothWaysAndLocksForHalfASecond) {
  SceneRig rig;
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  w.SetElement(Looks(3), {0, 0, 0}, 9, false);
  EXPECT_EQ(w.currentChoice, 0);
  w.MoveNext(-1);
  EXPECT_EQ(w.currentChoice, 2) << "left of the first is the last";
  w.MoveNext(1);
  EXPECT_EQ(w.currentChoice, 2) << "a second tap inside the lock is ignored";
  // The lock runs from the last accepted step. At 0.45 seconds a step is still ignored, at 0.55 it
  // is taken; had the ignored taps renewed the lock, the final step would fail.
  rig.game.RunFor(0.45);
  w.MoveNext(1);
  EXPECT_EQ(w.currentChoice, 2);
  rig.game.RunFor(0.1);
  w.MoveNext(1);
  EXPECT_EQ(w.currentChoice, 0) << "right of the last is the first";
}

TEST(Wardrobe, PriceBadgeFollowsTheLookAndMissingPricesAreFree) {
  SceneRig rig;
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  // Three looks but two prices: the list is filled up with 0, and a price of 0 hides the badge.
  w.SetElement(Looks(3), {0, 30}, 9, false);
  EXPECT_EQ(w.charactersPrices, (std::vector<int>{0, 30, 0}));
  EXPECT_FALSE(w.button_price->activeSelf());
  w.MoveNext(1);
  EXPECT_TRUE(w.button_price->activeSelf());
  EXPECT_EQ(w.price->text()->text, "30");
  // Outlasts the half-second paging lock; without it the next step would be ignored and the badge
  // would still show 30.
  rig.game.RunFor(0.6);
  w.MoveNext(1);
  EXPECT_FALSE(w.button_price->activeSelf());
  // The log line carries the outfit of the look at index 1, 55000 + 1, and Logged needs the whole
  // line to match.
  EXPECT_TRUE(rig.Logged("WD:var2=55001"));
}

struct TabCase {
  int type;
  bool header;
  int white;  // tab 0 body, 1 hair, 2 outfit; -1 none
};

// One rig serves all the cases, so each SetElement must also grey the tab that the case before
// turned white.
TEST(Wardrobe, HeaderTabsByChangeType) {
  SceneRig rig;
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  for (const TabCase& c :
       {TabCase{11, true, 0}, TabCase{8, true, 1}, TabCase{9, true, 2}, TabCase{4, false, -1}}) {
    SCOPED_TRACE(c.type);
    w.SetElement(Looks(2), {}, c.type, true);
    EXPECT_EQ(w.header->activeSelf(), c.header);
    // Without a header there are no tab colours to compare, so the -1 of that case is not used as
    // an index.
    if (!c.header) continue;
    // The order must match the numbering of TabCase::white.
    Node* tabs[] = {w.header_left, w.header_mid, w.header_right};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(tabs[i]->image()->color,
                i == c.white ? UIStoryWardrobe::kTabWhite : UIStoryWardrobe::kTabGrey);
  }
}

TEST(Wardrobe, DecliningTheLookRestartsWithTheDefaultLook) {
  SceneRig rig;
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  w.SetElement(Looks(3), {}, 9, true);
  rig.game.RunFor(0.6);
  w.MoveNext(1);
  // While the question is open, the confirm button and the left arrow give way to the popup, so
  // the look cannot be confirmed twice or paged from there.
  w.TryShowConfirmation();
  EXPECT_TRUE(w.confirmationPopupObject->activeSelf());
  EXPECT_FALSE(w.button->activeSelf());
  EXPECT_FALSE(w.navigation_left->activeSelf());
  // Declining closes the popup, goes back from look 1 to look 0 and raises the reset flag, which
  // stays up until the creator has returned.
  w.LookDenied();
  EXPECT_FALSE(w.confirmationPopupObject->activeSelf());
  EXPECT_TRUE(w.isResettingCreator);
  EXPECT_EQ(w.currentChoice, 0);
  // The creator comes back to body selection: the reset lasts one second after it.
  w.SetElement(Looks(3), {}, 11, true);
  EXPECT_TRUE(w.isResettingCreator);
  rig.game.RunFor(0.9);
  EXPECT_TRUE(w.isResettingCreator);
  rig.game.RunFor(0.2);
  EXPECT_FALSE(w.isResettingCreator);
}

// DefaultLook is static, so no rig is needed. The two books share name, face and body and differ
// in hair and outfit.
TEST(Wardrobe, DefaultLookPerBook) {
  const CharacterJSON v = UIStoryWardrobe::DefaultLook(true);
  const CharacterJSON z = UIStoryWardrobe::DefaultLook(false);
  for (const CharacterJSON& c : {v, z}) {
    EXPECT_EQ(c.name, "Pelissa");
    EXPECT_EQ(c.nickname, "Pelissa");
    EXPECT_EQ(c.surname, "Morvandi");
    EXPECT_EQ(c.gender, "female");
    EXPECT_EQ(c.face, 35011);
    EXPECT_EQ(c.body, 45011);
    EXPECT_EQ(c.front1 + c.front2 + c.front3 + c.back1 + c.back2 + c.back3, 0);
  }
  EXPECT_EQ((std::array{v.fronthair, v.backhair, v.outfit}), (std::array{15033, 25033, 55003}));
  EXPECT_EQ((std::array{z.fronthair, z.backhair, z.outfit}), (std::array{15007, 25007, 55043}));
}

TEST(Wardrobe, ConfirmingAStoryLookHandsItToTheReader) {
  SceneRig rig;
  UIStoryWardrobe& w = *UIStoryWardrobe::Instance;
  // No prices are given, yet confirming still sets the reader's wardrobe flag; it also clears the
  // chooser flag raised just below.
  w.SetElement(Looks(2), {}, 9, false);
  w.isLoveInterestChooser = true;
  w.ConfirmChoice();
  EXPECT_TRUE(rig.reader->IsPremiumOptionWardrobe);
  EXPECT_FALSE(w.isLoveInterestChooser);
}

// --- Hidden-object puzzle -----------------------------------------------------------------

struct HopaRig : SceneRig {
  // The order matters: Load plays the episode from the puzzle element, HideEverything clears what
  // that put up, and only then is the wanted room chosen and shown. The last frames let it settle
  // before a test taps.
  explicit HopaRig(HOPAType type, bool tablet = false) : SceneRig(tablet) {
    // The puzzle's tutorial has been seen; it would dim the picture.
    game.settings().SetInt(FTUEManager::FlagKey(FTUEType::HOPA), 1);
    // Element 0 is the puzzle and element 1 what follows it. Load empties played at its end, so a
    // finished puzzle shows as exactly {1}.
    Load({Element(11, 1), Element(1, 1)});
    HideEverything();
    HOPAManager::Instance->ActivateHopaStory(type);
    screen = UIStoryHOPA::Instance;
    // The two enums are matched by number, so their values must stay in step.
    screen->SetHOPAType(static_cast<HOPABackendType>(static_cast<int>(type)));
    ShowNow(Screens::Hopa);
    game.RunFrames(2);
  }
  // Object("Study", "Key") gives "Screens/Hopa/Scenes/Study/Objects/Spot_Key/Key".
  std::string Object(const std::string& scene, const std::string& name) {
    return "Screens/Hopa/Scenes/" + scene + "/Objects/Spot_" + name + "/" + name;
  }
  // A lit slot has alpha 1, an open one less. The index runs across the rooms: the study uses 0 to
  // 2, and the creepy room's skull lights 3.
  float SlotAlpha(int k) { return screen->footerIcon[static_cast<size_t>(k)]->alphaGroup()->alpha; }
  UIStoryHOPA* screen = nullptr;
};

TEST(Hopa, OnlyTheChosenSceneIsUp) {
  HopaRig rig(HOPAType::CreepyRoomZQL);
  auto& parents = HOPAManager::Instance->hopaParents;
  EXPECT_FALSE(parents[0]->activeSelf());
  EXPECT_TRUE(parents[1]->activeSelf());
  EXPECT_FALSE(parents[2]->activeSelf());
  EXPECT_TRUE(rig.screen->phoneParent->activeSelf());
}

TEST(Hopa, TheThirdFindInTheFirstBookEndsThePuzzleTwoAndAHalfSecondsLater) {
  HopaRig rig(HOPAType::VLM);
  ASSERT_TRUE(rig.game.Tap(rig.Object("Study", "Key")));
  ASSERT_TRUE(rig.game.Tap(rig.Object("Study", "Watch")));
  // The slots are lit with no RunFor since the taps, so a find counts when it is tapped and not
  // when its flight lands.
  EXPECT_FLOAT_EQ(rig.SlotAlpha(0), 1);
  EXPECT_FLOAT_EQ(rig.SlotAlpha(1), 1);
  EXPECT_LT(rig.SlotAlpha(2), 1);
  // Longer than the closing delay of two and a half seconds, which shows that two finds have not
  // started it.
  rig.game.RunFor(3.0);
  EXPECT_TRUE(rig.played.empty()) << "two finds only light their slots";
  EXPECT_TRUE(rig.Visible(Screens::Hopa));

  ASSERT_TRUE(rig.game.Tap(rig.Object("Study", "Potion")));
  EXPECT_TRUE(rig.Logged("Collected All HOPA Items"));
  // Brackets the delay: nothing is played at 2.3 seconds, and element 1 has been by 2.7.
  rig.game.RunFor(2.3);
  EXPECT_TRUE(rig.played.empty());
  rig.game.RunFor(0.4);
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
  rig.game.RunFrames(2);
  EXPECT_FALSE(rig.Visible(Screens::Hopa));
}

TEST(Hopa, TheFirstFindInTheCreepyRoomLightsSlotThreeAndEndsIt) {
  HopaRig rig(HOPAType::CreepyRoomZQL);
  ASSERT_TRUE(rig.game.Tap(rig.Object("CreepyRoom", "Skull")));
  EXPECT_FLOAT_EQ(rig.SlotAlpha(3), 1);
  rig.game.RunFor(2.6);
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
}

TEST(Hopa, ASecondTapOnAFlyingObjectDoesNothing) {
  HopaRig rig(HOPAType::VLM);
  const std::string key = rig.Object("Study", "Key");
  ASSERT_TRUE(rig.game.Tap(key));
  Node* obj = rig.game.Find(key);
  ASSERT_NE(obj, nullptr);
  // Calls Play directly, so it is the object itself that must refuse the second go; the count
  // stays at 1.
  obj->GetBehaviour<Hopa>()->Play();
  EXPECT_EQ(rig.screen->itemsCollected, 1);
}

TEST(Hopa, AFlightTakesASecondAndEndsInItsSlot) {
  HopaRig rig(HOPAType::VLM);
  Node& slot = *rig.game.Find("Screens/Hopa/Scenes/Study/Footer/Slot_Key");
  const std::string key = rig.Object("Study", "Key");
  const Vec2 start = CanvasCenter(*rig.game.Find(key));
  ASSERT_TRUE(rig.game.Tap(key));
  EXPECT_TRUE(rig.game.Find(key)->Find("ItemActive")->activeSelf());
  EXPECT_FALSE(rig.game.Find(key)->Find("Item")->activeSelf());
  // Halfway through the flight the object has left its spot, but the slot's Found mark, unlike the
  // icon's alpha, waits for the landing.
  rig.game.RunFor(0.5);
  ASSERT_NE(rig.game.Find(key), nullptr);
  const Vec2 mid = CanvasCenter(*rig.game.Find(key));
  EXPECT_NE(mid, start);
  EXPECT_FALSE(slot.Find("Found")->activeSelf());
  rig.game.RunFor(0.6);
  EXPECT_FALSE(rig.game.Find(key)->activeSelf()) << "the object is gone into its slot";
  EXPECT_TRUE(slot.Find("Found")->activeSelf());
}

TEST(Hopa, SkipGoesOnAtOnceAndClosesThePuzzle) {
  HopaRig rig(HOPAType::VLM);
  ASSERT_TRUE(rig.game.Tap("Screens/Hopa/Frame/TitleBar/Skip"));
  rig.game.RunFor(1.0);
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
  EXPECT_FALSE(rig.Visible(Screens::Hopa)) << "the next line is not drawn over the picture";
  // A late tap on the closed puzzle's skip does not play the next element a second time.
  rig.screen->SkipHOPA();
  rig.game.RunFor(1.0);
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
}

// Two puzzles in one run, the first solved, then skipped: each opens whole and is solved by
// its own finds; a skip after the last find does not go on twice.
TEST(Hopa, EveryPuzzleOpensWhole) {
  SceneRig rig;
  rig.game.settings().SetInt(FTUEManager::FlagKey(FTUEType::HOPA), 1);
  // Three puzzles in a row, which the reader opens by itself as it goes on; this is why the test
  // does without HopaRig, which opens one puzzle by hand.
  rig.Load({SceneRig::Element(11, 1), SceneRig::Element(11, 2), SceneRig::Element(11, 3),
            SceneRig::Element(1, 3, {"a", "b"})});
  rig.game.RunFrames(2);
  auto object = [](const std::string& name) {
    return "Screens/Hopa/Scenes/Study/Objects/Spot_" + name + "/" + name;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(rig.Visible(Screens::Hopa));
    UIStoryHOPA& screen = *UIStoryHOPA::Instance;
    // What the round before left behind must be gone: the count, the hidden objects, the lit icons
    // and the Found mark.
    EXPECT_EQ(screen.itemsCollected, 0);
    for (const char* name : {"Key", "Watch", "Potion"}) {
      Node* obj = rig.game.Find(object(name));
      ASSERT_NE(obj, nullptr) << name;
      EXPECT_TRUE(obj->activeInHierarchy()) << name;
      EXPECT_TRUE(obj->Find("Item")->activeSelf()) << name;
    }
    for (int k = 0; k < 3; ++k)
      EXPECT_LT(screen.footerIcon[static_cast<size_t>(k)]->alphaGroup()->alpha, 1) << k;
    EXPECT_FALSE(rig.game.Find("Screens/Hopa/Scenes/Study/Footer/Slot_Key/Found")->activeSelf());
    // Round 0 is solved, round 1 is skipped, and round 2 is solved and then skipped while its
    // closing delay is still running.
    if (round == 1) {
      ASSERT_TRUE(rig.game.Tap("Screens/Hopa/Frame/TitleBar/Skip"));
    } else {
      for (const char* name : {"Key", "Watch", "Potion"}) {
        ASSERT_TRUE(rig.game.Tap(object(name)));
      }
      if (round == 2) {
        ASSERT_TRUE(rig.game.Tap("Screens/Hopa/Frame/TitleBar/Skip"));
      }
    }
    // Outlasts the closing delay. Each round may add one entry, so sizes 1, 2 and 3 are expected;
    // going on twice would add one too many.
    rig.game.RunFor(3.0);
    EXPECT_EQ(rig.played.size(), static_cast<size_t>(round + 1));
  }
  EXPECT_EQ(rig.played, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(rig.Visible(Screens::Hopa));
}

TEST(Hopa, TheHintGlowMovesEveryFiveSeconds) {
  HopaRig rig(HOPAType::VLM);
  Node& glow = *rig.game.Find("Screens/Hopa/Scenes/Study/Objects/Glow");
  HopaGlow& hint = *glow.GetBehaviour<HopaGlow>();
  rig.game.RunFor(4.8);
  // About 5 - 4.8 = 0.2 seconds are left here, and 0.4 seconds later the timer has started again
  // with about 4.8. The loose limits allow for the frames the rig has already run.
  EXPECT_LT(hint.timeRemaining, 0.4f);
  rig.game.RunFor(0.4);
  EXPECT_GT(hint.timeRemaining, 4.5f);
  // It sits on one of the objects' spots.
  rig.game.scene().Layout();
  const Vec2 at = CanvasCenter(glow);
  bool onSpot = false;
  // The test does not say which spot is chosen; it is enough that the glow's centre lies within 2
  // units of one of them on both axes.
  for (Node* spot : hint.items) {
    const Vec2 c = CanvasCenter(*spot);
    onSpot = onSpot || (std::fabs(c.x - at.x) < 2 && std::fabs(c.y - at.y) < 2);
  }
  EXPECT_TRUE(onSpot);
}

}  // namespace
}  // namespace ink::test
