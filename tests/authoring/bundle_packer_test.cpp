/*
 * Checks the bundle packer from both ends: what it writes is reopened with ContentBundle and
 * parsed back into records, and what it must refuse is matched by the error text. Most refusal
 * cases start from valid input and spoil one thing, so the expected message has a single cause.
 * The helpers supply fixture files, temporary sources and the collected art. The final test runs
 * the built inkvale-story tool through the shell and checks the storage layout it produces.
 */
#include "authoring/bundle_packer.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/menu_records.h"
#include "platform/content_bundle.h"
#include "rewards/game_data_records.h"
#include "story/story_records.h"
#include "support/test_paths.h"

namespace ink {
namespace {

std::filesystem::path Fixture(std::string_view name) {
  return test::FixturePath(std::string("bundles/") + std::string(name));
}

// Reads in binary so bytes compare exactly. A file that cannot be opened yields an empty string
// and no error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Folders are created first because ofstream does not make them. The stream is a temporary, closed
// at the end of its statement, so the text is on disk before the code under test reads it.
void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Joined(const std::vector<std::string>& errors) {
  std::string all;
  for (const auto& e : errors) all += e + "\n";
  return all;
}

// Passes no rasteriser, so this relies on the fixture folder holding nothing but PNG art. EXPECT
// is used because ASSERT cannot be used in a function that returns a value.
std::vector<PackImage> FixtureArt() {
  std::vector<PackImage> images;
  std::vector<std::string> errors;
  EXPECT_TRUE(CollectImages(Fixture("art"), nullptr, images, errors)) << Joined(errors);
  return images;
}

// A complete, valid episode that tests copy and then alter in one place. Prefix "vlm" and chapter
// 3 give the bundle its name, "vlm3".
EpisodePackInput SampleEpisode() {
  EpisodePackInput input;
  input.bookPrefix = "vlm";
  input.chapter = 3;
  input.episodeFile = Fixture("episode.json");
  input.characterFile = Fixture("characters.json");
  input.constantsFile = Fixture("constants.json");
  input.images = FixtureArt();
  return input;
}

TEST(BundlePackerTest, EpisodeBundleCarriesFilesConstantsAndArt) {
  std::string bundleBytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(PackEpisodeBundle(SampleEpisode(), bundleBytes, errors)) << Joined(errors);

  std::string error;
  auto bundle = ContentBundle::OpenMemory(bundleBytes, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->Manifest().kind, "episode");
  EXPECT_EQ(bundle->Manifest().name, "vlm3");
  // The background and the creator's hair; 70001 (a menu image in the same folder) is left out.
  EXPECT_EQ(bundle->Manifest().images, (std::vector<int>{15033, 60001}));
  std::string asset;
  ASSERT_TRUE(bundle->LoadAsset("story", asset, &error)) << error;

  EpisodeInfo info;
  ASSERT_TRUE(FromJsonText(asset, info, &error)) << error;
  // The episode and character sources must come through byte for byte, not reformatted.
  EXPECT_EQ(info.episode_json, ReadFile(Fixture("episode.json")));
  EXPECT_EQ(info.character_json, ReadFile(Fixture("characters.json")));
  EXPECT_EQ(info.storyID, "VLM");
  EXPECT_EQ(info.pronouns, (std::vector<std::string>{"he/she", "him/her"}));
  EXPECT_EQ(info.plotPointsRange.y, 10);
  ASSERT_EQ(info.maleLoveInfo.size(), 1u);
  EXPECT_EQ(info.maleLoveInfo[0].face, 35011);
  // The episode is still text inside the record until this call; its elements can be counted only
  // afterwards.
  ASSERT_TRUE(ParseEpisodeInfo(info, &error)) << error;
  EXPECT_EQ(info.episode.elements.size(), 2u);

  // Image bytes must be unchanged too. 70001 is skipped because the bundle leaves it out.
  for (const auto& image : FixtureArt()) {
    if (image.id == 70001) continue;
    std::string png;
    ASSERT_TRUE(bundle->LoadImage(image.id, png, &error)) << error;
    EXPECT_EQ(png, image.png);
  }

  // Packing the same input twice must give identical bytes, so nothing that varies between runs,
  // such as a time or an unordered listing, may reach the bundle.
  std::string again;
  ASSERT_TRUE(PackEpisodeBundle(SampleEpisode(), again, errors));
  EXPECT_EQ(again, bundleBytes);
}

// An episode whose art is missing is refused, each missing image with the nodes and characters
// that use it; a hair change needs its back-hair pair too.
TEST(BundlePackerTest, EpisodeArtMustBeThere) {
  test::TempDir dir;
  EpisodePackInput input = SampleEpisode();
  input.episodeFile = dir.path() / "episode.json";
  input.characterFile = dir.path() / "characters.json";
  // Four uses but three missing images. Nodes 4 and 5 share 69999 and must be reported together in
  // one error. Node 6 names 15033, which the fixture art has, so what is missing is its pair
  // 25033, 10000 higher. The character's outfit 55555 is the third.
  WriteFile(input.episodeFile,
            R"({"elements":[{"nodeID":4,"type":0,"assets":[69999]},)"
            R"({"nodeID":5,"type":2,"assets":[69999]},)"
            R"({"nodeID":6,"type":10,"character":0,"subtype":8,"assets":[15033]}]})");
  WriteFile(input.characterFile, R"({"characters":[{"key":"VLMPlayer","outfit":55555}]})");
  std::string bytes;
  std::vector<std::string> errors;
  EXPECT_FALSE(PackEpisodeBundle(input, bytes, errors));
  const std::string all = Joined(errors);
  EXPECT_NE(all.find("image 25033 is used by node 6 but is not among the images"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("image 55555 is used by character VLMPlayer"), std::string::npos) << all;
  EXPECT_NE(all.find("image 69999 is used by node 4, node 5 but"), std::string::npos) << all;
  EXPECT_EQ(errors.size(), 3u) << all;
}

TEST(BundlePackerTest, MenuAndGameDataBundlesCarryTheirRecords) {
  std::vector<std::string> errors;
  std::string menuBytes, dataBytes, error, asset;
  ASSERT_TRUE(PackMenuBundle(Fixture("catalogue.json"), FixtureArt(), menuBytes, errors))
      << Joined(errors);
  ASSERT_TRUE(PackGameDataBundle(Fixture("gamedata.json"), FixtureArt(), dataBytes, errors))
      << Joined(errors);

  auto menu = ContentBundle::OpenMemory(menuBytes, &error);
  ASSERT_TRUE(menu) << error;
  EXPECT_EQ(menu->Manifest().kind, "menuinfo");
  ASSERT_TRUE(menu->LoadAsset("menuinfo", asset, &error)) << error;
  MainMenuInfo info;
  ASSERT_TRUE(FromJsonText(asset, info));
  // ASSERT and not EXPECT, since the next line indexes the second ad.
  ASSERT_EQ(info.ads.size(), 2u);
  EXPECT_EQ(info.ads[1].rewards[0].rewardType, Currency::coin);

  auto data = ContentBundle::OpenMemory(dataBytes, &error);
  ASSERT_TRUE(data) << error;
  ASSERT_TRUE(data->LoadAsset("gamedata", asset, &error)) << error;
  GameDataInfo game;
  ASSERT_TRUE(FromJsonText(asset, game));
  EXPECT_EQ(game.achievementsData.achievementsList.size(), 2u);
  // Seven is also the number of rows the game-data check insists on.
  EXPECT_EQ(game.sevenDayLoginData.WeekRowRewards.size(), 7u);
}

// A source text and a fragment that must appear somewhere in the joined errors.
struct SourceCase {
  const char* text;
  const char* expected;
};

TEST(BundlePackerTest, CatalogueProblemsNameFileAndPlace) {
  const std::vector<int> images = {70001};
  // Each text has one fault, and the message must give the path to it. 1.5 fails for not being
  // whole, while 1e300 is whole but too large for an int. The last two differ as well: one is cut
  // off and is not JSON, the other is valid JSON with a list where an object belongs. 70001 is the
  // one image that exists, so 123 is missing.
  const std::vector<SourceCase> cases = {
      {R"({"ads":[{"title":"x","rewards":[{"rewardType":0,"rewardValue":1}],"titel":"y"}]})",
       "cat.json: ads[0]: unknown key \"titel\""},
      {R"({"ads":[{"title":"no reward"}]})", "cat.json: ads[0]: has no rewards"},
      {R"({"ads":[{"rewards":[{"rewardType":5,"rewardValue":1}]}]})",
       "cat.json: ads[0].rewards[0].rewardType: 5 is not in 0..2"},
      {R"({"ads":[{"rewards":[{"rewardType":0,"rewardValue":1.5}]}]})",
       "ads[0].rewards[0].rewardValue: expected a whole number"},
      {R"({"ads":[{"rewards":[{"rewardType":0,"rewardValue":1e300}]}]})",
       "expected a whole number that fits an int"},
      {R"({"ads":[{"rewards":[{"rewardType":0,"rewardValue":1}],"image":123}]})",
       "ads[0].image: image 123 is not among the images"},
      {R"({"challenges":[{"requirements":[{"reqKW":4}]}]})",
       "challenges[0].requirements[0].reqKW: 4 is not in 0..3"},
      {R"({"story_graphics":"70001"})", "cat.json: story_graphics: expected a list"},
      {R"({"ads":[)", "cat.json: not valid JSON"},
      {R"([1,2])", "cat.json: expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errors;
    EXPECT_FALSE(CheckCatalogueText(c.text, "cat.json", images, errors));
    EXPECT_NE(Joined(errors).find(c.expected), std::string::npos) << Joined(errors);
  }
}

TEST(BundlePackerTest, GameDataProblemsNameFileAndPlace) {
  std::string rows;
  // Builds seven rows, {"RewardAmount":1} to {"RewardAmount":7}, with a comma before every row but
  // the first. The doubled braces are how fmt writes a literal brace.
  for (int i = 0; i < 7; ++i) rows += fmt::format("{}{{\"RewardAmount\":{}}}", i ? "," : "", i + 1);
  // Wraps an achievement in an otherwise valid document with a full calendar, so an error can come
  // only from the achievement.
  auto withRows = [&](const std::string& achievements) {
    return fmt::format(R"({{"achievementsData":{{"achievementsList":[{}]}},)"
                       R"("sevenDayLoginData":{{"WeekRowRewards":[{}]}}}})",
                       achievements, rows);
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {withRows(R"({"AchievementName":"A","AchievementType":9})"),
       "achievementsList[0].AchievementType: 9 is not in 0..8"},
      {withRows(R"({"AchievementName":""})"), "achievementsList[0].AchievementName: is empty"},
      {withRows(R"({"AchievementName":"A","RewardAmount":-4})"), "RewardAmount: is negative"},
      {withRows(R"({"AchievementName":"A","AchievementSprite":5})"), "image 5 is not among"},
      {R"({"sevenDayLoginData":{"WeekRowRewards":[{"RewardAmount":1}]}})",
       "WeekRowRewards: has 1 rows; the login calendar needs 7"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> errors;
    // The image list is empty, so any sprite an achievement names, such as 5, counts as missing.
    EXPECT_FALSE(CheckGameDataText(text, "data.json", {}, errors));
    EXPECT_NE(Joined(errors).find(expected), std::string::npos) << Joined(errors);
  }
  // The counterpart to the cases above: the same wrapper around a plain achievement passes, which
  // shows that the wrapper did not cause their failures.
  std::vector<std::string> errors;
  EXPECT_TRUE(CheckGameDataText(withRows(R"({"AchievementName":"A"})"), "data.json", {}, errors))
      << Joined(errors);
}

TEST(BundlePackerTest, EpisodeSourceProblemsAreReported) {
  test::TempDir dir;
  // These spoil the book constants alone. "storyId" differs from the real key just by case, and
  // "he-she" lacks the slash that separates the two forms, as in "he/she".
  const std::vector<SourceCase> cases = {
      {R"({"storyID":"VLM","episode_json":"{}"})", "does not belong in the book constants"},
      {R"({"storyId":"VLM"})", "unknown key \"storyId\""},
      {R"({"pronouns":["he-she"]})", "pronouns[0]: \"he-she\" is not a male/female pair"},
      {R"({"plotPointsRange":[0,10]})", "plotPointsRange: expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EpisodePackInput input = SampleEpisode();
    input.constantsFile = dir.path() / "constants.json";
    WriteFile(input.constantsFile, c.text);
    std::string bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(PackEpisodeBundle(input, bytes, errors));
    EXPECT_NE(Joined(errors).find(c.expected), std::string::npos) << Joined(errors);
  }

  EpisodePackInput input = SampleEpisode();
  input.episodeFile = dir.path() / "broken.json";
  // Valid JSON with text where a number belongs; the error must name the file it came from.
  WriteFile(input.episodeFile, R"({"elements":[{"type":"one"}]})");
  std::string bytes;
  std::vector<std::string> errors;
  EXPECT_FALSE(PackEpisodeBundle(input, bytes, errors));
  EXPECT_NE(Joined(errors).find("broken.json"), std::string::npos) << Joined(errors);

  // Starts again from the valid sample, and the errors are cleared, so the message found below can
  // come only from the prefix.
  input = SampleEpisode();
  input.bookPrefix = "../x";
  errors.clear();
  EXPECT_FALSE(PackEpisodeBundle(input, bytes, errors));
  EXPECT_NE(Joined(errors).find("not a plain name"), std::string::npos) << Joined(errors);
}

TEST(BundlePackerTest, StoragePathsStayInsideTheOutputFolder) {
  std::filesystem::path path;
  std::string error;
  ASSERT_TRUE(BundleStoragePath("/out", "TESTING", "android", "vlm3", path, error));
  EXPECT_EQ(path, std::filesystem::path("/out/TESTING/android/vlm3"));
  // Names that would lead elsewhere or nowhere: a step up, an absolute path, an empty name and a
  // folder with a separator. The absolute one matters because joining "/out" and "/etc" with
  // std::filesystem gives "/etc", dropping the root.
  for (auto [folder, name] :
       {std::pair{"TESTING", "../x"}, std::pair{"..", "vlm3"}, std::pair{"TESTING", "/etc"},
        std::pair{"TESTING", ""}, std::pair{"A/B", "vlm3"}}) {
    EXPECT_FALSE(BundleStoragePath("/out", folder, "android", name, path, error)) << name;
  }
}

TEST(BundlePackerTest, ArtFolderTakesPngAndRasterisedSvg) {
  test::TempDir dir;
  const std::string png = ReadFile(Fixture("art/60001.png"));
  WriteFile(dir.path() / "20.png", png);
  WriteFile(dir.path() / "3.svg", "<svg/>");
  WriteFile(dir.path() / "notes.txt", "skipped");
  std::vector<PackImage> images;
  std::vector<std::string> errors;
  // With no rasteriser, an SVG fails the collection even though a usable PNG lies beside it.
  EXPECT_FALSE(CollectImages(dir.path(), nullptr, images, errors));
  EXPECT_NE(Joined(errors).find("3.svg: SVG art needs rsvg-convert"), std::string::npos);

  errors.clear();
  // Returns valid PNG bytes whatever it is given, so a bare "<svg/>" is enough and the test needs
  // no external converter.
  auto fakeRasterizer = [&](const std::filesystem::path&, std::string& out, std::string&) {
    out = png;
    return true;
  };
  ASSERT_TRUE(CollectImages(dir.path(), fakeRasterizer, images, errors)) << Joined(errors);
  ASSERT_EQ(images.size(), 2u);
  // Images come back in numeric order: 3 before 20, where sorting by file name would put "20.png"
  // first. The text file is skipped without an error.
  EXPECT_EQ(images[0].id, 3);
  EXPECT_EQ(images[1].id, 20);

  // A good 20.png lies beside one offender each time: an SVG claiming the same id, a name with
  // leading zeros, and a .png whose content is plain text. The fake rasteriser makes the SVG
  // convert, so the clash of ids is what fails.
  for (auto [name, expected] :
       {std::pair{"20.svg", "image 20 is also given as"}, std::pair{"0020.png", "named by its id"},
        std::pair{"7.png", "not a PNG file"}}) {
    test::TempDir bad;
    WriteFile(bad.path() / "20.png", png);
    WriteFile(bad.path() / name, "plain text");
    errors.clear();
    EXPECT_FALSE(CollectImages(bad.path(), fakeRasterizer, images, errors)) << name;
    EXPECT_NE(Joined(errors).find(expected), std::string::npos) << Joined(errors);
  }
}

// The command line as the build runs it.
TEST(PackCommandTest, PacksIntoStorageLayoutAndRebuildsIdentically) {
  const std::filesystem::path tool = INKVALE_BINARY_DIR "/inkvale-story";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "inkvale-story is not built";
  test::TempDir out;
  // Probes the tool before testing it: a binary that fails here or does not list "pack episode" in
  // its help skips the test and does not fail it.
  const std::string help = fmt::format("'{}' pack --help > '{}' 2>&1", tool.string(),
                                       (out.path() / "help.txt").string());
  if (std::system(help.c_str()) != 0 ||
      ReadFile(out.path() / "help.txt").find("inkvale-story pack episode") == std::string::npos) {
    GTEST_SKIP() << "this inkvale-story has no pack command";
  }
  // Each run overwrites log.txt, so the log read after a run belongs to that run. The result is
  // the raw status from std::system; the checks rely just on zero or non-zero.
  auto run = [&](const std::string& args) {
    std::string command = fmt::format("'{}' pack {} --out '{}' > '{}' 2>&1", tool.string(), args,
                                      out.path().string(), (out.path() / "log.txt").string());
    return std::system(command.c_str());
  };
  const std::string episode = fmt::format(
      "episode --book vlm --chapter 3 --episode '{}' --characters '{}' "
      "--constants '{}' --images '{}'",
      Fixture("episode.json").string(), Fixture("characters.json").string(),
      Fixture("constants.json").string(), Fixture("art").string());
  ASSERT_EQ(run(episode), 0) << ReadFile(out.path() / "log.txt");
  ASSERT_EQ(run(fmt::format("menu --catalogue '{}' --images '{}'",
                            Fixture("catalogue.json").string(), Fixture("art").string())),
            0)
      << ReadFile(out.path() / "log.txt");
  ASSERT_EQ(run(fmt::format("gamedata --source '{}' --images '{}'",
                            Fixture("gamedata.json").string(), Fixture("art").string())),
            0)
      << ReadFile(out.path() / "log.txt");
  // No option chose these folders: an episode goes under TESTING by default, while menu and game
  // data go under PUBLISHED.
  const auto vlm3 = out.path() / "TESTING/android/vlm3";
  EXPECT_TRUE(ContentBundle::OpenFile(vlm3));
  EXPECT_TRUE(ContentBundle::OpenFile(out.path() / "PUBLISHED/android/menuinfo"));
  EXPECT_TRUE(ContentBundle::OpenFile(out.path() / "PUBLISHED/android/gamedata"));

  // The bytes are kept before the second run writes to the same path, so this compares two
  // separate builds by the real tool.
  const std::string first = ReadFile(vlm3);
  ASSERT_EQ(run(episode), 0);
  EXPECT_EQ(ReadFile(vlm3), first);

  EXPECT_NE(run("episode --book ../x --chapter 1 --episode a --characters b --constants c"), 0);
  EXPECT_FALSE(std::filesystem::exists(out.path().parent_path() / "x1"));
  // A well-formed file of the wrong kind: its keys are not those of a catalogue, so it must be
  // refused with an unknown-key error and not packed.
  EXPECT_NE(run("menu --catalogue '" + Fixture("gamedata.json").string() + "'"), 0);
  EXPECT_NE(ReadFile(out.path() / "log.txt").find("unknown key"), std::string::npos);
  EXPECT_NE(run("episode --chapter 1"), 0);
}

}  // namespace
}  // namespace ink
