#include "tree.h"

#include <charconv>

namespace ink::server {

std::optional<std::vector<std::string>> SplitPath(std::string_view path, size_t maxSegments,
                                                  size_t maxBytes) {
  if (path.empty() || path.size() > maxBytes) return std::nullopt;
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // After the last slash the segment is the whole remainder. A leading, trailing or doubled
    // slash yields an empty segment, which refuses the path.
    const std::string_view seg = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg.size() > 64) return std::nullopt;
    for (const char c : seg) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
      if (!ok) return std::nullopt;
    }
    out.emplace_back(seg);
    if (out.size() > maxSegments) return std::nullopt;
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

// Wider than the rule for path segments: spaces and non-ASCII bytes pass, up to 256 bytes.
bool IsValidNodeKey(std::string_view key) {
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and fail the control
    // character test.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/') return false;
  }
  return true;
}

// Recurses once per nesting level, so the depth of the input has to be bounded beforehand. Array
// indexes are not checked, only the objects inside the items.
bool CheckNodeKeys(const Json& v, std::string& bad) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!IsValidNodeKey(it.key())) {
        bad = it.key();
        return false;
      }
      if (!CheckNodeKeys(it.value(), bad)) return false;
    }
  } else if (v.is_array()) {
    for (const auto& e : v)
      if (!CheckNodeKeys(e, bad)) return false;
  }
  return true;
}

int JsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    // Brackets inside a string do not nest, and an escaped quote does not end the string.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
      // The result is exact up to limit and otherwise limit + 1: with limit 1, {"a":[1]} returns 2
      // at the '['.
      if (deepest > limit) return deepest;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

namespace {

// Parser events that build nothing; a key that cannot name a node stops the parse.
class CheckingSax final : public nlohmann::json_sax<Json> {
 public:
  bool badKey = false;
  bool rootNull = false;
  bool null() override { return Value(true); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t& k) override {
    if (IsValidNodeKey(k)) return true;
    badKey = true;
    return false;
  }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Value(bool isNull = false) {
    if (depth_ == 0) rootNull = isNull;
    return true;
  }
  bool Open() { return ++depth_, true; }
  int depth_ = 0;
};

}  // namespace

namespace {

// The common record in one pass without the parser: ASCII strings without escapes, numbers
// without exponents, every key a node key. Answers Ok or Null only for a text it went through
// whole; anything else (an escape, a byte past ASCII, an exponent, an error, a bad key) is left
// to the parser, which has the last word on it.
std::optional<JsonCheck> PlainJsonCheck(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  auto space = [&] {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  };
  auto digits = [&] {
    const char* from = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p - from;
  };
  // A string at p (past its opening quote) up to its closing quote; its text when plain.
  auto string = [&]() -> std::optional<std::string_view> {
    const char* from = p;
    for (; p < end; ++p) {
      const auto u = static_cast<unsigned char>(*p);
      if (u == '"') return std::string_view(from, static_cast<size_t>(p++ - from));
      if (u == '\\' || u < 0x20 || u >= 0x80) return std::nullopt;
    }
    return std::nullopt;
  };
  // A member's key and its colon, up to the value; false when not plain or not a node key.
  auto key = [&] {
    if (p >= end || *p++ != '"') return false;
    const auto k = string();
    if (!k || !IsValidNodeKey(*k)) return false;
    space();
    if (p >= end || *p++ != ':') return false;
    space();
    return true;
  };
  constexpr int kDeepest = 64;
  char open[kDeepest];  // '{' or '[' of each container we are in
  int depth = 0;
  bool rootNull = false;
  space();
  for (;;) {
    // A value.
    if (p >= end) return std::nullopt;
    const char c = *p;
    if (c == '{' || c == '[') {
      if (depth == kDeepest) return std::nullopt;
      open[depth++] = c;
      ++p;
      space();
      if (p < end && *p == (c == '{' ? '}' : ']')) {
        ++p;
        --depth;
      } else if (c == '{') {
        if (!key()) return std::nullopt;
        continue;
      } else {
        continue;
      }
    } else if (c == '"') {
      ++p;
      if (!string()) return std::nullopt;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const char* from = p;
      if (c == '-') ++p;
      if (p < end && *p == '0')
        ++p;
      else if (digits() == 0)
        return std::nullopt;
      if (p < end && *p == '.') {
        ++p;
        if (digits() == 0) return std::nullopt;
      }
      // An exponent, or so many digits that the number may not fit a double: the parser.
      if ((p < end && (*p == 'e' || *p == 'E')) || p - from > 300) return std::nullopt;
    } else {
      const std::string_view rest(p, static_cast<size_t>(end - p));
      const std::string_view word = rest.substr(0, rest.rfind("true", 0) == 0    ? 4
                                                   : rest.rfind("null", 0) == 0  ? 4
                                                   : rest.rfind("false", 0) == 0 ? 5
                                                                                 : 0);
      if (word.empty()) return std::nullopt;
      if (depth == 0) rootNull = word == "null";
      p += word.size();
    }
    // After a value: the next item, the end of containers, or the end of the text.
    for (;;) {
      space();
      if (depth == 0) {
        if (p != end) return std::nullopt;
        return rootNull ? JsonCheck::Null : JsonCheck::Ok;
      }
      if (p >= end) return std::nullopt;
      const char inside = open[depth - 1];
      if (*p == (inside == '{' ? '}' : ']')) {
        ++p;
        --depth;
        continue;
      }
      if (*p++ != ',') return std::nullopt;
      space();
      if (inside == '{' && !key()) return std::nullopt;
      break;
    }
  }
}

}  // namespace

JsonCheck CheckJsonText(std::string_view text) {
  if (const auto plain = PlainJsonCheck(text)) return *plain;
  CheckingSax sax;
  if (!Json::sax_parse(text, &sax)) return sax.badKey ? JsonCheck::BadKey : JsonCheck::NotJson;
  return sax.rootNull ? JsonCheck::Null : JsonCheck::Ok;
}

namespace {

// An array item named by its index, as the embedded database names it ("0", "12").
std::optional<size_t> Index(const std::string& seg) {
  size_t i = 0;
  auto [p, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), i);
  // The whole segment must be digits that fit a size_t; "1x" and "-1" name no item.
  if (ec != std::errc() || p != seg.data() + seg.size()) return std::nullopt;
  // "01" is refused so that each item has just one name.
  if (seg.size() > 1 && seg[0] == '0') return std::nullopt;
  return i;
}

const Json* Child(const Json& node, const std::string& seg) {
  if (node.is_object()) {
    auto it = node.find(seg);
    return it == node.end() ? nullptr : &*it;
  }
  if (node.is_array()) {
    auto i = Index(seg);
    return i && *i < node.size() ? &node[*i] : nullptr;
  }
  return nullptr;
}

// An array becomes an object keyed by index; a scalar becomes an empty object.
void MakeObject(Json& node) {
  if (node.is_object()) return;
  // Built apart from node, whose items are moved out one by one: ["x","y"] becomes
  // {"0":"x","1":"y"}.
  Json obj = Json::object();
  if (node.is_array())
    for (size_t i = 0; i < node.size(); ++i) obj[std::to_string(i)] = std::move(node[i]);
  node = std::move(obj);
}

}  // namespace

std::optional<Json> ReadSubtree(const Json& record, const std::vector<std::string>& rest) {
  const Json* node = &record;
  for (const auto& seg : rest) {
    node = Child(*node, seg);
    if (!node) return std::nullopt;
  }
  return *node;
}

std::optional<Json> WriteSubtree(std::optional<Json> record, const std::vector<std::string>& rest,
                                 const Json& value) {
  // An empty path means the record itself, so null here removes the whole record.
  if (rest.empty()) {
    if (value.is_null()) return std::nullopt;
    return value;
  }
  if (value.is_null()) {
    // Removing: nothing is made on the way; the parent stays, even when it is left empty.
    if (!record) return std::nullopt;
    Json* node = &*record;
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
      // Child returns a const pointer, but it points into the local record, which may be changed.
      Json* next = const_cast<Json*>(Child(*node, rest[i]));
      if (!next) return record;
      node = next;
    }
    if (node->is_object()) {
      node->erase(rest.back());
    } else if (node->is_array()) {
      if (auto i = Index(rest.back()); i && *i < node->size())
        node->erase(node->begin() + static_cast<std::ptrdiff_t>(*i));
    }
    return record;
  }
  if (!record) record = Json::object();
  Json* node = &*record;
  for (size_t i = 0; i + 1 < rest.size(); ++i) {
    MakeObject(*node);
    // A missing key is created as null, and the next MakeObject makes it an object. Writing 5 at
    // a/b into {"a":3} gives {"a":{"b":5}}.
    node = &(*node)[rest[i]];
  }
  MakeObject(*node);
  (*node)[rest.back()] = value;
  return record;
}

}  // namespace ink::server
