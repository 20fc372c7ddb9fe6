// Random episodes that `check` passes, played by the bot with several seeds: each play must
// reach the end of the episode, with no error line and no screen of a finished element still
// up. A failure prints the episode's seed and script; INKVALE_GENERATED_EPISODES=N plays N
// episodes instead of the default 200 (the long run: thousands), INKVALE_GENERATED_SEED=S only
// the one of seed S.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/episode_generator.h"
#include "authoring/script_test_support.h"
#include "core/settings_keys.h"
#include "platform/settings_store.h"
#include "stats/ftue_manager.h"
#include "story/reader_bot.h"
#include "story/reader_rig.h"

namespace ink::script::test {
namespace {

using ink::test::ReaderRig;

// Under the sanitizers a play is some ten times slower: fewer episodes keep the run short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultEpisodes = 40;
#else
constexpr int kDefaultEpisodes = 200;
#endif

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Screens that belong to one element; none of them may outlast the episode's end.
constexpr Screens kElementScreens[] = {
    Screens::Conversation, Screens::Narration, Screens::PhoneCall,    Screens::PhoneText,
    Screens::ComputerText, Screens::Show,      Screens::VisualChoice, Screens::Wardrobe,
    Screens::Input,        Screens::Journal,   Screens::Collect,      Screens::SaleCopy,
    Screens::Gender,       Screens::Hopa,
};

struct Play {
  std::string endReason;
  int errors = 0;
  int elements = 0;
  std::vector<std::string> leftUp;
  std::string transcript;
};

class GeneratedEpisodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    book_ = new Book(SampleBook());
    rig_ = new ReaderRig();
    rig_->currency->currency_diamonds = 1000000;
    rig_->h.refs().uiManager->HideScreen(Screens::Loading, 0);
    // Tutorials would hold the screens they explain; they are other tests' business.
    for (int t = 0; t < 16; ++t)
      rig_->h.settings().SetInt(FTUEManager::FlagKey(static_cast<FTUEType>(t)), 1);
    rig_->h.RunFrames(2);
  }
  static void TearDownTestSuite() {
    delete rig_;
    delete book_;
    rig_ = nullptr;
    book_ = nullptr;
  }

  // Plays the compiled episode once with the bot, on the one session the whole suite shares.
  static Play PlayOnce(const CompiledEpisode& ep, uint64_t botSeed, int gender) {
    ReaderRig& rig = *rig_;
    UIManager& ui = *rig.h.refs().uiManager;
    ui.HideAllScreens(0);
    rig.h.RunFrames(2);
    rig.h.settings().SetInt(keys::kLoveInterestGender.name, gender);
    auto info = std::make_shared<EpisodeInfo>(book_->constants);
    info->episode = ep.episode;
    info->characterList = book_->CharacterFile();
    rig.reader->StartReadingStory(info);
    EpisodeReader& reader = *rig.reader;
    reader.sets.clear();
    reader.points.clear();
    reader.screensToTurnOffAfterNext.clear();
    reader.prices.clear();
    reader.tempSets.clear();
    reader.timecaveChoices.clear();
    reader.currentChapter() = 1;
    reader.lastRewardGathered = 0;

    Play play;
    // Error lines while the episode plays. The harness has no content folder: the start-up's
    // game-data lookup fails on its own time (late under the sanitizers), which is not the
    // story's doing.
    std::atomic<int> errors{0};
    const int hook = AddLogHook([&errors](const std::string& text, const std::string&, LogType t) {
      if ((t == LogType::Error || t == LogType::Exception || t == LogType::Assert) &&
          text.rfind("DownloadStory:", 0) != 0)
        ++errors;
    });
    Node& holder = rig.h.refs().managers->AddChild("GeneratedBot");
    ReaderBot& bot = holder.AddBehaviour<ReaderBot>(reader, botSeed);
    bot.output = [&play](const std::string& line) { play.transcript += line + "\n"; };
    bot.stuckSeconds = 30;
    bot.maxElements = 2000;
    reader.PlayFrom(0);
    rig.h.RunUntil([&] { return bot.finished(); }, 3000.0);
    play.endReason = bot.finished() ? bot.endReason() : "the bot never finished";
    play.errors = errors.load();
    RemoveLogHook(hook);
    play.elements = bot.elementsPlayed();
    rig.h.RunFrames(2);
    for (Screens s : kElementScreens)
      if (rig.Visible(s)) play.leftUp.push_back(std::string(ScreenName(s)));
    rig.h.refs().managers->DestroyChild(holder);
    return play;
  }

  static Book* book_;
  static ReaderRig* rig_;
};

Book* GeneratedEpisodes::book_ = nullptr;
ReaderRig* GeneratedEpisodes::rig_ = nullptr;

TEST_F(GeneratedEpisodes, CheckPassesThemAndTheBotReachesTheEndOfEach) {
  const int only = EnvInt("INKVALE_GENERATED_SEED", -1);
  const int count = only >= 0 ? 1 : EnvInt("INKVALE_GENERATED_EPISODES", kDefaultEpisodes);
  constexpr int kBotSeeds = 3;
  int failures = 0;
  for (int n = 0; n < count && failures < 3; ++n) {
    const uint64_t seed = only >= 0 ? static_cast<uint64_t>(only) : static_cast<uint64_t>(n);
    const std::string script = EpisodeGenerator(seed).Generate();
    Diagnostics diags;
    const CompiledEpisode ep = CompileAndCheck(script, *book_, diags);
    std::string errors;
    for (const auto& d : diags.Items())
      if (d.severity == Severity::error) errors += FormatDiagnostic(d) + "\n";
    if (!errors.empty()) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": check finds errors in the generated episode\n"
                    << errors << script;
      continue;
    }
    for (int b = 0; b < kBotSeeds; ++b) {
      const uint64_t botSeed = seed * 31 + static_cast<uint64_t>(b) + 1;
      const Play play = PlayOnce(ep, botSeed, b % 2);
      if (play.endReason == "end of episode" && play.errors == 0 && play.leftUp.empty()) continue;
      ++failures;
      std::string up;
      for (const auto& s : play.leftUp) up += " " + s;
      ADD_FAILURE() << "seed " << seed << ", bot seed " << botSeed << ", love interest "
                    << (b % 2 ? "female" : "male") << ": stopped: " << play.endReason << ", "
                    << play.errors << " error lines, still up:" << (up.empty() ? " none" : up)
                    << "\n--- episode\n"
                    << script << "--- transcript\n"
                    << play.transcript;
      break;
    }
  }
}

}  // namespace
}  // namespace ink::script::test
