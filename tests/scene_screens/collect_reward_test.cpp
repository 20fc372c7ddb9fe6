/*
 * Plays story-element screens inside a running game and checks what they charge, store, pay and
 * show: the collectable offer, the chapter reward, the episode end, the notification banner and
 * the icons that fly to a counter. Most tests build a rig on SceneRig, whose game must exist
 * before a screen's Instance is used. The rigs put a screen up directly, and some swap its
 * outgoing callbacks for recorders. A test then acts on the screen and moves game time on with
 * RunFor, often checking just before and just after a delay ends. Balances, stored settings and
 * the reader's position are shared by the whole game, so tests compare against a balance they set
 * or read first.
 */
#include "platform/random.h"
#include "platform/settings_store.h"
#include "rewards/achievements_manager.h"
#include "scene_screens/scene_rig.h"
#include "stats/ftue_manager.h"
#include "story_screens/ui_collect_manager.h"
#include "story_screens/ui_episode_end.h"
#include "story_screens/ui_notification.h"
#include "ui/fly_to.h"

namespace ink::test {
namespace {

// --- Collectables -------------------------------------------------------------------------

struct CollectRig : SceneRig {
  // The same kind of offer is loaded as a real story element, with another element behind it, so
  // that answering through the screen has a current element to resolve and somewhere to go.
  // Everything else is hidden before the collect screen is shown alone.
  CollectRig() {
    JSON_Episode_Element offer = Element(17, 1, {"Take it", "Leave it"});
    offer.valueint = {1, 2};
    Load({offer, Element(1, 1)});
    HideEverything();
    cm = UICollectManager::Instance;
    ShowNow(Screens::Collect);
  }
  // Puts an offer straight on the screen without moving the story, so a test can make several in a
  // row. A free piece is one whose price list is empty, which is why a price of 0 is left out and
  // not passed on as a zero.
  void Offer(int piece, int price) {
    JSON_Episode_Element e = Element(17, 1, {"Take it", "Leave it"});
    if (price > 0) e.prices = {price};
    cm->SetCollectElements(1, "Take it", "Leave it", piece, e);
  }
  // Reads the plain key "1", which belongs to Velmora only; Zenquil's pieces are kept under
  // "Zenquil_1".
  std::string Stored() { return game.settings().GetString("1", ""); }
  UICollectManager* cm = nullptr;
};

// Follows one purchase from offer to answer: 10 diamonds less the price of 4 leave 6, and one
// piece of eight leaves 7 to go. Charge, storage and the count are all checked before any time
// passes, so they happen in the tap itself and do not wait for the animation.
TEST(Collect, APaidPieceIsChargedStoredAndCounted) {
  CollectRig rig;
  rig.currency->currency_diamonds = 10;
  rig.Offer(2, 4);
  EXPECT_TRUE(rig.cm->firstChoicePremiumParent->activeSelf());
  EXPECT_EQ(rig.cm->firstChoicePremiumAmount->text()->text, "4");
  EXPECT_NE(rig.cm->pieceImage->image()->sprite, nullptr);
  rig.cm->InitiateCollect();
  EXPECT_EQ(rig.currency->currency_diamonds, 6);
  EXPECT_EQ(rig.Stored(), "2");
  EXPECT_TRUE(rig.cm->chosenCollectibleParent->activeSelf());
  EXPECT_FALSE(rig.cm->normalCollectibleParent->activeSelf());
  EXPECT_EQ(rig.cm->piecesLeftText->text()->text, "7 left to go");
  EXPECT_FALSE(rig.cm->lastChanceParent->activeSelf());
  // The assembled picture comes up by itself after the chosen piece has been shown. All eight
  // pieces are on it, the owned one opaque and the missing ones at half alpha (128 of 255).
  rig.game.RunFor(2.6);
  EXPECT_TRUE(rig.cm->combinedPiecesScreen->activeSelf());
  const auto& pieces = rig.cm->collectibleTemplates[0]->piecesParents;
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(pieces[static_cast<size_t>(i)]->image()->color.a, i == 2 ? 255 : 128) << i;
  rig.cm->NextElement();
  rig.game.RunFor(2.0);
  // Exactly one answer, the first option: an extra entry would mean that the element was resolved
  // twice.
  EXPECT_EQ(rig.resolved, (std::vector<int>{0}));
}

// Each book has its own collection: Zenquil's first piece leaves seven to go whatever Velmora
// holds, and Velmora's (under the key all collections had before) is left alone.
TEST(Collect, EachBookCountsItsOwnPieces) {
  // Velmora starts with three pieces, so a count that mixed the books would give Zenquil 4 left
  // and not 7. Back in Velmora the fourth piece gives 8 - 4 = 4.
  CollectRig rig;
  rig.game.settings().SetString("1", "0,1,2");
  rig.reader->CurrentStoryId = "Zenquil";
  rig.Offer(0, 0);
  rig.cm->InitiateCollect();
  EXPECT_EQ(rig.cm->piecesLeftText->text()->text, "7 left to go");
  EXPECT_EQ(rig.game.settings().GetString("Zenquil_1", ""), "0");
  EXPECT_EQ(rig.Stored(), "0,1,2");
  rig.reader->CurrentStoryId = "Velmora";
  rig.Offer(3, 0);
  rig.cm->InitiateCollect();
  EXPECT_EQ(rig.cm->piecesLeftText->text()->text, "4 left to go");
  EXPECT_EQ(rig.Stored(), "0,1,2,3");
}

// Each book shows its own collection: its name on both cards and its own pictures, on the
// offer and on the assembled picture.
TEST(Collect, EachBookShowsItsOwnCollection) {
  CollectRig rig;
  struct Seen {
    std::string offerTitle, pictureTitle;
    Sprite offered, assembled;
  };
  // Switches the book before making the offer, because titles and pictures are chosen while the
  // offer is being set up. The piece is the same for both books, so any difference between two
  // looks comes from the book alone.
  auto look = [&](const char* book) {
    rig.reader->CurrentStoryId = book;
    rig.Offer(3, 0);
    Seen s{rig.cm->titleTexts.at(1)->text()->text, rig.cm->titleTexts.at(0)->text()->text,
           rig.cm->pieceImage->image()->sprite,
           rig.cm->currentlySelectedTemplate->piecesParents.at(3)->image()->sprite};
    return s;
  };
  const Seen velmora = look("Velmora");
  const Seen zenquil = look("Zenquil");
  EXPECT_EQ(velmora.offerTitle, "The Moonlit Harbour");
  EXPECT_EQ(velmora.pictureTitle, "The Moonlit Harbour");
  EXPECT_EQ(zenquil.offerTitle, "The Ninth Leaf");
  EXPECT_EQ(zenquil.pictureTitle, "The Ninth Leaf");
  ASSERT_NE(zenquil.offered, nullptr);
  EXPECT_NE(zenquil.offered, velmora.offered);
  EXPECT_EQ(zenquil.assembled, zenquil.offered);  // the assembled picture holds the same piece
  // Comparing the pixels as well keeps two separate sprites that share one picture from passing as
  // different.
  EXPECT_NE(zenquil.offered->pixels, velmora.offered->pixels);
  // Back to the first book: its own pictures again.
  EXPECT_EQ(look("Velmora").assembled, velmora.assembled);
}

// With 3 diamonds against a price of 4 nothing may change: no partial charge, no stored piece, and
// the offer stays up so the player can still decline.
TEST(Collect, TooFewDiamondsLeaveTheOfferAsItIs) {
  CollectRig rig;
  rig.currency->currency_diamonds = 3;
  rig.Offer(2, 4);
  rig.cm->InitiateCollect();
  EXPECT_EQ(rig.currency->currency_diamonds, 3);
  EXPECT_EQ(rig.Stored(), "");
  EXPECT_TRUE(rig.cm->normalCollectibleParent->activeSelf());
  EXPECT_FALSE(rig.cm->chosenCollectibleParent->activeSelf());
}

TEST(Collect, AFreePieceShowsNoPriceAndChargesNothing) {
  CollectRig rig;
  rig.currency->currency_diamonds = 1;
  rig.game.settings().SetString("1", "3,0");
  rig.Offer(5, 0);
  EXPECT_FALSE(rig.cm->firstChoicePremiumParent->activeSelf());
  // A free offer is marked by -1 in currentPrice, not by 0.
  EXPECT_EQ(rig.cm->currentPrice, -1);
  rig.cm->InitiateCollect();
  EXPECT_EQ(rig.currency->currency_diamonds, 1);
  // A new piece is appended to the stored text, which keeps the order of collecting and is not
  // sorted. Three stored pieces of eight leave 5.
  EXPECT_EQ(rig.Stored(), "3,0,5");
  EXPECT_EQ(rig.cm->piecesLeftText->text()->text, "5 left to go");
}

// Declined prices are kept for the final chance to buy them all. The free piece is remembered as 0
// and not as the -1 of currentPrice, so it would add nothing to a sum and take nothing off it.
TEST(Collect, DecliningRemembersThePriceAndAnswersTheSecondOption) {
  CollectRig rig;
  rig.Offer(1, 6);
  rig.cm->DenyCollecting();
  rig.Offer(3, 0);
  rig.cm->DenyCollecting();
  EXPECT_EQ(rig.cm->collectedPrices, (std::vector<int>{6, 0}));
  rig.game.RunFor(2.0);
  EXPECT_FALSE(rig.Visible(Screens::Collect));
  // Option indexes count from zero, so 1 is "Leave it".
  EXPECT_EQ(rig.resolved.front(), 1);
}

// Piece 7 is the last of the eight, and taking it turns the count of pieces left into an offer for
// the declined ones. The price is the sum of what was declined, 6 + 5 = 11, and 20 - 11 leaves 9
// because piece 7 itself was free.
TEST(Collect, TheLastPieceOffersTheDeclinedOnesAndBuysThemAll) {
  CollectRig rig;
  rig.currency->currency_diamonds = 20;
  rig.Offer(1, 6);
  rig.cm->DenyCollecting();
  rig.Offer(4, 5);
  rig.cm->DenyCollecting();
  rig.Offer(7, 0);
  rig.cm->InitiateCollect();
  EXPECT_TRUE(rig.cm->lastChanceParent->activeSelf());
  EXPECT_FALSE(rig.cm->piecesLeftParent->activeSelf());
  EXPECT_EQ(rig.cm->lastChancePrice->text()->text, "11");
  rig.cm->BuyAllRemainingOnes();
  EXPECT_EQ(rig.currency->currency_diamonds, 9);
  // The purchase completes the whole collection: pieces 0, 2, 3, 5 and 6 were not offered in this
  // test and are stored too, in index order.
  EXPECT_EQ(rig.Stored(), "0,1,2,3,4,5,6,7");
  EXPECT_FALSE(rig.cm->lastChanceParent->activeSelf());
  rig.game.RunFor(2.6);
  for (Node* p : rig.cm->collectibleTemplates[0]->piecesParents)
    EXPECT_EQ(p->image()->color.a, 255);
  // Bought is owned: a second purchase charges nothing more.
  EXPECT_TRUE(rig.cm->collectedPrices.empty());
}

// Needs no game, as both helpers are static. A space before an entry does not matter, while a word
// or an empty entry is dropped without losing the numbers after it. Joining keeps the given order,
// so stored text survives a round trip.
TEST(Collect, StoredPiecesThatAreNotNumbersAreSkipped) {
  EXPECT_EQ(UICollectManager::ParseIndexes("3, x,5,,7"), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(UICollectManager::ParseIndexes(""), (std::vector<int>{}));
  EXPECT_EQ(UICollectManager::JoinIndexes({3, 0, 5}), "3,0,5");
}

// --- Reward and episode end ---------------------------------------------------------------

struct RewardRig : SceneRig {
  // The callbacks are replaced before the screen is shown, so whatever it reports from then on
  // lands in this rig. They capture the rig by address, so it must not be copied or moved while
  // its game runs.
  RewardRig() {
    Load({Element(12, 0)});
    HideEverything();
    reward = UIRewardScreen::Instance;
    reward->setChapterStatsInitial = [this](int c) { statsChapter = c; };
    reward->setBackToMenuButtonActive = [this] { backToMenu = true; };
    reward->changeFeaturedInfo = [this](const std::string& t, const std::string& e,
                                        const std::string& b, const std::string& button) {
      featured = {t, e, b, button};
    };
    ShowNow(Screens::CompletedStory);
  }
  UIRewardScreen* reward = nullptr;
  // Stays at -1 until the statistics are asked for, which lets a test tell "not yet" from any
  // chapter number.
  int statsChapter = -1;
  bool backToMenu = false;
  std::vector<std::string> featured;
};

// The checks at 2.9 and 3.1 seconds close in on the three-second delay from both sides. The second
// Confirm must neither pay again nor restart the wait.
TEST(Reward, TwentyCoinsArriveThreeSecondsAfterTheTap) {
  RewardRig rig;
  rig.reader->currentChapterVlm = 2;
  const int before = rig.currency->currency_coins;
  rig.reward->Confirm();
  rig.reward->Confirm();
  rig.game.RunFor(2.9);
  EXPECT_EQ(rig.currency->currency_coins, before);
  rig.game.RunFor(0.2);
  EXPECT_EQ(rig.currency->currency_coins, before + 20) << "paid once for two taps";
  rig.game.RunFrames(2);
  EXPECT_TRUE(rig.Visible(Screens::ChapterStats));
  EXPECT_FALSE(rig.Visible(Screens::CompletedStory));
  EXPECT_EQ(rig.statsChapter, 2);
  EXPECT_EQ(UIRewardScreen::LastRewardGathered(*rig.reader), 2);
}

TEST(Reward, AnAchievementPopupHoldsTheStatisticsBack) {
  RewardRig rig;
  AchievementsManager* am = AchievementsManager::Instance;
  ASSERT_NE(am, nullptr);
  rig.reader->currentChapterVlm = 3;
  rig.reward->Confirm();
  // The flag is raised after the tap, while the wait is already running, so it has to be looked at
  // when the wait ends and not only when it starts. Four seconds is well past the usual change of
  // screen; once the flag drops, the statistics follow within 0.3 seconds.
  am->shouldPauseChapterEndScreen = true;
  rig.game.RunFor(4.0);
  EXPECT_EQ(rig.statsChapter, -1);
  EXPECT_TRUE(rig.Visible(Screens::CompletedStory));
  am->shouldPauseChapterEndScreen = false;
  rig.game.RunFor(0.3);
  EXPECT_EQ(rig.statsChapter, 3);
  EXPECT_TRUE(rig.Visible(Screens::ChapterStats));
}

// Finishing chapter 5 moves the reader to chapter 6 at element 0, so the old position 40 must not
// carry over into it. The home screen's featured texts change along with it.
TEST(Reward, AfterTheLastChapterTheBookPointsAtEpisodeSix) {
  RewardRig rig;
  rig.reader->currentChapterVlm = 5;
  rig.reader->currentElementVlm = 40;
  rig.reward->Confirm();
  rig.game.RunFor(3.2);
  EXPECT_TRUE(rig.backToMenu);
  EXPECT_EQ(rig.reader->currentChapterVlm, 6);
  EXPECT_EQ(rig.reader->currentElementVlm, 0);
  EXPECT_EQ(rig.featured, (std::vector<std::string>{rig.reader->currentStoryTitle, "Episode 6",
                                                    "six", "Resume"}));
  // The reward is recorded for the chapter that was finished, although the reader already points
  // at 6.
  EXPECT_EQ(UIRewardScreen::LastRewardGathered(*rig.reader), 5);
}

TEST(Reward, TheSecondBookBehavesLikeTheFirst) {
  RewardRig rig;
  rig.reader->CurrentStoryId = "Zenquil";
  // The two books' chapters differ on purpose: code that read Velmora's counter would report 4
  // where 2 is expected.
  rig.reader->currentChapterVlm = 4;
  rig.reader->currentChapterZql = 2;
  rig.reward->Confirm();
  rig.game.RunFor(3.2);
  EXPECT_EQ(rig.statsChapter, 2);
  EXPECT_TRUE(rig.Visible(Screens::ChapterStats));
  EXPECT_EQ(UIRewardScreen::LastRewardGathered(*rig.reader), 2);
}

TEST(EpisodeEnd, ShowsTheNextEpisodesNumberAndBlurb) {
  SceneRig rig;
  UIEpisodeEnd& end = *UIEpisodeEnd::Instance;
  end.SetElement(3, "The third blurb");
  EXPECT_EQ(end.subtitle->text()->text, "Episode 3");
  EXPECT_EQ(end.description->text()->text, "The third blurb");
  EXPECT_EQ(end.coverImage->image()->sprite, rig.gm->vlmCover);
}

// --- Notification -------------------------------------------------------------------------

struct NoticeRig : SceneRig {
  // Both hooks only record what they are given, so the popups are not filled and pay nothing here.
  // The starting values of -1 show that a hook was not called.
  NoticeRig() {
    n = UINotification::Instance;
    n->setAchievementReward = [this](int amount, const std::string& name) {
      ticketReward = {amount, name};
    };
    n->fillDoubleRewardPopup = [this](const DoubleRewardRequest& r) {
      doubleReward = r.rewardAmount;
    };
  }
  UINotification* n = nullptr;
  std::pair<int, std::string> ticketReward{-1, ""};
  int doubleReward = -1;
};

// Time adds up over the checks: at 1.1 seconds the coins are flying, at 1.9 nothing has been paid,
// at 2.1 the 5 coins are there, and by 4.1 the banner is gone. The last argument, false, marks a
// plain notice, which pays by itself; an achievement is handed on to a popup.
TEST(Notification, ACoinRewardIsCreditedAboutTwoSecondsLaterAfterTheCoinsFly) {
  NoticeRig rig;
  const int before = rig.currency->currency_coins;
  rig.n->PushNotification("A new friend", "Maya trusts you", AchievementRewardType::Coin, 5,
                          rig.gm->coinSprite, {}, false);
  EXPECT_TRUE(rig.Visible(Screens::Notification));
  EXPECT_EQ(rig.n->notificationRewardValue->text()->text, "5");
  rig.game.RunFor(1.1);
  EXPECT_TRUE(rig.n->moveSpriteComponent->ifPlay) << "the coins are on their way";
  EXPECT_EQ(rig.currency->currency_coins, before);
  rig.game.RunFor(0.8);
  EXPECT_EQ(rig.currency->currency_coins, before);
  rig.game.RunFor(0.2);
  EXPECT_EQ(rig.currency->currency_coins, before + 5);
  rig.game.RunFor(2.0);
  EXPECT_FALSE(rig.Visible(Screens::Notification)) << "the banner goes when it is done";
}

TEST(Notification, WithoutARewardTheInformationPictureShowsAndNothingIsCredited) {
  NoticeRig rig;
  const int before = rig.currency->currency_coins;
  rig.n->PushNotification("Chapter two", "", AchievementRewardType::Coin, 0, rig.gm->coinSprite, {},
                          false);
  // An amount of 0 means no reward: the information picture replaces the coin sprite that was
  // passed in, and the value stays empty where it could have read "0".
  EXPECT_EQ(rig.n->notificationRewardIcon->image()->sprite, rig.n->informationIcon);
  EXPECT_EQ(rig.n->notificationRewardValue->text()->text, "");
  rig.game.RunFor(3.0);
  EXPECT_EQ(rig.currency->currency_coins, before);
}

TEST(Notification, ATutorialPanelHoldsTheRewardStep) {
  NoticeRig rig;
  FTUEManager* ftue = FTUEManager::Instance;
  ASSERT_NE(ftue, nullptr);
  const int before = rig.currency->currency_coins;
  ftue->isCurrentlyShowingTutorial = true;
  rig.n->PushNotification("You are ready to go!", "", AchievementRewardType::Coin, 10,
                          rig.gm->coinSprite, {}, false);
  // Twice the time a reward normally needs, so the tutorial panel is what holds it back. After the
  // panel goes, 1.5 seconds are enough, less than the usual wait of about two.
  rig.game.RunFor(4.0);
  EXPECT_EQ(rig.currency->currency_coins, before);
  EXPECT_FALSE(rig.n->moveSpriteComponent->ifPlay);
  ftue->isCurrentlyShowingTutorial = false;
  rig.game.RunFor(1.5);
  EXPECT_EQ(rig.currency->currency_coins, before + 10);
}

// The banner leaves payment to the popup, so it hides its own value and the balance must still be
// unchanged after 3.2 seconds. Crediting here as well would pay the achievement twice. Story
// progress is held while the player decides.
TEST(Notification, ACoinAchievementOpensTheDoubleRewardPopupAndCreditsNothing) {
  NoticeRig rig;
  const int before = rig.currency->currency_coins;
  Achievement coins;
  coins.AchievementName = "Bookworm";
  coins.AchievementReward = AchievementRewardType::Coin;
  coins.RewardAmount = 15;
  rig.n->PushNotification("Bookworm", "", coins.AchievementReward, 15, rig.gm->coinSprite, coins,
                          true);
  EXPECT_FALSE(rig.n->notificationRewardValue->activeSelf());
  rig.game.RunFor(1.2);
  EXPECT_EQ(rig.doubleReward, 15);
  EXPECT_TRUE(rig.Visible(Screens::DoubleWatchAchievementPopup));
  EXPECT_TRUE(rig.ui->ShouldWeHoldProgress);
  EXPECT_EQ(rig.ticketReward.first, -1);
  rig.game.RunFor(2.0);
  EXPECT_EQ(rig.currency->currency_coins, before);
}

// Diamonds take the other route: amount and name go to the daily ticket popup, the top bar comes
// up with it, and the doubling popup is not asked for anything.
TEST(Notification, ADiamondAchievementOpensTheDailyTicketPopupAndCreditsNothing) {
  NoticeRig rig;
  const int before = rig.currency->currency_coins;
  Achievement gems;
  gems.AchievementName = "Collector";
  gems.AchievementReward = AchievementRewardType::Diamond;
  gems.RewardAmount = 3;
  rig.n->PushNotification("Collector", "", gems.AchievementReward, 3, rig.gm->diamondSprite, gems,
                          true);
  rig.game.RunFor(1.2);
  EXPECT_EQ(rig.ticketReward, (std::pair<int, std::string>{3, "Collector"}));
  EXPECT_TRUE(rig.Visible(Screens::DailyTicketPopup));
  EXPECT_TRUE(rig.Visible(Screens::TopBar));
  EXPECT_EQ(rig.doubleReward, -1);
  rig.game.RunFor(2.0);
  EXPECT_EQ(rig.currency->currency_coins, before);
}

TEST(Notification, EarnedAchievementsAreAnnouncedByTheBanner) {
  NoticeRig rig;
  AchievementsManager* am = AchievementsManager::Instance;
  ASSERT_NE(am, nullptr);
  // The announce callback must be connected when the game is built; the test stops here if it is
  // empty, since the call below needs it.
  ASSERT_TRUE(am->announce);
  Achievement a;
  a.AchievementName = "First steps";
  a.AchievementReward = AchievementRewardType::Ticket;
  a.RewardAmount = 1;
  am->announce(a);
  EXPECT_TRUE(rig.Visible(Screens::Notification));
  EXPECT_EQ(rig.n->notificationTitle->text()->text, "First steps");
  EXPECT_TRUE(rig.n->isAchievementPopup);
  // No sprite was passed in, so the picture follows from the reward type.
  EXPECT_EQ(rig.n->notificationRewardIcon->image()->sprite, rig.gm->ticketsSprite);
}

TEST(Notification, ThePopMessageGoesTwoSecondsAfterTheFirstOne) {
  NoticeRig rig;
  rig.n->PushPopMessage("Body Selected");
  EXPECT_TRUE(rig.n->popMessage->activeInHierarchy());
  rig.game.RunFor(1.0);
  // The second message changes the text but does not restart the timer: it comes at 1.0 seconds
  // and is gone at 2.1, only 1.1 seconds after it appeared.
  rig.n->PushPopMessage("Hairstyle Selected");
  EXPECT_EQ(rig.n->popContent->text()->text, "Hairstyle Selected");
  rig.game.RunFor(1.1);
  EXPECT_FALSE(rig.n->popMessage->activeSelf());
}

// --- Fly-to pool --------------------------------------------------------------------------

TEST(FlyTo, APoolGrowsBeyondItsPrefillAndKeepsWhatItGrew) {
  SceneRig rig;
  Node& holder = rig.game.refs().managers->AddChild("TestPool");
  // The holder stays inactive until Objects is filled, because the pool makes its icons from that
  // list when it starts.
  holder.SetActive(false);
  Pool& pool = holder.AddBehaviour<Pool>();
  pool.Objects.push_back({[](Node& n) { n.AddImage(); }, 10, "Dot"});
  holder.SetActive(true);
  rig.game.RunFrames(1);
  ASSERT_EQ(pool.pool.size(), 1u);
  EXPECT_EQ(pool.pool[0].size(), 10u);
  std::vector<Node*> out;
  // The prefill is 10, so the eleventh request finds no idle icon and a new one is added at the
  // end. Handing icons back only makes them idle; the pool does not shrink.
  for (int i = 0; i < 11; ++i) out.push_back(pool.Activate(0, {100, 100}));
  EXPECT_EQ(pool.pool[0].size(), 11u);
  EXPECT_EQ(out[10], pool.pool[0][10]);
  for (Node* n : out) pool.Deactivate(n);
  EXPECT_EQ(pool.pool[0].size(), 11u);
  EXPECT_EQ(pool.Activate(0, {0, 0}), pool.pool[0][0]) << "idle icons are reused first";
  // There is one kind of icon here, so index 5 is out of range and gives null, which callers must
  // expect.
  EXPECT_EQ(pool.Activate(5, {0, 0}), nullptr);
}

TEST(FlyTo, ABurstLargerThanThePrefillLandsEveryIconAndEnds) {
  SceneRig rig;
  rig.ShowNow(Screens::Notification);
  Pool& pool = *Pool::Instance;
  const size_t prefilled = pool.pool[0].size();
  moveSprite& mover = *UINotification::Instance->moveSpriteComponent;
  // Ten icons more than the pool holds, each with a long flight, so that early ones are still in
  // the air when later ones start. With short flights the icons would be reused and the pool might
  // not need to grow.
  mover.poolCount = static_cast<int>(prefilled) + 10;
  mover.timeAnimation = 3.0f;
  mover.Play();
  EXPECT_TRUE(mover.ifPlay);
  mover.Play();  // dropped while the burst runs
  rig.game.RunFor(2.6);
  EXPECT_GT(pool.pool[0].size(), prefilled) << "more icons in the air than were made in advance";
  const size_t grown = pool.pool[0].size();
  rig.game.RunFor(4.0);
  EXPECT_FALSE(mover.ifPlay);
  EXPECT_EQ(mover.inFlight(), 0);
  for (Node* icon : pool.pool[0]) EXPECT_FALSE(icon->activeSelf());
  EXPECT_EQ(pool.pool[0].size(), grown);
  // With no icons there is no landing to end the burst, so Play has to clear its own running flag,
  // or later bursts would be dropped.
  mover.poolCount = 0;
  mover.Play();
  EXPECT_FALSE(mover.ifPlay) << "an empty burst ends at once and leaves the mover usable";
}

// The sender sits on the holder, which stays active; only the screen above its starting icon is
// switched off. Sending must therefore look at where the icon is shown and not at the sender's own
// state. Once the screen is up, Send passes its count of 3 on to the mover.
TEST(FlyTo, ASenderWhoseScreenIsDownSendsNothing) {
  SceneRig rig;
  Node& holder = rig.game.refs().managers->AddChild("Sender");
  Node& screen = holder.AddChild("Screen");
  Node& group = screen.AddChild("Group");
  Node& from = group.AddChild("From");
  Node& to = holder.AddChild("To");
  auto& mover = holder.AddBehaviour<moveSprite>();
  auto& sender = holder.AddBehaviour<sendToSprite>();
  sender.from = &from;
  sender.to = &to;
  sender.moveSprite = &mover;
  sender.poolCount = 3;
  screen.SetActive(false);
  rig.game.RunFrames(1);
  sender.Send();
  EXPECT_FALSE(mover.ifPlay);
  screen.SetActive(true);
  rig.game.RunFrames(1);
  sender.Send();
  EXPECT_TRUE(mover.ifPlay);
  EXPECT_EQ(mover.poolCount, 3);
}

TEST(FlyTo, AnEmojiFliesToTheInfoButtonAndAsksForTheEmotionsPanel) {
  SceneRig rig;
  Node& holder = rig.game.refs().managers->AddChild("Emoji");
  // Everything is wired while the holder is inactive, so the behaviours find their emoji, animator
  // and targets in place when they start.
  holder.SetActive(false);
  Node& parent = holder.AddChild("Choice");
  Node& from = parent.AddChild("From");
  Node& to = holder.AddChild("InfoButton");
  Animator& info = to.AddAnimator();
  Node& e0 = holder.AddChild("Happy");
  Node& e1 = holder.AddChild("Angry");
  auto& mover = holder.AddBehaviour<moveEmoji>();
  mover.emoji = {&e0, &e1};
  mover.informationButtonAnimator = &info;
  auto& sender = holder.AddBehaviour<sendToEmoji>();
  sender.from = &from;
  sender.to = &to;
  sender.moveEmoji = &mover;
  // The ID is an index into the mover's emoji list, so 1 picks e1 and e0 must stay hidden.
  sender.emojiID = 1;
  holder.SetActive(true);
  rig.game.RunFrames(1);
  EXPECT_FALSE(e1.activeSelf()) << "emoji wait hidden";
  sender.Send();
  EXPECT_TRUE(mover.ifPlay);
  EXPECT_TRUE(e1.activeSelf());
  EXPECT_FALSE(e0.activeSelf());
  rig.game.RunFor(0.7);
  EXPECT_FALSE(mover.ifPlay);
  EXPECT_FALSE(e1.activeSelf());
  // Landing sets the "Emoji" trigger on the info button's animator. The tutorial check after it
  // accepts a panel that is open now or one already marked as shown.
  EXPECT_NE(std::find(info.pendingTriggers.begin(), info.pendingTriggers.end(), "Emoji"),
            info.pendingTriggers.end());
  EXPECT_TRUE(FTUEManager::Instance->isCurrentlyShowingTutorial ||
              FTUEManager::Instance->IsShownBefore(FTUEType::EmotionsPopup));
}

TEST(FlyTo, TheCurveBendsTowardsARandomPointNearTheMiddle) {
  SceneRig rig;
  Scene& scene = rig.game.scene();
  Random random(7);
  const float unit = WorldUnit(scene);
  const Vec2 o = WorldOrigin(scene);
  Vec2 first = RandomControlPoint(scene, &random), second = RandomControlPoint(scene, &random);
  EXPECT_NE(first, second) << "two icons of one burst take different paths";
  // The control point lies at most one world unit from the origin on each axis; the extra 0.01
  // allows for float rounding.
  for (Vec2 b : {first, second}) {
    EXPECT_LE(std::fabs(b.x - o.x), unit + 0.01f);
    EXPECT_LE(std::fabs(b.y - o.y), unit + 0.01f);
  }
  const Vec2 a{0, 0}, c{100, 0}, b{50, 100};
  EXPECT_EQ(BezierPoint(a, b, c, 0), a);
  EXPECT_EQ(BezierPoint(a, b, c, 1), c);
  // Halfway, the weights are 1/4, 1/2 and 1/4: x is 0 + 25 + 25 = 50 and y is 0 + 50 + 0 = 50. The
  // curve is pulled towards b but does not pass through it.
  EXPECT_EQ(BezierPoint(a, b, c, 0.5f), (Vec2{50, 50}));
  EXPECT_EQ(BezierPoint(a, b, c, 2), c) << "t is clamped";
}

}  // namespace
}  // namespace ink::test
