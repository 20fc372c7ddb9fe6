#pragma once
// The checks of a compiled episode against its book.

#include <set>

#include "authoring/book.h"
#include "authoring/compiler.h"
#include "authoring/diagnostics.h"

namespace ink::script {

// Choice buttons of the screens that show options: the conversation screen has three, the
// narration screen none; the phone and computer reply lists have three buttons in our design.
inline constexpr int kConversationSlots = 3;
inline constexpr int kPhoneReplySlots = 3;
inline constexpr int kComputerReplySlots = 3;

// Flags that the elements of the episode grant.
std::set<int> FlagsSetBy(const JSON_Episode& episode);
// Flags that the given episodes grant, and each numbered episode's flags also as the later
// episodes see them (ep1's 101 as 20101).
std::set<int> FlagsSetByEpisodes(const std::vector<CompiledEpisode>& episodes);
// The same for a check of several files where some did not compile (withErrors[i] for
// episodes[i]): such a file may have lost the lines that grant its flags, so the flags tested
// of it count as granted: those of its episode the others test (epN.name) and those it tests
// itself. Only its errors are then reported, not a warning in every file that reads its flags.
std::set<int> FlagsSetByEpisodes(const std::vector<CompiledEpisode>& episodes,
                                 const std::vector<bool>& withErrors);

// Every check of one episode. flagsSet: the flags that any episode of the book grants (a flag
// tested but granted nowhere is a warning).
void CheckEpisode(const CompiledEpisode& episode, const Book& book, const std::set<int>& flagsSet,
                  Diagnostics& diags);

// Element indices that reading can reach from element 0.
std::vector<bool> Reachable(const JSON_Episode& episode);
// Elements that reading can come back to: they sit on a loop of targets.
std::vector<bool> OnACycle(const JSON_Episode& episode);

}  // namespace ink::script
