// The conversation screen: the line on a paper panel near the bottom with the speaker's plate
// on its edge (left for the player, right for everyone else), up to three option buttons with
// emotion and price badges, the countdown bar, and the in-game-challenge decorations.

#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "story/episode_reader.h"
#include "story_screens/story_keyboard.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/animation_helpers.h"
#include "ui/fly_to.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

using namespace style;

// Builds the conversation screen once per layout, phone or tablet, around a single shared
// controller. BuildConversationScreen finds or creates that UIStoryConversation, then BuildLayout
// makes the nodes and records pointers to them in the layout struct belonging to the variant. Taps
// run the other way: the button listeners call ConfirmChoice on the controller with an option
// index. The controller must therefore exist before a layout is built and must outlive its
// buttons. The movers for flying diamonds and emoji are created outside the screen's own nodes.
struct Sizes {
  float width, lineSize, dialogHeight, choiceHeight, choiceText, plateW, plateH, bottom;
};

// The braces fill Sizes by position, so a new or moved field has to change in both returns. The
// phone row, for instance, gives a width of 1000, a panel height of 330 and a plate height of 86.
Sizes SizesFor(bool tablet) {
  if (tablet) return {1260, 50, 340, 136, 44, 420, 92, 90};
  return {1000, 46, 330, 128, 40, 380, 86, 56};
}

// The speech mark: a small bubble with a tail. The thought mark: three rising puffs.
Node& SpeechMark(Node& parent, std::string name, Vec2 anchor, Vec2 offset, Color c) {
  Node& n = Place(parent, std::move(name), anchor, offset, {66, 50});
  Node& bubble = Place(n, "Bubble", {0.5f, 0.4f}, {0, 0}, {62, 40});
  bubble.EditRect().pivot = {0.5f, 0.5f};
  Panel(bubble, c, 18);
  Node& tail = Place(n, "Tail", {0.3f, 0.85f}, {0, 0}, {16, 16});
  tail.EditRect().pivot = {0.5f, 0.5f};
  // A 16 by 16 square turned by 45 degrees about its centre shows a corner below the bubble. It
  // shares the bubble's colour, so the two read as one shape.
  tail.EditRect().rotation = 45;
  Panel(tail, c);
  for (int k = 0; k < 3; ++k) {
    // The anchors come out at 0.25, 0.5 and 0.75 of the bubble's width, which is 15.5, 31 and 46.5
    // of its 62 units.
    Node& dot = Place(bubble, "Dot" + std::to_string(k), {0.25f + 0.25f * k, 0.5f}, {0, 0}, {8, 8});
    dot.EditRect().pivot = {0.5f, 0.5f};
    Panel(dot, kInk, 4);
  }
  return n;
}

Node& ThoughtMark(Node& parent, std::string name, Vec2 anchor, Vec2 offset, Color c) {
  Node& n = Place(parent, std::move(name), anchor, offset, {70, 56});
  const float sizes[3] = {14, 20, 30};
  const Vec2 at[3] = {{0.12f, 0.85f}, {0.38f, 0.6f}, {0.75f, 0.35f}};
  for (int k = 0; k < 3; ++k) {
    Node& puff = Place(n, "Puff" + std::to_string(k), at[k], {0, 0}, {sizes[k], sizes[k]});
    puff.EditRect().pivot = {0.5f, 0.5f};
    // A radius of half the side turns the square panel into a circle.
    Panel(puff, c, sizes[k] * 0.5f);
  }
  return n;
}

// Builds one option button and fills c with pointers to the parts that change from line to line.
// These point into the node tree, so c is usable only while the button exists. The texts and the
// emotion picture start without content and have to be set before the option is shown.
void BuildChoice(Node& parent, int index, const Sizes& s, UIChoiceElement& c) {
  Node& button = parent.AddChild("Choice" + std::to_string(index + 1));
  button.SetSize({s.width, s.choiceHeight});
  Panel(button, kPaper, s.choiceHeight * 0.5f);
  button.AddButton();

  Node& text = Fill(button, "Text");
  // The left inset of 130 clears the emotion badge, which ends at 24 + 92 = 116.
  text.Stretch(130, 8, 150, 8);
  Label(text, "", s.choiceText, kInk, TextAlign::Center);
  text.text()->bold = true;

  Node& emotion = Place(button, "Emotion", {0, 0.5f}, {24, 0}, {92, 92});
  emotion.EditRect().pivot = {0, 0.5f};
  Panel(emotion, kPaper, 46);
  Node& picture = Fill(emotion, "Picture", 4);
  picture.AddImage().preserveAspect = true;

  Node& price = Place(button, "Price", {1, 0.5f}, {-24, 0}, {140, 76});
  price.EditRect().pivot = {1, 0.5f};
  Panel(price, kPaper, 38);
  Node& gem = Place(price, "Gem", {0, 0.5f}, {6, 0}, {52, 52});
  gem.EditRect().pivot = {0, 0.5f};
  gem.AddImage().sprite = art::Diamond();
  Node& value = Fill(price, "Value");
  // The gem ends at 6 + 52 = 58, so the amount starts at 60 and is centred in the rest of the
  // badge.
  value.Stretch(60, 0, 8, 0);
  Label(value, "", s.choiceText, Color{30, 120, 150, 255}, TextAlign::Center);
  value.text()->bold = true;

  c.main_parent = &button;
  c.additional_parent = &price;
  c.emotion_parent = &emotion;
  c.content_txt = text.text();
  c.emotion_img = picture.image();
  c.price_txt = value.text();
}

// One emoji mover for both layouts, over the reading screens: a picture per emoji index.
moveEmoji& EmojiMover(const ScreenContext& ctx) {
  Node& holder = kit::Holder(ctx, "EmojiFlight");
  // The second layout to be built gets the mover made by the first, so the emoji pictures are not
  // created twice.
  if (moveEmoji* m = holder.GetBehaviour<moveEmoji>()) return *m;
  holder.AddDrawLayer().order = 60;
  auto& m = holder.AddBehaviour<moveEmoji>(ctx.services.random);
  m.timeAnimation = 0.6f;
  const auto& sprites = art::EmojiSprites();
  for (size_t k = 0; k < sprites.size(); ++k) {
    Node& icon = holder.AddChild("Emoji" + std::to_string(k));
    icon.SetSize({132, 132});
    icon.AddImage().sprite = sprites[k];
    icon.image()->preserveAspect = true;
    icon.SetActive(false);
    // The position in this list is the emoji index. It follows art::EmojiSprites(), the same
    // source that fills the controller's emojiSprites, so both must keep one order.
    m.emoji.push_back(&icon);
  }
  return m;
}

void BuildLayout(const ScreenContext& ctx, Node& root, UIStoryConversation& conv,
                 ConversationLayout& L) {
  const Sizes s = SizesFor(ctx.tabletVariant);

  // Taps anywhere continue a line without options.
  Node& overall = storylook::TapCatcher(root, "Continue");
  // This sends the same index 0 as the first option button, so ConfirmChoice cannot tell the two
  // apart by its argument.
  overall.button()->AddListener([&conv] { conv.ConfirmChoice(0); });

  // The shake moves everything the player reads.
  Node& content = Fill(root, "Content");
  // The tap catcher is a sibling of this node, not a child, so it stays in place while the content
  // shakes.
  ShakeGo& shake = content.AddBehaviour<ShakeGo>(ctx.services.random);
  shake._time = 0.45f;
  shake._distance = 16;

  Node& stack = Place(content, "Stack", {0.5f, 1}, {0, -s.bottom}, {s.width, 0});
  VerticalLayout& v = stack.AddVerticalLayout();
  v.spacing = 26;
  v.fitHeightToContent = true;

  // With the phone sizes this is 86 * 0.45 = 38.7, and the layout's spacing of 26 makes 64.7. That
  // covers the 47.3 by which the plates are shifted above the panel.
  Node& gap = stack.AddChild("PlateRoom");  // room for the plates above the panel
  gap.SetSize({s.width, s.plateH * 0.45f});

  Node& dialog = stack.AddChild("Dialog");
  dialog.SetSize({s.width, s.dialogHeight});
  // Three nested panels make the border: mint reaches 10 beyond the paper and dusk 5. Their order
  // matters, since the paper has to cover the middle of both. The corner radius grows with the
  // size so that the rims look even.
  Node& challengePanel = Fill(dialog, "ChallengeFrame", -10);
  Panel(challengePanel, kMint, 52);
  Node& frame = Fill(dialog, "Frame", -5);
  Panel(frame, kDusk, 48);
  Node& paper = Fill(dialog, "Paper");
  Panel(paper, kPaper, 44);
  // The countdown runs along the bottom edge of the paper.
  Node& timer = Place(dialog, "Timer", {0.5f, 1}, {0, -22}, {s.width - 120, 18});
  ProgressBar(timer, 1);
  timer.image()->color = Color{35, 32, 43, 40};
  // ProgressBar creates the "Fill" child, so the lookup has to follow that call.
  Node* timerFill = timer.Find("Fill");
  timerFill->image()->color = kRose;

  Node& line = Fill(dialog, "Line");
  // The top inset is 0.6 of the plate height against the 0.55 by which the plates are raised. On
  // the phone 38.7 of a plate hangs into the panel and the text starts at 51.6.
  line.Stretch(56, s.plateH * 0.6f, 56, 30);
  Label(line, "", s.lineSize, kInk, TextAlign::Left);
  line.text()->lineSpacing = 1.15f;

  Node& leftPlate =
      Place(dialog, "PlayerPlate", {0, 0}, {44, -s.plateH * 0.55f}, {s.plateW, s.plateH});
  storylook::Pill(leftPlate, kGold, "", kBodySize, kInk);
  Node& rightPlate =
      Place(dialog, "SpeakerPlate", {1, 0}, {-44, -s.plateH * 0.55f}, {s.plateW, s.plateH});
  storylook::Pill(rightPlate, kRose, "", kBodySize, kWhite);

  Node& speech = SpeechMark(leftPlate, "SpeechMark", {1, 0.5f}, {14, -28}, kPaper);
  Node& thought = ThoughtMark(leftPlate, "ThoughtMark", {1, 0.5f}, {10, -34}, kPaper);
  Node& speechNpc = SpeechMark(rightPlate, "SpeechMark", {0, 0.5f}, {-80, -28}, kPaper);
  Node& thoughtNpc = ThoughtMark(rightPlate, "ThoughtMark", {0, 0.5f}, {-80, -34}, kPaper);

  // The header is raised 92 more than the plates. Being 70 high, it leaves a gap of 22 above them.
  Node& header =
      Place(dialog, "ChallengeHeader", {0.5f, 0}, {0, -s.plateH * 0.55f - 92}, {560, 70});
  storylook::Pill(header, kMint, "\xE2\x98\x85  IN-GAME CHALLENGE  \xE2\x98\x85", kSmallSize,
                  kNightDeep);

  Node& choices = stack.AddChild("Choices");
  // The zero height is a starting value; the vertical layout fits it to the options inside.
  choices.SetSize({s.width, 0});
  VerticalLayout& cv = choices.AddVerticalLayout();
  cv.spacing = 22;
  cv.fitHeightToContent = true;
  Animator& anim = choices.AddAnimator();
  AnimatorClip enter;
  enter.duration = 0.3f;
  enter.alpha = {{0, 0}, {0.3f, 1}};
  anim.states["Enter"] = enter;
  // The default state has to match the key used for the clip above.
  anim.defaultState = "Enter";
  // What flies from a taken option: its diamonds to the top bar when it was paid for, its emoji
  // to the points button. The movers sit beside the screens, so the flight outlasts the screen.
  kit::EnsurePool(ctx);
  auto& diamonds = ctx.refs.managers->AddBehaviour<moveSprite>(ctx.services.random);
  diamonds.timeAnimation = 0.9f;
  diamonds.poolCount = 7;
  moveEmoji& emoji = EmojiMover(ctx);
  // Index i ties everything together: the button, its entry in L.choices, the value given to
  // ConfirmChoice and the slots for its two senders. The listener copies i but holds conv by
  // reference.
  for (int i = 0; i < 3; ++i) {
    const size_t k = static_cast<size_t>(i);
    BuildChoice(choices, i, s, L.choices[k]);
    Node& button = *L.choices[k].main_parent;
    button.button()->AddListener([&conv, i] { conv.ConfirmChoice(i); });
    auto& send = button.AddBehaviour<sendToSprite>();
    // The flight starts at the button itself. The destination is not set here.
    send.from = &button;
    send.moveSprite = &diamonds;
    send.SetSpriteId(1);  // diamonds
    send.SetPoolCount(7);
    (ctx.tabletVariant ? conv.choiceTabletDiamonds : conv.choicePhoneDiamonds)[k] = &send;
    auto& fly = button.AddBehaviour<sendToEmoji>();
    fly.from = &button;
    fly.moveEmoji = &emoji;
    (ctx.tabletVariant ? conv.choiceTabletEmoji : conv.choicePhoneEmoji)[k] = &fly;
  }

  L.dialogParent = &dialog;
  L.topRightHeaderImage = &rightPlate;
  L.topLeftHeaderImage = &leftPlate;
  // The name labels are made by Pill under the name "Label", and the result is used without a null
  // check, so that name must stay in step with Pill.
  L.topLeftHeaderText = leftPlate.Find("Label")->text();
  L.topRightHeaderText = rightPlate.Find("Label")->text();
  L.dialogIconAnimation = &speech;
  L.monologIconAnimation = &thought;
  L.dialogIconNPC = &speechNpc;
  L.monologIconNPC = &thoughtNpc;
  L.contextText = line.text();
  L.choicesParentObject = &choices;
  L.overallButtonReference = &overall;
  L.timerObjectReference = &timer;
  L.timerFillImage = timerFill->image();
  L.shakeComponent = &shake;
  L.challengeHeader = &header;
  L.challengePanel = &challengePanel;
  // The ordinary dusk frame is handed over beside the mint one, so the controller can swap the two
  // for a challenge.
  L.challengeToRemove = &frame;
  L.choicesButtonAnimator = &anim;

  // Parts that depend on the line start hidden. The player's plate is left active, while the other
  // speaker's plate and all four marks are switched off.
  timer.SetActive(false);
  header.SetActive(false);
  challengePanel.SetActive(false);
  for (Node* n : {&speech, &thought, &speechNpc, &thoughtNpc, &rightPlate}) n->SetActive(false);
}

}  // namespace

void BuildConversationScreen(const ScreenContext& ctx) {
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryConversation");
  auto* conv = holder.GetBehaviour<UIStoryConversation>();
  // Both variants share this node, so the setup below runs for the first build only. The later one
  // just fills its own layout struct.
  if (!conv) {
    conv = &holder.AddBehaviour<UIStoryConversation>(ctx.services);
    conv->uiManager = ctx.refs.uiManager;
    conv->emojiSprites = art::EmojiSprites();
    // The reader is linked during that first build alone, so it has to exist by then to receive
    // the controller.
    if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryconversation = conv;
    storylook::BehaviourNode(ctx, "StoryKeyboard").AddBehaviour<StoryKeyboard>().uiManager =
        ctx.refs.uiManager;
  }
  BuildLayout(ctx, root, *conv, ctx.tabletVariant ? conv->tablet : conv->phone);
}

}  // namespace ink
