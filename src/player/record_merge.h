#pragma once
// What the player changed, kept as changes until the cloud record holds them, and how they are
// laid over a record read from the cloud. A record written by another device in between is not
// overwritten: the changes are applied to it instead.
//
// - "create": the record of a new player; fills what the stored record lacks, never replaces.
// - "currency": a grant or a charge, added to the stored balance; a charge the balance no longer
//   covers takes it to 0 (never below) and says so in the record's event log.
// - "progress": one book's entry; the furthest point wins unless the change is a replay, which
//   sets its chapter on purpose. Story flags are united.
// - "event": one event appended to the log.
// Every change carries an id, and the record keeps the ids it holds ("appliedchanges", the
// newest kAppliedKept), so a change whose write landed but whose answer was lost is not counted
// twice, whichever device merges it.
// A change that would replace a field the game cannot read (a balance stored as a string) is
// held: it is not applied and the field stays as it is.

#include <optional>
#include <string>
#include <vector>

#include "platform/json_record.h"

namespace ink {

struct PlayerChange {
  std::string id;
  // The record it belongs to ("inkvale_users/<key>"); empty until a player is signed in.
  std::string record;
  OrderedJson body;
};

OrderedJson ToJson(const PlayerChange& change);
// False for JSON that is not a change (a damaged journal).
bool FromJson(const OrderedJson& j, PlayerChange& change);

struct MergeResult {
  // The record with the changes laid over it; nullopt when nothing is stored and no change
  // made one.
  std::optional<OrderedJson> record;
  // Changes the record now holds (applied now or found there already), and those held back.
  std::vector<std::string> applied;
  std::vector<std::string> held;
  // One line per charge the balance did not cover, for the log.
  std::vector<std::string> notes;
};

constexpr size_t kAppliedKept = 512;
constexpr const char* kAppliedChangesKey = "appliedchanges";

// `base`: the stored record (nullopt: nothing stored). A base that is not an object is treated
// as one that holds nothing the changes could replace: every change that needs a field is held.
MergeResult MergeChanges(const std::optional<OrderedJson>& base,
                         const std::vector<PlayerChange>& changes);

}  // namespace ink
