#include "story_screens/text_fit.h"

#include <algorithm>
#include <vector>

#include "engine/rich_text.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace ink {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026

bool Fits(Text& text, Vec2 box, TextMeasurer& measurer) {
  return measurer.MeasureHeight(text, box.x) <= box.y;
}

// Byte offsets where the text may be cut: after each code point outside a rich-text tag.
std::vector<size_t> CutPoints(const std::string& s, bool rich) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < s.size();) {
    if (rich && s[i] == '<') {
      const size_t close = s.find('>', i);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    i += std::max<size_t>(1, Utf8SequenceLength(s, i));
    cuts.push_back(std::min(i, s.size()));
  }
  return cuts;
}

std::string CutAt(const std::string& s, size_t end) {
  std::string out = s.substr(0, end);
  while (!out.empty() && (out.back() == ' ' || out.back() == ',' || out.back() == ':' ||
                          out.back() == ';' || out.back() == '-'))
    out.pop_back();
  return out + kEllipsis;
}

}  // namespace

TextFit FitTextInBox(Text& text, const std::string& content, Vec2 box, float maxSize, float minSize,
                     TextMeasurer* measurer) {
  text.text = content;
  text.fontSize = maxSize;
  text.wrap = true;
  if (!measurer || !(box.x > 0) || !(box.y > 0) || content.empty()) return TextFit::Fits;
  minSize = std::min(minSize, maxSize);
  if (Fits(text, box, *measurer)) return TextFit::Fits;
  for (float size = maxSize - 1; size >= minSize; size -= 1) {
    text.fontSize = size;
    if (Fits(text, box, *measurer)) return TextFit::Shrunk;
  }
  text.fontSize = minSize;
  // The longest start that fits with its ellipsis; a longer start never fits when a shorter
  // one does not, so halving finds it.
  const std::vector<size_t> cuts = CutPoints(content, text.richText);
  size_t lo = 0, hi = cuts.size();  // cuts[0, lo) known to fit
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    text.text = CutAt(content, cuts[mid]);
    if (Fits(text, box, *measurer))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) {
    text.text = kEllipsis;
    return TextFit::Cut;
  }
  size_t end = cuts[lo - 1];
  // End on a whole word when one of the last words' start is close enough.
  const size_t space = content.rfind(' ', end > 0 ? end - 1 : 0);
  if (space != std::string::npos && space > 0 && end < content.size() && content[end] != ' ' &&
      space * 3 >= end * 2)
    end = space;
  text.text = CutAt(content, end);
  return TextFit::Cut;
}

}  // namespace ink
