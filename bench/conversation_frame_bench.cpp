// One frame of the conversation screen as a player sees it: the background, a character on
// stage with her face, the line and three options (one with price and emotion badges), at the
// phone canvas. Update + layout is measured on its own, then the headless software render of
// the same frame. Heap allocations per frame are counted by replacing operator new.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "engine/render/headless.h"
#include "scene/game_session.h"
#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_background.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/face_rig.h"
#include "ui/skeletal_face_player.h"
#include "ui/ui_manager.h"

namespace {

using namespace ink;

std::filesystem::path ArtDir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" /
         "story_screens" / "art";
}

struct ConversationScene {
  std::filesystem::path dir;
  std::unique_ptr<GameSession> session;
  EpisodeReader* reader = nullptr;

  ConversationScene() {
    dir = std::filesystem::temp_directory_path() /
          ("inkvale-bench-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
    SessionOptions o;
    o.dataDir = dir;
    o.device = PhonePreset();
    o.frameClock = std::make_unique<VirtualFrameClock>(1.0 / 60.0);
    o.randomSeed = 3;
    session = std::make_unique<GameSession>(std::move(o));
    MainSceneRefs& refs = session->refs();
    reader = &refs.managers->AddBehaviour<EpisodeReader>(session->services());
    WireReadingScreens(*reader, refs);
    auto info = std::make_shared<EpisodeInfo>();
    for (const auto& entry : std::filesystem::directory_iterator(ArtDir())) {
      std::ifstream in(entry.path(), std::ios::binary);
      auto img = std::make_shared<EpisodeImage>();
      img->name = entry.path().stem().string();
      img->bytes.assign(std::istreambuf_iterator<char>(in), {});
      info->sprites[std::stoi(img->name)] = img;
    }
    reader->episode = info;
    reader->CurrentStoryId = "Velmora";
    CharacterJSON maya;
    maya.name = "Maya";
    maya.fronthair = 15007;
    maya.backhair = 25007;
    maya.face = 35012;
    maya.body = 45012;
    maya.outfit = 55043;
    reader->characterList = {maya, maya};
    Scene& scene = session->scene();
    scene.Start();
    UIManager& ui = *refs.uiManager;
    for (Screens s :
         {Screens::Background, Screens::Character, Screens::Conversation, Screens::Info})
      ui.ShowScreen(s, 0);
    for (int i = 0; i < 3; ++i) scene.Frame();
    reader->uistorybackground->background->sprite = reader->GetSprite(60002);
    reader->uistorycharacter->SetElement(maya, true);
    std::vector<Choice> options(3);
    options[0].content = "Tell her the truth";
    options[0].emoji = 0;
    options[1].content = "Change the subject";
    options[2].content = "Kiss her";
    options[2].emoji = 1;
    options[2].price = 25;
    reader->uistoryconversation->SetElement(
        2, "You came back. After everything, I honestly didn't think you would.", options, 1, false,
        -1, {}, {});
    // The face runs its idle cycle (blinks and the odd wink) for the whole run.
    if (auto* faces = reader->uistorycharacter->activeFaces())
      faces->PlayAnimation(0, CharacterEmotion::call, 0);
    for (int i = 0; i < 120; ++i) scene.Frame();  // slide in, settle, warm caches
  }
  ~ConversationScene() {
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ConversationFrameUpdateLayout(benchmark::State& state) {
  ConversationScene s;
  Scene& scene = s.session->scene();
  uint64_t frames = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_ConversationFrameUpdateLayout)->Unit(benchmark::kMicrosecond);

// The worst ordinary frame: the face moves every frame (its talking loop), so its parts are
// posed and laid out again each time.
void BM_ConversationFrameMovingFace(benchmark::State& state) {
  ConversationScene s;
  Scene& scene = s.session->scene();
  FacesAnimationManager* faces = s.reader->uistorycharacter->activeFaces();
  if (faces && faces->activeFace)
    if (auto* rig = faces->activeFace->node().GetBehaviour<SkeletonAnimation>())
      rig->SetAnimation(0, "speaking", true);
  for (int i = 0; i < 60; ++i) scene.Frame();
  uint64_t frames = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_ConversationFrameMovingFace)->Unit(benchmark::kMicrosecond);

void BM_ConversationFrameHeadlessRender(benchmark::State& state) {
  ConversationScene s;
  Scene& scene = s.session->scene();
  HeadlessRenderer out(1080, 1920);
  out.Render(scene);  // textures and text made once
  for (auto _ : state) {
    scene.Frame();
    out.Render(scene);
  }
  const RenderStats& stats = out.renderer().stats();
  state.counters["drawCalls"] = stats.drawCalls;
  // Items under an opaque full-canvas fill drawn later are not drawn at all.
  state.counters["coveredItems"] = stats.coveredItems;
  state.counters["scaledMB"] = static_cast<double>(stats.scaledBytes) / (1 << 20);
}
BENCHMARK(BM_ConversationFrameHeadlessRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
