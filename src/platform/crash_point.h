#pragma once
// A test-only way to die inside a save: with INKVALE_TEST_KILL_AFTER_COMMITS=N in the
// environment, the process raises SIGKILL right after the N-th durable commit of any of its
// stores (settings, cloud database, outbox). Unset, it costs one relaxed atomic increment.

namespace ink {

// Called by a store after each commit that reached the disk. Any thread.
void NoteDurableCommit();

}  // namespace ink
