// Text placeholders, character records, the creator, the stored reader state and the
// episode start-up.

#include <gtest/gtest.h>

#include "core/settings_keys.h"
#include "platform/settings_store.h"
#include "story/episode_info_startup.h"
#include "story/reader_rig.h"

namespace ink::test {
namespace {

// The order matters: tests address these records by position, with the player at 0, Maya at 1 and
// Kai at 2, the index that multigenderChar names.
std::vector<CharacterJSON> Cast() {
  return {Char("SMPPlayer", "Alex"), Char("SMPMaya", "Maya"), Char("SMPKai", "Kai", "Male")};
}

// Placeholders sit between two # marks. A pair that names nothing known is replaced by nothing, so
// "##" gives "", while a single # with no partner stays in the text.
TEST(FormatText, PlaceholderTable) {
  struct Case {
    const char* in;
    const char* out;
    // Becomes Kai's gender. "MALE" gives "he" and "unknown" gives "she", so male is matched in any
    // case and another value falls to the second half of the pair.
    const char* loveGender;
  };
  const Case cases[] = {
      {"No placeholders here.", "No placeholders here.", "male"},
      {"#SMPPlayer_name# waves.", "Alex waves.", "male"},
      // Without the story id in its exact case it is no reference, so it becomes "".
      {"#smpmaya_NAME# and #SMPMaya_name#", " and Maya", "male"},
      {"#SMPMaya_surname#!", "Stone!", "male"},
      {"#SMPMaya_age#?", "?", "male"},
      {"#SMPNobody_name#.", ".", "male"},
      {"#he/she# smiles; #His/Her# coat.", "he smiles; His coat.", "MALE"},
      {"#he/she# smiles; #His/Her# coat.", "she smiles; Her coat.", "female"},
      {"#he/she# waits.", "she waits.", "unknown"},
      {"#whatever# stays out.", " stays out.", "male"},
      {"Lone # mark", "Lone # mark", "male"},
      {"##", "", "male"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ReaderRig rig;
    auto cast = Cast();
    cast[1].surname = "Stone";
    cast[2].gender = c.loveGender;
    auto info = rig.Load({}, cast);
    // The pairs are listed in lower case, yet "#His/Her#" must come out as "His": the lookup
    // ignores case and the answer keeps the case written in the text.
    info->pronouns = {"he/she", "his/her"};
    info->multigenderChar = 2;
    EXPECT_EQ(rig.reader->FormatText(c.in), c.out);
  }
}

// Reading and writing treat a bad index differently: a read outside 0..9 answers from the last
// record, so 99 and -3 both give "N9", while a write outside the range changes nothing.
TEST(CharacterRecords, InfoChangesAndChangedCopies) {
  ReaderRig rig;
  std::vector<CharacterJSON> ten;
  for (int i = 0; i < 10; ++i)
    ten.push_back(Char("SMPC" + std::to_string(i), "N" + std::to_string(i)));
  rig.Load({}, ten);
  EXPECT_EQ(rig.reader->GetInfoFromCharacter(99, "name"), "N9");
  EXPECT_EQ(rig.reader->GetInfoFromCharacter(-3, "Name"), "N9");
  EXPECT_EQ(rig.reader->GetInfoFromCharacter(2, "shoe"), "");

  // A full copy of the list, so one comparison after the four refused writes shows that no field
  // of any record moved.
  const auto before = rig.reader->characterList;
  // -1 and 10 lie just outside the ten records, one on each side. The values fit their fields, so
  // the index alone is the reason for refusal.
  rig.reader->ChangeCharacterInfo(-1, 9, 55004);
  rig.reader->ChangeCharacterInfo(10, 1, std::string("X"));
  rig.reader->ChangeCharacterInfo(3, 4, 55004);  // a text field number with an int: nothing
  rig.reader->ChangeCharacterInfo(3, 16, std::string("X"));
  EXPECT_EQ(rig.reader->characterList, before);
  rig.reader->ChangeCharacterInfo(3, 9, 55004);
  rig.reader->ChangeCharacterInfo(3, 3, std::string("Cap"));
  EXPECT_EQ(rig.reader->characterList[3].outfit, 55004);
  EXPECT_EQ(rig.reader->characterList[3].nickname, "Cap");

  // One part number brings its partner along: front hair 15033 sets back hair 15033 + 10000 =
  // 25033, and below, body 45011 sets face 45011 - 10000 = 35011.
  const CharacterJSON hair = rig.reader->GetChangedCharacterInfo(1, 8, 15033);
  EXPECT_EQ(hair.fronthair, 15033);
  EXPECT_EQ(hair.backhair, 25033);
  const CharacterJSON body = rig.reader->GetChangedCharacterInfo(1, 11, 45011);
  EXPECT_EQ(body.body, 45011);
  EXPECT_EQ(body.face, 35011);
  EXPECT_EQ(body.name, "N1");
  // The changed look is a separate record for showing. Record 1 keeps body 0 until something
  // writes to the list itself.
  EXPECT_EQ(rig.reader->characterList[1].body, 0);  // the list is not touched
}

// Walks the creator through stage 0 (body), 1 (hair) and 2 (outfit) to the confirm step. Rejecting
// leads back to stage 0; keeping leads to the name input and then to the first line.
TEST(CharacterCreator, StagesMessagesDefaultOutfitAndRejection) {
  ReaderRig rig;
  auto info = rig.Load({E(1, 1).sub(0).text("start").target(1), E(9, 2)}, Cast());
  info->characterCreatorBody = {45011, 45012};
  info->characterCreatorHair = {15033, 15007};
  info->characterCreatorOutfit = {55003, 55004};
  // Chapter 1 at element 0 makes PlayEpisode stop at the creator. The restart tests below use
  // chapter 2 and go straight to the line.
  rig.reader->currentChapterVlm = 1;
  rig.reader->currentElementVlm = 0;
  rig.reader->PlayEpisode();
  ASSERT_EQ(rig.reader->wait(), ReaderWait::Creator);
  EXPECT_EQ(rig.reader->characterCreatorStage, 0);
  // The first body option wears the default look of the first book.
  const auto& bodyLooks = rig.reader->offeredLooks();
  ASSERT_EQ(bodyLooks.size(), 2u);
  EXPECT_EQ(bodyLooks[0].fronthair, 15033);
  EXPECT_EQ(bodyLooks[0].outfit, 55003);
  EXPECT_EQ(bodyLooks[1].body, 45012);
  EXPECT_EQ(bodyLooks[1].face, 35012);

  // The chosen look is written to record 0, the player, and the stage moves on at once.
  // defaultoutfit follows the outfit the player now wears, even though this step was about the
  // body.
  rig.reader->CharacterCreatorReturnValue(1, bodyLooks[1]);
  EXPECT_EQ(rig.reader->characterList[0].body, 45012);
  EXPECT_EQ(rig.reader->defaultoutfit, rig.reader->characterList[0].outfit);
  EXPECT_EQ(rig.reader->characterCreatorStage, 1);
  // Held by value, so the looks stay as they were offered while the answer moves the reader to the
  // next stage.
  const auto hairLooks = rig.reader->offeredLooks();
  EXPECT_EQ(hairLooks[1].backhair, 25007);
  rig.reader->CharacterCreatorReturnValue(1, hairLooks[1]);
  EXPECT_EQ(rig.reader->characterCreatorStage, 2);
  const auto outfitLooks = rig.reader->offeredLooks();
  rig.reader->CharacterCreatorReturnValue(1, outfitLooks[1]);
  EXPECT_EQ(rig.reader->defaultoutfit, 55004);
  // The third pick has no further stage to open, so the reader waits for a yes or no on the whole
  // look.
  EXPECT_EQ(rig.reader->wait(), ReaderWait::CreatorConfirm);

  // Rejecting puts the first option of the last list on the player and reopens the body step.
  rig.reader->ConfirmCreatorLook(false);
  EXPECT_EQ(rig.reader->characterCreatorStage, 0);
  // The player had just picked 55004; the rejection replaces it with 55003, the first entry of the
  // outfit list.
  EXPECT_EQ(rig.reader->characterList[0].outfit, 55003);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Creator);

  // Through again, keep, name: reading starts at element 0 itself (its target would skip it).
  for (int step = 0; step < 3; ++step)
    rig.reader->CharacterCreatorReturnValue(0, rig.reader->offeredLooks()[0]);
  // Reached only after three more picks, because the rejection had set the stage back to 0.
  rig.reader->ConfirmCreatorLook(true);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::NameInput);
  rig.reader->SetInput("Robin");
  EXPECT_EQ(rig.reader->characterList[0].name, "Robin");
  EXPECT_EQ(rig.Index(), 0);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
}

// The stored gender picks both the candidates and the flag: 0 offers the male list and sets 105, 1
// offers the female list and sets 106.
TEST(CharacterCreator, LoveInterestChooserFollowsTheGender) {
  for (int g : {0, 1}) {
    SCOPED_TRACE(g);
    ReaderRig rig;
    auto info = rig.Load({E(13, 1).sub(1).sets({105, 106}).target(1), E(9, 2)}, Cast());
    info->maleLoveInfo = {Char("SMPKai", "Kai", "male")};
    // Two women against one man, so the number of offered looks tells which list was used.
    info->femaleLoveInfo = {Char("SMPKai", "Kaia", "female"), Char("SMPKai", "Kira", "female")};
    info->multigenderChar = 2;
    // Must be stored before the element plays, since the offered list and the flag both depend on
    // it.
    rig.h.settings().SetInt(keys::kLoveInterestGender.name, g);
    rig.PlayFrom(0);
    ASSERT_EQ(rig.reader->wait(), ReaderWait::LoveChooser);
    EXPECT_EQ(rig.reader->offeredLooks().size(), g == 0 ? 1u : 2u);
    EXPECT_NE(std::find(rig.reader->sets.begin(), rig.reader->sets.end(), g == 0 ? 105 : 106),
              rig.reader->sets.end());
    const CharacterJSON pick = rig.reader->offeredLooks().back();
    // The record passed in decides, not the 0: with gender 1 the pick is Kira, second in the list,
    // and her name is the one expected at index 2.
    rig.reader->ReturnCharacter(0, pick);
    EXPECT_EQ(rig.reader->characterList[2].name, pick.name);
    EXPECT_EQ(rig.Index(), 1);
  }
  // In the second book the chosen love interest is not written into the list.
  ReaderRig rig;
  // Set before Load, so that the cast lands in characterListZql, the list checked at the end. Kael
  // is chosen there and Kai stays.
  rig.reader->CurrentStoryId = "Zenquil";
  auto info = rig.Load({E(13, 1).sub(1).sets({105, 106}).target(1), E(9, 2)}, Cast());
  info->maleLoveInfo = {Char("SMPKai", "Kael", "male")};
  info->multigenderChar = 2;
  rig.PlayFrom(0);
  rig.reader->ReturnCharacter(0, rig.reader->offeredLooks()[0]);
  EXPECT_EQ(rig.reader->characterListZql[2].name, "Kai");
}

TEST(ReaderState, RoundTripOfEveryKeyAndChapterZeroLoadsAsOne) {
  ReaderRig rig;
  rig.Load({}, Cast());
  EpisodeReader& r = *rig.reader;
  r.sets = {4, 101, 4};
  // The map is stored as two lists, pointsK for the keys and pointsV for the values at the same
  // positions. A negative value has to survive too.
  r.points = {{6, 3}, {1, -2}};
  r.characterListZql = {Char("ZQLA", "Zed")};
  r.unlockedgreenanswer = true;
  r.lovename = std::vector<std::string>{"Kai", "???"};
  r.lovenameZql = std::vector<std::string>{"Zed"};
  r.defaultoutfit = 55004;
  r.currentElementVlm = 12;
  r.currentElementZql = 13;
  r.currentChapterVlm = 2;
  r.currentChapterZql = 0;
  r.currentBCKGVlm = 60001;
  r.currentBCKGZql = 60002;
  r.currentBCKGposVlm = 6;
  r.currentBCKGposZql = 2;
  r.lastRewardGathered = 1;
  rig.save->SaveAllData();
  // The raw text is checked as well as the values: a key renamed in the record would still pass a
  // plain write and read, but would no longer match saves made earlier. The first book's fields
  // are stored without their Vlm ending.
  const std::string text = rig.h.settings().GetString("gm.er.data", "");
  for (const char* key :
       {"sets", "pointsK", "pointsV", "characterList", "characterListZql", "unlockedgreenanswer",
        "lovename", "lovenameZql", "defaultoutfit", "currentElement", "currentElementZql",
        "currentChapter", "currentChapterZql", "currentBCKG", "currentBCKGZql", "currentBCKGpos",
        "currentBCKGposZql", "lastRewardGathered"})
    EXPECT_NE(text.find(std::string("\"") + key + "\":"), std::string::npos) << key;

  // A second reader on the same data folder. The stored text is parsed and merged by hand below,
  // so the parsed record and the merged reader can be compared separately.
  ReaderRig fresh({.dataDir = rig.h.dataDir()});
  (void)fresh;
  EpisodeReaderJsonSave s;
  ASSERT_TRUE(FromJsonText(text, s));
  EpisodeReader& f = *fresh.reader;
  SaveManager::Merge(s, f);
  EXPECT_EQ(s.sets, r.sets);                      // duplicates are stored ...
  EXPECT_EQ(f.sets, (std::vector<int>{4, 101}));  // ... and merged away on load
  EXPECT_EQ(f.points, r.points);
  EXPECT_EQ(f.characterList, r.characterList);
  EXPECT_EQ(f.characterListZql, r.characterListZql);
  EXPECT_TRUE(f.unlockedgreenanswer);
  EXPECT_EQ(f.lovename, r.lovename);
  EXPECT_EQ(f.lovenameZql, r.lovenameZql);
  EXPECT_EQ(f.defaultoutfit, 55004);
  EXPECT_EQ(f.currentElementVlm, 12);
  EXPECT_EQ(f.currentElementZql, 13);
  EXPECT_EQ(f.currentChapterVlm, 2);
  EXPECT_EQ(f.currentChapterZql, 1);
  EXPECT_EQ(f.currentBCKGVlm, 60001);
  EXPECT_EQ(f.currentBCKGposZql, 2);
  EXPECT_EQ(f.lastRewardGathered, 1);
}

// Stored state is laid over what the reader holds. Flags are united, with the reader's own first;
// a stored point value replaces the one under the same key; characters are replaced by position.
TEST(ReaderState, MergeRules) {
  ReaderRig rig;
  std::vector<CharacterJSON> ten;
  for (int i = 0; i < 10; ++i)
    ten.push_back(Char("SMPC" + std::to_string(i), "N" + std::to_string(i)));
  rig.Load({}, ten);
  EpisodeReaderJsonSave s;
  s.sets = {101, 102};
  s.pointsK = {6};
  s.pointsV = {9};
  s.characterList = {Char("a", "S0"), Char("b", "S1"), Char("c", "S2")};
  rig.h.settings().SetString("gm.er.data", ToJsonText(s));
  rig.reader->sets = {4, 101};
  rig.reader->points = {{1, 2}, {6, 1}};
  rig.save->LoadAllData();
  rig.save->LoadAllData();  // twice: no duplicate flags
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{4, 101, 102}));
  // Key 6 goes from 1 to the stored 9 and stays 9 after the second load, so values are replaced
  // and not added. Key 1 is absent from the record and keeps its 2.
  EXPECT_EQ(rig.reader->points, (std::map<int, int>{{1, 2}, {6, 9}}));
  // Three stored records over ten: positions 0 to 2 take S0 to S2, and 3 to 9 keep the episode's
  // own names.
  ASSERT_EQ(rig.reader->characterList.size(), 10u);
  EXPECT_EQ(rig.reader->characterList[2].name, "S2");
  EXPECT_EQ(rig.reader->characterList[3].name, "N3");
  EXPECT_TRUE(rig.Logged("Loaded all locally saved data"));

  // Saving while the second book is open keeps the first book's part.
  rig.reader->CurrentStoryId = "Zenquil";
  // This is the first book's place, changed while the second book is open. It must still reach the
  // record, as currentElement.
  rig.reader->currentElementVlm = 77;
  rig.save->SaveAllData();
  EpisodeReaderJsonSave back;
  ASSERT_TRUE(FromJsonText(rig.h.settings().GetString("gm.er.data", ""), back));
  EXPECT_EQ(back.currentElement, 77);
  EXPECT_EQ(back.characterList[2].name, "S2");
}

// A record that can't be read is refused as a whole: the reader keeps what it had, and the text is
// put aside under kDamagedKey.
TEST(ReaderState, DamagedStoredStateNeverCrashesNorWipes) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "{\"sets\": [1, 2"},
      {"wrong types", "{\"sets\": \"x\", \"currentElement\": 5}"},
      {"number too big", "{\"currentElement\": 99999999999}"},
      {"an array", "[1,2,3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.Load({E(1, 1).sub(0).text("x").target(1), E(9, 2)});
    rig.reader->sets = {7};
    rig.reader->currentElementVlm = 1;
    rig.h.settings().SetString("gm.er.data", c.text);
    rig.save->LoadAllData();
    EXPECT_EQ(rig.reader->sets, (std::vector<int>{7}));
    // The "wrong types" text has a valid currentElement of 5 beside its bad sets. The place
    // staying 1 shows that no part of such a record is applied.
    EXPECT_EQ(rig.reader->currentElementVlm, 1);
    EXPECT_EQ(rig.h.settings().GetString(SaveManager::kDamagedKey, ""), c.text);
  }
  // Indices outside the episode: the record loads, the reader restarts the episode with a line.
  ReaderRig rig;
  // This record is valid JSON, so it is merged; its place, 5000, is far outside the two elements
  // of the episode and is dealt with when playing starts.
  EpisodeReaderJsonSave s;
  s.currentElement = 5000;
  s.currentChapter = 2;
  s.sets = {101};
  rig.h.settings().SetString("gm.er.data", ToJsonText(s));
  // Comes after the record is stored, with no LoadAllData call: Load itself brings the record in,
  // as the 5000 on the next line shows.
  rig.Load({E(1, 1).sub(0).text("x").choices({"a", "b"}).target(1), E(9, 2)});
  EXPECT_EQ(rig.reader->currentElementVlm, 5000);
  rig.reader->PlayEpisode();
  rig.h.RunFrames(2);
  EXPECT_EQ(rig.Index(), 0);
  EXPECT_EQ(rig.reader->sets.front(), 101);
  // The restart at element 0 is reported as an error, while the flags from the record, 101 here,
  // are kept.
  EXPECT_FALSE(rig.errors.empty());
}

TEST(EpisodeStartUp, ParsesOneStepPerFrameIndexesImagesAndHandsOver) {
  ReaderRig rig;
  auto info = std::make_shared<EpisodeInfo>();
  info->episode_json =
      R"({"elements":[{"type":1,"subtype":0,"content":"hello","target":1},{"type":9}]})";
  info->character_json = R"({"characters":[{"key":"SMPPlayer","name":"Alex"}]})";
  info->storyID = "SMP";
  info->episodebios = {"one", "two"};
  // The single byte tells pictures with the same name apart, so the test can see which one was
  // kept.
  auto image = [](std::string name, unsigned char b) {
    auto i = std::make_shared<EpisodeImage>();
    i->name = std::move(name);
    i->bytes = {b};
    return i;
  };
  // Only names that are whole numbers are indexed, and the first of a repeated name wins: 60001
  // keeps byte 1, "-4" counts, "cover" and "12x" are left out. Two of five remain.
  info->spriteImport = {image("60001", 1), image("60001", 2), image("cover", 3), image("-4", 4),
                        image("12x", 5)};
  rig.reader->currentChapterVlm = 2;
  // The reader and the stored record both name chapter 2, so a load during the start-up leaves the
  // chapter as it is.
  rig.h.settings().SetString("gm.er.data", R"({"currentChapter":2})");
  Node& n = rig.h.refs().managers->AddChild("Episode");
  auto& object = n.AddBehaviour<EpisodeInfoObject>(info);
  // No frame has run yet, so the episode must not be both parsed and started already.
  EXPECT_TRUE(info->episode.elements.empty() || !object.started());
  rig.h.RunFrames(1);
  EXPECT_EQ(info->episode.elements.size(), 2u);
  // The result is not checked here; if the start-up never finishes within the time, the
  // expectations below fail instead.
  rig.h.RunUntil([&] { return object.started(); }, 5.0);
  EXPECT_TRUE(object.handedOver());
  EXPECT_TRUE(rig.Logged("Sending Info to Reader"));
  EXPECT_TRUE(rig.Logged("Start Episode"));
  ASSERT_EQ(info->sprites.size(), 2u);
  EXPECT_EQ(info->sprites.at(60001)->bytes.front(), 1);
  EXPECT_EQ(info->sprites.at(-4)->bytes.front(), 4);
  // Compares pointers: the reader holds this same episode object, not a copy of it.
  EXPECT_EQ(rig.reader->episode, info);
  EXPECT_EQ(rig.reader->characterList.front().name, "Alex");
  EXPECT_EQ(rig.Index(), 0);
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// What a SIGKILL leaves: the data folder's files as they are on disk at this moment.
void CopyFolderAsKilled(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Takes the files directly in the folder, without going into subfolders. Callers run it while
  // the rig is still alive when they need a state without anything written at shutdown.
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// Targets are positions in this list, while 101 to 103 are node ids. The two must not be mixed up
// when an element is added.
std::vector<JSON_Episode_Element> PlotEpisode() {
  return {E(1, 101).sub(0).text("Help?").choices({"yes", "no"}).vars({6}, {0}, {5}).target(1),
          E(1, 102).sub(0).text("after").target(2), E(9, 103)};
}

// The answer reaches the disk before the next element shows, the save names that next element,
// and a resume shows it without resolving the answered one again: three kills and restarts
// leave plot 5 and one choice made today.
TEST(ReaderRestart, AnAnsweredElementIsSavedAtOnceAndNeverResolvedAgain) {
  TempDir first;
  {
    ReaderRig rig({.dataDir = first.path()});
    rig.Load(PlotEpisode());
    rig.reader->currentChapterVlm = 2;
    rig.reader->PlayEpisode();
    ASSERT_TRUE(rig.h.RunUntil([&] { return rig.reader->wait() == ReaderWait::Options; }, 10));
    ASSERT_EQ(rig.Index(), 0);
    rig.reader->StartReturnValue(0, false);
    EXPECT_EQ(rig.Index(), 0);  // still in the hand-over's pause
    TempDir killed;
    // No frame has run since the answer, so the copy holds just what StartReturnValue wrote before
    // it returned.
    CopyFolderAsKilled(first.path(), killed.path());
    std::filesystem::path from = killed.path();
    // Keeps the TempDir of each copy alive, because from goes on naming its path for the next
    // restart.
    std::vector<std::unique_ptr<TempDir>> runs;
    // Each restart begins from the files the previous one left, so an effect applied again on
    // resume would show up in the points or the choice count.
    for (int restart = 1; restart <= 3; ++restart) {
      SCOPED_TRACE(testing::Message() << "restart " << restart);
      ReaderRig again({.dataDir = from});
      again.Load(PlotEpisode());
      again.reader->PlayEpisode();
      ASSERT_TRUE(again.h.RunUntil(
          [&] { return again.reader->wait() == ReaderWait::Options && again.Index() == 1; }, 10));
      EXPECT_EQ(again.reader->points[6], 5);
      EXPECT_EQ(again.h.settings().GetInt(keys::kTodaysChoicesMade.name, 0), 1);
      runs.push_back(std::make_unique<TempDir>());
      // Copied while this reader is still running, so the next round also starts from a killed app
      // and not from an orderly exit.
      CopyFolderAsKilled(from, runs.back()->path());
      from = runs.back()->path();
    }
  }
}

// A new version of the episode with a line inserted before the player's place, or the place
// moved: the save's node id finds the element; a node that is gone keeps the index.
TEST(ReaderRestart, ASaveFollowsItsNodeIntoAnEditedEpisode) {
  // Declared outside the block, so the folder outlives the rig that writes the save and can be
  // copied for both cases.
  TempDir data;
  {
    ReaderRig rig({.dataDir = data.path()});
    rig.Load(PlotEpisode());
    rig.reader->currentChapterVlm = 2;
    rig.reader->PlayEpisode();
    ASSERT_TRUE(rig.h.RunUntil([&] { return rig.reader->wait() == ReaderWait::Options; }, 10));
    rig.reader->StartReturnValue(1, false);
    // Lets the pause after the answer pass, so the reader really stands on node 102 at index 1
    // before it closes.
    rig.h.RunFor(0.5);
    ASSERT_EQ(rig.Index(), 1);  // node 102
  }
  struct Case {
    const char* name;
    std::vector<JSON_Episode_Element> episode;
    int expectIndex;
  };
  const Case cases[] = {
      {"a line inserted before",
       {E(1, 101).sub(0).text("Help?").choices({"yes", "no"}).target(1),
        E(1, 150).sub(0).text("new").target(2), E(1, 102).sub(0).text("after").target(3),
        E(9, 103)},
       2},
      {"the node gone",
       {E(1, 101).sub(0).text("Help?").target(1), E(1, 104).sub(0).text("x"), E(9, 103)},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate copy for each case, so what the reader saves in one doesn't change where the next
    // begins.
    TempDir copy;
    CopyFolderAsKilled(data.path(), copy.path());
    ReaderRig again({.dataDir = copy.path()});
    again.Load(c.episode);
    again.reader->PlayEpisode();
    // Also waits until resolving is over, so that the index read below is the settled one.
    ASSERT_TRUE(again.h.RunUntil(
        [&] { return again.reader->wait() == ReaderWait::Options && !again.reader->isResolving(); },
        10));
    EXPECT_EQ(again.Index(), c.expectIndex);
  }
}

}  // namespace
}  // namespace ink::test
