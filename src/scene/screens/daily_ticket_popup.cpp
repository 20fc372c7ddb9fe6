// The reward popup: the daily free ticket, a calendar row or an achievement's diamonds, with its
// icon, amount and collect button. It carries the reward manager that pays what it offers.

#include "core/game_manager.h"
#include "rewards/daily_rewards_manager.h"
#include "scene/screens/economy_look.h"
#include "scene/screens/scene_screen_kit.h"
#include "ui/fly_to.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildDailyTicketPopupScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 900 : 860, h = tablet ? 900 : 880;
  Node& body = economylook::Card(root, w, h, "Daily Ticket");
  Node* title = body.Find("Title");

  auto& rewards = ctx.refs.managers->AddBehaviour<DailyRewardsManager>(ctx.services);
  if (title) rewards.rewardTitle = title->text();

  // The icon on a soft glow, popping when the reward is collected.
  Node& glow = Place(body, "Glow", {0.5f, 0.45f}, {0, 0}, {360, 360});
  glow.EditRect().pivot = {0.5f, 0.5f};
  Panel(glow, Color{232, 180, 84, 60}, 180);
  Node& icon = Place(glow, "Icon", {0.5f, 0.5f}, {0, 0}, {220, 220});
  icon.EditRect().pivot = {0.5f, 0.5f};
  Image& iconImage = icon.AddImage();
  iconImage.sprite = kit::TicketSprite(256);
  iconImage.preserveAspect = true;
  rewards.rewardIcon = &iconImage;
  glow.AddAlphaGroup();
  Animator& anim = glow.AddAnimator();
  // Idle gives the icon back its look (a collect leaves it shrunk or grown, and faded).
  AnimatorClip idle;
  idle.duration = 0.01f;
  idle.alpha = {{0, 1}};
  idle.scale = {{0, {1, 1}}};
  anim.states["Idle"] = idle;
  AnimatorClip collect;
  collect.duration = 0.6f;
  collect.scale = {{0, {1, 1}}, {0.25f, {1.25f, 1.25f}}, {0.6f, {0.2f, 0.2f}}};
  collect.alpha = {{0, 1}, {0.45f, 1}, {0.6f, 0}};
  anim.states["Daily_Ticket_Coin_Collect"] = collect;
  // No offset track: the animator takes a new rest position on every activation, so a clip
  // that moved the icon would leave it moved the next time the popup opens.
  AnimatorClip ticket = collect;
  ticket.scale = {{0, {1, 1}}, {0.3f, {1.35f, 1.35f}}, {0.6f, {1.6f, 1.6f}}};
  anim.states["Ticket"] = ticket;
  anim.defaultState = "Idle";
  kit::OnTrigger(anim, "Ticket", "Ticket");
  rewards.dailyTicketAnimator = &anim;
  if (UIManager* ui = ctx.refs.uiManager) {
    ui->dailyTicketAnimator = &anim;
    ui->tryToGiveDailyReward = [&rewards] { rewards.TryToGiveDailyReward(); };
    // The free ticket is taken only for the ticket offer itself.
    ui->dailyRewardIsTicket = [&rewards] {
      return rewards.currency != Currency::diamond && !rewards.isSevenDaysRewardPopup;
    };
    ui->getDailyReward = [&rewards] { rewards.GetReward(); };
  }

  // Coins and diamonds fly from the icon to the top bar's counters.
  kit::EnsurePool(ctx);
  Node& target = Place(root, "CounterTarget", {1, 0}, {-150, 70}, {90, 90});
  auto& mover = ctx.refs.managers->AddBehaviour<moveSprite>(ctx.services.random);
  mover.timeAnimation = 0.9f;
  auto& send = ctx.refs.managers->AddBehaviour<sendToSprite>();
  send.from = &icon;
  send.to = &target;
  send.moveSprite = &mover;
  rewards.sendToSpriteComponent = &send;

  Node& amount = Place(body, "Amount", {0.5f, 0.45f}, {0, 230}, {w - 200, 90});
  amount.EditRect().pivot = {0.5f, 0.5f};
  Label(amount, "+1", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  amount.text()->bold = true;
  rewards.rewardAmountText = amount.text();

  Node& collectButton = Place(body, "Collect", {0.5f, 1}, {0, -60}, {w - 240, 120});
  collectButton.EditRect().pivot = {0.5f, 1};
  MakeButton(collectButton, "Collect");
  collectButton.button()->AddListener([] {
    if (GameManager* gm = GameManager::Instance; gm && gm->userInterfaceManager)
      gm->userInterfaceManager->DailyTicket();
  });
}

}  // namespace ink
