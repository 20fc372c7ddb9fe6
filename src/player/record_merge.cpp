/*
 * Lays a list of player changes over a copy of a stored record and reports which changes the
 * record now holds and which were held back. MergeChanges skips ids the record already lists and
 * sends the rest, in the order given, to an Apply function chosen by kind. That function edits the
 * copy in place, or answers false to have the change held. The ids that went in are written back
 * into the same record, so that the next merge can skip them. ToJson and FromJson turn a change
 * into one flat object and back.
 */
#include "player/record_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

namespace ink {
namespace {

// As many as the currency manager keeps.
constexpr size_t kBalanceIdsKept = 200;

// A whole number that fits an int, or nothing.
std::optional<int> IntOf(const OrderedJson& v) {
  // Unsigned is tested first because is_number_integer is true for unsigned values too:
  // 18446744073709551615 read as int64_t would come out as -1 and pass for a valid amount.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (std::in_range<int>(i)) return static_cast<int>(i);
  }
  // Reached by a signed value outside int and by every other type; a float such as 5.0 is not
  // accepted as a whole number either.
  return std::nullopt;
}

// The object at `key` of `parent`, made empty when missing or null; null when it holds
// something else (a field we cannot read and must not replace).
OrderedJson* ObjectAt(OrderedJson& parent, const char* key) {
  auto it = parent.find(key);
  if (it == parent.end() || it->is_null()) {
    parent[key] = OrderedJson::object();
    return &parent[key];
  }
  return it->is_object() ? &*it : nullptr;
}

// ObjectAt's rule for a list: missing or null becomes an empty array, anything else that is not an
// array gives null and stays untouched.
OrderedJson* ArrayAt(OrderedJson& parent, const char* key) {
  auto it = parent.find(key);
  if (it == parent.end() || it->is_null()) {
    parent[key] = OrderedJson::array();
    return &parent[key];
  }
  return it->is_array() ? &*it : nullptr;
}

// Null for a currency not listed here, which makes ApplyCurrency hold the change.
const char* BalanceField(const std::string& currency) {
  if (currency == "coin") return "currency_coins";
  if (currency == "diamond") return "currency_diamonds";
  if (currency == "ticket") return "currency_tickets";
  return nullptr;
}

// Whether the change could be applied (false: it is held).
bool ApplyCurrency(OrderedJson& doc, const std::string& id, const OrderedJson& body,
                   MergeResult& out) {
  const std::string currency = body.value("currency", "");
  const char* field = BalanceField(currency);
  const auto amountIt = body.find("amount");
  // Currency and amount are checked before ObjectAt runs, since ObjectAt may already add a
  // balances object to the record.
  if (!field || amountIt == body.end()) return false;
  const std::optional<int> amount = IntOf(*amountIt);
  if (!amount) return false;
  // A record without balances gets all three, as a new player's record has them.
  const bool fresh = !doc.contains("currency") || doc["currency"].is_null();
  OrderedJson* balances = ObjectAt(doc, "currency");
  if (!balances) return false;
  if (fresh)
    *balances =
        OrderedJson{{"currency_coins", 0}, {"currency_diamonds", 0}, {"currency_tickets", 0}};
  int current = 0;
  if (auto it = balances->find(field); it != balances->end() && !it->is_null()) {
    const std::optional<int> stored = IntOf(*it);
    // A balance we cannot read as an int holds the change; counting it as 0 would wipe what the
    // player owns.
    if (!stored) return false;
    current = *stored;
  }
  // Summed in 64 bits, so two ints cannot overflow before the limits below are applied.
  int64_t next = int64_t{current} + *amount;
  if (next < 0) {
    // With 30 stored and an amount of -50, next is -20 and floored is 20: the part of the charge
    // that the balance did not cover.
    const int64_t floored = -next;
    const std::string desc = body.value("desc", "");
    out.notes.push_back("Cloud merge: " + desc + " (" + currency + " " + std::to_string(*amount) +
                        ") found a balance of " + std::to_string(current) +
                        "; the balance is 0, not below");
    if (OrderedJson* logs = ObjectAt(doc, "playerlogs")) {
      if (OrderedJson* list = ArrayAt(*logs, "kvplist"))
        list->push_back({{"key", body.value("ts", 0)},
                         {"value", "Charge not covered by the merged balance #CURRENCY(" +
                                       currency + ")##AMOUNT(" + std::to_string(*amount) +
                                       ")##FLOORED(" + std::to_string(floored) + ")#"}});
    }
    next = 0;
  }
  // The upper limit of the stored int: 2147483600 plus 100 ends at 2147483647 instead of wrapping
  // to a negative balance.
  next = std::min<int64_t>(next, std::numeric_limits<int>::max());
  (*balances)[field] = static_cast<int>(next);
  if (body.value("named", false)) {
    // The balances' own list of the grants and charges they hold, newest last.
    if (OrderedJson* ids = ArrayAt(*balances, "applied")) {
      ids->push_back(id);
      // The oldest ids sit at the front, so with 201 in the list the first one goes.
      if (ids->size() > kBalanceIdsKept)
        ids->erase(ids->begin(),
                   ids->begin() + static_cast<std::ptrdiff_t>(ids->size() - kBalanceIdsKept));
    }
  }
  return true;
}

// Missing or null flags are an empty list and count as readable. A field that is no array, or one
// element that is no int, sets `readable` to false; it is never set to true here, so the caller
// has to start with true and must not use the partial list after a false.
std::vector<int> Flags(const OrderedJson& entry, bool& readable) {
  std::vector<int> out;
  auto it = entry.find("datasets");
  if (it == entry.end() || it->is_null()) return out;
  if (!it->is_array()) {
    readable = false;
    return out;
  }
  for (const auto& v : *it) {
    const std::optional<int> n = IntOf(v);
    if (!n) {
      readable = false;
      return out;
    }
    out.push_back(*n);
  }
  return out;
}

// Nothing only when the field holds something other than a number; the caller then holds the
// change.
std::optional<double> ProgressOf(const OrderedJson& entry) {
  auto it = entry.find("episodeprogress");
  if (it == entry.end() || it->is_null()) return 1.0;  // a new entry's default
  if (!it->is_number()) return std::nullopt;
  return it->get<double>();
}

bool ApplyProgress(OrderedJson& doc, const OrderedJson& body) {
  const auto entryIt = body.find("entry");
  if (entryIt == body.end() || !entryIt->is_object() || !(*entryIt)["key"].is_string())
    return false;
  const OrderedJson& entry = *entryIt;
  const bool replay = body.value("replay", false);
  const std::optional<double> ours = ProgressOf(entry);
  bool readable = true;
  const std::vector<int> ourFlags = Flags(entry, readable);
  // Our own entry is checked before the record is touched, so a bad change does not even leave an
  // empty series list behind.
  if (!ours || !readable) return false;
  OrderedJson* series = ObjectAt(doc, "seriesprogress");
  if (!series) return false;
  OrderedJson* list = ArrayAt(*series, "serieprogress");
  if (!list) return false;
  // Check every entry of the book before changing any: a held change changes nothing.
  std::vector<OrderedJson*> matches;
  for (OrderedJson& e : *list) {
    if (!e.is_object()) return false;
    auto key = e.find("key");
    if (key != e.end() && key->is_string() && *key == entry["key"]) {
      bool ok = true;
      Flags(e, ok);
      // One unreadable entry of this book holds the whole change, even when other entries of the
      // same book could be merged.
      if (!ok || !ProgressOf(e)) return false;
      matches.push_back(&e);
    }
  }
  if (matches.empty()) {
    // The book is new to the record, so there is nothing to compare and the entry goes in as it
    // is.
    list->push_back(entry);
    return true;
  }
  // The same key may stand in the list more than once; each such entry is merged by itself. The
  // pointers stay good because the list does not grow once they are collected.
  for (OrderedJson* e : matches) {
    bool ok = true;
    // Both the stored flags and `finished` are read before our entry is copied in, because that
    // copy overwrites datasets and isFinished. Stored flags 1, 2 and ours 2, 5 end as 1, 2, 5,
    // whichever side is further and for a replay too.
    std::vector<int> flags = Flags(*e, ok);
    const bool finished = e->value("isFinished", 0) == 1 || entry.value("isFinished", 0) == 1;
    // Without a replay, ours at 3 against a stored 4 leaves the stored entry and only adds flags;
    // 4 against 4 takes ours.
    if (replay || *ours >= *ProgressOf(*e)) {
      // Ours is the furthest point (or set on purpose): take the whole entry, keep the
      // record's other fields (ones a newer game may have added).
      for (const auto& [k, v] : entry.items()) (*e)[k] = v;
    }
    for (int f : ourFlags)
      if (std::find(flags.begin(), flags.end(), f) == flags.end()) flags.push_back(f);
    (*e)["datasets"] = flags;
    // A finished book stays finished even if the entry just copied says 0. A replay skips this and
    // keeps what the copy left.
    if (!replay && finished) (*e)["isFinished"] = 1;
  }
  return true;
}

// Appends without looking for an equal event: two identical events are both kept, and a repeated
// delivery is stopped by the id check in MergeChanges.
bool ApplyEvent(OrderedJson& doc, const OrderedJson& body) {
  OrderedJson* logs = ObjectAt(doc, "playerlogs");
  if (!logs) return false;
  OrderedJson* list = ArrayAt(*logs, "kvplist");
  if (!list) return false;
  list->push_back({{"key", body.value("key", 0)}, {"value", body.value("value", "")}});
  return true;
}

// Compares top-level fields only. A stored object stays whole even when the new record's has more
// keys inside, and a stored 0 counts as present.
bool ApplyCreate(OrderedJson& doc, const OrderedJson& body) {
  const auto rec = body.find("record");
  if (rec == body.end() || !rec->is_object()) return false;
  for (const auto& [k, v] : rec->items()) {
    auto it = doc.find(k);
    const bool empty = it == doc.end() || it->is_null() || (it->is_string() && it->empty());
    if (empty) doc[k] = v;
  }
  return true;
}

}  // namespace

// The id and record are written after the body is copied, so they win over keys of the same name
// in it.
OrderedJson ToJson(const PlayerChange& change) {
  OrderedJson j = change.body;
  j["id"] = change.id;
  j["record"] = change.record;
  return j;
}

// The kind stays in the body, where MergeChanges looks for it; id and record are taken out so that
// ToJson followed by FromJson gives the same change back.
bool FromJson(const OrderedJson& j, PlayerChange& change) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("kind") ||
      !j["kind"].is_string())
    return false;
  change.id = j["id"].get<std::string>();
  change.record = j.value("record", "");
  change.body = j;
  change.body.erase("id");
  change.body.erase("record");
  // An empty id is refused last, when `change` is already filled, so the caller must not use it
  // after a false.
  return !change.id.empty();
}

MergeResult MergeChanges(const std::optional<OrderedJson>& base,
                         const std::vector<PlayerChange>& changes) {
  MergeResult out;
  std::optional<OrderedJson> doc = base;
  // No base counts as readable, as the first change can start a new object. With a base such as an
  // array, `known` stays empty and each change is held.
  const bool readable = !doc || doc->is_object();
  std::set<std::string> known;
  std::vector<std::string> appliedList;
  if (doc && doc->is_object()) {
    if (auto it = doc->find(kAppliedChangesKey); it != doc->end() && it->is_array())
      for (const auto& v : *it)
        if (v.is_string()) {
          known.insert(v.get<std::string>());
          appliedList.push_back(v.get<std::string>());
        }
  }
  bool changed = false;
  // Order matters for charges: from 0, a grant of 50 and then a charge of 30 leave 20, while the
  // charge first is floored at 0 and the grant then leaves 50.
  for (const PlayerChange& c : changes) {
    // Reported as applied, not dropped, so that the caller can tell the record holds it.
    if (known.count(c.id)) {
      out.applied.push_back(c.id);
      continue;
    }
    if (!readable) {
      out.held.push_back(c.id);
      continue;
    }
    // Made only when a change needs it: with no base and no changes the result stays nullopt.
    if (!doc) doc = OrderedJson::object();
    // Each apply checks what it needs before it changes anything, so a held change leaves the
    // record as it was (at most an empty list or object where none was).
    OrderedJson& trial = *doc;
    const std::string kind = c.body.value("kind", "");
    bool ok = false;
    if (kind == "create")
      ok = ApplyCreate(trial, c.body);
    else if (kind == "currency")
      ok = ApplyCurrency(trial, c.id, c.body, out);
    else if (kind == "progress")
      ok = ApplyProgress(trial, c.body);
    else if (kind == "event")
      ok = ApplyEvent(trial, c.body);
    // Also the way out for a kind this code does not know: the change is held rather than lost.
    if (!ok) {
      out.held.push_back(c.id);
      continue;
    }
    // Put in at once, so the same id twice in one batch counts once.
    known.insert(c.id);
    appliedList.push_back(c.id);
    out.applied.push_back(c.id);
    changed = true;
  }
  if (changed) {
    // Drops from the front, the oldest: 515 ids lose their first three. An id dropped here is no
    // longer recognised by a later merge.
    if (appliedList.size() > kAppliedKept)
      appliedList.erase(appliedList.begin(),
                        appliedList.end() - static_cast<std::ptrdiff_t>(kAppliedKept));
    (*doc)[kAppliedChangesKey] = appliedList;
  }
  out.record = std::move(doc);
  return out;
}

}  // namespace ink
