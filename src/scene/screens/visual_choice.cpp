// The visual choice: up to three picture cards side by side; the tapped one lifts and takes a
// gold frame, and the confirm button below takes it.

#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_minor_screens.h"
#include "ui/custom_animation.h"

namespace ink {

// The layout and the three slots are made here, and UIStoryVC gets pointers to what it has to fill
// or animate. Three cards and two gaps take 3 * 310 + 2 * 24 = 978 on a phone and 1356 on a
// tablet, which the canvas must hold.
void BuildVisualChoiceScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryVC");
  auto& vc = holder.AddBehaviour<UIStoryVC>();
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryvc = &vc;
  const bool tablet = ctx.layout.tablet;
  const Vec2 canvas = ctx.layout.canvas;

  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{10, 12, 28, 170});
  Node& title =
      Place(root, "Title", {0.5f, 0}, {0, tablet ? 220.0f : 260.0f}, {canvas.x - 100, 100});
  Label(title, "Make your pick", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;

  const float cardW = tablet ? 420 : 310;
  const float cardH = cardW * 1.45f;
  const float gap = tablet ? 48 : 24;
  // The pictures are square: the card's height below the square is the caption's.
  const float inset = 16;
  // On a phone the card is 449.5 high and the picture 278 square, so 449.5 - 16 - 278 leaves 155.5
  // below it. The caption box is 26 less than that, 129.5, to keep clear of the picture and the
  // card's edge.
  const float pictureBottom = cardH - inset - (cardW - 2 * inset);
  const Vec2 captionBox{cardW - 28, pictureBottom - inset - 10};
  vc.captionBox = captionBox;
  vc.captionSize = kSmallSize;
  vc.captionMinSize = tablet ? 26 : 24;
  for (int i = 0; i < 3; ++i) {
    // The middle card is at 0 and the others one card and one gap away: -334 and 334 on a phone.
    const float x = (i - 1) * (cardW + gap);
    Node& card = Place(root, "Slot" + std::to_string(i + 1), {0.5f, 0.45f}, {x, 0}, {cardW, cardH});
    card.EditRect().pivot = {0.5f, 0.5f};
    // The negative inset makes the frame stand out 10 around the card. It comes before the body so
    // that the body covers its middle and just a gold rim shows.
    Node& frame = Fill(card, "Selected", -10);
    Panel(frame, kGold, 34);
    frame.AddAlphaGroup().alpha = 0;
    Node& body = Fill(card, "Card");
    Panel(body, kPaper, 28);
    Node& picture = Fill(card, "Picture");
    picture.Stretch(inset, inset, inset, pictureBottom);
    Panel(picture, Color{225, 216, 200, 255}, 20);
    picture.image()->preserveAspect = true;
    // White replaces the beige that Panel was given, so that the picture keeps its own colours.
    picture.image()->color = kWhite;
    Node& caption = Place(card, "Caption", {0.5f, 1}, {0, -10}, captionBox);
    Label(caption, "", kSmallSize, kInk, TextAlign::Center);
    caption.text()->bold = true;
    // `i` is copied into the listener and must stay the card's index in `vc.choices`, which this
    // loop fills in the same order.
    card.AddButton().AddListener([&vc, i] { vc.SelectChoice(i); });

    auto& anim = card.AddBehaviour<CustomAnimation>();
    anim.objects.push_back({&frame, {{ComponentType::alpha, AnimationCurve::Linear(0, 0, 1, 1)}}});
    // The curves start from the card's resting state, offset 0 and scale 1, and end 30 higher and
    // 5% larger. The frame is a child and moves along: its half width on a phone becomes 165 *
    // 1.05 = 173.25, just short of the neighbour's edge at 179.
    anim.objects.push_back(
        {&card,
         {{ComponentType::anchoredPositionY, AnimationCurve::EaseInOut(0, 0, 1, -30)},
          {ComponentType::scaleX, AnimationCurve::EaseInOut(0, 1, 1, 1.05f)},
          {ComponentType::scaleY, AnimationCurve::EaseInOut(0, 1, 1, 1.05f)}}});
    vc.choices.push_back({&anim, picture.image(), caption.text()});
  }

  Node& confirm = Place(root, "Confirm", {0.5f, 1}, {0, tablet ? -220.0f : -200.0f}, {560, 120});
  MakeButton(confirm, "Confirm");
  confirm.button()->AddListener([&vc] { vc.ConfirmChoice(); });
  vc.confirm = &confirm;
}

}  // namespace ink
