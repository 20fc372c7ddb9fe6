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

bool IsValidNodeKey(std::string_view key) {
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/') return false;
  }
  return true;
}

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

JsonCheck CheckJsonText(std::string_view text) {
  CheckingSax sax;
  if (!Json::sax_parse(text, &sax)) return sax.badKey ? JsonCheck::BadKey : JsonCheck::NotJson;
  return sax.rootNull ? JsonCheck::Null : JsonCheck::Ok;
}

namespace {

// An array item named by its index, as the embedded database names it ("0", "12").
std::optional<size_t> Index(const std::string& seg) {
  size_t i = 0;
  auto [p, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), i);
  if (ec != std::errc() || p != seg.data() + seg.size()) return std::nullopt;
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
  if (rest.empty()) {
    if (value.is_null()) return std::nullopt;
    return value;
  }
  if (value.is_null()) {
    // Removing: nothing is made on the way; the parent stays, even when it is left empty.
    if (!record) return std::nullopt;
    Json* node = &*record;
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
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
    node = &(*node)[rest[i]];
  }
  MakeObject(*node);
  (*node)[rest.back()] = value;
  return record;
}

}  // namespace ink::server
