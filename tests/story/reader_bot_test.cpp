// The autoplay bot answers every story screen the way a player does: presses on what is drawn
// there, a name typed into the field. Each case plays one element of a kind with the real
// screens and checks the bot got past it by pressing, not by answering the reader directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "story/reader_bot.h"
#include "story/reader_rig.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

struct BotRun {
  std::vector<std::string> lines;
  bool sawWait = false;
  int taps = 0;
  int played = 0;
  int choices = 0;
  std::string endReason;
  std::vector<ReaderWait> waits;  // in the order they came
  std::string player;             // the player's name at the end
};

// Plays the elements (then the end of the episode) with the bot on the real screens until the
// bot stops, and notes whether the reader ever waited on `wait`.
BotRun Play(std::vector<JSON_Episode_Element> elements, ReaderWait wait, uint64_t seed = 1,
            bool fromTheStart = false, bool creatorLists = true) {
  ReaderRig rig;
  elements.push_back(E(9, 99));
  auto info = rig.Load(std::move(elements));
  // The creator's lists, as a first episode carries them.
  if (creatorLists) {
    info->characterCreatorBody = {45011, 45012};
    info->characterCreatorHair = {15033, 15034, 15035};
    info->characterCreatorOutfit = {55003, 55004};
  }
  info->maleLoveInfo = {Char("SMPKai", "Kai", "male"), Char("SMPRowan", "Rowan", "male")};
  info->femaleLoveInfo = {Char("SMPMaya", "Maya"), Char("SMPLena", "Lena")};
  rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
  BotRun run;
  ReaderBot& bot = rig.h.refs().managers->AddBehaviour<ReaderBot>(*rig.reader, seed);
  bot.output = [&run](const std::string& line) { run.lines.push_back(line); };
  bot.stuckSeconds = 20;
  if (fromTheStart) {
    // A first episode from its start opens the character creator.
    rig.reader->currentChapter() = 1;
    rig.reader->PlayEpisode();
  } else {
    rig.PlayFrom(0);
  }
  std::vector<ReaderWait> seen;
  rig.h.RunUntil(
      [&] {
        run.sawWait = run.sawWait || rig.reader->wait() == wait;
        if (seen.empty() || seen.back() != rig.reader->wait()) seen.push_back(rig.reader->wait());
        return bot.finished();
      },
      120.0);
  run.taps = bot.taps();
  run.played = bot.elementsPlayed();
  run.choices = bot.choicesMade();
  run.endReason = bot.endReason();
  run.waits = std::move(seen);
  run.player = rig.reader->currentCharacters().empty() ? std::string()
                                                       : rig.reader->currentCharacters()[0].name;
  return run;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(ReaderBotTaps, EveryStoryScreenIsAnsweredByPressingWhatIsDrawn) {
  struct Case {
    const char* name;
    std::vector<JSON_Episode_Element> elements;
    ReaderWait wait;
    const char* taken;  // the end of the element's transcript line
    size_t line = 0;    // which line of the transcript that is
  };
  const Case cases[] = {
      {"narration",
       {E(1, 1).sub(0).text("It rains.").target(1)},
       ReaderWait::Options,
       "-> continue"},
      {"dialog with options",
       {E(1, 1).sub(2).chr(1).text("Pick").choices({"Left", "Right"}).sets({11, 12}).target(1)},
       ReaderWait::Options,
       "[Left | Right] -> "},
      {"premium free option",
       {E(1, 1).sub(4).chr(1).text("Tour?").choices({"no", "yes"}).prices({0, 500}).target(1)},
       ReaderWait::SaleCopy,
       "(confirmed)"},
      {"shown item",
       {E(2, 1).text("A key").assets({1}).target(1)},
       ReaderWait::Show,
       "-> continue"},
      {"visual choice",
       {E(3, 1).text("Which?").choices({"Sea", "Hills"}).assets({1, 2}).target(1)},
       ReaderWait::VisualChoice,
       "[Sea | Hills] -> "},
      {"wardrobe",
       {E(4, 1).chr(0).sub(8).assets({55001, 55002, 55003}).target(1)},
       ReaderWait::Wardrobe,
       "-> "},
      {"phone call", {E(6, 1).sub(0).chr(1).target(1)}, ReaderWait::Phone, "-> continue"},
      {"phone texting",
       {E(6, 1).sub(2).chr(1).target(1),
        E(1, 2).sub(2).chr(1).emo(6).text("hey").choices({"hi", "bye"}).target(2)},
       ReaderWait::Options,
       "[hi | bye] -> ",
       1},
      {"phone call with replies",
       {E(6, 1).sub(0).chr(1).target(1),
        E(1, 2).sub(2).chr(1).emo(7).text("Come alone.").choices({"Yes", "Why?"}).target(2)},
       ReaderWait::Options,
       "[Yes | Why?] -> ",
       1},
      {"computer chat",
       {E(20, 1).sub(2).chr(1).target(1),
        E(1, 2).sub(2).chr(1).emo(8).text("online?").choices({"yes", "no"}).target(2)},
       ReaderWait::Options,
       "[yes | no] -> ",
       1},
      {"hidden objects", {E(11, 1).target(1)}, ReaderWait::Hopa, "-> found 3"},
      {"love interest chooser", {E(13, 1).sub(1).target(1)}, ReaderWait::LoveChooser, "-> "},
      {"love interest gender", {E(13, 1).sub(0).target(1)}, ReaderWait::Gender, "male"},
      {"collectable",
       {E(17, 1).valueint({1, 2}).choices({"Take it", "Leave it"}).target(1)},
       ReaderWait::Collect,
       "-> "},
      {"collectable without the diamonds for it",
       {E(17, 1).valueint({1, 2}).choices({"Take it", "Leave it"}).prices({500}).target(1)},
       ReaderWait::Collect,
       "-> decline"},
      {"journal", {E(18, 1).text("Dear diary").target(1)}, ReaderWait::Journal, "-> continue"},
      {"input", {E(19, 1).text("Your pet's name").target(1)}, ReaderWait::Input, "-> typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BotRun run = Play(c.elements, c.wait);
    SCOPED_TRACE(Joined(run.lines));
    EXPECT_TRUE(run.sawWait);
    EXPECT_EQ(run.endReason, "end of episode");
    EXPECT_GE(run.played, 2);
    EXPECT_GT(run.taps, 0);
    ASSERT_GT(run.lines.size(), c.line);
    EXPECT_NE(run.lines[c.line].find(c.taken), std::string::npos);
  }
}

TEST(ReaderBotTaps, TheCharacterCreatorIsPlayedOnTheWardrobeAndTheNameTyped) {
  const BotRun run = Play({E(1, 1).sub(0).text("Hello, {player}.").target(1)},
                          ReaderWait::CreatorConfirm, 3, true);
  SCOPED_TRACE(Joined(run.lines));
  EXPECT_TRUE(run.sawWait);
  EXPECT_EQ(run.endReason, "end of episode");
  EXPECT_EQ(run.player, "Robin");
  const std::string all = Joined(run.lines);
  for (const char* line :
       {"creator step 0 -> ", "creator step 1 -> ", "creator step 2 -> ", "name typed: Robin"})
    EXPECT_NE(all.find(line), std::string::npos) << line;
  // Three looks, the confirmation and the name's confirm at least.
  EXPECT_GE(run.taps, 5);
}

TEST(ReaderBotTaps, ACreatorWithoutLooksIsPassedWithTheLookAsItIs) {
  // An episode played without its constants has no creator lists; its confirm still goes on.
  const BotRun run =
      Play({E(1, 1).sub(0).text("Hello.").target(1)}, ReaderWait::Creator, 3, true, false);
  SCOPED_TRACE(Joined(run.lines));
  EXPECT_EQ(run.endReason, "end of episode");
  EXPECT_EQ(run.player, "Robin");
}

TEST(ReaderBotTaps, TheSameSeedPlaysTheSameTranscript) {
  const std::vector<JSON_Episode_Element> elements = {
      E(1, 1).sub(2).chr(1).text("Pick").choices({"A", "B", "C"}).target(1),
      E(3, 2).text("Which?").choices({"Sea", "Hills", "Town"}).assets({1, 2, 3}).target(2),
      E(4, 3).chr(0).sub(8).assets({55001, 55002, 55003, 55004}).target(3),
      E(17, 4).valueint({1, 2}).choices({"Take it", "Leave it"}).target(4)};
  const BotRun a = Play(elements, ReaderWait::Wardrobe, 7);
  const BotRun b = Play(elements, ReaderWait::Wardrobe, 7);
  EXPECT_EQ(a.endReason, "end of episode");
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.choices, 3);
}

}  // namespace
}  // namespace ink::test
