/*
 * Trims, splits, parses, escapes and checks pieces of script text. The functions keep no state and
 * report failure through their result: an empty optional, an empty string or npos. Functions that
 * return a string_view cut it out of their argument, so the caller's text must outlive the result.
 * EscapeText and UnescapeText are a pair, and a change to the escapes of one has to be matched in
 * the other.
 */
#include "authoring/text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ink::script {

namespace {
// A newline is not a blank here, so trimming keeps line breaks at the ends of a text.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string_view Trim(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only ASCII letters change. The bytes of a multi-byte UTF-8 character are left alone,
    // whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<int> ParseInt(std::string_view s) {
  s = Trim(s);
  // from_chars reads a leading minus but refuses a plus, so the plus is removed first.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Both trailing characters ("12x") and a value outside the range of int end here without a
  // result.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseFloat(std::string_view s) {
  s = Trim(s);
  if (s.empty() || s.size() > 64) return std::nullopt;
  // strtof needs a terminating zero, which a view does not promise, hence the copy.
  std::string copy(s);
  char* end = nullptr;
  const float v = std::strtof(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return v;
}

bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

std::string_view LeadingIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return {};
  size_t i = 1;
  while (i < s.size() && IsIdentChar(s[i])) ++i;
  return s.substr(0, i);
}

bool IsIdentifier(std::string_view s) {
  return !s.empty() && LeadingIdentifier(s).size() == s.size();
}

std::vector<std::string_view> SplitList(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // The index runs one past the end so that the last piece is closed like the others; the size
  // test comes first and keeps s[i] in range. "a, ,b" gives "a" and "b".
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
      std::string_view piece = Trim(s.substr(start, i - start));
      if (!piece.empty()) out.push_back(piece);
      start = i + 1;
    }
  }
  return out;
}

std::vector<std::string_view> SplitWords(std::string_view s) {
  return SplitList(s, " \t");
}

std::string UnescapeText(std::string_view s) {
  if (s == "\"\"") return {};
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 's':
        out += ' ';
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string EscapeText(std::string_view s, std::string_view specials) {
  if (s.empty()) return "\"\"";
  std::string out;
  out.reserve(s.size() + 4);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Spaces at either end are written as "\s" because trimming would eat them: " a b " becomes
    // "\sa b\s".
    const bool edge = i == 0 || i + 1 == s.size();
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += edge ? "\\s" : " ";
        break;
      default:
        if (specials.find(c) != std::string_view::npos) out += '\\';
        out += c;
        break;
    }
  }
  // A text of exactly two quotes would read back as the empty text, so its first quote gets a
  // backslash.
  if (out == "\"\"") out = "\\\"\"";
  return out;
}

size_t FindUnescaped(std::string_view s, char c, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    // The character after a backslash is skipped unseen, so in "a\:b:c" a search for the colon
    // finds index 4.
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

std::string ClosestMatch(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string w = ToLower(word);
  if (w.size() > 64) return {};
  // Words of up to three letters may differ by one edit, longer ones by two. Swapped neighbours
  // cost two, so "chioce" still finds "choice".
  const size_t limit = w.size() <= 3 ? 1 : 2;
  std::string best;
  size_t bestDistance = limit + 1;
  std::vector<size_t> prev, cur;
  for (const std::string& candidate : candidates) {
    const std::string c = ToLower(candidate);
    // The edit distance is at least the difference in length, so these candidates cannot come
    // within the limit.
    if (c.size() > w.size() + limit || w.size() > c.size() + limit) continue;
    prev.resize(c.size() + 1);
    cur.resize(c.size() + 1);
    for (size_t j = 0; j <= c.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= w.size(); ++i) {
      cur[0] = i;
      for (size_t j = 1; j <= c.size(); ++j) {
        const size_t change = prev[j - 1] + (w[i - 1] == c[j - 1] ? 0 : 1);
        cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, change});
      }
      std::swap(prev, cur);
    }
    // After the swap prev holds the last finished row. Distance 0 is skipped, as the same word is
    // no typo, and on a tie the earlier candidate stays.
    if (prev[c.size()] < bestDistance && prev[c.size()] > 0) {
      bestDistance = prev[c.size()];
      best = candidate;
    }
  }
  return best;
}

size_t FirstInvalidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      // After E0 a lower second byte would be an overlong form; after ED a higher one would be a
      // surrogate.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is reported at its lead byte.
    if (i + len > s.size()) return i;
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

}  // namespace ink::script
