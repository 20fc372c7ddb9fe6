// The premium upsell: a card that rises over the options with the sale copy; one button goes
// back to the options (to pick the premium one), the other keeps the free answer.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_minor_screens.h"
#include "ui/custom_animation.h"

namespace ink {

// The behaviour lives on a separate holder node, while the card and its buttons hang under the
// screen root. The two are tied together by the button listeners and by the animation and text
// pointers set at the end.
void BuildSaleCopyScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  Node& holder = storylook::BehaviourNode(ctx, "UIStorySaleCopy");
  auto& sale = holder.AddBehaviour<UIStorySaleCopy>();
  sale.uiManager = ctx.refs.uiManager;
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistorysalecopy = &sale;
  const bool tablet = ctx.layout.tablet;

  Node& shade = Shade(root);
  // The shade and the card each get an alpha group because the animation below fades them
  // separately, the card with its rim, gem and buttons as one.
  shade.AddAlphaGroup();
  const float w = tablet ? 1080 : 940, h = tablet ? 980 : 920;
  Node& card = Place(root, "Card", {0.5f, 0.5f}, {0, 0}, {w, h});
  card.EditRect().pivot = {0.5f, 0.5f};
  card.AddAlphaGroup();
  Node& rim = Fill(card, "Rim");
  Panel(rim, kGold, 56);
  // The inset of 6 leaves a gold border of that width, and the corner radius drops by the same 6
  // to keep the border even round the corners.
  Node& body = Fill(card, "Body", 6);
  Panel(body, kNight, 50);

  Node& gem = Place(card, "Gem", {0.5f, 0}, {0, -70}, {170, 170});
  gem.EditRect().pivot = {0.5f, 0};
  // A radius of 85 on a 170 square gives a circle; 70 of it stands above the card's top edge.
  Panel(gem, kNight, 85);
  Node& gemIcon = Fill(gem, "Icon", 26);
  gemIcon.AddImage().sprite = art::Diamond();
  Node& title = Place(card, "Title", {0.5f, 0}, {0, 130}, {w - 120, 90});
  Label(title, "A premium moment", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& text = Place(card, "Content", {0.5f, 0}, {0, 250}, {w - 140, h - 560});
  Label(text, "", kBodySize, kPaper, TextAlign::Center);
  text.text()->lineSpacing = 1.15f;

  Node& back = Place(card, "SeePremium", {0.5f, 1}, {0, -190}, {w - 180, 120});
  MakeButton(back, "See the premium choice");
  Node& keep = Place(card, "KeepFree", {0.5f, 1}, {0, -50}, {w - 180, 110});
  MakeButton(keep, "Continue for free", ButtonStyle::Quiet);
  Node& close = Place(card, "Close", {1, 0}, {-24, 24}, {84, 84});
  MakeButton(close, "\xC3\x97", ButtonStyle::Secondary);
  // Back and close both end in CloseWindow; only the free button confirms the choice. The
  // listeners hold a reference, so the holder must outlive these buttons.
  back.button()->AddListener([&sale] { sale.CloseWindow(); });
  close.button()->AddListener([&sale] { sale.CloseWindow(); });
  keep.button()->AddListener([&sale] { sale.ConfirmChoice(); });

  // The panel rises into place and fades in as the value goes from 0 to 1.
  auto& anim = card.AddBehaviour<CustomAnimation>();
  anim.objects.push_back(
      {&card,
       {{ComponentType::anchoredPositionY, AnimationCurve::EaseInOut(0, 260, 1, 0)},
        {ComponentType::alpha, AnimationCurve::Linear(0, 0, 0.6f, 1)}}});
  anim.objects.push_back({&shade, {{ComponentType::alpha, AnimationCurve::Linear(0, 0, 0.5f, 1)}}});
  sale.anim = &anim;
  sale.content = text.text();
}

}  // namespace ink
