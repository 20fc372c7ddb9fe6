#pragma once
// Decoded pictures of one episode by id. A decoded background is some sixteen megabytes and a
// figure part one or two, and an episode has dozens, so the cache bounds what it costs: the
// pictures alive (shown, or held by anyone) plus the most recently used ones it keeps stay under
// a byte budget. Room is made before a picture is decoded, by letting go of the least recently
// used ones only the cache holds; a picture that is shown is never dropped, so what is on
// screen may go over the budget on its own. Big pictures (a quarter of the budget and more) are
// kept only while shown. Ids that do not decode are remembered, so the error is written once.
// Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "engine/sprite.h"

namespace ink {

class PictureCache {
 public:
  // Room for what a reading screen shows at once (a background, a figure, three choice
  // pictures) and about a dozen figure parts besides.
  static constexpr size_t kDefaultBudget = size_t{40} << 20;

  explicit PictureCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

  // The picture of `id`: the one alive, or what `decode` makes once room is made for
  // `expectedBytes`. Null when it does not decode, then and until Clear.
  Sprite Get(int id, size_t expectedBytes, const std::function<Sprite()>& decode);
  void Clear();

  // Bytes of the pictures alive now, and of those the cache itself keeps alive.
  size_t AliveBytes() const;
  size_t KeptBytes() const;
  // What a picture takes decoded, whether or not it is decoded yet.
  static size_t Bytes(const SpriteData& s) {
    return static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * sizeof(uint32_t);
  }

 private:
  void MakeRoom(size_t incoming, bool keepNewest);
  void Touch(const Sprite& s);

  size_t budget_;
  std::map<int, std::weak_ptr<const SpriteData>> decoded_;
  std::deque<Sprite> recent_;  // newest last
  std::set<int> undecodable_;
};

}  // namespace ink
