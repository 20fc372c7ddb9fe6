// The rewards screen: the two daily missions of the day, each with its progress and collect
// button. (The ad tiles join this screen with the rewarded videos.)

#include "core/settings_keys.h"
#include "rewards/daily_mission_panel.h"
#include "rewards/daily_missions_manager.h"
#include "scene/screens/economy_look.h"

namespace ink {
namespace {

DailyMissionPanel& BuildMissionPanel(Node& parent, const ScreenContext& ctx, int id, float y,
                                     float w) {
  using namespace style;
  Node& panel = Place(parent, "Mission" + std::to_string(id), {0.5f, 0}, {0, y}, {w, 250});
  panel.EditRect().pivot = {0.5f, 0};
  Panel(panel, kDusk, 40);
  auto& p = panel.AddBehaviour<DailyMissionPanel>(ctx.services, id);
  Node& title = Place(panel, "Title", {0, 0}, {150, 36}, {w - 420, 80});
  title.EditRect().pivot = {0, 0};
  Label(title, "", kBodySize, kPaper, TextAlign::Left);
  p.missionTitle = title.text();
  Node& icon =
      economylook::CurrencyIcon(panel, "CurrencyIcon", Currency::coin, {0, 0.5f}, {80, 0}, 84);
  p.currencyImage = nullptr;
  p.showRewardCurrency = [&icon](Currency c) {
    if (icon.image()) icon.image()->color = economylook::CurrencyColor(c);
    if (Node* letter = icon.Find("Letter"))
      letter->text()->text = c == Currency::coin      ? "C"
                             : c == Currency::diamond ? "\xE2\x97\x86"
                                                      : "T";
  };
  Node& reward = Place(panel, "Reward", {1, 0}, {-40, 40}, {200, 70});
  reward.EditRect().pivot = {1, 0};
  Label(reward, "", kBodySize, kGold, TextAlign::Right);
  p.rewardTitle = reward.text();
  Node& progress = Place(panel, "Progress", {0, 1}, {150, -44}, {w - 420, 80});
  progress.EditRect().pivot = {0, 1};
  Node& bar = Place(progress, "Bar", {0, 0.5f}, {0, 0}, {w - 600, 28});
  bar.EditRect().pivot = {0, 0.5f};
  ProgressBar(bar, 0);
  p.fillImage = bar.Find("Fill") ? bar.Find("Fill")->image() : nullptr;
  Node& text = Place(progress, "Text", {1, 0.5f}, {0, 0}, {160, 70});
  text.EditRect().pivot = {1, 0.5f};
  Label(text, "", kSmallSize, kMuted, TextAlign::Right);
  p.progressText = text.text();
  p.progressObject = &progress;
  Node& collectParent = Place(panel, "CollectGroup", {1, 1}, {-40, -36}, {300, 100});
  collectParent.EditRect().pivot = {1, 1};
  Node& collect = Fill(collectParent, "Collect");
  MakeButton(collect, "Collect");
  p.collectButton = collect.button();
  p.collectButtonParent = &collectParent;
  collectParent.SetActive(false);
  return p;
}

}  // namespace

void BuildRewardsScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  const float w = tablet ? 1240 : 980;
  Node& heading =
      Place(root, "DailyMissionsTitle", {0.5f, 0}, {0, tablet ? 260.0f : 300.0f}, {w, 90});
  heading.EditRect().pivot = {0.5f, 0};
  Label(heading, "Daily missions", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  heading.text()->bold = true;
  const float top = tablet ? 380.0f : 420.0f;
  DailyMissionPanel& one = BuildMissionPanel(root, ctx, 1, top, w);
  DailyMissionPanel& two = BuildMissionPanel(root, ctx, 2, top + 280, w);
  if (DailyMissionsManager* dm = DailyMissionsManager::instance) {
    dm->missionPanel = &one;
    dm->missionPanel2 = &two;
  }
}

}  // namespace ink
