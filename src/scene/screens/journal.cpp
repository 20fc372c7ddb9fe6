// The journal: a ruled notebook page on which the entry writes itself; a tap continues through
// the narration screen, as every line does.

#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_minor_screens.h"

namespace ink {

// Builds the page with an empty entry and hands that text to the journal behaviour, which sits on
// the screen's root.
void BuildJournalScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  auto& journal = root.AddBehaviour<UIStoryJournal>();
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryjournal = &journal;
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1180 : 940, h = tablet ? 1500 : 1380;

  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{10, 12, 28, 170});
  Node& tap = storylook::TapCatcher(root, "Continue");
  // The narration screen is looked up at each tap rather than captured, so the two screens can be
  // built in either order. Without one, the tap does nothing.
  tap.button()->AddListener([] {
    if (UIStoryNarration::Instance) UIStoryNarration::Instance->ConfirmChoice();
  });

  Node& page = Place(root, "Page", {0.5f, 0.47f}, {0, 0}, {w, h});
  // The pivot moves to the centre so that the slight tilt turns the page about its middle. Rules,
  // margin and text are children of the page and tilt with it.
  page.EditRect().pivot = {0.5f, 0.5f};
  page.EditRect().rotation = -1.2f;
  Node& back = Fill(page, "Cover", -14);
  Panel(back, Color{120, 62, 44, 255}, 30);
  Node& paper = Fill(page, "Paper");
  Panel(paper, Color{250, 243, 226, 255}, 18);
  const float lineGap = tablet ? 74 : 68;
  // The cast drops any part line: on a phone 1120 / 68 = 16.47 gives 16 rules, from 284 down to
  // 1304 on a page 1380 high.
  for (int k = 0; k < static_cast<int>((h - 260) / lineGap); ++k)
    storylook::Rule(page, "Rule" + std::to_string(k), {0.5f, 0},
                    {0, 230 + k * lineGap + lineGap - 14}, w - 80, Color{150, 180, 210, 120});
  Node& margin = Place(page, "Margin", {0, 0}, {110, 0}, {3, h});
  Panel(margin, Color{220, 110, 110, 150});
  Node& title = Place(page, "Title", {0, 0}, {140, 70}, {w - 200, 110});
  Label(title, "Dear diary,", kHeadingSize, Color{60, 40, 36, 255}, TextAlign::Left, kFontDisplay);
  title.text()->italic = true;
  // Starts at 230, the same height the rules are measured from; move both together.
  Node& text = Place(page, "Entry", {0, 0}, {140, 230}, {w - 190, h - 300});
  Label(text, "", tablet ? 48.0f : 44.0f, Color{45, 40, 60, 255}, TextAlign::TopLeft);
  text.text()->italic = true;
  text.text()->lineSpacing = 1.3f;
  journal.content = text.text();
}

}  // namespace ink
