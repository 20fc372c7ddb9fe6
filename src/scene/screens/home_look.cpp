/*
 * Builds node trees for several screens and hands back the nodes or the behaviour that the caller
 * still has to work with. The builders add no click listeners of their own. Sizes are picked once
 * from the layout, so a tree built for a phone does not adapt to a tablet later. Positions count
 * from the top left with y growing downward, which is why offsets from a bottom anchor are
 * negative. The two description lists stand apart as constant text.
 */
#include "scene/screens/home_look.h"

#include "scene/screens/economy_look.h"
#include "ui/ui_load_problem.h"

namespace ink::homelook {

using namespace style;

// The books' own episode summaries, as their authors wrote them for the book files.
const std::vector<std::string>& VelmoraDescriptions() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. Neighbouring literals join into one string and only the commas part the chapters: a
  // lost comma would merge two entries and move every later chapter down by one index.
  static const std::vector<std::string> list = {
      "The night ferry brings #VLMPlayer_name# to Velmora, a city of lamps on a black lake, to "
      "take up a drowned aunt's post. On the first night, a lamp that has burned for three "
      "hundred years goes out.",
      "Fog rolls off the lake and takes people's memories with it. A letter in the lamp-house "
      "says Aunt Marisol did not drown, and the Guild wants the letter back.",
      "Countess Isolde Varga's masquerade: every lamplighter in Velmora wears a mask, and one of "
      "them is lying about the night Marisol vanished.",
      "Under the lake lies the Drowned Quarter, where the first lamps were lit. To find the "
      "truth, #VLMPlayer_name# must go down into the dark.",
      "Lightfall. The last lamp, the last lie, and a choice that decides whether Velmora "
      "remembers who it is.",
      "Coming soon: the lamps of Velmora burn on. New episodes are being written.",
  };
  return list;
}

const std::vector<std::string>& ZenquilDescriptions() {
  static const std::vector<std::string> list = {
      "Wren Asaki docks at Zenquil Ring to judge the Ninth Leaf auction, and the tea is already "
      "gone.",
      "A vault that was never opened, a thief who left a fingerprint of frost, and a pilot who "
      "lies beautifully.",
      "Down in the hydroponic undercity, the Ninth Leaf's grower left a trail only a taster "
      "could follow.",
      "The gala of the Ring: one night, one switch, one chance to steal the tea back before it "
      "leaves orbit.",
      "The station's mind remembers everything. Tonight it has to choose whom to believe.",
      "Coming soon: the next steep of Zenquil.",
  };
  return list;
}

// The panel and title are added before the picture so that the picture lies over them. The
// returned image starts with alpha 0, so a cover stays invisible until its alpha is raised as
// well.
Image& Cover(Node& node, std::string_view title, Color tint) {
  Panel(node, tint, 28);
  node.AddMask();
  Node& name = Fill(node, "Title", 24);
  Label(name, title, kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  name.text()->bold = true;
  Node& picture = Fill(node, "Picture");
  Image& image = picture.AddImage();
  // Clear until a cover arrives with the catalogue.
  image.color = Color{255, 255, 255, 0};
  image.preserveAspect = true;  // letterboxed on the painted panel, never stretched
  image.cornerRadius = 28;
  picture.SetActive(true);
  return image;
}

// Anchor and pivot are both the top left corner, so the offset is where the heading's own corner
// goes: {60, 200} means 60 right and 200 down from the parent's corner.
Node& Heading(Node& parent, std::string name, std::string_view text, Vec2 offset, float width) {
  Node& h = Place(parent, std::move(name), {0, 0}, offset, {width, 70});
  h.EditRect().pivot = {0, 0};
  Label(h, text, kBodySize, kGold, TextAlign::Left, kFontDisplay);
  h.text()->bold = true;
  return h;
}

// The accept node comes first in the pair although Decline is built first. Both have the same
// type, so a swapped pair would compile and turn the answers around.
std::pair<Node*, Node*> QuestionCard(Node& root, const LayoutMetrics& layout,
                                     std::string_view title, std::string_view body,
                                     std::string_view yes, std::string_view no) {
  const float w = layout.tablet ? 1100 : 940, h = layout.tablet ? 760 : 800;
  Node& card = economylook::Card(root, w, h, title);
  // The body runs from 180 to h - 200 and the buttons start at h - 180, which leaves a gap of 20.
  // On a tablet that is 180 to 560, then buttons from 580.
  Node& text = Place(card, "Body", {0.5f, 0}, {0, 180}, {w - 140, h - 380});
  text.EditRect().pivot = {0.5f, 0};
  Label(text, body, kBodySize * 0.9f, kPaper, TextAlign::Top);
  text.text()->lineSpacing = 1.15f;
  // Takes off 60 at each side and 60 between the buttons: 460 each on a tablet, 380 on a phone.
  const float bw = (w - 180) / 2;
  Node& decline = Place(card, "Decline", {0, 1}, {60, -60}, {bw, 120});
  decline.EditRect().pivot = {0, 1};
  MakeButton(decline, no, ButtonStyle::Secondary);
  Node& accept = Place(card, "Accept", {1, 1}, {-60, -60}, {bw, 120});
  accept.EditRect().pivot = {1, 1};
  MakeButton(accept, yes);
  return {&accept, &decline};
}

// The behaviour sits on the root because the panel is switched off at the end. homeButton and
// cancelButton are assigned only when asked for.
UILoadProblem& LoadProblem(Node& root, const LayoutMetrics& layout, bool withHome, bool withCancel,
                           float cancelOffset) {
  auto& problem = root.AddBehaviour<UILoadProblem>();
  Node& panel = Fill(root, "Problem");
  Panel(panel, kShade);
  panel.AddInputBlocker();
  const float w = layout.tablet ? 1100 : 940, h = 560;
  Node& card = Place(panel, "Card", {0.5f, 0.5f}, {0, 0}, {w, h});
  card.EditRect().pivot = {0.5f, 0.5f};
  Panel(card, kGold, 48);
  // Inset by 5 over the gold card, so that a thin gold rim stays visible around it.
  Node& body = Fill(card, "Body", 5);
  Panel(body, kNight, 44);
  Node& message = Place(card, "Message", {0.5f, 0}, {0, 70}, {w - 140, h - 300});
  message.EditRect().pivot = {0.5f, 0};
  Label(message, "", kBodySize, kPaper, TextAlign::Top);
  message.text()->lineSpacing = 1.15f;
  message.text()->wrap = true;
  // With Home, two buttons share the row as on the question card; alone, Retry is centred and
  // wider, 700 on a tablet or 540 on a phone.
  const float bw = withHome ? (w - 180) / 2 : w - 400;
  Node& retry =
      Place(card, "Retry", {withHome ? 1.0f : 0.5f, 1}, {withHome ? -60.0f : 0, -60}, {bw, 120});
  retry.EditRect().pivot = {withHome ? 1.0f : 0.5f, 1};
  MakeButton(retry, "Retry");
  problem.panel = &panel;
  problem.message = message.text();
  problem.retryButton = &retry;
  if (withHome) {
    Node& home = Place(card, "Home", {0, 1}, {60, -60}, {bw, 120});
    home.EditRect().pivot = {0, 1};
    MakeButton(home, "Home", ButtonStyle::Secondary);
    problem.homeButton = &home;
  }
  if (withCancel) {
    // A child of the root, not of the panel, so it can be shown while the panel is hidden.
    Node& cancel = Place(root, "Cancel", {0.5f, 1}, {0, cancelOffset}, {420, 110});
    cancel.EditRect().pivot = {0.5f, 1};
    MakeButton(cancel, "Cancel", ButtonStyle::Secondary);
    cancel.SetActive(false);
    problem.cancelButton = &cancel;
  }
  panel.SetActive(false);
  return problem;
}

}  // namespace ink::homelook
