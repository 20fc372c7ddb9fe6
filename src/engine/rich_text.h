#pragma once
// Rich text: the tag parser and the line layout, independent of any font library so they can be
// tested with fake metrics. Renderers and text measurers build on these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/widgets.h"

namespace ink {

// One stretch of text in one style. `size` is in the same units as Text::fontSize.
struct RichTextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 40;
  friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

struct RichTextStyle {
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 40;
};

// Splits `text` into styled runs. Supports <color=name|#RGB|#RGBA|#RRGGBB|#RRGGBBAA>, <b>, <i>,
// <size=N> and their closing tags; an unclosed tag lasts to the end. Anything that is not a
// well-formed known tag (unknown names, bad values, closing tags with nothing open) stays as
// literal text. Invalid UTF-8 becomes U+FFFD, tabs become spaces, "\r\n" and "\r" become "\n",
// other control characters are dropped. With `rich` false only the cleaning is done.
void ParseRichText(std::string_view text, const RichTextStyle& base, bool rich,
                   std::vector<RichTextRun>& out);
std::vector<RichTextRun> ParseRichText(std::string_view text, const RichTextStyle& base,
                                       bool rich = true);

// Unity's rich-text colour names ("red", "grey", "orange", ...), case-insensitive.
std::optional<Color> NamedColor(std::string_view name);
// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view text);

// Byte length of the UTF-8 sequence starting at s[i] (1 for a stray byte), never past the end.
size_t Utf8SequenceLength(std::string_view s, size_t i);
size_t Utf8CodePointCount(std::string_view s);

// Font metrics the layout needs, in the layout's units.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual float Width(std::string_view utf8, const RichTextRun& style) = 0;
  // Distance between baselines of two lines in this style, and the height above the baseline.
  virtual float LineHeight(const RichTextRun& style) = 0;
  virtual float Ascent(const RichTextRun& style) = 0;
};

struct TextLayout {
  struct Piece {
    int run = 0;         // index into runs
    uint32_t begin = 0;  // byte range in runs[run].text
    uint32_t end = 0;
    float x = 0;  // left edge
    float width = 0;
    int line = 0;
  };
  struct Line {
    float top = 0;
    float baseline = 0;
    float height = 0;  // natural height of the line's tallest style
    float width = 0;   // without trailing spaces
  };
  std::vector<RichTextRun> runs;
  std::vector<Piece> pieces;
  std::vector<Line> lines;
  float width = 0;   // widest line
  float height = 0;  // top of the first line to the bottom of the last

  std::string_view PieceText(const Piece& p) const {
    return std::string_view(runs[p.run].text).substr(p.begin, p.end - p.begin);
  }
};

struct TextLayoutOptions {
  float maxWidth = 0;  // the box width, used for wrapping and horizontal alignment
  bool wrap = true;
  TextAlign align = TextAlign::TopLeft;
  float lineSpacing = 1.0f;
};

// Lays `layout.runs` out in lines: words wrap at maxWidth (a word longer than a line is broken
// between code points), "\n" starts a new line, lines are aligned horizontally inside maxWidth.
// Vertical alignment is left to the caller, which knows the box height.
void LayoutText(TextLayout& layout, const TextLayoutOptions& options, TextMetrics& metrics);

// 0, 0.5 or 1 for left/centre/right and top/middle/bottom of an alignment.
float HorizontalFactor(TextAlign align);
float VerticalFactor(TextAlign align);

}  // namespace ink
