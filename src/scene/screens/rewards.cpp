// The rewards screen: the ladder of rewarded videos with the countdown to the next day, and
// the two daily missions of the day, each with its progress and collect button.

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/ads_manager.h"
#include "rewards/daily_mission_panel.h"
#include "rewards/daily_missions_manager.h"
#include "scene/screens/economy_look.h"
#include "scene/screens/scene_screen_kit.h"
#include "ui/fly_to.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Creates the panel's nodes and hands the behaviour pointers to the widgets it drives. The title,
// reward and progress texts start empty. The returned behaviour belongs to the panel node, so the
// reference is good for as long as that node lives.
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
  // The icon here is built from nodes, so the image slot stays null and the callback below
  // recolours the icon and swaps its letter instead. The callback holds a reference to the icon
  // node, which sits under the same panel. A currency that is neither coin nor diamond gets "T".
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
  // The progress row is w - 420 wide; a bar of w - 600 and a text of 160 leave 20 between them.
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
  // The group is what gets hidden, not the button inside it, so showing the group is enough to
  // bring the button back.
  collectParent.SetActive(false);
  return p;
}

// The ad ladder: six tiles in two rows of three, the next one to watch lit.
void BuildAdsGroup(Node& root, const ScreenContext& ctx, float top, float w) {
  using namespace style;
  // The height has to hold the tile rows laid out below: the second row starts at 150 + 274 = 424
  // and ends at 674.
  Node& group = Place(root, "AdsGroup", {0.5f, 0}, {0, top}, {w, 680});
  group.EditRect().pivot = {0.5f, 0};
  auto& ads = group.AddBehaviour<UIAdsGroup>(ctx.services);
  Node& title = Place(group, "Title", {0, 0}, {0, 0}, {w * 0.6f, 80});
  title.EditRect().pivot = {0, 0};
  Label(title, "", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  title.text()->bold = true;
  ads.text_ads_title = title.text();
  Node& timerBox = Place(group, "Timer", {1, 0}, {0, 6}, {w * 0.4f, 70});
  timerBox.EditRect().pivot = {1, 0};
  Panel(timerBox, kDusk, 35);
  Node& timer = Fill(timerBox, "Text", 8);
  Label(timer, "", kSmallSize, kPaper, TextAlign::Center, kFontMono);
  ads.text_ads_timer = timer.text();
  Node& note = Place(group, "Note", {0, 0}, {0, 84}, {w, 50});
  note.EditRect().pivot = {0, 0};
  Label(note, "New videos in", kSmallSize * 0.85f, kMuted, TextAlign::Left);
  Node& second = Place(note, "Timer", {0, 0.5f}, {230, 0}, {400, 50});
  second.EditRect().pivot = {0, 0.5f};
  Label(second, "", kSmallSize * 0.85f, kMuted, TextAlign::Left);
  // The countdown has two labels, the boxed one beside the title and this one after the note; the
  // behaviour receives both.
  ads.secondText_ads_timer = second.text();

  // The coins of a watched video fly from its tile's button to the top bar's coin counter.
  kit::EnsurePool(ctx);
  // One mover on the managers node is shared by the six tiles, so it does not sit under this
  // screen's root.
  auto& mover = ctx.refs.managers->AddBehaviour<moveSprite>(ctx.services.random);
  mover.timeAnimation = 0.9f;
  const float gap = 24, tw = (w - 2 * gap) / 3, th = 250;
  for (int i = 0; i < 6; ++i) {
    const float x = (i % 3) * (tw + gap), y = 150 + (i / 3) * (th + gap);
    // Node names count from 1 while the index given to Rewards_WatchAd counts from 0: "Ad5" is
    // index 4, in column 1 of the second row.
    Node& t = Place(group, "Ad" + std::to_string(i + 1), {0, 0}, {x, y}, {tw, th});
    t.EditRect().pivot = {0, 0};
    Panel(t, kDusk, 28);
    auto& tile = t.AddBehaviour<UIAdTile>();
    Node& icon = Place(t, "Currency", {0.5f, 0}, {0, 18}, {84, 84});
    icon.EditRect().pivot = {0.5f, 0};
    tile.image_reward_currency = &icon.AddImage();
    tile.image_reward_currency->preserveAspect = true;
    // Fully transparent at first, so the tile shows no currency picture until something raises the
    // alpha.
    tile.image_reward_currency->color.a = 0;
    Node& value = Place(t, "Value", {0.5f, 0}, {0, 106}, {tw - 20, 50});
    value.EditRect().pivot = {0.5f, 0};
    Label(value, "", kBodySize * 0.8f, kPaper, TextAlign::Center);
    value.text()->bold = true;
    tile.text_reward_value = value.text();
    Node& button = Place(t, "Button", {0.5f, 1}, {0, -16}, {tw - 40, 76});
    button.EditRect().pivot = {0.5f, 1};
    Panel(button, tile.inactiveButtonColor, 38);
    button.AddButton();
    Node& label = Fill(button, "Label");
    Label(label, "Watch", kSmallSize, kWhite, TextAlign::Center);
    label.text()->bold = true;
    tile.text_btn_label = label.text();
    tile.button = &button;
    // The sender gets its start point and mover here but no target, because the coin counter does
    // not exist yet. The reward callback below fills in the target.
    auto& send = button.AddBehaviour<sendToSprite>();
    send.from = &button;
    send.moveSprite = &mover;
    send.SetSpriteId(0);  // coins
    tile.sendSprite = &send;
    tile.SetActiveLook(false);
    button.button()->AddListener([i] {
      if (GameManager* gm = GameManager::Instance; gm && gm->userInterfaceManager)
        gm->userInterfaceManager->Rewards_WatchAd(i);
    });
    // Tiles are pushed in loop order, so a tile's position in this list equals the index its
    // button reports.
    ads.ads.push_back(&tile);
  }
  ads.showAmount = 0;
  if (UIManager* ui = ctx.refs.uiManager) {
    ui->menuAdsGroupHandler = &ads;
    ui->rewardAdTiles = &ads;
    // The top bar is built after this screen: its coin counter is looked up when first needed.
    ui->adRewardSendSprite = [&ads, screens = ctx.refs.screens](int tile) {
      // If the counter is not found, the targets stay null and the next reward looks again.
      // Targets already set are left alone.
      Node* coins = screens ? screens->Find("TopBar/Bar/Coins") : nullptr;
      for (UIAdTile* t : ads.ads)
        if (t && t->sendSprite && !t->sendSprite->to) t->sendSprite->to = coins;
      // Runs after the loop above so that the tile being rewarded has had its target filled in
      // first.
      ads.SendReward(tile);
    };
    // A picture that is already set is kept, which also saves painting a new one pixel by pixel.
    if (!ui->currency_coins_icon) ui->currency_coins_icon = kit::CoinSprite();
    if (!ui->currency_diamonds_icon) ui->currency_diamonds_icon = kit::DiamondSprite();
    if (!ui->currency_tickets_icon) ui->currency_tickets_icon = kit::TicketSprite();
  }
}

}  // namespace

// Places the ad group first, then the missions under it at fixed offsets.
void BuildRewardsScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  const float w = tablet ? 1240 : 980;
  BuildAdsGroup(root, ctx, tablet ? 220.0f : 210.0f, w);
  // Must stay below the ad group, which is 680 high: on a phone it ends at 210 + 680 = 890, on a
  // tablet at 900.
  const float missionsY = tablet ? 960.0f : 920.0f;
  Node& heading = Place(root, "DailyMissionsTitle", {0.5f, 0}, {0, missionsY}, {w, 90});
  heading.EditRect().pivot = {0.5f, 0};
  Label(heading, "Daily missions", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  heading.text()->bold = true;
  const float top = missionsY + 100;
  DailyMissionPanel& one = BuildMissionPanel(root, ctx, 1, top, w);
  // Panels are 250 high, so a step of 280 leaves 30 between them.
  DailyMissionPanel& two = BuildMissionPanel(root, ctx, 2, top + 280, w);
  // The manager keeps plain pointers to panels owned by this screen. If it does not exist at this
  // moment, the panels are built but not handed to it.
  if (DailyMissionsManager* dm = DailyMissionsManager::instance) {
    dm->missionPanel = &one;
    dm->missionPanel2 = &two;
  }
}

}  // namespace ink
