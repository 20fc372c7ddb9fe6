// The love interest's gender: two cards, him or her; the chosen one stands out and the
// continue button appears.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_minor_screens.h"

namespace ink {

// The two cards and the continue button only report to UIStoryLoveCreator, which holds the choice.
// It is created first so that the listeners can refer to it, and gets its node pointers last, when
// the cards exist.
void BuildGenderScreen(const ScreenContext& ctx) {
  using namespace style;
  // Everything below hangs on the node that ReadingLayer returns, which need not be the root made
  // for the screen.
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  auto& picker = root.AddBehaviour<UIStoryLoveCreator>(ctx.services);
  picker.uiManager = ctx.refs.uiManager;
  // The reader keeps a single picker, so the screen built last is the one it talks to.
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistorylovecreator = &picker;
  const bool tablet = ctx.layout.tablet;

  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{10, 12, 28, 200});
  Node& title = Place(root, "Title", {0.5f, 0.2f}, {0, 0}, {ctx.layout.canvas.x - 100, 100});
  Label(title, "Who catches your eye?", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& sub = Place(root, "Subtitle", {0.5f, 0.2f}, {0, 110}, {ctx.layout.canvas.x - 160, 70});
  Label(sub, "Your love interest in this story will be\xE2\x80\xA6", kBodySize * 0.85f, kMuted,
        TextAlign::Center);

  const float cardW = tablet ? 520 : 420, cardH = cardW * 1.25f;
  // Builds one card and returns it with a button but no listener, since the two cards report
  // different values. The child names "Icon" and "Label" are looked up again at the end and must
  // stay in step with those calls.
  auto option = [&](const char* name, float x, Sprite symbol, const char* label) -> Node& {
    Node& card = Place(root, name, {0.5f, 0.48f}, {x, 0}, {cardW, cardH});
    card.EditRect().pivot = {0.5f, 0.5f};
    Panel(card, kWhite, 40);
    Node& icon = Place(card, "Icon", {0.5f, 0}, {0, 60}, {cardW * 0.55f, cardW * 0.55f});
    icon.AddImage().sprite = std::move(symbol);
    icon.image()->color = kWhite;
    Node& text = Place(card, "Label", {0.5f, 1}, {0, -50}, {cardW - 40, 90});
    Label(text, label, kHeadingSize, kInk, TextAlign::Center, kFontDisplay);
    text.text()->bold = true;
    card.AddButton();
    return card;
  };
  // Half a card plus half the gap. On a phone this is 210 + 24 = 234, so the cards stand 48 apart;
  // on a tablet it is 260 + 40 = 300 and the gap is 80.
  const float off = cardW * 0.5f + (tablet ? 40 : 24);
  Node& male = option("Male", -off, art::MaleSymbol(), "Him");
  Node& female = option("Female", off, art::FemaleSymbol(), "Her");
  // True stands for him and false for her.
  male.button()->AddListener([&picker] { picker.SetChosenGender(true); });
  female.button()->AddListener([&picker] { picker.SetChosenGender(false); });

  Node& apply = Place(root, "Apply", {0.5f, 1}, {0, tablet ? -260.0f : -240.0f}, {520, 120});
  MakeButton(apply, "Continue");
  apply.button()->AddListener([&picker] { picker.ConfirmChoice(); });
  // Hidden from the start, so the player cannot confirm before choosing. The picker gets the node
  // below to bring it back.
  apply.SetActive(false);

  picker.maleOption = &male;
  picker.femaleOption = &female;
  picker.maleIcon = male.Find("Icon");
  picker.femaleIcon = female.Find("Icon");
  picker.maleText = male.Find("Label")->text();
  picker.femaleText = female.Find("Label")->text();
  picker.applyButton = &apply;
}

}  // namespace ink
