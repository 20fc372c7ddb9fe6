/*
 * Parses JSON text into an ordered tree under limits, and separately removes one element of a
 * finished tree by its textual place. ParseJson runs the library's SAX parser over
 * BoundedDomParser, whose callbacks check an event first and then pass it to the base class that
 * builds the tree. A callback returning false stops the parse, and the reason waits in the parser
 * until ParseJson copies it out.
 */
#include "platform/json_record.h"

#include <set>

namespace ink {
namespace {

using DomParser = nlohmann::detail::json_sax_dom_parser<OrderedJson>;

// The library's own tree builder, counting as it goes: it stops at the first value past a
// limit, so the tree never grows beyond the bounds whatever the text holds.
class BoundedDomParser : public DomParser {
 public:
  // The false turns off the base's exceptions, so bad text reaches parse_error as a return value.
  // The limits are held by reference and must outlive the parser.
  BoundedDomParser(OrderedJson& root, const JsonLimits& limits)
      : DomParser(root, false), limits_(limits) {}

  bool null() { return Count() && DomParser::null(); }
  bool boolean(bool v) { return Count() && DomParser::boolean(v); }
  bool number_integer(OrderedJson::number_integer_t v) {
    return Count() && DomParser::number_integer(v);
  }
  bool number_unsigned(OrderedJson::number_unsigned_t v) {
    return Count() && DomParser::number_unsigned(v);
  }
  bool number_float(OrderedJson::number_float_t v, const OrderedJson::string_t& s) {
    return Count() && DomParser::number_float(v, s);
  }
  bool string(OrderedJson::string_t& v) { return Count() && DomParser::string(v); }
  bool binary(OrderedJson::binary_t& v) { return Count() && DomParser::binary(v); }

  bool start_object(std::size_t n) {
    // A container counts as a value itself, so [1,2] uses three; keys are not counted.
    if (!Count() || !Enter()) return false;
    if (limits_.refuseDuplicateKeys) keys_.emplace_back();
    return DomParser::start_object(n);
  }
  bool key(OrderedJson::string_t& k) {
    // One key set per open object, so {"a":{"a":1}} passes while {"a":1,"a":2} is refused.
    if (limits_.refuseDuplicateKeys && !keys_.empty() && !keys_.back().insert(k).second) {
      return Refuse("key \"" + k + "\" appears twice");
    }
    return DomParser::key(k);
  }
  bool end_object() {
    // Depth is the number of containers open now, so siblings do not add up: [[],[]] reaches 2.
    --depth_;
    if (limits_.refuseDuplicateKeys && !keys_.empty()) keys_.pop_back();
    return DomParser::end_object();
  }
  bool start_array(std::size_t n) { return Count() && Enter() && DomParser::start_array(n); }
  bool end_array() {
    --depth_;
    return DomParser::end_array();
  }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    if (why_.empty()) why_ = std::string("text is not valid JSON: ") + ex.what();
    return DomParser::parse_error(position, token, ex);
  }

  const std::string& Why() const { return why_; }

 private:
  bool Count() {
    if (++values_ <= limits_.maxValues) return true;
    return Refuse("more than " + std::to_string(limits_.maxValues) + " values");
  }
  bool Enter() {
    if (++depth_ <= limits_.maxDepth) return true;
    return Refuse("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
  }
  bool Refuse(std::string why) {
    why_ = std::move(why);
    return false;
  }

  const JsonLimits& limits_;
  std::size_t values_ = 0;
  std::size_t depth_ = 0;
  std::vector<std::set<std::string, std::less<>>> keys_;
  std::string why_;
};

}  // namespace

bool ParseJson(std::string_view text, OrderedJson& out, std::string* error,
               const JsonLimits& limits) {
  std::string why;
  try {
    // Built in a local, so out keeps its old value when parsing fails.
    OrderedJson root;
    bool ok = false;
    {
      BoundedDomParser parser(root, limits);
      // The parser's own type must be passed here: the base callbacks are not virtual, and the
      // library finds the checking ones through this type.
      ok = OrderedJson::sax_parse(text.begin(), text.end(), &parser) && !parser.is_errored();
      if (!ok) why = parser.Why().empty() ? "text is not valid JSON" : parser.Why();
    }
    if (ok) {
      out = std::move(root);
      return true;
    }
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const nlohmann::json::exception& e) {
    why = std::string("text is not valid JSON: ") + e.what();
  }
  if (error) *error = std::move(why);
  return false;
}

}  // namespace ink

namespace ink::json_detail {

// "images[2].name" becomes the steps images, 2, name. Returns false with doc unchanged when the
// place is malformed or does not exist. Keys containing '.' or '[' cannot be addressed.
bool EraseAtPlace(OrderedJson& doc, const std::string& place) {
  // Steps: keys separated by '.', indexes in brackets.
  std::vector<std::pair<std::string, long>> steps;  // key, or index when key is empty
  size_t i = 0;
  while (i < place.size()) {
    if (place[i] == '.') {
      ++i;
      continue;
    }
    if (place[i] == '[') {
      const size_t end = place.find(']', i);
      if (end == std::string::npos) return false;
      const std::string digits = place.substr(i + 1, end - i - 1);
      // Nine digits at most keep std::stol within range even where long has 32 bits.
      if (digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
      steps.emplace_back("", std::stol(digits));
      i = end + 1;
      continue;
    }
    const size_t end = place.find_first_of(".[", i);
    steps.emplace_back(place.substr(i, end == std::string::npos ? std::string::npos : end - i), -1);
    i = end == std::string::npos ? place.size() : end;
  }
  // An empty place names the document itself, which cannot be erased.
  if (steps.empty()) return false;
  OrderedJson* cur = &doc;
  // Stops one step early, leaving cur at the parent of the element to erase.
  for (size_t s = 0; s + 1 < steps.size(); ++s) {
    const auto& [key, index] = steps[s];
    if (key.empty()) {
      if (!cur->is_array() || index < 0 || static_cast<size_t>(index) >= cur->size()) return false;
      cur = &(*cur)[static_cast<size_t>(index)];
    } else {
      // Checked first because operator[] would insert a missing key.
      if (!cur->is_object() || !cur->contains(key)) return false;
      cur = &(*cur)[key];
    }
  }
  const auto& [key, index] = steps.back();
  if (key.empty()) {
    if (!cur->is_array() || index < 0 || static_cast<size_t>(index) >= cur->size()) return false;
    // Later elements move down by one, so erase several indexes of one array from the highest.
    cur->erase(static_cast<size_t>(index));
    return true;
  }
  if (!cur->is_object() || !cur->contains(key)) return false;
  cur->erase(key);
  return true;
}

}  // namespace ink::json_detail
