/*
 * Keeps a count of handed-off work under one mutex: Begin raises it, and ending a ticket lowers it
 * through Finish, which wakes waiters at zero.
 */
#include "engine/work_in_flight.h"

namespace ink {

void WorkInFlight::Ticket::End() {
  if (!owner_) return;
  WorkInFlight* owner = owner_;
  // Cleared first, so a second End or the destructor finds null and cannot uncount twice.
  owner_ = nullptr;
  owner->Finish();
}

WorkInFlight::Ticket WorkInFlight::Begin() {
  std::lock_guard lock(mutex_);
  ++count_;
  return Ticket(this);
}

std::shared_ptr<WorkInFlight::Ticket> WorkInFlight::BeginShared() {
  return std::make_shared<Ticket>(Begin());
}

int WorkInFlight::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

void WorkInFlight::WaitUntilNone() {
  std::unique_lock lock(mutex_);
  none_.wait(lock, [this] { return count_ == 0; });
}

void WorkInFlight::Finish() {
  std::lock_guard lock(mutex_);
  if (--count_ == 0) none_.notify_all();
}

}  // namespace ink
