#pragma once
// Records map to JSON objects by field name. Reading: a missing key (or a null) leaves the field
// at its default, unknown keys are ignored, and every number must fit its field (ints and enums
// take whole numbers in range, floats finite numbers in range). std::optional fields tell a
// missing value from an empty one. Writing: fields come out in declaration order.
// Declare a record's fields once with INK_JSON_RECORD(Type, field1, field2, ...) in the
// record's namespace; then FromJsonText / ToJsonText work on it.

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Generated helper macros: apply M to each argument (up to 100).
#define INK_FE_1(M, x) M(x)
#define INK_FE_2(M, x, ...) M(x) INK_FE_1(M, __VA_ARGS__)
#define INK_FE_3(M, x, ...) M(x) INK_FE_2(M, __VA_ARGS__)
#define INK_FE_4(M, x, ...) M(x) INK_FE_3(M, __VA_ARGS__)
#define INK_FE_5(M, x, ...) M(x) INK_FE_4(M, __VA_ARGS__)
#define INK_FE_6(M, x, ...) M(x) INK_FE_5(M, __VA_ARGS__)
#define INK_FE_7(M, x, ...) M(x) INK_FE_6(M, __VA_ARGS__)
#define INK_FE_8(M, x, ...) M(x) INK_FE_7(M, __VA_ARGS__)
#define INK_FE_9(M, x, ...) M(x) INK_FE_8(M, __VA_ARGS__)
#define INK_FE_10(M, x, ...) M(x) INK_FE_9(M, __VA_ARGS__)
#define INK_FE_11(M, x, ...) M(x) INK_FE_10(M, __VA_ARGS__)
#define INK_FE_12(M, x, ...) M(x) INK_FE_11(M, __VA_ARGS__)
#define INK_FE_13(M, x, ...) M(x) INK_FE_12(M, __VA_ARGS__)
#define INK_FE_14(M, x, ...) M(x) INK_FE_13(M, __VA_ARGS__)
#define INK_FE_15(M, x, ...) M(x) INK_FE_14(M, __VA_ARGS__)
#define INK_FE_16(M, x, ...) M(x) INK_FE_15(M, __VA_ARGS__)
#define INK_FE_17(M, x, ...) M(x) INK_FE_16(M, __VA_ARGS__)
#define INK_FE_18(M, x, ...) M(x) INK_FE_17(M, __VA_ARGS__)
#define INK_FE_19(M, x, ...) M(x) INK_FE_18(M, __VA_ARGS__)
#define INK_FE_20(M, x, ...) M(x) INK_FE_19(M, __VA_ARGS__)
#define INK_FE_21(M, x, ...) M(x) INK_FE_20(M, __VA_ARGS__)
#define INK_FE_22(M, x, ...) M(x) INK_FE_21(M, __VA_ARGS__)
#define INK_FE_23(M, x, ...) M(x) INK_FE_22(M, __VA_ARGS__)
#define INK_FE_24(M, x, ...) M(x) INK_FE_23(M, __VA_ARGS__)
#define INK_FE_25(M, x, ...) M(x) INK_FE_24(M, __VA_ARGS__)
#define INK_FE_26(M, x, ...) M(x) INK_FE_25(M, __VA_ARGS__)
#define INK_FE_27(M, x, ...) M(x) INK_FE_26(M, __VA_ARGS__)
#define INK_FE_28(M, x, ...) M(x) INK_FE_27(M, __VA_ARGS__)
#define INK_FE_29(M, x, ...) M(x) INK_FE_28(M, __VA_ARGS__)
#define INK_FE_30(M, x, ...) M(x) INK_FE_29(M, __VA_ARGS__)
#define INK_FE_31(M, x, ...) M(x) INK_FE_30(M, __VA_ARGS__)
#define INK_FE_32(M, x, ...) M(x) INK_FE_31(M, __VA_ARGS__)
#define INK_FE_33(M, x, ...) M(x) INK_FE_32(M, __VA_ARGS__)
#define INK_FE_34(M, x, ...) M(x) INK_FE_33(M, __VA_ARGS__)
#define INK_FE_35(M, x, ...) M(x) INK_FE_34(M, __VA_ARGS__)
#define INK_FE_36(M, x, ...) M(x) INK_FE_35(M, __VA_ARGS__)
#define INK_FE_37(M, x, ...) M(x) INK_FE_36(M, __VA_ARGS__)
#define INK_FE_38(M, x, ...) M(x) INK_FE_37(M, __VA_ARGS__)
#define INK_FE_39(M, x, ...) M(x) INK_FE_38(M, __VA_ARGS__)
#define INK_FE_40(M, x, ...) M(x) INK_FE_39(M, __VA_ARGS__)
#define INK_FE_41(M, x, ...) M(x) INK_FE_40(M, __VA_ARGS__)
#define INK_FE_42(M, x, ...) M(x) INK_FE_41(M, __VA_ARGS__)
#define INK_FE_43(M, x, ...) M(x) INK_FE_42(M, __VA_ARGS__)
#define INK_FE_44(M, x, ...) M(x) INK_FE_43(M, __VA_ARGS__)
#define INK_FE_45(M, x, ...) M(x) INK_FE_44(M, __VA_ARGS__)
#define INK_FE_46(M, x, ...) M(x) INK_FE_45(M, __VA_ARGS__)
#define INK_FE_47(M, x, ...) M(x) INK_FE_46(M, __VA_ARGS__)
#define INK_FE_48(M, x, ...) M(x) INK_FE_47(M, __VA_ARGS__)
#define INK_FE_49(M, x, ...) M(x) INK_FE_48(M, __VA_ARGS__)
#define INK_FE_50(M, x, ...) M(x) INK_FE_49(M, __VA_ARGS__)
#define INK_FE_51(M, x, ...) M(x) INK_FE_50(M, __VA_ARGS__)
#define INK_FE_52(M, x, ...) M(x) INK_FE_51(M, __VA_ARGS__)
#define INK_FE_53(M, x, ...) M(x) INK_FE_52(M, __VA_ARGS__)
#define INK_FE_54(M, x, ...) M(x) INK_FE_53(M, __VA_ARGS__)
#define INK_FE_55(M, x, ...) M(x) INK_FE_54(M, __VA_ARGS__)
#define INK_FE_56(M, x, ...) M(x) INK_FE_55(M, __VA_ARGS__)
#define INK_FE_57(M, x, ...) M(x) INK_FE_56(M, __VA_ARGS__)
#define INK_FE_58(M, x, ...) M(x) INK_FE_57(M, __VA_ARGS__)
#define INK_FE_59(M, x, ...) M(x) INK_FE_58(M, __VA_ARGS__)
#define INK_FE_60(M, x, ...) M(x) INK_FE_59(M, __VA_ARGS__)
#define INK_FE_61(M, x, ...) M(x) INK_FE_60(M, __VA_ARGS__)
#define INK_FE_62(M, x, ...) M(x) INK_FE_61(M, __VA_ARGS__)
#define INK_FE_63(M, x, ...) M(x) INK_FE_62(M, __VA_ARGS__)
#define INK_FE_64(M, x, ...) M(x) INK_FE_63(M, __VA_ARGS__)
#define INK_FE_65(M, x, ...) M(x) INK_FE_64(M, __VA_ARGS__)
#define INK_FE_66(M, x, ...) M(x) INK_FE_65(M, __VA_ARGS__)
#define INK_FE_67(M, x, ...) M(x) INK_FE_66(M, __VA_ARGS__)
#define INK_FE_68(M, x, ...) M(x) INK_FE_67(M, __VA_ARGS__)
#define INK_FE_69(M, x, ...) M(x) INK_FE_68(M, __VA_ARGS__)
#define INK_FE_70(M, x, ...) M(x) INK_FE_69(M, __VA_ARGS__)
#define INK_FE_71(M, x, ...) M(x) INK_FE_70(M, __VA_ARGS__)
#define INK_FE_72(M, x, ...) M(x) INK_FE_71(M, __VA_ARGS__)
#define INK_FE_73(M, x, ...) M(x) INK_FE_72(M, __VA_ARGS__)
#define INK_FE_74(M, x, ...) M(x) INK_FE_73(M, __VA_ARGS__)
#define INK_FE_75(M, x, ...) M(x) INK_FE_74(M, __VA_ARGS__)
#define INK_FE_76(M, x, ...) M(x) INK_FE_75(M, __VA_ARGS__)
#define INK_FE_77(M, x, ...) M(x) INK_FE_76(M, __VA_ARGS__)
#define INK_FE_78(M, x, ...) M(x) INK_FE_77(M, __VA_ARGS__)
#define INK_FE_79(M, x, ...) M(x) INK_FE_78(M, __VA_ARGS__)
#define INK_FE_80(M, x, ...) M(x) INK_FE_79(M, __VA_ARGS__)
#define INK_FE_81(M, x, ...) M(x) INK_FE_80(M, __VA_ARGS__)
#define INK_FE_82(M, x, ...) M(x) INK_FE_81(M, __VA_ARGS__)
#define INK_FE_83(M, x, ...) M(x) INK_FE_82(M, __VA_ARGS__)
#define INK_FE_84(M, x, ...) M(x) INK_FE_83(M, __VA_ARGS__)
#define INK_FE_85(M, x, ...) M(x) INK_FE_84(M, __VA_ARGS__)
#define INK_FE_86(M, x, ...) M(x) INK_FE_85(M, __VA_ARGS__)
#define INK_FE_87(M, x, ...) M(x) INK_FE_86(M, __VA_ARGS__)
#define INK_FE_88(M, x, ...) M(x) INK_FE_87(M, __VA_ARGS__)
#define INK_FE_89(M, x, ...) M(x) INK_FE_88(M, __VA_ARGS__)
#define INK_FE_90(M, x, ...) M(x) INK_FE_89(M, __VA_ARGS__)
#define INK_FE_91(M, x, ...) M(x) INK_FE_90(M, __VA_ARGS__)
#define INK_FE_92(M, x, ...) M(x) INK_FE_91(M, __VA_ARGS__)
#define INK_FE_93(M, x, ...) M(x) INK_FE_92(M, __VA_ARGS__)
#define INK_FE_94(M, x, ...) M(x) INK_FE_93(M, __VA_ARGS__)
#define INK_FE_95(M, x, ...) M(x) INK_FE_94(M, __VA_ARGS__)
#define INK_FE_96(M, x, ...) M(x) INK_FE_95(M, __VA_ARGS__)
#define INK_FE_97(M, x, ...) M(x) INK_FE_96(M, __VA_ARGS__)
#define INK_FE_98(M, x, ...) M(x) INK_FE_97(M, __VA_ARGS__)
#define INK_FE_99(M, x, ...) M(x) INK_FE_98(M, __VA_ARGS__)
#define INK_FE_100(M, x, ...) M(x) INK_FE_99(M, __VA_ARGS__)
#define INK_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, \
                    _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32,  \
                    _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47,  \
                    _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62,  \
                    _63, _64, _65, _66, _67, _68, _69, _70, _71, _72, _73, _74, _75, _76, _77,  \
                    _78, _79, _80, _81, _82, _83, _84, _85, _86, _87, _88, _89, _90, _91, _92,  \
                    _93, _94, _95, _96, _97, _98, _99, _100, NAME, ...)                         \
  NAME
#define INK_FOR_EACH(M, ...)                                                                     \
  INK_FE_PICK(                                                                                   \
      __VA_ARGS__, INK_FE_100, INK_FE_99, INK_FE_98, INK_FE_97, INK_FE_96, INK_FE_95, INK_FE_94, \
      INK_FE_93, INK_FE_92, INK_FE_91, INK_FE_90, INK_FE_89, INK_FE_88, INK_FE_87, INK_FE_86,    \
      INK_FE_85, INK_FE_84, INK_FE_83, INK_FE_82, INK_FE_81, INK_FE_80, INK_FE_79, INK_FE_78,    \
      INK_FE_77, INK_FE_76, INK_FE_75, INK_FE_74, INK_FE_73, INK_FE_72, INK_FE_71, INK_FE_70,    \
      INK_FE_69, INK_FE_68, INK_FE_67, INK_FE_66, INK_FE_65, INK_FE_64, INK_FE_63, INK_FE_62,    \
      INK_FE_61, INK_FE_60, INK_FE_59, INK_FE_58, INK_FE_57, INK_FE_56, INK_FE_55, INK_FE_54,    \
      INK_FE_53, INK_FE_52, INK_FE_51, INK_FE_50, INK_FE_49, INK_FE_48, INK_FE_47, INK_FE_46,    \
      INK_FE_45, INK_FE_44, INK_FE_43, INK_FE_42, INK_FE_41, INK_FE_40, INK_FE_39, INK_FE_38,    \
      INK_FE_37, INK_FE_36, INK_FE_35, INK_FE_34, INK_FE_33, INK_FE_32, INK_FE_31, INK_FE_30,    \
      INK_FE_29, INK_FE_28, INK_FE_27, INK_FE_26, INK_FE_25, INK_FE_24, INK_FE_23, INK_FE_22,    \
      INK_FE_21, INK_FE_20, INK_FE_19, INK_FE_18, INK_FE_17, INK_FE_16, INK_FE_15, INK_FE_14,    \
      INK_FE_13, INK_FE_12, INK_FE_11, INK_FE_10, INK_FE_9, INK_FE_8, INK_FE_7, INK_FE_6,        \
      INK_FE_5, INK_FE_4, INK_FE_3, INK_FE_2, INK_FE_1)                                          \
  (M, __VA_ARGS__)

namespace ink::json_detail {
// Whole numbers only, and only those that fit: a float or an overflowing number read into an
// int field would otherwise be a silent (undefined) conversion.
template <typename T, typename J>
T CheckedInteger(const J& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.template get<uint64_t>();
    if (std::in_range<T>(u)) return static_cast<T>(u);
  } else if (v.is_number_integer()) {
    const auto i = v.template get<int64_t>();
    if (std::in_range<T>(i)) return static_cast<T>(i);
  } else if (v.is_number_float()) {
    const double d = v.template get<double>();
    // [min, 2^digits) holds exactly the doubles that convert; max itself may round up.
    if (std::floor(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
        d < std::ldexp(1.0, std::numeric_limits<T>::digits))
      return static_cast<T>(d);
  } else {
    throw nlohmann::detail::type_error::create(302, "expected a number", &v);
  }
  throw nlohmann::detail::out_of_range::create(406, "number does not fit its field", &v);
}

// Any number within the type's range; a double beyond a float's range is refused rather than
// turned into infinity (which would be written back as null).
template <typename T, typename J>
T CheckedFloat(const J& v) {
  if (v.is_number_unsigned()) return static_cast<T>(v.template get<uint64_t>());
  if (v.is_number_integer()) return static_cast<T>(v.template get<int64_t>());
  if (!v.is_number_float())
    throw nlohmann::detail::type_error::create(302, "expected a number", &v);
  const double d = v.template get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
    throw nlohmann::detail::out_of_range::create(406, "number does not fit its field", &v);
  return static_cast<T>(d);
}

// A field that cannot be read, with where it sits ("ads[1].rewards[0].rewardType") so that a
// content error names its place. It is a JSON library exception like the others.
class FieldError : public nlohmann::json::exception {
 public:
  FieldError(const std::string& path, const std::string& message)
      : nlohmann::json::exception(0, (path + ": " + message).c_str()),
        path_(path),
        message_(message) {}
  const std::string& Path() const { return path_; }
  const std::string& Message() const { return message_; }

 private:
  std::string path_;
  std::string message_;
};

// The library's message without its "[json.exception.type_error.302] " prefix.
inline std::string PlainMessage(const nlohmann::json::exception& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0) {
    const size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// Runs read with the place (a key, or an index when key is null) put in front of the path of
// any error it throws. The place is only spelled out on the way out: reading is a hot path.
template <typename Read>
void AtPlace(const char* key, size_t index, Read&& read) {
  try {
    read();
  } catch (const nlohmann::json::exception& e) {
    std::string place = key ? std::string(key) : "[" + std::to_string(index) + "]";
    const auto* inner = dynamic_cast<const FieldError*>(&e);
    if (!inner) throw FieldError(place, PlainMessage(e));
    const bool innerIndex = !inner->Path().empty() && inner->Path()[0] == '[';
    throw FieldError(place + (innerIndex ? "" : ".") + inner->Path(), inner->Message());
  }
}

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Numbers, enums, lists and optional values are read here so that the checks above reach
// every field at any depth; strings, bools and records go through the library (records come
// back to ReadField through their from_json).
template <typename T, typename J>
void ReadValue(const J& v, T& field) {
  if constexpr (std::is_same_v<T, bool>) {
    v.get_to(field);
  } else if constexpr (std::is_integral_v<T>) {
    field = CheckedInteger<T>(v);
  } else if constexpr (std::is_enum_v<T>) {
    field = static_cast<T>(CheckedInteger<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    field = CheckedFloat<T>(v);
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      field.reset();
    } else {
      typename T::value_type value{};
      ReadValue(v, value);
      field = std::move(value);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) throw nlohmann::detail::type_error::create(302, "expected an array", &v);
    T out;
    out.reserve(v.size());
    for (const auto& e : v) {
      typename T::value_type value{};
      AtPlace(nullptr, out.size(), [&] { ReadValue(e, value); });
      out.push_back(std::move(value));
    }
    field = std::move(out);
  } else {
    v.get_to(field);
  }
}

// A null reads as a missing key: the field keeps what it had. Content made elsewhere writes
// null for what it leaves out, and an optional sub-record stays absent rather than empty.
template <typename J, typename T>
void ReadField(const J& j, const char* key, T& field) {
  auto it = j.find(key);
  if (it != j.end() && !it->is_null()) AtPlace(key, 0, [&] { ReadValue(*it, field); });
}
}  // namespace ink::json_detail

#define INK_JSON_WRITE_FIELD(f) j[#f] = r.f;
#define INK_JSON_READ_FIELD(f) ::ink::json_detail::ReadField(j, #f, r.f);

#define INK_JSON_RECORD(Type, ...)                                                                 \
  template <typename BasicJson>                                                                    \
  inline void to_json(BasicJson& j, const Type& r) {                                               \
    j = BasicJson::object();                                                                       \
    INK_FOR_EACH(INK_JSON_WRITE_FIELD, __VA_ARGS__)                                                \
  }                                                                                                \
  template <typename BasicJson>                                                                    \
  inline void from_json(const BasicJson& j, Type& r) {                                             \
    if (!j.is_object()) throw nlohmann::detail::type_error::create(302, "expected an object", &j); \
    INK_FOR_EACH(INK_JSON_READ_FIELD, __VA_ARGS__)                                                 \
  }

// std::optional maps to the value or null.
namespace nlohmann {
template <typename T>
struct adl_serializer<std::optional<T>> {
  template <typename J>
  static void to_json(J& j, const std::optional<T>& v) {
    if (v)
      j = *v;
    else
      j = nullptr;
  }
  template <typename J>
  static void from_json(const J& j, std::optional<T>& v) {
    if (j.is_null())
      v.reset();
    else
      v = j.template get<T>();
  }
};
}  // namespace nlohmann

namespace ink {

using OrderedJson = nlohmann::ordered_json;

// Bounds on text from outside, so that a small input cannot build a huge tree: nesting depth
// and the number of values (every scalar, list and object counts one). The defaults fit the
// largest real file (an episode file of a few MB has ~13 bytes per value) many times over.
struct JsonLimits {
  std::size_t maxDepth = 64;
  std::size_t maxValues = 1'000'000;
  // An object naming a key twice is refused instead of keeping one of the two.
  bool refuseDuplicateKeys = false;
};

// Parses text within limits. False with error (when given) on bad JSON, a passed limit or an
// allocation failure; out is then left alone. Never throws.
bool ParseJson(std::string_view text, OrderedJson& out, std::string* error = nullptr,
               const JsonLimits& limits = {});

// Parses text into record. On failure the record is left unchanged and error (if given) says why;
// nothing is thrown.
template <typename T>
bool FromJsonText(std::string_view text, T& record, std::string* error = nullptr,
                  const JsonLimits& limits = {}) {
  OrderedJson j;
  if (!ParseJson(text, j, error, limits)) return false;
  try {
    T parsed = record;
    from_json(j, parsed);
    record = std::move(parsed);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = json_detail::PlainMessage(e);
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
    return false;
  }
  return true;
}

namespace json_detail {
// Removes the value at a place an error named ("a.b[2].c"): a key from its object, an element
// from its list. False when the place is not there.
bool EraseAtPlace(OrderedJson& doc, const std::string& place);
}  // namespace json_detail

// Reads a record field by field: a field that cannot be read keeps its default and its place
// goes to `badPlaces`; the rest is read. False (record unchanged) only when the value is not an
// object of the record's shape at all. Never throws.
template <typename T>
bool FromJsonFieldByField(const OrderedJson& doc, T& record, std::vector<std::string>& badPlaces) {
  OrderedJson work = doc;
  // Each round removes one bad value; a record has far fewer fields than this.
  for (int round = 0; round < 4096; ++round) {
    try {
      T parsed = record;
      from_json(work, parsed);
      record = std::move(parsed);
      return true;
    } catch (const json_detail::FieldError& e) {
      if (!json_detail::EraseAtPlace(work, e.Path())) return false;
      badPlaces.push_back(e.Path() + ": " + e.Message());
    } catch (const nlohmann::json::exception&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return false;
}

template <typename T>
OrderedJson ToJsonValue(const T& record) {
  OrderedJson j;
  to_json(j, record);
  return j;
}

// indent < 0 gives the compact form.
template <typename T>
std::string ToJsonText(const T& record, int indent = -1) {
  // Invalid UTF-8 in a field is replaced rather than thrown.
  return ToJsonValue(record).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ink
