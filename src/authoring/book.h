#pragma once
// The book file: characters, love interests, creator lists, pronoun pairs, meter ranges,
// episode blurbs, story id, the book's art, emoji names and flag names.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/diagnostics.h"
#include "story/story_records.h"

namespace ink::script {

struct BookCharacter {
  std::string handle;  // the name scripts use ("MAYA"); may be empty for love-interest entries
  SourceLoc loc;
  CharacterJSON record;
  SourceLoc layerLocs[16];  // where each layer was given, by layer number
};

struct BookRange {
  std::string meter;  // plot, love1, love2, love3, ethos1, ethos2
  SourceLoc loc;
  bool given = false;
};

// The episode-end shift moves flags up to this one; larger ones stay set for good.
inline constexpr int kLastShiftedFlag = 9999;
// 0 is no flag, 1-4 the game's own (love-interest gender, challenge results).
inline constexpr int kFirstStoryFlag = 5;
inline constexpr int kDefaultJumpFlagFirst = 9000;
inline constexpr int kDefaultJumpFlagLast = 9999;
// A book has five episodes; each takes a fifth of the book's jump flags.
inline constexpr int kJumpFlagEpisodes = 5;

// A flag f set in episode n reads as (n + 1) × 10000 + f from the next episode on (the shift
// at the start of each episode, in the usual flow). Scripts write it "ep1.hugged_maya".
inline constexpr int kLastCarriedEpisode = 9999;
int CarriedFlag(int episode, int flag);
// "ep3.name" as (3, "name"); nullopt for any other word.
std::optional<std::pair<int, std::string_view>> SplitCarriedFlag(std::string_view word);

struct JumpFlagBlock {
  int first = 0;
  int count = 0;
};

struct Book {
  std::string file;
  // The authored constants; episode_json and character_json stay empty.
  EpisodeInfo constants;
  std::vector<BookCharacter> characters;  // filled through AddCharacter
  std::vector<BookCharacter> maleLove;
  std::vector<BookCharacter> femaleLove;
  std::vector<std::string> emojis;  // emoji id = position; filled through AddEmoji
  std::map<std::string, int> flagByName;
  std::map<int, std::string> flagNames;
  std::set<int> art;
  bool hasArt = false;  // the book declares its art (an empty list otherwise skips image checks)
  // Flags the compiler gives options that jump ("-> label") without a flag of their own. They
  // must be flags the episode-end shift moves (9999 or less), above the game's own 1-4, used
  // by nothing else of the book, and apart from the other book's: each book has its range.
  int jumpFlagFirst = kDefaultJumpFlagFirst;
  int jumpFlagLast = kDefaultJumpFlagLast;
  SourceLoc jumpFlagsLoc;
  std::map<int, SourceLoc> flagLocs;  // where each named flag was declared
  // Handles of character headers the book refused (already reported): scripts that use them
  // get no error of their own.
  std::set<std::string> refusedHandles;  // lower case

  // Places of the constants, for diagnostics.
  SourceLoc storyLoc, multigenderLoc, loveIdsLoc, pronounsLoc, creatorHairLoc, creatorBodyLoc,
      creatorOutfitLoc;
  std::vector<SourceLoc> bioLocs;
  BookRange ranges[6];  // plot, love1, love2, love3, ethos1, ethos2
  SourceLoc endLoc;     // last line, for what is missing

  // Appends; the first of two entries with one name (ignoring case) is the one found.
  void AddCharacter(BookCharacter character);
  void AddEmoji(std::string name);

  // Character index by handle, case-insensitive; -1 when unknown.
  int FindCharacter(std::string_view handle) const;
  std::string HandleOf(int index) const;  // "" when out of range
  std::optional<int> FindEmoji(std::string_view name) const;
  // A flag by book name, built-in name, number, or "epN.name" (the flag name set in episode N,
  // as the later episodes see it).
  std::optional<int> FindFlag(std::string_view word) const;
  std::string FlagWord(int flag) const;  // its name when it has one, else the number
  bool HasImage(int id) const { return art.count(id) > 0; }
  bool IsJumpFlag(int flag) const { return flag >= jumpFlagFirst && flag <= jumpFlagLast; }
  // The jump flags of episode n (1-5); none outside.
  std::optional<JumpFlagBlock> JumpFlagsOf(int episode) const;
  JSON_Characters CharacterFile() const;

 private:
  // Lower-case name to index, so that books with many characters or emojis look them up fast.
  std::map<std::string, int, std::less<>> characterIndex_;
  std::map<std::string, int, std::less<>> emojiIndex_;
};

// Parses book text. Errors go to diags; the book holds whatever parsed.
void ParseBook(std::string_view text, std::string_view file, Book& book, Diagnostics& diags);

// Checks of the book itself: ranges, blurbs, indices, image ids and hair/head pairs.
void CheckBook(const Book& book, Diagnostics& diags);

// Errors when a hair or head image (by layer) has no pair image in the art.
void CheckPairedImages(const Book& book, int layer, int id, std::string_view file, SourceLoc loc,
                       Diagnostics& diags);

// Adds images named "<id>.png" or "<id>.svg" in folder to the book's art. False when the folder
// cannot be read.
bool AddArtFolder(Book& book, const std::string& folder, std::string* error = nullptr);

// Emoji ids below this get a name (e0, e1, ...) in a book written for content made elsewhere;
// larger ids stay numbers, which check then reports.
inline constexpr int kMaxGeneratedEmojis = 1000;
// Longest character handle made from a name.
inline constexpr size_t kMaxGeneratedHandle = 32;

// A book file that declares the given characters (as from a character file), with placeholder
// constants, so that content made elsewhere can be decompiled and edited. Its size grows with
// the characters given, not with emojiCount (at most kMaxGeneratedEmojis names).
// With the episode, what it shows of the book is filled in too, so that the episode compiles
// back and checks as it did: the story id from the character keys, the love ids from its
// meetings, and the pronoun pairs its placeholders use.
std::string BookTextFromCharacters(const JSON_Characters& characters, const std::set<int>& art,
                                   int emojiCount, const JSON_Episode* episode = nullptr);

// The story id that character keys share ("SMP" of "SMPPlayer" and "SMPMaya"); "" when none.
std::string StoryIdFromKeys(const JSON_Characters& characters);

// Pointer to a range by meter word; nullptr when the word is not a range name.
Vector2IntRecord* RangeField(EpisodeInfo& info, std::string_view meter);
extern const char* const kRangeMeters[6];

}  // namespace ink::script
