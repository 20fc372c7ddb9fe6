/*
 * Finds living pictures through weak pointers and keeps recent ones alive through strong pointers
 * in a queue. A miss in Get evicts before decoding, and Touch then records the use and trims again
 * by real size.
 */
#include "story/picture_cache.h"

#include <algorithm>
#include <iterator>

namespace ink {

Sprite PictureCache::Get(int id, size_t expectedBytes, const std::function<Sprite()>& decode) {
  if (undecodable_.count(id)) return nullptr;
  if (auto it = decoded_.find(id); it != decoded_.end()) {
    if (Sprite s = it->second.lock()) {
      Touch(s);
      return s;
    }
  }
  MakeRoom(expectedBytes, false);
  Sprite s = decode ? decode() : nullptr;
  if (!s) {
    // An empty decode function lands here too, so the id stays null until Clear.
    undecodable_.insert(id);
    return nullptr;
  }
  decoded_[id] = s;
  Touch(s);
  return s;
}

// Pictures held elsewhere survive this but are no longer counted, and Get decodes them anew.
void PictureCache::Clear() {
  decoded_.clear();
  recent_.clear();
  undecodable_.clear();
}

size_t PictureCache::AliveBytes() const {
  size_t alive = 0;
  for (const auto& [id, weak] : decoded_)
    if (Sprite s = weak.lock()) alive += Bytes(*s);
  return alive;
}

size_t PictureCache::KeptBytes() const {
  size_t kept = 0;
  for (const Sprite& s : recent_)
    if (s.use_count() == 1) kept += Bytes(*s);
  return kept;
}

void PictureCache::MakeRoom(size_t incoming, bool keepNewest) {
  size_t alive = 0;
  for (auto it = decoded_.begin(); it != decoded_.end();) {
    if (Sprite s = it->second.lock()) {
      alive += Bytes(*s);
      ++it;
    } else {
      it = decoded_.erase(it);
    }
  }
  // With a budget of 40, 38 alive and 6 incoming, eviction runs oldest first until at most 34
  // remain.
  for (auto it = recent_.begin(); it != recent_.end() && alive + incoming > budget_;) {
    if (keepNewest && std::next(it) == recent_.end()) break;
    if (it->use_count() == 1) {  // only the cache holds it: letting go frees it
      alive -= std::min(alive, Bytes(**it));
      it = recent_.erase(it);
    } else {
      ++it;
    }
  }
}

void PictureCache::Touch(const Sprite& s) {
  auto it = std::find(recent_.begin(), recent_.end(), s);
  if (it != recent_.end()) recent_.erase(it);
  // Tested after the erase, so a big picture never stays in the queue.
  if (Bytes(*s) * 4 >= budget_) return;  // kept only while shown
  recent_.push_back(s);
  MakeRoom(0, true);
}

}  // namespace ink
