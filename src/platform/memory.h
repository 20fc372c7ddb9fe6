#pragma once
// How the process asks the system for memory.

namespace ink {

// Large blocks (decoded pictures, bundle bytes) are mapped on their own and go back to the
// system when freed, instead of coming from the heap, where they leave it fragmented and
// resident after use. The C library otherwise raises that threshold after the first such block
// is freed. Call once, early in main(); does nothing where the C library has no such setting.
void MapLargeBlocksApart();

}  // namespace ink
