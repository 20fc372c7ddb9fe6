#pragma once
// The subtree rules of the cloud database, on one stored record held as a JSON document: a read
// returns the subtree at a path inside the record, a write replaces it (null removes it), every
// ancestor of a written node becomes an object (a scalar there is replaced, an array keeps its
// items under their index names), a replaced key keeps its place, a new one goes last. The same
// rules as the game's embedded database, so the game sees no difference.
//
// Any thread; pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ink::server {

using Json = nlohmann::ordered_json;

// Path segments: letters, digits, '_' and '-', 1 to 64 bytes each; at most `maxSegments`
// segments and `maxBytes` bytes in all. Empty on a bad path.
std::optional<std::vector<std::string>> SplitPath(std::string_view path, size_t maxSegments,
                                                  size_t maxBytes);
// A key of a written object that could not name a node in the database.
bool IsValidNodeKey(std::string_view key);
// Whether every object key in `v` can name a node; `bad` gets the first that cannot.
bool CheckNodeKeys(const Json& v, std::string& bad);
// Deepest nesting of arrays and objects in a JSON text, counted without parsing it, so a deep
// body is refused before the parser recurses into it. Stops counting past `limit`.
int JsonDepth(std::string_view text, int limit);

enum class JsonCheck { Ok, Null, NotJson, BadKey };
// Checks a JSON text without building it: well-formed (UTF-8 included), every object key a node
// key; Null when the whole text is null. Bound its depth with JsonDepth first.
JsonCheck CheckJsonText(std::string_view text);

// The subtree of `record` at `rest` (segments below the record); nothing when there is none.
std::optional<Json> ReadSubtree(const Json& record, const std::vector<std::string>& rest);
// `record` (nothing: none stored) with the subtree at `rest` replaced by `value`; nothing when
// the record holds nothing afterwards.
std::optional<Json> WriteSubtree(std::optional<Json> record, const std::vector<std::string>& rest,
                                 const Json& value);

}  // namespace ink::server
