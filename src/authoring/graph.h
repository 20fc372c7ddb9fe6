#pragma once
// The branch graph of an episode in Graphviz DOT.

#include <string>
#include <string_view>

#include "authoring/book.h"
#include "authoring/compiler.h"

namespace ink::script {

// Straight runs of elements become one box (its label, if any, first); options are edges
// labelled with their text; conditional runs are dashed boxes with their test, and a dashed
// "not ..." edge shows where reading goes when the test fails.
std::string EpisodeGraphDot(const CompiledEpisode& episode, const Book& book,
                            std::string_view title);

}  // namespace ink::script
