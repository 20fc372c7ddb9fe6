#include "story/debug_episode_input.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/node.h"
#include "engine/widgets.h"
#include "scene/style_kit.h"
#include "story/episode_reader.h"

namespace ink {

namespace {
// Below the console's debug grant row (40 to 140 from the panel's top).
constexpr float kPanelTop = 160;
}  // namespace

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

// The table's indices are those of the first content; an episode of another length gets a
// few elements before its own end, never an index past it.
int DebugEpisodeInput::NearTheEnd(const EpisodeReader& r, int index) {
  const int n = r.elementCount();
  if (n <= 0) return index;
  return std::clamp(index, 0, std::max(0, n - kElementsBeforeTheEnd));
}

void DebugEpisodeInput::AlmostSkipEpisode() {
  EpisodeReader* r = Reader();
  if (!r) return;
  r->currentElement() = NearTheEnd(*r, AlmostSkipIndex(r->currentChapter()));
  UpdateDebugText(fmt::format("element {}", r->currentElement()));
}

void DebugEpisodeInput::EpisodeOneSkip() {
  EpisodeReader* r = Reader();
  if (!r || !r->IsFirstBook()) return;
  r->currentElementVlm = NearTheEnd(*r, 1240);
  UpdateDebugText(fmt::format("element {}", r->currentElementVlm));
}

void DebugEpisodeInput::BuildPanel(Node& parent) {
  using namespace style;
  // Under the console's grant row at the top of its panel: the log grows from the bottom, and
  // it is kept below this panel so the newest lines are never under a button.
  const float width = 900, gap = 20, buttonH = 96, lineH = 56;
  const float panelH = buttonH + 12 + lineH;
  Node& panel = Place(parent, "DebugEpisodeInput", {0.5f, 0}, {0, kPanelTop}, {width, panelH});
  const float buttonW = (width - gap) / 2;
  struct Control {
    const char* name;
    const char* label;
    Vec2 anchor;
    void (DebugEpisodeInput::*act)();
  };
  const Control controls[] = {
      {"AlmostSkipEpisode", "Almost skip episode", {0, 0}, &DebugEpisodeInput::AlmostSkipEpisode},
      {"EpisodeOneSkip", "Episode one skip", {1, 0}, &DebugEpisodeInput::EpisodeOneSkip},
  };
  for (const Control& c : controls) {
    Node& b = Place(panel, c.name, c.anchor, {0, 0}, {buttonW, buttonH});
    MakeButton(b, c.label, ButtonStyle::Secondary);
    if (Node* label = b.Find("Label")) label->text()->fontSize = kSmallSize;
    b.button()->AddListener([this, act = c.act] { (this->*act)(); });
  }
  Node& text = Place(panel, "DebugText", {0.5f, 1.0f}, {0, 0}, {width, lineH});
  Label(text, "", kSmallSize, kMuted, TextAlign::Center);
  debugText = text.text();
  // The log's text starts below the panel.
  if (Node* log = parent.Find("Inner/DebugText")) log->Stretch(24, kPanelTop + panelH + 16, 24, 24);
}

}  // namespace ink
