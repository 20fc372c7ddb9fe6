/*
 * Debug buttons that move the reader to a fixed element by writing its current element index, then
 * print the new index on a label. They change only that index and ask the reader for nothing else.
 */
#include "story/debug_episode_input.h"

#include <fmt/core.h>

#include "engine/node.h"
#include "engine/widgets.h"
#include "scene/style_kit.h"
#include "story/episode_reader.h"

namespace ink {

DebugEpisodeInput* DebugEpisodeInput::Instance = nullptr;

DebugEpisodeInput::DebugEpisodeInput() {
  Instance = this;
}

DebugEpisodeInput::~DebugEpisodeInput() {
  if (Instance == this) Instance = nullptr;
}

// An assigned reader wins over the global one; both may be null, so callers check the result.
EpisodeReader* DebugEpisodeInput::Reader() const {
  return reader ? reader : EpisodeReader::Instance;
}

void DebugEpisodeInput::UpdateDebugText(std::string_view newText) {
  if (debugText) debugText->text = std::string(newText);
}

// Chapters other than 1 to 4 share the index 360.
int DebugEpisodeInput::AlmostSkipIndex(int chapter) {
  switch (chapter) {
    case 1:
      return 1240;
    case 2:
      return 1285;
    case 3:
      return 1610;
    case 4:
      return 1930;
    default:
      return 360;
  }
}

void DebugEpisodeInput::AlmostSkipEpisode() {
  EpisodeReader* r = Reader();
  if (!r) return;
  // currentElement() gives access to the reader's own index, so this assignment moves it: in
  // chapter 3 it becomes 1610.
  r->currentElement() = AlmostSkipIndex(r->currentChapter());
  UpdateDebugText(fmt::format("element {}", r->currentElement()));
}

// Does nothing outside the first book, and does not look at the current chapter.
void DebugEpisodeInput::EpisodeOneSkip() {
  EpisodeReader* r = Reader();
  if (!r || !r->IsFirstBook()) return;
  r->currentElementVlm = 1240;
  UpdateDebugText("element 1240");
}

void DebugEpisodeInput::BuildPanel(Node& parent) {
  using namespace style;
  Node& panel = Place(parent, "DebugEpisodeInput", {0.5f, 1.0f}, {0, -260}, {900, 200});
  Node& almost = Place(panel, "AlmostSkipEpisode", {0.25f, 0.0f}, {0, 0}, {420, 96});
  MakeButton(almost, "Almost skip episode", ButtonStyle::Secondary);
  // Both listeners capture this, so the object must outlive the buttons.
  almost.button()->AddListener([this] { AlmostSkipEpisode(); });
  Node& one = Place(panel, "EpisodeOneSkip", {0.75f, 0.0f}, {0, 0}, {420, 96});
  MakeButton(one, "Episode one skip", ButtonStyle::Secondary);
  one.button()->AddListener([this] { EpisodeOneSkip(); });
  Node& text = Place(panel, "DebugText", {0.5f, 1.0f}, {0, -40}, {900, 60});
  Label(text, "", kSmallSize, kMuted, TextAlign::Center);
  // Until this is set, UpdateDebugText has no label and ignores its text.
  debugText = text.text();
}

}  // namespace ink
