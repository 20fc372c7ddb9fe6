// A packed episode bundle played through the scene's own reader, as the game and
// `inkvale --bundle` play it: the shown item and the visual choice come up with the bundle's
// pictures and their captions (they once drew a white square and empty cards, because the
// screens were wired to a reader other than the one playing).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "content/bundle_instances.h"
#include "core/game_manager.h"
#include "platform/content_bundle.h"
#include "scene/main_scene.h"
#include "story/episode_info_startup.h"
#include "story/episode_reader.h"
#include "story/story_records.h"
#include "support/game_harness.h"
#include "support/test_paths.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Packs the sample episode with the real tool, loads it through ContentBundle and
// BuildEpisodeInfo, and checks what two screens show when the scene's reader plays it.
// PackedSampleEpisode runs once; every combination of device and screen then gets its own harness
// and its own copy of the episode info. The test finds the element of the wanted type, starts the
// episode there through an EpisodeInfoObject, waits for the screen, and compares sprite names and
// caption texts. The small node helpers return marker strings instead of failing, so a mismatch
// can be read in the test output.
int Run(const std::string& cmd) {
  const int st = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The sample book's first episode, compiled and packed as the game receives it.
std::shared_ptr<EpisodeInfo> PackedSampleEpisode(const fs::path& out) {
  const std::string tool = std::string(INKVALE_BINARY_DIR) + "/inkvale-story";
  const std::string book = std::string(INKVALE_FIXTURES_DIR) + "/sample_book/";
  const std::string o = out.string();
  // Compiling comes before packing, which takes the episode, characters and constants files from
  // this output folder.
  if (Run(tool + " compile " + book + "episode1.story " + book + "episode2.story -o " + o) != 0)
    return nullptr;
  if (Run(tool + " pack episode --book vlm --chapter 1 --episode " + o +
          "/episode1.episode.json --characters " + o + "/characters.json --constants " + o +
          "/constants.json --images " + book + "art --out " + o + "/packed") != 0)
    return nullptr;
  std::string error, json;
  // The path follows from the pack options: book vlm and chapter 1 end up as vlm1 below the output
  // folder.
  auto bundle = ContentBundle::OpenFile(o + "/packed/TESTING/android/vlm1", &error);
  if (!bundle || !bundle->LoadAsset(bundle->Manifest().asset, json, &error)) {
    // ASSERT macros need a function returning void, so the failure is recorded here with its
    // reason and a null result lets the caller stop.
    ADD_FAILURE() << error;
    return nullptr;
  }
  auto info = std::make_shared<EpisodeInfo>();
  if (!BuildEpisodeInfo(*bundle, json, {}, *info, error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return info;
}

bool Visible(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

// A missing node, image or sprite reads as "(none)". A sprite no more than one pixel wide or high
// reads as "(blank)", so a plain filler picture cannot pass for the real one whatever its name is.
std::string SpriteName(Node* n) {
  if (!n || !n->image() || !n->image()->sprite) return "(none)";
  const SpriteData& s = *n->image()->sprite;
  return s.width > 1 && s.height > 1 ? s.name : "(blank)";
}

// Gives "(none)" when the node or its text is missing, which keeps that case apart from a caption
// that is present but empty.
std::string TextOf(Node* n) {
  return n && n->text() ? n->text()->text : "(none)";
}

TEST(BundleReader, ShownItemAndVisualChoiceShowTheirPicturesAndCaptions) {
  TempDir dir;
  const auto packed = PackedSampleEpisode(dir.path());
  ASSERT_TRUE(packed);
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(packed->episode_json, episode));
  // Looks up the first element of a type, so the test does not depend on positions in the sample
  // story. It gives -1 when there is none, which the ASSERT_GE below catches before the index is
  // used.
  auto indexOf = [&](int type) {
    for (size_t k = 0; k < episode.elements.size(); ++k)
      if (episode.elements[k].type == type) return static_cast<int>(k);
    return -1;
  };

  // Two node paths, then the sprite name and the caption expected there.
  struct Picture {
    const char* picture;
    const char* caption;
    std::string image, text;
  };
  struct Case {
    const char* name;
    int type;
    Screens screen;
    std::vector<Picture> pictures;
  };
  // The shown item has one picture and the visual choice has three, each slot with its own image
  // and caption, so swapped slots would be noticed as well.
  const Case cases[] = {
      {"shown item",
       2,
       Screens::Show,
       {{"Screens/Show/Reading/Item/Picture", "Screens/Show/Reading/Title", "61001",
         "The old lighthouse at dusk."}}},
      {"visual choice",
       3,
       Screens::VisualChoice,
       {{"Screens/VisualChoice/Reading/Slot1/Picture", "Screens/VisualChoice/Reading/Slot1/Caption",
         "62001", "The blue room"},
        {"Screens/VisualChoice/Reading/Slot2/Picture", "Screens/VisualChoice/Reading/Slot2/Caption",
         "62002", "The red room"},
        {"Screens/VisualChoice/Reading/Slot3/Picture", "Screens/VisualChoice/Reading/Slot3/Caption",
         "62003", "The attic"}}},
  };
  for (bool tablet : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tablet ? " tablet" : " phone"));
      const int index = indexOf(c.type);
      ASSERT_GE(index, 0);
      HarnessOptions o;
      o.device = tablet ? TabletPreset() : PhonePreset();
      GameHarness h(o);
      // The reader the scene made, not one of the test's own.
      EpisodeReader* reader = h.refs().gameManager->episodeReader;
      ASSERT_NE(reader, nullptr);
      // Code that goes through the static Instance must reach the same reader as the one held by
      // the game manager.
      ASSERT_EQ(reader, EpisodeReader::Instance);
      reader->CurrentStoryId = "Velmora";
      // A fresh copy for each run, so whatever one play-through changes in the info does not reach
      // the next.
      auto info = std::make_shared<EpisodeInfo>(*packed);
      Node& n = h.refs().managers->AddChild("Episode");
      // The start index is set before any frame is run, and puts the element under test first
      // instead of playing up to it.
      n.AddBehaviour<EpisodeInfoObject>(info).startAtElement = index;
      // As `inkvale --bundle` does: no menu comes up to take the start-up screen away.
      h.refs().uiManager->HideScreen(Screens::Loading, 0);
      ASSERT_TRUE(h.RunUntil([&] { return Visible(h, c.screen); }, 10));
      // Becoming visible is only the start; the extra time lets the screen settle before its
      // pictures are read.
      h.RunFor(1.5);
      // Screenshots are written only when INKVALE_SHOT_DIR is set, with a name for each screen and
      // device, such as bundle_vc_tablet.png.
      if (const char* shots = std::getenv("INKVALE_SHOT_DIR"))
        h.Screenshot(fs::path(shots) / (std::string("bundle_") + (c.type == 2 ? "show" : "vc") +
                                        (tablet ? "_tablet" : "_phone") + ".png"));
      for (const Picture& p : c.pictures) {
        EXPECT_EQ(SpriteName(h.Find(p.picture)), p.image) << p.picture;
        EXPECT_EQ(TextOf(h.Find(p.caption)), p.text) << p.caption;
      }
      // The names and texts can be right on nodes that are not drawn properly, so the rendered
      // screen is checked too.
      const auto problems =
          h.CheckRendered(std::string("Screens/") + ScreenRootName(c.screen, false));
      EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
  }
}

// Home in the middle of an episode: the episode's pictures go with it, so the
// home and the next book do not load beside a hidden stage still holding them.
TEST(BundleReader, GoingHomeMidEpisodeLetsGoOfItsPictures) {
  TempDir dir;
  const auto packed = PackedSampleEpisode(dir.path());
  ASSERT_TRUE(packed);
  GameHarness h;
  EpisodeReader* reader = h.refs().gameManager->episodeReader;
  ASSERT_NE(reader, nullptr);
  reader->CurrentStoryId = "Velmora";
  Node& n = h.refs().managers->AddChild("Episode");
  // At the shown item: its picture and the scene behind it are up.
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(packed->episode_json, episode));
  int shown = 0;
  while (shown < static_cast<int>(episode.elements.size()) && episode.elements[shown].type != 2)
    ++shown;
  n.AddBehaviour<EpisodeInfoObject>(std::make_shared<EpisodeInfo>(*packed)).startAtElement = shown;
  h.refs().uiManager->HideScreen(Screens::Loading, 0);
  ASSERT_TRUE(h.RunUntil([&] { return Visible(h, Screens::Show); }, 10));
  ASSERT_GT(reader->PictureBytesAlive(), 0u);
  h.RunFor(1);
  // What the top bar's home button and the points screen's menu button call.
  h.refs().uiManager->ReturnToMenuFromStory();
  h.RunFor(0.5);
  EXPECT_TRUE(Visible(h, Screens::Home));
  EXPECT_EQ(reader->PictureBytesAlive(), 0u);
}

}  // namespace
}  // namespace ink::test
