// The name input: a card with the question, the field with its blinking caret and an
// on-screen keyboard for devices without one; the confirm button hands the name on.

#include "engine/scene.h"
#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_minor_screens.h"

namespace ink {
namespace {

// Counted in characters, not bytes. The field's own limit and the on-screen keys both use it, so
// the two ways of typing stop at the same length.
constexpr int kNameLimit = 16;

// Counts the characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx, so
// "José" is five bytes but counts as four. The check comes before the append and does not look at
// the length of s, so pass one character at a time, as the keys below do.
void TypeInto(InputField& f, std::string_view s) {
  size_t count = 0;
  for (unsigned char c : f.text)
    if ((c & 0xC0) != 0x80) ++count;
  if (count >= static_cast<size_t>(kNameLimit)) return;
  f.text.append(s);
  if (f.onValueChanged) f.onValueChanged(f.text);
}

// Removes one whole character, stepping back over continuation bytes to the byte that starts it.
// For "José" i goes from 4 to 3 and the erase leaves "Jos". The empty check must come first,
// because size() - 1 would wrap round on an empty string.
void Backspace(InputField& f) {
  if (f.text.empty()) return;
  size_t i = f.text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(f.text[i]) & 0xC0) == 0x80) --i;
  f.text.erase(i);
  if (f.onValueChanged) f.onValueChanged(f.text);
}

}  // namespace

void BuildInputScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  // Lives on its root: its caret routine runs only while the screen is up.
  auto& input = root.AddBehaviour<UIStoryInput>();
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryinput = &input;
  const bool tablet = ctx.layout.tablet;
  const float w = tablet ? 1200 : 1000;

  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{10, 12, 28, 190});
  Node& card = Place(root, "Card", {0.5f, 0}, {0, tablet ? 260.0f : 300.0f}, {w, 520});
  Panel(card, kNight, 48);
  Node& title = Place(card, "Title", {0.5f, 0}, {0, 60}, {w - 100, 90});
  Label(title, "What's your name?", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;

  Node& field = Place(card, "Field", {0.5f, 0}, {0, 190}, {w - 160, 120});
  Panel(field, kPaper, 60);
  Node& text = Fill(field, "Text");
  text.Stretch(40, 0, 40, 0);
  InputField& f = text.AddInputField();
  f.fontSize = 54;
  f.characterLimit = kNameLimit;
  f.textColor = kInk;
  f.placeholderColor = Color{150, 140, 130, 255};
  Node& hint = Place(card, "Placeholder", {0.5f, 0}, {0, 322}, {w - 160, 50});
  Label(hint, "", kSmallSize, kMuted, TextAlign::Center);
  hint.text()->italic = true;

  Node& confirm = Place(card, "Confirm", {0.5f, 1}, {0, -40}, {460, 110});
  MakeButton(confirm, "That's me");
  confirm.button()->AddListener([&input] { input.Confirm(); });
  // Submitting from the field and tapping the button take the same path through Confirm.
  f.onSubmit = [&input] { input.Confirm(); };

  // The on-screen keyboard types into the field whether or not it has the focus.
  const char* rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // One step along a row is key + gap, 104 on a phone, so the pad is 1040 wide to hold the ten
  // keys of the top row.
  const float key = tablet ? 118 : 94, gap = tablet ? 14 : 10;
  Node& pad = Place(root, "Keyboard", {0.5f, 1}, {0, tablet ? -120.0f : -80.0f},
                    {10 * (key + gap), 4 * (key * 1.15f + gap)});
  Panel(pad, Color{17, 20, 42, 235}, 30);
  for (int r = 0; r < 3; ++r) {
    const int n = static_cast<int>(std::string_view(rows[r]).size());
    // A row has one gap fewer than it has keys; the last row also gets two keys of one and a half
    // widths, each with a gap. On a phone the top row is 1030 wide and starts at -515, the last is
    // 718 + 302 = 1020 and starts at -510.
    const float rowW = n * (key + gap) - gap + (r == 2 ? 2 * (key * 1.5f + gap) : 0);
    float x = -rowW * 0.5f;
    const float y = 20 + r * (key * 1.15f + gap);
    if (r == 2) {
      // x is the left edge of the next key, but a key is placed by its middle, hence the added
      // half width: 0.75 of a key here, 0.5 for a letter.
      Node& shift = Place(pad, "Space", {0.5f, 0}, {x + key * 0.75f, y}, {key * 1.5f, key * 1.15f});
      MakeButton(shift, "\xE2\x90\xA3", ButtonStyle::Secondary);
      shift.button()->AddListener([&f] { TypeInto(f, " "); });
      x += key * 1.5f + gap;
    }
    for (int k = 0; k < n; ++k) {
      const char c = rows[r][k];
      Node& b =
          Place(pad, std::string("Key") + c, {0.5f, 0}, {x + key * 0.5f, y}, {key, key * 1.15f});
      MakeButton(b, std::string(1, c), ButtonStyle::Quiet);
      // The letter is captured by value, as c ends with each pass of the loop. Tapping A, N, N, A
      // gives "Anna".
      b.button()->AddListener([&f, c] {
        // Capitals only for the first letter; the rest as a name is usually written.
        const char out = f.text.empty() ? c : static_cast<char>(c - 'A' + 'a');
        TypeInto(f, std::string(1, out));
      });
      x += key + gap;
    }
    if (r == 2) {
      // By now x has moved past the last letter and its gap, so this key closes the row on the
      // right.
      Node& del =
          Place(pad, "Backspace", {0.5f, 0}, {x + key * 0.75f, y}, {key * 1.5f, key * 1.15f});
      MakeButton(del, "\xE2\x8C\xAB", ButtonStyle::Secondary);
      del.button()->AddListener([&f] { Backspace(f); });
    }
  }
  input.inputfield = &f;
  input.placeholder = hint.text();
  input.fieldNode = &text;
}

}  // namespace ink
