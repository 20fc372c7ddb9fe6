// Not enough diamonds: the price, the balance, what could pay (the coin exchange), and back.

#include "ui/not_enough_diamonds.h"
#include "scene/screens/economy_look.h"
#include "scene/story_art.h"

namespace ink {

// Lays out the popup with both texts empty; the NotEnoughDiamonds behaviour on the root receives
// pointers to them and to the exchange button, and handles both taps.
void BuildNotEnoughDiamondsScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1100 : 940, h = 900;
  Node& body = economylook::Card(root, w, h, "Too few diamonds");
  auto& popup = root.AddBehaviour<NotEnoughDiamonds>(ctx.services);

  // The parts are stacked by fixed offsets from the top: the gem covers 180 to 290, the reason 310
  // to 430 and the ways to pay 450 to 650. Making one taller means moving those below it.
  Node& gem = Place(body, "Gem", {0.5f, 0}, {0, 235}, {110, 110});
  gem.EditRect().pivot = {0.5f, 0.5f};
  gem.AddImage().sprite = art::Diamond();
  gem.image()->preserveAspect = true;
  Node& why = Place(body, "Why", {0.5f, 0}, {0, 310}, {w - 140, 120});
  why.EditRect().pivot = {0.5f, 0};
  Label(why, "", kBodySize, kPaper, TextAlign::Center);
  popup.bodyText = why.text();
  Node& ways = Place(body, "Ways", {0.5f, 0}, {0, 450}, {w - 140, 200});
  ways.EditRect().pivot = {0.5f, 0};
  Label(ways, "", kSmallSize, kMuted, TextAlign::Center);
  ways.text()->lineSpacing = 1.15f;
  popup.waysText = ways.text();

  // Two buttons share the width with 60 at each side and 60 between them: 940 gives 380 each.
  const float bw = (w - 180) / 2;
  Node& back = Place(body, "Back", {0, 1}, {60, -60}, {bw, 120});
  back.EditRect().pivot = {0, 1};
  MakeButton(back, "Back", ButtonStyle::Secondary);
  back.button()->AddListener([&popup] { popup.Close(); });
  Node& exchange = Place(body, "Exchange", {1, 1}, {-60, -60}, {bw, 120});
  exchange.EditRect().pivot = {1, 1};
  MakeButton(exchange, "Exchange");
  exchange.button()->AddListener([&popup] { popup.Exchange(); });
  popup.exchangeButton = &exchange;
}

}  // namespace ink
