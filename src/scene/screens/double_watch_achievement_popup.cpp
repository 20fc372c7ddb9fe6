// The coin reward of an achievement: collect it, or watch a video to double it first.

#include "rewards/achievement_category_popup.h"
#include "scene/screens/economy_look.h"
#include "story_screens/ui_notification.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildDoubleWatchAchievementPopupScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.tabletVariant;
  const float w = tablet ? 1000 : 900, h = tablet ? 1100 : 1040;
  Node& body = economylook::Card(root, w, h, "Achievement!");
  auto& popup = root.AddBehaviour<DoubleRewardAchievementPopup>();
  Node& name = Place(body, "AchievementName", {0.5f, 0}, {0, 160}, {w - 120, 90});
  name.EditRect().pivot = {0.5f, 0};
  Label(name, "", kBodySize, kPaper, TextAlign::Center);
  popup.titleText = name.text();
  Node& art = Place(body, "AchievementImage", {0.5f, 0}, {0, 280}, {260, 260});
  art.EditRect().pivot = {0.5f, 0};
  Panel(art, kDusk, 130);
  Node& artInner = Fill(art, "Image", 30);
  popup.achievementImage = &artInner.AddImage();
  popup.achievementImage->color = kGold;
  popup.achievementImage->cornerRadius = 100;

  Node& rewardRow = Place(body, "Reward", {0.5f, 0}, {0, 580}, {420, 110});
  rewardRow.EditRect().pivot = {0.5f, 0};
  Panel(rewardRow, kNightDeep, 55);
  economylook::CurrencyIcon(rewardRow, "CoinIcon", Currency::coin, {0, 0.5f}, {70, 0}, 80);
  Node& amount = Place(rewardRow, "Amount", {0.5f, 0.5f}, {40, 0}, {220, 90});
  amount.EditRect().pivot = {0.5f, 0.5f};
  Label(amount, "0", kHeadingSize, kGold, TextAlign::Center);
  amount.text()->bold = true;
  popup.amountText = amount.text();

  Node& watch = Place(body, "WatchAd", {0.5f, 1}, {0, -200}, {w - 220, 120});
  watch.EditRect().pivot = {0.5f, 1};
  MakeButton(watch, "Watch a video: x2");
  watch.button()->AddListener([&popup] { popup.WatchAdToDoubleReward(); });
  // The doubling video is the rewarded video of the ad ladder's first placement.
  if (UIManager* ui = ctx.refs.uiManager) popup.watchAd = [ui] { ui->Rewards_WatchAd(0); };
  popup.watchAdsButton = &watch;
  Node& collect = Place(body, "Collect", {0.5f, 1}, {0, -60}, {w - 220, 120});
  collect.EditRect().pivot = {0.5f, 1};
  MakeButton(collect, "Collect", ButtonStyle::Secondary);
  collect.button()->AddListener([&popup] { popup.CollectReward(); });
  popup.popupButton = collect.button();
  popup.animator = &root.AddAnimator();

  // The banner hands a coin reward here: fill this layout's popup and show the screen (once, from
  // whichever root is built last; both layouts are filled so the device's one is ready).
  if (UINotification* banner = UINotification::Instance) {
    auto previous = banner->fillDoubleRewardPopup;
    UIManager* ui = ctx.refs.uiManager;
    banner->fillDoubleRewardPopup = [previous, &popup, ui, tablet](const DoubleRewardRequest& r) {
      if (previous) previous(r);
      popup.SetPopup(r.title, r.rewardAmount, r.rewardIcon, r.achievement.AchievementReward,
                     r.achievement);
      if (ui && (tablet == ui->isDeviceTablet || !previous))
        ui->ShowScreen(Screens::DoubleWatchAchievementPopup, 0);
    };
  }
}

}  // namespace ink
