#pragma once
// Episode file (and the book it belongs to) back to a story script.

#include <string>

#include "authoring/book.h"
#include "story/story_records.h"

namespace ink::script {

// The script for the episode, using the book's character handles, emoji and flag names.
// Compiling the result with the same book gives the same episode file, byte for byte.
std::string DecompileEpisode(const JSON_Episode& episode, const Book& book, int episodeNumber = 0);

}  // namespace ink::script
