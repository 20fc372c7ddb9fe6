/*
 * Parses tagged text into styled runs and breaks those runs into positioned pieces on lines. The
 * parser cleans characters into a pending buffer and flushes it as a run whenever a tag is about
 * to change the style. The line builder then gathers non-space stretches into a word, possibly
 * across runs, and decides where it goes once the word is complete. Pieces refer to runs by index
 * and byte range, so the runs must stay unchanged for as long as the layout is used. Line tops,
 * absolute baselines and horizontal alignment are settled last, when the line sizes are known.
 */
#include "engine/rich_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace ink {
namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of a valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t ValidSequenceLength(std::string_view s, size_t i) {
  // Stricter than Utf8SequenceLength, which only steps through text. This one decides what may
  // enter a run at all, so later code works on well-formed UTF-8.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    // The second byte alone reveals these cases. After E0, anything below A0 would encode a value
    // that fits in two bytes; after F0, anything below 90 one that fits in three; after F4,
    // anything above 8F lies beyond U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < lo || b1 > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return len;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct NamedColorEntry {
  std::string_view name;
  uint32_t rgba;
};

// Unity's rich-text colour names.
constexpr std::array<NamedColorEntry, 23> kNamedColors{{
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},     {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},   {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},     {"grey", 0x808080ff},
    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},    {"navy", 0x000080ff},
    {"olive", 0x808000ff},   {"orange", 0xffa500ff},    {"purple", 0x800080ff},
    {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},    {"teal", 0x008080ff},
    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
}};

// Strips one pair of matching quotes. A lone or mismatched quote stays, and then makes the value
// fail to parse.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A percentage is relative to `baseSize`, which the caller sets to the size in force at the tag.
// Nested percentages therefore compound: at size 40, 50% gives 20, and another 50% inside it gives
// 10.
std::optional<float> ParseSize(std::string_view v, float baseSize) {
  v = Unquote(v);
  bool percent = false;
  if (!v.empty() && v.back() == '%') {
    percent = true;
    v.remove_suffix(1);
  }
  if (v.empty() || v.size() > 12) return std::nullopt;
  // from_chars for float is in libstdc++ 11+, and never throws.
  float value = 0;
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The whole value must be consumed, so "12px" is rejected. from_chars also accepts "inf" and
  // "nan", which is why finiteness is checked.
  if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  if (percent) value = baseSize * value / 100.0f;
  return std::min(value, 2000.0f);
}

// Open colours and sizes are kept on stacks, so a closing tag restores the enclosing value. Bold
// and italic need only a depth counter. Base style and output are held by reference and must
// outlive the parser.
class Parser {
 public:
  Parser(const RichTextStyle& base, std::vector<RichTextRun>& out) : base_(base), out_(out) {}

  void Run(std::string_view text, bool rich) {
    // The output is cleared before the text is read, so `text` must not point into the old runs.
    out_.clear();
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (rich && c == '<') {
        // A result of 0 leaves the '<' to be emitted as an ordinary character, and the rest of the
        // rejected tag follows it as text.
        const size_t used = TryTag(text, i);
        if (used > 0) {
          i += used;
          continue;
        }
      }
      i += EmitChar(text, i);
    }
    Flush();
  }

 private:
  RichTextRun CurrentStyle() const {
    RichTextRun r;
    r.color = colors_.empty() ? base_.color : colors_.back();
    r.bold = base_.bold || bold_ > 0;
    r.italic = base_.italic || italic_ > 0;
    r.size = sizes_.empty() ? base_.size : sizes_.back();
    return r;
  }

  // Closes the pending text under the style in force now. Text with the same style as the last run
  // is joined to it, so "a<b></b>c" gives the single run "ac".
  void Flush() {
    if (pending_.empty()) return;
    RichTextRun style = CurrentStyle();
    if (!out_.empty()) {
      RichTextRun& last = out_.back();
      if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
          last.size == style.size) {
        last.text += pending_;
        pending_.clear();
        return;
      }
    }
    style.text = std::move(pending_);
    out_.push_back(std::move(style));
    // A moved-from string has unspecified contents, so it is cleared before it is reused.
    pending_.clear();
  }

  // Applies the tag at text[i] and returns its length, or 0 when it is not a tag we know.
  size_t TryTag(std::string_view text, size_t i) {
    constexpr size_t kMaxTag = 64;
    size_t j = i + 1;
    // The scan stops at a second '<', at a newline or after 64 body bytes. This keeps a stray '<'
    // from searching the whole text and lets a real tag after it still be found.
    while (j < text.size() && j - i <= kMaxTag && text[j] != '>' && text[j] != '<' &&
           text[j] != '\n')
      ++j;
    if (j >= text.size() || text[j] != '>') return 0;
    const std::string_view body = text.substr(i + 1, j - i - 1);
    const size_t length = j - i + 1;

    if (EqualsNoCase(body, "b")) return Apply([&] { ++bold_; }, length);
    if (EqualsNoCase(body, "i")) return Apply([&] { ++italic_; }, length);
    // A closing tag needs something opened by a tag: with a bold base style and no open <b>,
    // "</b>" stays as text.
    if (EqualsNoCase(body, "/b")) return bold_ > 0 ? Apply([&] { --bold_; }, length) : 0;
    if (EqualsNoCase(body, "/i")) return italic_ > 0 ? Apply([&] { --italic_; }, length) : 0;
    if (EqualsNoCase(body, "/color"))
      return !colors_.empty() ? Apply([&] { colors_.pop_back(); }, length) : 0;
    if (EqualsNoCase(body, "/size"))
      return !sizes_.empty() ? Apply([&] { sizes_.pop_back(); }, length) : 0;
    if (StartsWithNoCase(body, "color=")) {
      const std::string_view value = Unquote(body.substr(6));
      std::optional<Color> color =
          (!value.empty() && value[0] == '#') ? ParseHexColor(value) : NamedColor(value);
      if (!color) return 0;
      return Apply([&] { colors_.push_back(*color); }, length);
    }
    if (StartsWithNoCase(body, "size=")) {
      const float current = sizes_.empty() ? base_.size : sizes_.back();
      std::optional<float> size = ParseSize(body.substr(5), current);
      if (!size) return 0;
      return Apply([&] { sizes_.push_back(*size); }, length);
    }
    return 0;
  }

  template <typename Fn>
  size_t Apply(Fn&& change, size_t length) {
    // The flush must come first, because the pending text was written under the old style.
    Flush();
    change();
    return length;
  }

  size_t EmitChar(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      pending_ += '\n';
      // "\r\n" is consumed as a pair, otherwise it would give two line breaks.
      return (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    }
    if (c == '\n') {
      pending_ += '\n';
      return 1;
    }
    if (c == '\t') {
      pending_ += ' ';
      return 1;
    }
    if (c < 0x20 || c == 0x7f) return 1;
    const size_t len = ValidSequenceLength(text, i);
    // Only one byte is consumed, so decoding restarts at the next one. A three-byte sequence
    // missing its last byte gives two replacement characters, and the character after it survives.
    if (len == 0) {
      pending_ += kReplacement;
      return 1;
    }
    pending_.append(text.substr(i, len));
    return len;
  }

  const RichTextStyle& base_;
  std::vector<RichTextRun>& out_;
  std::string pending_;
  std::vector<Color> colors_;
  std::vector<float> sizes_;
  int bold_ = 0;
  int italic_ = 0;
};

// Builds lines piece by piece. A word is a run of non-space characters and may span runs.
class LineBuilder {
 public:
  LineBuilder(TextLayout& layout, const TextLayoutOptions& options, TextMetrics& metrics)
      : layout_(layout), options_(options), metrics_(metrics) {
    // Without wrapping the limit is infinite, so the fit tests in CommitWord pass and only "\n"
    // ends a line.
    maxWidth_ =
        options.wrap ? std::max(0.0f, options.maxWidth) : std::numeric_limits<float>::infinity();
  }

  void Run() {
    layout_.pieces.clear();
    layout_.lines.clear();
    layout_.width = 0;
    layout_.height = 0;
    if (layout_.runs.empty()) return;
    for (int r = 0; r < static_cast<int>(layout_.runs.size()); ++r) {
      const std::string& text = layout_.runs[r].text;
      // Remembered so that a line without words can take its height from this run.
      styleRun_ = r;
      size_t i = 0;
      while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
          CommitWord();
          // Spaces before a line break are dropped, which keeps them out of the line's width.
          pendingSpace_ = 0;
          EndLine();
          ++i;
          continue;
        }
        const bool space = c == ' ';
        size_t j = i;
        while (j < text.size() && text[j] != '\n' && (text[j] == ' ') == space) ++j;
        const float w = metrics_.Width(std::string_view(text).substr(i, j - i), layout_.runs[r]);
        if (space) {
          // The finished word has to be placed before these spaces are added, because
          // pendingSpace_ stands for the gap in front of the word.
          CommitWord();
          pendingSpace_ += w;
        } else {
          // The piece is held back without position or line. A word such as "ab<b>cd</b>" arrives
          // as two pieces and has to wrap as one.
          word_.push_back({r, static_cast<uint32_t>(i), static_cast<uint32_t>(j), 0, w, 0});
          wordWidth_ += w;
        }
        i = j;
      }
    }
    CommitWord();
    // Text ending in "\n" therefore gets a final empty line: "a\n" makes two lines.
    EndLine();
    Finish();
  }

 private:
  void CommitWord() {
    if (word_.empty()) return;
    // With a limit of 100, a line at 70, a 10-wide gap and a 30-wide word, the sum is 110 and the
    // word moves to a new line. The lineHasWord_ test prevents a break on a line that holds only
    // leading spaces.
    if (lineHasWord_ && x_ + pendingSpace_ + wordWidth_ > maxWidth_) {
      pendingSpace_ = 0;  // the spaces at a soft break vanish
      EndLine();
    }
    x_ += pendingSpace_;
    pendingSpace_ = 0;
    if (x_ + wordWidth_ <= maxWidth_) {
      for (TextLayout::Piece p : word_) Place(p);
    } else {
      // Every piece of the word goes through PlaceBroken, which continues on the current line, so
      // a style change inside the word forces no break.
      for (const TextLayout::Piece& p : word_) PlaceBroken(p);
    }
    word_.clear();
    wordWidth_ = 0;
  }

  void Place(TextLayout::Piece p) {
    p.x = x_;
    p.line = static_cast<int>(layout_.lines.size());
    layout_.pieces.push_back(p);
    x_ += p.width;
    // Measured after a word, so trailing spaces never count towards alignment.
    lineWidth_ = x_;
    lineHasWord_ = true;
    NoteStyle(p.run);
  }

  // A word wider than the line: cut it between code points, at least one per line.
  void PlaceBroken(TextLayout::Piece p) {
    const RichTextRun& run = layout_.runs[p.run];
    const std::string_view text(run.text);
    while (p.begin < p.end) {
      uint32_t cut = p.begin;
      float cutWidth = 0;
      while (cut < p.end) {
        const auto next = static_cast<uint32_t>(cut + Utf8SequenceLength(text, cut));
        // Summing code points keeps very long words linear; kerning inside them is lost.
        const float w = cutWidth + metrics_.Width(text.substr(cut, next - cut), run);
        // On a line without words the first code point is accepted even if it is too wide;
        // otherwise a narrow box would loop forever. With a limit of 100 and seven 30-wide
        // characters, the lines hold 3, 3 and 1.
        if (x_ + w > maxWidth_ && (cut > p.begin || lineHasWord_)) break;
        cut = next;
        cutWidth = w;
      }
      if (cut == p.begin) {  // nothing fits after what the line already holds
        EndLine();
        continue;
      }
      Place({p.run, p.begin, cut, 0, cutWidth, 0});
      p.begin = cut;
      // No break follows the last part, so the rest of the text can continue on its line.
      if (p.begin < p.end) EndLine();
    }
  }

  void NoteStyle(int run) {
    const RichTextRun& style = layout_.runs[run];
    // Height and ascent are tracked apart, since mixed styles may take each maximum from a
    // different run.
    lineHeight_ = std::max(lineHeight_, metrics_.LineHeight(style));
    lineAscent_ = std::max(lineAscent_, metrics_.Ascent(style));
  }

  void EndLine() {
    if (lineHeight_ <= 0) NoteStyle(styleRun_);  // an empty line takes the current style
    TextLayout::Line line;
    line.height = lineHeight_;
    line.baseline = lineAscent_;  // made absolute in Finish
    line.width = lineWidth_;
    layout_.lines.push_back(line);
    x_ = 0;
    lineWidth_ = 0;
    lineHeight_ = 0;
    lineAscent_ = 0;
    lineHasWord_ = false;
  }

  void Finish() {
    // The finite check comes first because clamp would let a NaN through.
    const float spacing =
        std::isfinite(options_.lineSpacing) ? std::clamp(options_.lineSpacing, 0.0f, 10.0f) : 1.0f;
    const float box = std::max(0.0f, options_.maxWidth);
    const float hf = HorizontalFactor(options_.align);
    float top = 0;
    for (size_t i = 0; i < layout_.lines.size(); ++i) {
      TextLayout::Line& line = layout_.lines[i];
      line.top = top;
      line.baseline += top;
      layout_.width = std::max(layout_.width, line.width);
      // The last line counts in full and spacing acts only between lines: two 20-high lines at
      // spacing 1.5 have tops 0 and 30 and a total height of 50.
      layout_.height = top + line.height;
      top += line.height * spacing;
    }
    if (hf == 0) return;
    for (TextLayout::Piece& p : layout_.pieces) {
      const TextLayout::Line& line = layout_.lines[p.line];
      // A line wider than the box gets a negative shift: centring 140 in 100 moves it by -20, so
      // it sticks out equally on both sides.
      p.x += (box - line.width) * hf;
    }
  }

  TextLayout& layout_;
  const TextLayoutOptions& options_;
  TextMetrics& metrics_;
  float maxWidth_ = 0;
  std::vector<TextLayout::Piece> word_;
  float wordWidth_ = 0;
  float pendingSpace_ = 0;
  float x_ = 0;
  float lineWidth_ = 0;
  float lineHeight_ = 0;
  float lineAscent_ = 0;
  bool lineHasWord_ = false;
  int styleRun_ = 0;
};

}  // namespace

std::optional<Color> NamedColor(std::string_view name) {
  for (const NamedColorEntry& e : kNamedColors)
    if (EqualsNoCase(e.name, name)) return Color::Rgba(e.rgba);
  return std::nullopt;
}

std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  const size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  std::array<int, 8> d{};
  for (size_t i = 0; i < n; ++i) {
    d[i] = HexDigit(text[i]);
    if (d[i] < 0) return std::nullopt;
  }
  auto channel = [&](size_t k) -> uint8_t {
    // A short digit is doubled, which equals multiplying by 17: "#f80" becomes 255, 136, 0.
    if (n <= 4) return static_cast<uint8_t>(d[k] * 17);
    return static_cast<uint8_t>(d[2 * k] * 16 + d[2 * k + 1]);
  };
  Color c{channel(0), channel(1), channel(2), 255};
  if (n == 4 || n == 8) c.a = channel(3);
  return c;
}

size_t Utf8SequenceLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = 1;
  if (b >= 0xF0) {
    len = 4;
  } else if (b >= 0xE0) {
    len = 3;
  } else if (b >= 0xC0) {
    len = 2;
  }
  // For i inside the string the result is at least 1, even for a broken or cut-off sequence, so
  // loops that step by it reach the end. A lead byte followed by a plain letter counts as 1 and
  // leaves the letter for the next step.
  len = std::min(len, s.size() - i);
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
  return len;
}

size_t Utf8CodePointCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += Utf8SequenceLength(s, i)) ++count;
  return count;
}

void ParseRichText(std::string_view text, const RichTextStyle& base, bool rich,
                   std::vector<RichTextRun>& out) {
  Parser(base, out).Run(text, rich);
}

std::vector<RichTextRun> ParseRichText(std::string_view text, const RichTextStyle& base,
                                       bool rich) {
  std::vector<RichTextRun> out;
  ParseRichText(text, base, rich, out);
  return out;
}

void LayoutText(TextLayout& layout, const TextLayoutOptions& options, TextMetrics& metrics) {
  LineBuilder(layout, options, metrics).Run();
}

float HorizontalFactor(TextAlign align) {
  switch (align) {
    // Left-hand alignments fall to the default, as the top ones do in VerticalFactor.
    case TextAlign::Top:
    case TextAlign::Center:
    case TextAlign::Bottom:
      return 0.5f;
    case TextAlign::TopRight:
    case TextAlign::Right:
    case TextAlign::BottomRight:
      return 1.0f;
    default:
      return 0.0f;
  }
}

float VerticalFactor(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
    case TextAlign::Center:
    case TextAlign::Right:
      return 0.5f;
    case TextAlign::BottomLeft:
    case TextAlign::Bottom:
    case TextAlign::BottomRight:
      return 1.0f;
    default:
      return 0.0f;
  }
}

}  // namespace ink
