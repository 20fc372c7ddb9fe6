#include "core/game_manager.h"
#include "engine/log.h"
#include "rewards/achievements_manager.h"
#include "rewards/daily_rewards_manager.h"
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_notification.h"
#include "ui/fly_to.h"

namespace ink {

using namespace style;

// The banner that slides down from the top with a message and its reward, the creator's pop
// message, and the coin flight to the counter. The fly-to pool is made here too: the banner is
// the first of its users to be built.
void BuildNotificationScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  kit::EnsurePool(ctx);
  Node& holder = kit::Holder(ctx, "UINotification");
  UINotification* found = holder.GetBehaviour<UINotification>();
  UINotification& n = found ? *found : holder.AddBehaviour<UINotification>(ctx.services);
  const Vec2 canvas = ctx.layout.canvas;

  Node& banner = Place(root, "Banner", {0.5f, 0}, {0, 60}, {canvas.x - 80, 230});
  banner.AddAlphaGroup();
  Animator& a = banner.AddAnimator();
  AnimatorClip hidden;
  hidden.duration = 0.1f;
  hidden.offset = {{0, {0, -420}}};
  hidden.alpha = {{0, 0}};
  AnimatorClip show;
  show.duration = static_cast<float>(UINotification::kBannerSeconds);
  show.offset = {{0, {0, -420}}, {0.35f, {0, 0}}, {3.1f, {0, 0}}, {3.5f, {0, -420}}};
  show.alpha = {{0, 0}, {0.2f, 1}, {3.2f, 1}, {3.5f, 0}};
  show.next = "Hidden";
  a.states["Hidden"] = hidden;
  a.states["Show"] = show;
  a.defaultState = "Hidden";
  kit::OnTrigger(a, "Show", "CoinNotification");
  n.notificationAnimator = &a;
  Node& shadow = Fill(banner, "Shadow");
  shadow.Stretch(-6, -2, -6, -14);
  Panel(shadow, Color{0, 0, 0, 90}, 60);
  Node& body = Fill(banner, "Body");
  Panel(body, kPaper, 56);
  Node& accent = Place(body, "Accent", {0, 0.5f}, {0, 0}, {18, 150});
  Panel(accent, kGold, 9);

  Node& reward = Place(body, "Reward", {0, 0.5f}, {40, 0}, {190, 190});
  reward.EditRect().pivot = {0, 0.5f};
  n.rewardParent = &reward;
  Node& disc = kit::Circle(reward, "Disc", {0.5f, 0.36f}, 130, Color{36, 40, 78, 255});
  Node& icon = kit::At(disc, "Icon", {0.5f, 0.5f}, {92, 92});
  icon.AddImage().preserveAspect = true;
  n.notificationRewardIcon = &icon;
  Node& value = kit::At(reward, "Value", {0.5f, 0.92f}, {190, 50});
  Label(value, "", kSmallSize, Color{176, 120, 30, 255}, TextAlign::Center);
  value.text()->bold = true;
  n.notificationRewardValue = &value;

  Node& title = Place(body, "Title", {0, 0}, {260, 36}, {canvas.x - 420, 76});
  Label(title, "", kBodySize, kInk, TextAlign::Left, kFontDisplay);
  title.text()->bold = true;
  n.notificationTitle = &title;
  Node& desc = Place(body, "Description", {0, 0}, {260, 114}, {canvas.x - 420, 90});
  Label(desc, "", kSmallSize, Color{90, 84, 100, 255}, TextAlign::TopLeft);
  n.notificationDescription = &desc;

  n.informationIcon = kit::InfoSprite();
  // A diamond or ticket achievement is paid on the daily reward popup.
  n.setAchievementReward = [](int amount, const std::string& name) {
    if (DailyRewardsManager* daily = DailyRewardsManager::Instance)
      daily->SetAchievementReward(amount, name);
    else
      LogError("Notification: no daily reward popup to pay the achievement");
  };
  // Every achievement earned is announced by the banner.
  if (auto* am = ctx.refs.managers->GetBehaviour<AchievementsManager>(); am && !am->announce) {
    am->announce = [&n](const Achievement& a) {
      n.PushNotification(a.AchievementName, "", a.AchievementReward, a.RewardAmount,
                         n.GetRewardCurrencyIcon(a.AchievementReward), a, true);
    };
  }
  // The currency pictures every reward shows, unless the design gave its own.
  if (GameManager* gm = ctx.refs.gameManager) {
    if (!gm->coinSprite) gm->coinSprite = kit::CoinSprite();
    if (!gm->diamondSprite) gm->diamondSprite = kit::DiamondSprite();
    if (!gm->ticketsSprite) gm->ticketsSprite = kit::TicketSprite();
  }

  // Where the coins land: the coin counter of the top bar.
  Node& target = Place(root, "CoinTarget", {1, 0}, {-150, 70}, {90, 90});
  auto& mover = banner.AddBehaviour<moveSprite>(ctx.services.random);
  mover.from = &disc;
  mover.to = &target;
  mover.idPool = 0;
  mover.poolCount = 8;
  mover.toHeader = true;
  mover.timeAnimation = 0.9f;
  n.moveSpriteComponent = &mover;

  Node& pop = kit::At(root, "PopMessage", {0.5f, 0.2f}, {640, 120});
  pop.AddAlphaGroup();
  Panel(pop, Color{232, 180, 84, 150}, 60);
  Node& popFace = Fill(pop, "Face", 4);
  Panel(popFace, Color{17, 20, 42, 245}, 56);
  Node& popText = Fill(pop, "Content");
  Label(popText, "", kBodySize, kGold, TextAlign::Center);
  popText.text()->bold = true;
  Animator& pa = pop.AddAnimator();
  kit::PopInState(pa, "Outfit_Chosenn", 0.4f);
  pop.SetActive(false);
  n.popMessage = &pop;
  n.popContent = &popText;
}

}  // namespace ink
