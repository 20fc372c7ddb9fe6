// The achievements of one category: a titled card with a scrolling list, one element per
// achievement (completed ones plain, the others with their progress bar and reward).

#include "rewards/achievement_category_popup.h"
#include "core/game_manager.h"
#include "rewards/achievements_manager.h"
#include "scene/screens/economy_look.h"
#include "stats/ftue_manager.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Ticket is the fallback: a reward type other than Coin or Diamond, including one added later, is
// treated as tickets.
Currency PaidIn(AchievementRewardType t) {
  return t == AchievementRewardType::Coin      ? Currency::coin
         : t == AchievementRewardType::Diamond ? Currency::diamond
                                               : Currency::ticket;
}

// Makes one row with two states stacked on the same rectangle, Completed and Uncompleted, and
// gives the behaviour a pointer to each. The title hangs on the row itself, so it belongs to both
// states, while the progress bar and reward exist only in the uncompleted one.
AchievementElement* BuildElement(Node& parent, float width) {
  using namespace style;
  // The count is taken before the child is added, so the first row in an empty list is
  // Achievement0.
  Node& row = parent.AddChild("Achievement" + std::to_string(parent.ChildCount()));
  row.SetSize({width, 170});
  row.AddLayoutElement().preferredHeight = 170;
  auto& e = row.AddBehaviour<AchievementElement>();
  Image& bg = row.AddImage();
  bg.color = kDusk;
  bg.cornerRadius = 30;
  e.backgroundImage = &bg;

  Node& done = Fill(row, "Completed");
  Panel(done, Color{95, 191, 163, 60}, 30);
  Node& tick = Place(done, "Tick", {1, 0.5f}, {-70, 0}, {80, 80});
  tick.EditRect().pivot = {0.5f, 0.5f};
  Panel(tick, kMint, 40);
  Node& tickMark = Fill(tick, "Mark");
  Label(tickMark, "\xE2\x9C\x93", kBodySize, kInk, TextAlign::Center);
  e.completedParent = &done;

  Node& open = Fill(row, "Uncompleted");
  // The 320 held back is room for the reward. In a row 880 wide the bar runs from 40 to 600, and
  // the reward text starts at 720.
  Node& bar = Place(open, "Progress", {0, 1}, {40, -30}, {width - 320, 26});
  bar.EditRect().pivot = {0, 1};
  ProgressBar(bar, 0);
  e.progressFill = bar.Find("Fill") ? bar.Find("Fill")->image() : nullptr;
  e.uncompletedParent = &open;

  Node& title = Place(row, "Title", {0, 0}, {40, 26}, {width - 320, 80});
  title.EditRect().pivot = {0, 0};
  Label(title, "", kBodySize, kPaper, TextAlign::Left);
  e.titleText = title.text();
  Node& reward = Place(open, "RewardText", {1, 0.5f}, {-40, 0}, {120, 70});
  reward.EditRect().pivot = {1, 0.5f};
  Label(reward, "", kBodySize, kGold, TextAlign::Right);
  e.rewardText = reward.text();
  e.rewardTextNode = &reward;
  Node& icon =
      economylook::CurrencyIcon(open, "RewardIcon", Currency::coin, {1, 0.5f}, {-200, 0}, 64);
  e.rewardIcon = &icon;
  // Capturing the reference binds to the icon node, not to a local variable, so the callback stays
  // valid after this function returns, for as long as the row lives.
  e.showRewardType = [&icon](AchievementRewardType t) {
    const Currency c = PaidIn(t);
    if (icon.image()) icon.image()->color = economylook::CurrencyColor(c);
    if (Node* letter = icon.Find("Letter"); letter && letter->text())
      letter->text()->text = c == Currency::coin      ? "C"
                             : c == Currency::diamond ? "\xE2\x97\x86"
                                                      : "T";
  };
  return &e;
}

}  // namespace

void BuildAchievementCategoryPopupScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1200 : 960, h = tablet ? 1600 : 1500;
  Node& body = economylook::Card(root, w, h, "Achievements");
  auto& popup = root.AddBehaviour<AchievementCategoryPopup>();
  // Relies on Card creating a child named Title with a text; the result is used without a check.
  popup.titleText = body.Find("Title")->text();

  // Starts 170 down to clear the card's title and ends 50 above the card's bottom edge: at h =
  // 1500 the view is 1280 high and stops at 1450.
  Node& view = Place(body, "List", {0.5f, 0}, {0, 170}, {w - 80, h - 220});
  view.EditRect().pivot = {0.5f, 0};
  view.AddMask().showGraphic = false;
  // The height of 10 is only a start value; fitHeightToContent below resizes the node to its rows,
  // which gives the scroll view its range.
  Node& content = Place(view, "Content", {0.5f, 0}, {0, 0}, {w - 80, 10});
  content.EditRect().pivot = {0.5f, 0};
  VerticalLayout& layout = content.AddVerticalLayout();
  layout.spacing = 20;
  layout.fitHeightToContent = true;
  ScrollRect& scroll = view.AddScrollRect();
  scroll.content = &content;
  popup.listParent = &content;
  popup.scrollView = &view;

  Node& close = Place(body, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  UIManager* ui = ctx.refs.uiManager;
  close.button()->AddListener([ui] {
    if (ui) ui->HideScreen(Screens::AchievementCategoryPopup, 0);
  });

  // The popup builds no rows itself: it hands the manager a factory that does so on demand. The
  // width is captured by value because the factory outlives this function.
  if (AchievementsManager* am = AchievementsManager::Instance) {
    am->categoryPopup = &popup;
    const float elementWidth = w - 80;
    am->achievementElementTemplate = [elementWidth](Node& parent) {
      return BuildElement(parent, elementWidth);
    };
  }
  if (FTUEManager* ftue = FTUEManager::Instance) ftue->categoryParent = &content;
}

}  // namespace ink
