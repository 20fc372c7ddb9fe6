/*
 * Turns the text of a story book into a Book, checks the finished Book, and writes a starting book
 * text back from character records. ParseBook hands the text to a BookParser, which reads it line
 * by line, keeps the open character block between lines, and settles references to characters
 * after the last line, so they may name characters declared further down. CheckBook then looks at
 * the book as a whole, and ids added by AddArtFolder count only if they are in place before it
 * runs. Parsing and checking report problems to Diagnostics and carry on, so one run can list
 * several. Flag words and numbers are converted both ways by FindFlag and FlagWord, with earlier
 * episodes' flags shifted into blocks of ten thousand.
 */
#include "authoring/book.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <system_error>

#include "authoring/diagnostic_codes.h"
#include "authoring/names.h"
#include "authoring/text.h"

namespace ink::script {

// The order is tied to the field list in RangeField, which pairs a name and a field by index. The
// names are lower case because TopLevel compares them directly with a lower-cased word.
const char* const kRangeMeters[6] = {"plot", "love1", "love2", "love3", "ethos1", "ethos2"};

// Returns a pointer into info, so the caller can read or set the range in place and must not keep
// it longer than info. An unknown meter gives null; case does not matter.
Vector2IntRecord* RangeField(EpisodeInfo& info, std::string_view meter) {
  Vector2IntRecord* fields[6] = {&info.plotPointsRange,   &info.love1PointsRange,
                                 &info.love2PointsRange,  &info.love3PointsRange,
                                 &info.ethos1PointsRange, &info.ethos2PointsRange};
  for (int i = 0; i < 6; ++i) {
    if (EqualsIgnoreCase(meter, kRangeMeters[i])) return fields[i];
  }
  return nullptr;
}

// The index is taken before the push, so it is the position the character is about to get. emplace
// keeps the first entry for a handle: a second MAYA is stored in the list, but FindCharacter still
// answers with the first.
void Book::AddCharacter(BookCharacter character) {
  characterIndex_.emplace(ToLower(character.handle), static_cast<int>(characters.size()));
  characters.push_back(std::move(character));
}

// An emoji's number is its position in the list. A repeated name takes a number too, while lookups
// keep giving the first: after Smile, Wave, smile the word SMILE finds 0 and the next emoji gets
// 3.
void Book::AddEmoji(std::string name) {
  emojiIndex_.emplace(ToLower(name), static_cast<int>(emojis.size()));
  emojis.push_back(std::move(name));
}

// Case is ignored because the index holds lower-cased handles. Only characters added through
// AddCharacter are found; love interests are not in this index.
int Book::FindCharacter(std::string_view handle) const {
  auto it = characterIndex_.find(ToLower(handle));
  return it == characterIndex_.end() ? -1 : it->second;
}

// Accepts any index, including the -1 that FindCharacter gives for an unknown handle, and answers
// with an empty string when it is out of range.
std::string Book::HandleOf(int index) const {
  if (index < 0 || index >= static_cast<int>(characters.size())) return {};
  return characters[index].handle;
}

std::optional<int> Book::FindEmoji(std::string_view name) const {
  auto it = emojiIndex_.find(ToLower(name));
  if (it == emojiIndex_.end()) return std::nullopt;
  return it->second;
}

// Tries a plain number first, then the carried form, then the book's own names, then the built-in
// ones. A number is returned as it stands, whether or not a flag of that number has been declared.
std::optional<int> Book::FindFlag(std::string_view word) const {
  if (auto n = ParseInt(word)) return n;
  if (auto carried = SplitCarriedFlag(word)) {
    auto flag = FindFlag(carried->second);
    // The part after the dot goes through FindFlag again, so it can be a book flag or a built-in
    // one. Its number must lie within 1..kLastShiftedFlag before it is shifted, or the whole word
    // is unknown.
    if (!flag || *flag < 1 || *flag > kLastShiftedFlag) return std::nullopt;
    return CarriedFlag(carried->first, *flag);
  }
  auto it = flagByName.find(ToLower(word));
  if (it != flagByName.end()) return it->second;
  return BuiltInFlagByName(word);
}

// Splits a word such as ep2.met_maya into 2 and met_maya. The name is a view into word, so it must
// not outlive it. Nothing is said here about whether the name exists; FindFlag decides that.
std::optional<std::pair<int, std::string_view>> SplitCarriedFlag(std::string_view word) {
  if (word.size() < 5 || (word[0] != 'e' && word[0] != 'E') || (word[1] != 'p' && word[1] != 'P')) {
    return std::nullopt;
  }
  const size_t dot = word.find('.');
  // The dot must leave at least one digit after "ep" and at least one character after itself,
  // which makes ep1.x the shortest word that passes.
  if (dot == std::string_view::npos || dot < 3 || dot + 1 >= word.size()) return std::nullopt;
  const std::string_view digits = word.substr(2, dot - 2);
  // Testing for digits alone keeps out signs that a number parser might take, and the limit of
  // four digits keeps the value small before it is compared with the last episode.
  if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const int episode = ParseInt(digits).value_or(0);
  if (episode < 1 || episode > kLastCarriedEpisode) return std::nullopt;
  const std::string_view name = word.substr(dot + 1);
  if (ParseInt(name)) return std::nullopt;  // a flag number is written as its shifted number
  return std::pair{episode, name};
}

// Each episode has a block of 10000 numbers: flag 101 of episode 1 becomes 20101, and of episode 2
// becomes 30101. Because of the + 1 no carried flag falls in 10000..19999. FlagWord undoes this
// sum, so the two must change together.
int CarriedFlag(int episode, int flag) {
  return (episode + 1) * 10000 + flag;
}

// The way back from a number to the word a script would use. Names given in the book win over
// built-in ones, and a number without any name comes back as its digits, which FindFlag also
// reads.
std::string Book::FlagWord(int flag) const {
  auto it = flagNames.find(flag);
  if (it != flagNames.end()) return it->second;
  std::string_view builtIn = BuiltInFlagName(flag);
  if (!builtIn.empty()) return std::string(builtIn);
  // A flag an earlier episode set, as the next one sees it: "ep1.hugged_maya".
  if (flag >= 20000 && flag <= CarriedFlag(kLastCarriedEpisode, kLastShiftedFlag)) {
    // For 20101 this gives episode 20101 / 10000 - 1 = 1 and own flag 20101 % 10000 = 101. If the
    // book has no name for 101, the number is written out as 20101.
    const int episode = flag / 10000 - 1;
    const int own = flag % 10000;
    auto named = flagNames.find(own);
    if (named != flagNames.end()) return "ep" + std::to_string(episode) + "." + named->second;
  }
  return std::to_string(flag);
}

// Cuts the jump flag range into equal blocks, one per episode, laid end to end from jumpFlagFirst.
// Flags left over by the whole-number division sit at the end of the range and belong to no block.
// An episode out of range, or a range too short to give each one a flag, has no block.
std::optional<JumpFlagBlock> Book::JumpFlagsOf(int episode) const {
  if (episode < 1 || episode > kJumpFlagEpisodes) return std::nullopt;
  const int each = (jumpFlagLast - jumpFlagFirst + 1) / kJumpFlagEpisodes;
  if (each < 1) return std::nullopt;
  return JumpFlagBlock{jumpFlagFirst + (episode - 1) * each, each};
}

// The records keep the order of declaration, so an index from FindCharacter also fits this list.
// Love interests are not included; Resolve copies those into the episode constants.
JSON_Characters Book::CharacterFile() const {
  JSON_Characters out;
  out.characters.reserve(characters.size());
  for (const auto& c : characters) out.characters.push_back(c.record);
  return out;
}

namespace {

constexpr size_t kMaxListEntries = 100000;

// A word from the book whose meaning has to wait until every line is read, with the place to
// report if it turns out to be unknown.
struct Pending {
  std::string word;
  SourceLoc loc;
};

// The part of a refused handle a script line would show as its speaker ("MAYA" of "MAYA!").
std::string_view LeadingWordOf(std::string_view s) {
  // Bytes from 0x80 up are parts of non-ASCII letters in UTF-8. Counting them in keeps a name such
  // as ZOË whole instead of cutting it in the middle.
  size_t n = 0;
  while (n < s.size() && (IsIdentChar(s[n]) || static_cast<unsigned char>(s[n]) >= 0x80)) ++n;
  return s.substr(0, n);
}

// Reads one book text. Between lines it holds the block that fields belong to and the references
// still to be resolved, so an instance serves a single Run. It keeps a view and references, not
// copies: the file name, the book and the diagnostics must outlive it.
class BookParser {
 public:
  BookParser(std::string_view file, Book& book, Diagnostics& diags)
      : file_(file), book_(book), diags_(diags) {}

  void Run(std::string_view text) {
    book_.file = std::string(file_);
    int lineNo = 0;
    size_t pos = 0;
    // Skips a UTF-8 byte order mark, which would otherwise stick to the first word and make its
    // setting unknown.
    if (StartsWith(text, "\xEF\xBB\xBF")) pos = 3;
    // The test is <= so that an empty text still counts as one line. A text ending in a newline
    // gets one more, empty line, and endLoc then points just past the last written one.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      const std::string_view line = text.substr(pos, end - pos);
      // The line is counted before it is checked, so a skipped line does not shift the numbers
      // reported for the ones after it.
      if (CheckBytes(line, lineNo)) Line(line, lineNo);
      pos = end + 1;
    }
    // Must be set before Resolve, which reports missing blurbs at this place.
    book_.endLoc = {lineNo, 1};
    Resolve();
  }

 private:
  void Error(SourceLoc loc, std::string msg) { diags_.Error(file_, loc, std::move(msg)); }
  void Error(SourceLoc loc, int c, std::string msg) { diags_.Error(file_, loc, c, std::move(msg)); }
  void Warning(SourceLoc loc, int c, std::string msg) {
    diags_.Warning(file_, loc, c, std::move(msg));
  }

  // Text must be UTF-8 and hold no NUL; the line is skipped otherwise.
  bool CheckBytes(std::string_view line, int lineNo) {
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and add
    // nothing. In a line that begins with a, é and then a NUL, the NUL is at byte offset 3 but is
    // reported in column 3, counted from 1.
    const auto column = [&](size_t at) {
      int col = 1;
      for (size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      return SourceLoc{lineNo, col};
    };
    // NUL is a valid UTF-8 character, so it needs a test of its own.
    if (size_t nul = line.find('\0'); nul != std::string_view::npos) {
      Error(column(nul), code::kNulByte,
            "a NUL byte; a book cannot hold one (the line is skipped)");
      return false;
    }
    if (size_t bad = FirstInvalidUtf8(line); bad != std::string_view::npos) {
      Error(column(bad), code::kInvalidUtf8,
            "this is not valid UTF-8; save the book as UTF-8 (the line is skipped)");
      return false;
    }
    return true;
  }

  // Only warns; the value stays in the record as written. An empty gender is accepted without a
  // message.
  void Gender(std::string_view value, SourceLoc loc) {
    if (!value.empty() && !EqualsIgnoreCase(value, "male") && !EqualsIgnoreCase(value, "female")) {
      Warning(loc, code::kUnknownGender,
              "gender '" + std::string(value) +
                  "' is neither male nor female; the game reads any gender but male as female");
    }
  }

  // Reads ids and id ranges in the order given, keeping duplicates. A bad item is reported and
  // left out while the rest still count: "5, 10..12, x" gives 5, 10, 11, 12 and one error.
  std::vector<int> IntList(std::string_view value, SourceLoc loc) {
    std::vector<int> out;
    for (std::string_view item : SplitList(value, ", \t")) {
      size_t dots = item.find("..");
      if (dots != std::string_view::npos) {
        auto a = ParseInt(item.substr(0, dots));
        auto b = ParseInt(item.substr(dots + 2));
        if (!a || !b || *b < *a) {
          Error(loc, code::kBookLineForm,
                "'" + std::string(item) + "' is not a range of ids (write 60001..60010)");
          continue;
        }
        // Worked out in long long because the distance between two ints may not fit in an int.
        const long long count = static_cast<long long>(*b) - *a + 1;
        if (count + static_cast<long long>(out.size()) > static_cast<long long>(kMaxListEntries)) {
          Error(loc, code::kBookLineForm, "the range '" + std::string(item) + "' is too long");
          continue;
        }
        // A long long counter lets the loop end when the range stops at the largest int; an int
        // counter would overflow on its last step.
        for (long long v = *a; v <= *b; ++v) out.push_back(static_cast<int>(v));
        continue;
      }
      auto v = ParseInt(item);
      if (!v) {
        Error(loc, code::kBookLineForm, "'" + std::string(item) + "' is not a number");
        continue;
      }
      out.push_back(*v);
    }
    return out;
  }

  // Sets one field of the open block, for characters and love interests alike. A field given again
  // replaces the earlier value. The keys taken here and those in IsCharacterField must agree,
  // since Line sends a key here only when that function accepts it.
  void CharacterField(BookCharacter& c, std::string_view key, std::string_view value,
                      SourceLoc loc) {
    const std::string k = ToLower(key);
    if (k == "key")
      c.record.key = UnescapeText(value);
    else if (k == "name")
      c.record.name = UnescapeText(value);
    else if (k == "surname")
      c.record.surname = UnescapeText(value);
    else if (k == "nickname")
      c.record.nickname = UnescapeText(value);
    else if (k == "gender") {
      c.record.gender = UnescapeText(value);
      Gender(c.record.gender, loc);
    } else if (k == "look") {
      // Each part stands alone: in "fronthair 15033, body x" the front hair is set and only the
      // second part is reported. Layers that are not mentioned keep what they had.
      for (std::string_view part : SplitList(value, ",")) {
        auto words = SplitWords(part);
        // The word count is tested before each access, so a part with one word or none ends up as
        // an error and never reads past the list.
        auto layer = words.size() == 2 ? LayerByName(words[0]) : std::nullopt;
        auto id = words.size() == 2 ? ParseInt(words[1]) : std::nullopt;
        if (!layer || !id) {
          Error(loc, code::kBookLineForm,
                "'" + std::string(part) +
                    "' is not a layer and an image id (for example: fronthair 15033)");
          continue;
        }
        *CharacterLayerField(c.record, *layer) = *id;
        // Remembers the line that set this layer, so that CheckLook can point at it and not at the
        // character's header.
        c.layerLocs[*layer] = loc;
      }
    } else if (k == "figure") {
      for (std::string_view part : SplitList(value, ",")) {
        auto words = SplitWords(part);
        const std::string what = words.size() == 2 ? ToLower(words[0]) : std::string();
        auto v = words.size() == 2 ? ParseInt(words[1]) : std::nullopt;
        if ((what != "height" && what != "build") || !v) {
          Error(loc, code::kBookLineForm,
                "'" + std::string(part) +
                    "' is not a proportion in percent (for example: height 94, build 110)");
          continue;
        }
        // Kept as written, so content made elsewhere comes back whole; the stage holds it to
        // what the art bears.
        const int percent = v.value_or(100);
        if (percent < kMinFigurePercent || percent > kMaxFigurePercent) {
          Warning(loc, code::kFieldsDoNotFit,
                  "the figure's " + what + " is " + std::to_string(percent) +
                      "%; the stage holds it to " + std::to_string(kMinFigurePercent) + ".." +
                      std::to_string(kMaxFigurePercent));
        }
        (what == "height" ? c.record.height : c.record.build) = percent;
      }
    } else if (auto layer = LayerByName(k)) {
      // A layer name used as a key by itself does the same as one entry of look: "fronthair:
      // 15033" equals "look: fronthair 15033".
      auto id = ParseInt(value);
      if (!id)
        Error(loc, code::kBookLineForm, "the " + k + " layer needs an image id");
      else {
        *CharacterLayerField(c.record, *layer) = *id;
        c.layerLocs[*layer] = loc;
      }
    } else {
      Error(loc, code::kUnknownSetting,
            "unknown character field '" + std::string(key) +
                "' (fields: key, name, surname, nickname, gender, look, figure, front3 ... "
                "back3)");
    }
  }

  // Decides whether a line stays in the open block. A key added to CharacterField but not here
  // would close the block and be refused by TopLevel.
  static bool IsCharacterField(std::string_view key) {
    const std::string k = ToLower(key);
    return k == "key" || k == "name" || k == "surname" || k == "nickname" || k == "gender" ||
           k == "look" || k == "figure" || LayerByName(k).has_value();
  }

  // Tries the headers and flag lines first and then "key: value". Blank and comment lines leave
  // the open block open. A comment is recognised only at the start of a line, so // inside a value
  // is kept as text.
  void Line(std::string_view raw, int lineNo) {
    std::string_view line = Trim(raw);
    if (line.empty() || StartsWith(line, "//")) return;
    // The column comes from the blanks cut off at the front: a line indented by two spaces is
    // reported at column 3.
    const SourceLoc loc{lineNo, static_cast<int>(raw.size() - TrimLeft(raw).size()) + 1};
    auto words = SplitWords(line);
    const std::string first = ToLower(words[0]);

    // Block headers.
    if (first == "character" && line.find(':') == std::string_view::npos) {
      if (words.size() != 2 || !IsIdentifier(words[1])) {
        Error(loc, code::kBookLineForm,
              "write a character as 'character HANDLE' (for example: character MAYA)");
        if (words.size() == 2) book_.refusedHandles.insert(ToLower(LeadingWordOf(words[1])));
        // With no block open, the fields below a refused header are reported too, instead of
        // quietly changing the character before it.
        current_ = nullptr;
        return;
      }
      // A second declaration is reported but still added, so the fields that follow fill the new
      // record and leave the first one as it was.
      if (book_.FindCharacter(words[1]) >= 0) {
        Error(loc, code::kDeclaredTwice,
              "character " + std::string(words[1]) + " is declared twice");
      }
      book_.AddCharacter({std::string(words[1]), loc, {}, {}});
      // Taken after the push, because a growing vector moves its elements. The pointer stays good
      // until the next header, the only kind of line that adds to these lists, and a header always
      // sets current_ anew.
      current_ = &book_.characters.back();
      currentIsLove_ = false;
      return;
    }
    // The colon test keeps the setting "love ids: ..." out of this branch, since it also starts
    // with the word love.
    if (first == "love" && words.size() >= 2 && line.find(':') == std::string_view::npos) {
      const std::string which = ToLower(words[1]);
      if ((which != "male" && which != "female") || words.size() > 3) {
        Error(loc, code::kBookLineForm,
              "write a love interest as 'love male' or 'love female' (optionally a handle)");
        current_ = nullptr;
        return;
      }
      auto& list = which == "male" ? book_.maleLove : book_.femaleLove;
      // The optional handle is stored with the record but is not entered in the character index,
      // so it can't be used in love ids or multigender.
      list.push_back({words.size() == 3 ? std::string(words[2]) : std::string(), loc, {}, {}});
      current_ = &list.back();
      currentIsLove_ = true;
      return;
    }
    if (first == "flag") {
      // Either sign may separate name and number, and the first one found counts. The 4 below is
      // the length of the word flag. A flag line does not close the open character block.
      size_t sep = line.find_first_of("=:");
      std::string_view name =
          sep == std::string_view::npos ? std::string_view{} : Trim(line.substr(4, sep - 4));
      auto value = sep == std::string_view::npos ? std::nullopt : ParseInt(line.substr(sep + 1));
      if (!IsIdentifier(name) || !value) {
        Error(loc, code::kBookLineForm,
              "write a flag as 'flag NAME = NUMBER' (for example: flag met_maya = 101)");
        return;
      }
      const std::string lower = ToLower(name);
      // Names are compared without case, and built-in names can't be taken over by a book. On a
      // clash the first declaration stays.
      if (book_.flagByName.count(lower) || BuiltInFlagByName(lower)) {
        Error(loc, code::kDeclaredTwice,
              "flag " + std::string(name) + " is declared twice or is a built-in flag");
        return;
      }
      if (*value <= 0) {
        Error(loc, code::kNegativeFlag,
              "flag number " + std::to_string(*value) +
                  (*value == 0 ? " means no flag" : " is negative") +
                  "; flags are numbered from 5");
        return;
      }
      // These numbers are allowed with a warning, and the flag is still declared.
      if (*value >= 1 && *value <= 4) {
        diags_.Warning(file_, loc, code::kGameFlagNumber,
                       "flag numbers 1-4 have a meaning of their own in the game "
                       "(love-interest gender and challenge results)");
      }
      // One number may have only one name, so that FlagWord has a single answer to give.
      if (book_.flagNames.count(*value)) {
        Error(loc, code::kDeclaredTwice,
              "flag number " + std::to_string(*value) + " already has the name " +
                  book_.flagNames[*value]);
        return;
      }
      // Reached only when every check has passed, so a refused line leaves no trace. The three
      // maps belong together: the lower-case name for lookups, the name as written for output, and
      // the place for CheckBook.
      book_.flagByName[lower] = *value;
      book_.flagNames[*value] = std::string(name);
      book_.flagLocs[*value] = loc;
      return;
    }

    // The first colon divides the line, so a value may hold more of them: "episode 1: Day one: the
    // ball" has the value "Day one: the ball".
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      Error(loc, code::kBookLineForm,
            "expected 'key: value', 'character HANDLE' or 'love male|female'");
      return;
    }
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (current_ && IsCharacterField(key)) {
      CharacterField(*current_, key, value, loc);
      return;
    }
    // A setting for the whole book ends the character block. A name or look line after it is an
    // error until another header opens a block.
    current_ = nullptr;
    TopLevel(key, value, loc);
  }

  // Handles keys of one or two words; the word counts in the tests turn away extra words. When a
  // setting is repeated, single values are replaced, while lists such as love ids, pronouns,
  // creator images and art add up.
  void TopLevel(std::string_view key, std::string_view value, SourceLoc loc) {
    auto kw = SplitWords(key);
    if (kw.empty()) {
      Error(loc, code::kBookLineForm, "expected a setting name before ':'");
      return;
    }
    const std::string k0 = ToLower(kw[0]);
    const std::string k1 = kw.size() > 1 ? ToLower(kw[1]) : std::string();
    EpisodeInfo& c = book_.constants;
    if (k0 == "story" && kw.size() == 1) {
      c.storyID = UnescapeText(value);
      book_.storyLoc = loc;
      if (c.storyID.find_first_of(" \t\n\r") != std::string::npos) {
        Error(loc, code::kStoryIdWithBlanks,
              "the story id '" + c.storyID +
                  "' has blanks; it is part of every character key and placeholder (write one "
                  "word, for example: story: VLM)");
      }
    } else if (k0 == "multigender" && kw.size() == 1) {
      // Only the word is kept, because the character may be declared further down; Resolve looks
      // it up.
      multigender_ = {std::string(value), loc};
      book_.multigenderLoc = loc;
    } else if (k0 == "love" && k1 == "ids" && kw.size() == 2) {
      for (std::string_view h : SplitList(value, ", \t")) loveIds_.push_back({std::string(h), loc});
      book_.loveIdsLoc = loc;
    } else if (k0 == "pronouns" && kw.size() == 1) {
      for (std::string_view p : SplitList(value, ",")) {
        if (p.find('/') == std::string_view::npos) {
          Error(loc, code::kPronounPair,
                "pronoun pair '" + std::string(p) + "' needs a slash (male/female form)");
          continue;
        }
        // The pair is kept as written even when it draws this warning. A pair without a slash, in
        // contrast, is dropped above.
        if (ToLower(p) != p) {
          diags_.Warning(file_, loc, code::kPronounPair,
                         "pronoun pair '" + std::string(p) +
                             "' should be lower case; placeholders are matched in lower case");
        }
        c.pronouns.push_back(std::string(p));
      }
      book_.pronounsLoc = loc;
    } else if (k0 == "creator" && kw.size() == 2 &&
               (k1 == "hair" || k1 == "body" || k1 == "outfit")) {
      auto ids = IntList(value, loc);
      auto& list = k1 == "hair"   ? c.characterCreatorHair
                   : k1 == "body" ? c.characterCreatorBody
                                  : c.characterCreatorOutfit;
      // Several creator lines of one kind join into one list, and the place recorded for it is
      // that of the last line.
      list.insert(list.end(), ids.begin(), ids.end());
      (k1 == "hair"   ? book_.creatorHairLoc
       : k1 == "body" ? book_.creatorBodyLoc
                      : book_.creatorOutfitLoc) = loc;
    } else if (k0 == "range" && kw.size() == 2) {
      Vector2IntRecord* r = RangeField(c, k1);
      if (!r) {
        Error(loc, code::kUnknownSetting,
              "unknown range '" + k1 + "' (ranges: plot, love1, love2, love3, ethos1, ethos2)");
        return;
      }
      size_t dots = value.find("..");
      // The minimum starts at 0 for the short form: "range plot: 12" means 0..12. With two dots
      // both ends are read, and either one failing refuses the line.
      std::optional<int> x = 0, y;
      if (dots == std::string_view::npos)
        y = ParseInt(value);
      else {
        x = ParseInt(value.substr(0, dots));
        y = ParseInt(value.substr(dots + 2));
      }
      if (!x || !y) {
        Error(loc, code::kBookLineForm,
              "write a range as 'range " + k1 + ": MIN..MAX' (for example: 0..12)");
        return;
      }
      *r = {*x, *y};
      for (auto& br : book_.ranges) {
        if (br.meter == k1) {
          br.loc = loc;
          // Lets CheckBook tell a range with a bad maximum from one that was never written, and
          // choose the place to report.
          br.given = true;
        }
      }
    } else if (k0 == "episode" && kw.size() == 2) {
      auto n = ParseInt(kw[1]);
      // The upper limit also bounds the resize below, which makes room for every episode up to the
      // number given.
      if (!n || *n < 1 || *n > 100) {
        Error(loc, code::kBookLineForm,
              "write an episode blurb as 'episode N: text' with N from 1");
        return;
      }
      // The three lists grow together and share one index. If the first blurb is for episode 3,
      // the entries for 1 and 2 are created as not given, and Resolve reports those still not
      // given at the end.
      if (c.episodebios.size() < static_cast<size_t>(*n)) {
        c.episodebios.resize(*n);
        book_.bioLocs.resize(*n);
        bioGiven_.resize(*n, false);
      }
      // A second blurb for an episode is reported, and its text then replaces the first.
      if (bioGiven_[*n - 1])
        Error(loc, code::kDeclaredTwice, "episode " + std::to_string(*n) + " has two blurbs");
      c.episodebios[*n - 1] = UnescapeText(value);
      book_.bioLocs[*n - 1] = loc;
      bioGiven_[*n - 1] = true;
    } else if (k0 == "hopa" && k1 == "item" && kw.size() == 2) {
      auto parts = SplitList(value, ", \t");
      auto x = parts.size() == 2 ? ParseFloat(parts[0]) : std::nullopt;
      auto y = parts.size() == 2 ? ParseFloat(parts[1]) : std::nullopt;
      if (!x || !y) {
        Error(loc, code::kBookLineForm, "write a puzzle item position as 'hopa item: X, Y'");
        return;
      }
      c.hopaItemPos.push_back({*x, *y});
    } else if (k0 == "art" && kw.size() == 1) {
      for (int id : IntList(value, loc)) book_.art.insert(id);
      // Set even when the list held no ids. From then on images are checked against the set, so an
      // empty art line makes every image in use an error.
      book_.hasArt = true;
    } else if (k0 == "emojis" && kw.size() == 1) {
      for (std::string_view e : SplitList(value, ", \t")) {
        if (!IsIdentifier(e)) {
          Error(loc, code::kBookLineForm, "emoji name '" + std::string(e) + "' must be a word");
          continue;
        }
        // Tests whether there is an answer at all, not its value, so the emoji with number 0 is
        // recognised as well.
        if (book_.FindEmoji(e))
          Error(loc, code::kDeclaredTwice, "emoji " + std::string(e) + " is named twice");
        book_.AddEmoji(std::string(e));
      }
    } else if (k0 == "jump" && k1 == "flags" && kw.size() == 2) {
      const size_t dots = value.find("..");
      auto first =
          dots == std::string_view::npos ? std::nullopt : ParseInt(Trim(value.substr(0, dots)));
      auto last =
          dots == std::string_view::npos ? std::nullopt : ParseInt(Trim(value.substr(dots + 2)));
      // Asking for at least one flag per episode means JumpFlagsOf can give each episode a block.
      // It also refuses a range written backwards, whose count is zero or less. 9000..9999 counts
      // 9999 - 9000 + 1 = 1000 flags.
      if (!first || !last || *first < kFirstStoryFlag || *last > kLastShiftedFlag ||
          *last - *first + 1 < kJumpFlagEpisodes) {
        Error(loc, code::kBookLineForm,
              "write the book's jump flags as 'jump flags: FIRST..LAST' within " +
                  std::to_string(kFirstStoryFlag) + ".." + std::to_string(kLastShiftedFlag) +
                  ", at least " + std::to_string(kJumpFlagEpisodes) +
                  " flags (for example: jump flags: 9000..9999)");
        return;
      }
      book_.jumpFlagFirst = *first;
      book_.jumpFlagLast = *last;
      book_.jumpFlagsLoc = loc;
    } else if (IsCharacterField(key)) {
      // Reached only when no block is open, as Line would otherwise have passed the key to
      // CharacterField.
      Error(loc, code::kUnknownSetting,
            "'" + std::string(key) + "' belongs under a 'character' or 'love' header");
    } else {
      Error(loc, code::kUnknownSetting,
            "unknown book setting '" + std::string(key) +
                "' (settings: story, multigender, love ids, pronouns, creator hair|body|outfit, "
                "range METER, episode N, hopa item, art, emojis, flag, jump flags)");
    }
  }

  // Runs once after the last line, when all characters are known. It turns the waiting words into
  // indices, reports gaps among the blurbs and copies the love interests.
  void Resolve() {
    if (!multigender_.word.empty()) {
      int i = book_.FindCharacter(multigender_.word);
      // A number stands for a position counted from 0, so "multigender: 2" is the third character.
      // It goes through the same bounds test as a handle that was not found.
      if (auto n = ParseInt(multigender_.word)) i = *n;
      if (i < 0 || i >= static_cast<int>(book_.characters.size())) {
        Error(multigender_.loc, code::kUnknownCharacter,
              "multigender: unknown character '" + multigender_.word + "'");
      } else {
        book_.constants.multigenderChar = i;
      }
    }
    for (const auto& p : loveIds_) {
      int i = book_.FindCharacter(p.word);
      if (auto n = ParseInt(p.word)) i = *n;
      if (i < 0 || i >= static_cast<int>(book_.characters.size())) {
        Error(p.loc, code::kUnknownCharacter, "love ids: unknown character '" + p.word + "'");
        // An unknown entry is left out and the others keep their order; a character listed twice
        // appears twice.
        continue;
      }
      book_.constants.loveIDs.push_back(i);
    }
    // Finds only gaps below the highest episode given. With blurbs for 1 and 3 it reports 2; that
    // there are three and not six is left to CheckBook.
    for (size_t i = 0; i < bioGiven_.size(); ++i) {
      if (!bioGiven_[i]) {
        Error(book_.endLoc, code::kBookConstantMissing,
              "episode " + std::to_string(i + 1) + " has no blurb");
      }
    }
    // Copied only now because a love header creates an empty record and the lines under it fill it
    // in.
    for (const auto& c : book_.maleLove) book_.constants.maleLoveInfo.push_back(c.record);
    for (const auto& c : book_.femaleLove) book_.constants.femaleLoveInfo.push_back(c.record);
  }

  std::string_view file_;
  Book& book_;
  Diagnostics& diags_;
  // Points into one of the book's three character lists, or is null when no block is open.
  BookCharacter* current_ = nullptr;
  bool currentIsLove_ = false;
  Pending multigender_;
  std::vector<Pending> loveIds_;
  // Kept apart from the texts so that a blurb written with nothing after the colon still counts as
  // given.
  std::vector<bool> bioGiven_;
};

// Reports each image of a character that the art does not hold. An id of 0 means the layer has no
// image. Without an art list there is nothing to compare with, so nothing is reported.
void CheckLook(const Book& book, const BookCharacter& ch, const std::string& who,
               Diagnostics& diags) {
  if (!book.hasArt) return;
  for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer) {
    const int id = *CharacterLayerField(ch.record, layer);
    if (id == 0) continue;
    if (!book.HasImage(id)) {
      const SourceLoc loc = ch.layerLocs[layer].line ? ch.layerLocs[layer] : ch.loc;
      diags.Error(book.file, loc, code::kImageNotInArt,
                  who + ": " + std::string(LayerName(layer)) + " image " + std::to_string(id) +
                      " is not in the book's art");
    }
  }
}

}  // namespace

void ParseBook(std::string_view text, std::string_view file, Book& book, Diagnostics& diags) {
  // The names must be in place before Run, which finds a range by its meter, and before CheckBook,
  // which uses what RangeField returns for them without testing for null.
  for (int i = 0; i < 6; ++i) book.ranges[i].meter = kRangeMeters[i];
  BookParser(file, book, diags).Run(text);
}

void CheckPairedImages(const Book& book, int layer, int id, std::string_view file, SourceLoc loc,
                       Diagnostics& diags);

// Reports what can be judged only on a complete book: missing constants, clashing keys, flags
// inside the jump range and images outside the art. It changes nothing in the book and needs one
// that has been through ParseBook.
void CheckBook(const Book& book, Diagnostics& diags) {
  const EpisodeInfo& c = book.constants;
  const std::string& f = book.file;
  if (c.storyID.empty())
    diags.Error(f, {1, 1}, code::kBookConstantMissing,
                "the book has no story id (write: story: VLM)");
  if (book.characters.empty()) {
    diags.Error(f, {1, 1}, code::kBookConstantMissing,
                "the book has no characters; the first one is the player");
  }
  for (int i = 0; i < 6; ++i) {
    const BookRange& r = book.ranges[i];
    // The cast is there because RangeField hands out a writable pointer; the range is only read
    // here.
    Vector2IntRecord* v = RangeField(const_cast<EpisodeInfo&>(c), r.meter);
    if (v->y <= 0) {
      diags.Error(f, r.given ? r.loc : book.endLoc, code::kBookConstantMissing,
                  "range " + r.meter + ": the maximum must be above 0" +
                      (r.given ? std::string() : " (the range is missing)"));
    }
  }
  // Fewer and more than six are both errors. The place is the entry of the highest episode given,
  // or the end of the book when it has none.
  if (c.episodebios.size() != 6) {
    diags.Error(f, book.bioLocs.empty() ? book.endLoc : book.bioLocs.back(),
                code::kBookConstantMissing,
                "the book has " + std::to_string(c.episodebios.size()) +
                    " episode blurbs; it needs six (episode 1: ... to episode 6: ...)");
  }
  // Placeholders name characters by key: two characters with one key would share a name.
  std::map<std::string, const BookCharacter*> byKey;
  for (const auto& ch : book.characters) {
    // Characters without a key are passed over, so several of them do not count as sharing one.
    if (ch.record.key.empty()) continue;
    // Keys are compared without case. The map keeps the first owner, so a third character with the
    // same key is also reported against the first.
    auto [at, fresh] = byKey.emplace(ToLower(ch.record.key), &ch);
    if (!fresh) {
      diags.Error(f, ch.loc, code::kCharacterKeyTwice,
                  "characters " + at->second->handle + " and " + ch.handle + " have one key, '" +
                      ch.record.key + "'; each character needs its own");
    }
  }
  // A named flag among the jump flags would take, or be taken by, an option's jump.
  for (const auto& [flag, name] : book.flagNames) {
    if (!book.IsJumpFlag(flag)) continue;
    auto at = book.flagLocs.find(flag);
    diags.Error(f, at == book.flagLocs.end() ? book.endLoc : at->second, code::kBookFlagInJumpFlags,
                "flag " + name + " = " + std::to_string(flag) +
                    " is one of the book's jump flags (" + std::to_string(book.jumpFlagFirst) +
                    ".." + std::to_string(book.jumpFlagLast) +
                    "), which the compiler gives options that jump; give it another number or "
                    "move the range (jump flags: FIRST..LAST)");
  }
  for (const auto& ch : book.characters) CheckLook(book, ch, ch.handle, diags);
  for (const auto& ch : book.maleLove) CheckLook(book, ch, "love interest", diags);
  for (const auto& ch : book.femaleLove) CheckLook(book, ch, "love interest", diags);
  if (book.hasArt) {
    // An id is checked twice, for its own image and for its pair, so one entry can bring two
    // messages. Creator hair 15033 needs both 15033 and 25033 in the art.
    const auto list = [&](const std::vector<int>& ids, SourceLoc loc, int layer, const char* what) {
      for (int id : ids) {
        if (!book.HasImage(id)) {
          diags.Error(
              f, loc, code::kImageNotInArt,
              std::string(what) + " image " + std::to_string(id) + " is not in the book's art");
        }
        CheckPairedImages(book, layer, id, f, loc, diags);
      }
    };
    list(c.characterCreatorHair, book.creatorHairLoc, Layer::fronthair, "creator hair");
    list(c.characterCreatorBody, book.creatorBodyLoc, Layer::body, "creator body");
    list(c.characterCreatorOutfit, book.creatorOutfitLoc, Layer::outfit, "creator outfit");
    for (const auto* group : {&book.characters, &book.maleLove, &book.femaleLove}) {
      for (const auto& ch : *group) {
        // Pairs are followed from front hair to back hair and from face to body only. The images a
        // character names for any layer have already been checked by CheckLook.
        for (int layer : {Layer::fronthair, Layer::face}) {
          const int id = *CharacterLayerField(ch.record, layer);
          if (id != 0) CheckPairedImages(book, layer, id, f, ch.loc, diags);
        }
      }
    }
  }
}

// Front hair and face ids have their pair 10000 above; back hair and body 10000 below.
void CheckPairedImages(const Book& book, int layer, int id, std::string_view file, SourceLoc loc,
                       Diagnostics& diags) {
  if (!book.hasArt) return;
  // Held in long long because adding to or taking from an id near the ends of int would overflow.
  // The bounds test further down refuses such a pair before it is narrowed to int.
  long long pair = 0;
  const char* what = nullptr;
  switch (layer) {
    case Layer::fronthair:
      pair = static_cast<long long>(id) + kImagePairOffset;
      what = "back hair";
      break;
    case Layer::face:
      pair = static_cast<long long>(id) + kImagePairOffset;
      what = "body";
      break;
    case Layer::backhair:
      pair = static_cast<long long>(id) - kImagePairOffset;
      what = "front hair";
      break;
    case Layer::body:
      pair = static_cast<long long>(id) - kImagePairOffset;
      what = "face";
      break;
    default:
      // The other layers have no paired image, so there is nothing to check.
      return;
  }
  if (pair < INT_MIN || pair > INT_MAX || !book.HasImage(static_cast<int>(pair))) {
    diags.Error(file, loc, code::kImageNotInArt,
                std::string(LayerName(layer)) + " image " + std::to_string(id) + " has no " + what +
                    " pair: image " + std::to_string(pair) + " is not in the book's art");
  }
}

// Adds the number in each image's file name to the art: 15033.png gives 15033. Subfolders are not
// entered and names that are not numbers are passed over. False means the folder could not be
// read, with ids found before the failure still added; error may be null.
bool AddArtFolder(Book& book, const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    if (error) *error = "cannot read the art folder " + folder + ": " + ec.message();
    return false;
  }
  // The error code covers only opening the folder. Stepping to the next entry in this loop throws
  // on failure, which is caught here and reported in the same way.
  try {
    for (const auto& entry : it) {
      const auto path = entry.path();
      const std::string ext = ToLower(path.extension().string());
      if (ext != ".png" && ext != ".svg") continue;
      if (auto id = ParseInt(path.stem().string())) {
        book.art.insert(*id);
        // Set only when an image was found, so a folder without any leaves the image checks as
        // they were.
        book.hasArt = true;
      }
    }
  } catch (const std::exception& e) {
    if (error) *error = "cannot read the art folder " + folder + ": " + e.what();
    return false;
  }
  return true;
}

// Works out the id as the common start of all keys, skipping empty ones. The result is empty when
// there are no keys or they share no leading capitals or digits.
std::string StoryIdFromKeys(const JSON_Characters& characters) {
  std::string prefix;
  bool first = true;
  for (const auto& c : characters.characters) {
    if (c.key.empty()) continue;
    if (first) {
      prefix = c.key;
      first = false;
      continue;
    }
    size_t n = 0;
    while (n < prefix.size() && n < c.key.size() && prefix[n] == c.key[n]) ++n;
    prefix.resize(n);
  }
  // Keys are the id and a capitalised name: keep the capitals before the name's first letter.
  size_t n = 0;
  while (n < prefix.size() &&
         ((prefix[n] >= 'A' && prefix[n] <= 'Z') || (prefix[n] >= '0' && prefix[n] <= '9'))) {
    ++n;
  }
  prefix.resize(n);
  // A lower-case letter right after the kept part shows that its last capital begins a name.
  // VLMMaya and VLMMark share VLMMa, which is cut to VLMM; the next letter is a, so one more goes
  // and VLM is left. VLMMaya and VLMLeo share just VLM, and nothing is removed.
  bool cutsAName = false;
  for (const auto& c : characters.characters) {
    if (c.key.size() > n && c.key[n] >= 'a' && c.key[n] <= 'z') cutsAName = true;
  }
  if (cutsAName && !prefix.empty()) prefix.pop_back();
  return prefix;
}

namespace {

// The love interest whose gender the player picks, as an episode shows it: the one who speaks
// under the love-interest gender tests (male_li, female_li), else the first one the episode
// meets after it asks for that gender or person. -1 when the episode does not show one.
int MultigenderOf(const JSON_Episode& episode, int characterCount) {
  std::map<int, int> lines;
  std::vector<int> order;
  for (const auto& e : episode.elements) {
    const bool gendered = std::any_of(e.conditions.begin(), e.conditions.end(), [](int c) {
      return c == kFlagMaleLoveInterest || c == kFlagFemaleLoveInterest;
    });
    // Character 0 is passed over because the first character is the player.
    if (!gendered || e.character <= 0 || e.character >= characterCount) continue;
    // Counts the lines of each character and notes it at its first one, so order holds each
    // character once.
    if (lines[e.character]++ == 0) order.push_back(e.character);
  }
  int best = -1;
  for (int c : order) {
    // Only a strictly higher count replaces the choice, so on a tie the character who spoke first
    // stays.
    if (best < 0 || lines[c] > lines[best]) best = c;
  }
  if (best > 0) return best;
  bool asked = false;
  for (const auto& e : episode.elements) {
    if (e.type == ToInt(ElementType::createli)) asked = true;
    // A meeting counts only after the request has been seen; earlier ones are ignored.
    if (!asked || e.type != ToInt(ElementType::meetli)) continue;
    for (int v : e.valueint) {
      if (v > 0 && v < characterCount) return v;
    }
  }
  return -1;
}

}  // namespace

// Writes a text in the form ParseBook reads. Characters keep their order, so index i in the
// episode is handles[i] here. Without an episode the story id stays STORY and the multigender,
// love ids and pronouns lines are left out.
std::string BookTextFromCharacters(const JSON_Characters& characters, const std::set<int>& art,
                                   int emojiCount, const JSON_Episode* episode) {
  const std::string storyId = episode ? StoryIdFromKeys(characters) : std::string();
  std::string out =
      "// Book file written by inkvale-story decompile. The constants below are placeholders:\n"
      "// fill in the story id, ranges, blurbs and the rest before packing.\n"
      "story: " +
      (storyId.empty() ? std::string("STORY") : storyId) + "\n\n";
  std::vector<std::string> handles;
  // Handles are made unique with a suffix; each base name remembers the next suffix to try, so
  // many characters of one name cost one lookup each, not one per earlier namesake.
  std::set<std::string> used;
  std::map<std::string, long long> nextSuffix;
  for (size_t i = 0; i < characters.characters.size(); ++i) {
    const CharacterJSON& c = characters.characters[i];
    std::string handle;
    // Built from the name, or from the key when the name is empty. Characters an identifier can't
    // hold are dropped and a to z become capitals, so "Maya!" gives MAYA.
    for (char ch : c.name.empty() ? c.key : c.name) {
      if (handle.size() >= kMaxGeneratedHandle) break;
      if (IsIdentChar(ch)) handle += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    }
    // When nothing usable is left, or the first character can't begin an identifier, the position
    // is used: the third character becomes C2.
    if (handle.empty() || !IsIdentStart(handle[0])) handle = "C" + std::to_string(i);
    std::string unique = handle;
    // Three characters named Maya become MAYA, MAYA_2 and MAYA_3. The loop goes on while a
    // suffixed handle is itself taken, since ParseBook would report a repeated handle.
    if (used.count(ToLower(unique))) {
      long long& n = nextSuffix.try_emplace(ToLower(handle), 2).first->second;
      do {
        unique = handle + "_" + std::to_string(n++);
      } while (used.count(ToLower(unique)));
    }
    used.insert(ToLower(unique));
    handles.push_back(unique);
    out += "character " + unique + "\n";
    out += "  key: " + EscapeText(c.key) + "\n";
    out += "  name: " + EscapeText(c.name) + "\n";
    if (!c.surname.empty()) out += "  surname: " + EscapeText(c.surname) + "\n";
    if (!c.nickname.empty()) out += "  nickname: " + EscapeText(c.nickname) + "\n";
    if (!c.gender.empty()) out += "  gender: " + EscapeText(c.gender) + "\n";
    std::string look;
    for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer) {
      const int id = *CharacterLayerField(c, layer);
      if (id == 0) continue;
      if (!look.empty()) look += ", ";
      look += std::string(LayerName(layer)) + " " + std::to_string(id);
    }
    if (!look.empty()) out += "  look: " + look + "\n";
    std::string figure;
    // 100 percent is treated as the usual size and left out, so most figures need no line.
    if (c.height != 100) figure = "height " + std::to_string(c.height);
    if (c.build != 100)
      figure += (figure.empty() ? "" : ", ") + std::string("build ") + std::to_string(c.build);
    if (!figure.empty()) out += "  figure: " + figure + "\n";
    out += "\n";
  }
  emojiCount = std::min(emojiCount, kMaxGeneratedEmojis);
  if (emojiCount > 0) {
    out += "emojis:";
    // Emojis are numbered by position when the book is read, so e0 gets number 0, e1 number 1 and
    // so on.
    for (int i = 0; i < emojiCount; ++i) out += (i ? ", e" : " e") + std::to_string(i);
    out += "\n";
  }
  if (episode) {
    // Love interests are the characters the episode meets, in the order it meets them.
    std::vector<int> love;
    std::set<std::string> pronouns;
    std::vector<std::string> pronounOrder;
    // Collects pronoun pairs from the #...# marks in a text. After each mark the search goes on
    // behind its closing sign, so that sign is never taken as the start of the next one. An
    // unclosed mark ends the search.
    const auto placeholders = [&](std::string_view text) {
      for (size_t pos = 0;;) {
        const size_t open = text.find('#', pos);
        if (open == std::string_view::npos) return;
        const size_t close = text.find('#', open + 1);
        if (close == std::string_view::npos) return;
        pos = close + 1;
        const std::string inner = ToLower(text.substr(open + 1, close - open - 1));
        // The count comes first on purpose: an empty mark has no slash, so the test stops before
        // front and back are called on an empty string. "#He/She#" passes as he/she, while
        // "#/she#" and "#name#" do not.
        const bool pair = std::count(inner.begin(), inner.end(), '/') == 1 &&
                          inner.front() != '/' && inner.back() != '/' &&
                          inner.find_first_of(" ,:#") == std::string::npos;
        // The set keeps each pair once and the separate list keeps the order of appearance, which
        // a sorted set would lose. No more than 100 different pairs are taken.
        if (pair && pronouns.size() < 100 && pronouns.insert(inner).second) {
          pronounOrder.push_back(inner);
        }
      }
    };
    for (const auto& e : episode->elements) {
      if (e.type == ToInt(ElementType::meetli)) {
        for (int v : e.valueint) {
          // Indices that fit no character are dropped, so handles can be read with these values
          // below.
          if (v >= 0 && v < static_cast<int>(handles.size()) &&
              std::find(love.begin(), love.end(), v) == love.end()) {
            love.push_back(v);
          }
        }
      }
      if (e.content) placeholders(*e.content);
      if (e.salecopy) placeholders(*e.salecopy);
      for (const auto& c : e.choices) placeholders(c);
    }
    const int multigender = MultigenderOf(*episode, static_cast<int>(handles.size()));
    if (multigender > 0) out += "multigender: " + handles[multigender] + "\n";
    if (!love.empty()) {
      out += "love ids:";
      for (size_t i = 0; i < love.size(); ++i) out += (i ? ", " : " ") + handles[love[i]];
      out += "\n";
    }
    if (!pronounOrder.empty()) {
      out += "pronouns:";
      for (size_t i = 0; i < pronounOrder.size(); ++i) {
        out += (i ? ", " : " ") + pronounOrder[i];
      }
      out += "\n";
    }
  }
  // Filler values with a maximum above 0, followed by six blurbs, which meet what CheckBook asks
  // of ranges and blurbs until real ones are written.
  for (const char* meter : kRangeMeters) out += "range " + std::string(meter) + ": 0..10\n";
  for (int i = 1; i <= 6; ++i)
    out += "episode " + std::to_string(i) + ": Episode " + std::to_string(i) + "\n";
  // Without known images the line is left out altogether; an empty art line would turn the image
  // checks on with nothing to match.
  if (!art.empty()) {
    out += "art:";
    int n = 0;
    for (int id : art) out += (n++ ? ", " : " ") + std::to_string(id);
    out += "\n";
  }
  return out;
}

}  // namespace ink::script
