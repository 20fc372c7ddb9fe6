/*
 * Turns the text of one story script into a flat list of episode elements, with a parallel list
 * that tells where in the script each one came from. CompileEpisode runs a Compiler over the text:
 * Run hands each line to Line, statement and dialogue handlers append to elems_, and option and
 * attribute lines add to the element that cur_ points at. Jumps may name labels defined further
 * down, so targets wait for Finish, which lowers the collected elements, gives jumping options
 * their flags, fixes the final positions and only then resolves labels. Mistakes go to the
 * diagnostics and reading goes on after them, so that one run can report many.
 */
#include "authoring/compiler.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <span>

#include "authoring/diagnostic_codes.h"
#include "authoring/element_kinds.h"
#include "authoring/names.h"
#include "authoring/text.h"

namespace ink::script {

// Reads the last run of digits in the file name, after cutting off the folder and everything from
// the first dot on. "scripts/s2_ep14b.v3.txt" becomes "s2_ep14b"; the scan back from the end skips
// "b" and finds "14", so the result is 14. The result is 0 when the name has no digits, which Run
// treats as "no number known".
int EpisodeNumberFromFileName(std::string_view file) {
  size_t slash = file.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  size_t end = name.size();
  while (end > 0 && !(name[end - 1] >= '0' && name[end - 1] <= '9')) --end;
  size_t begin = end;
  while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9') --begin;
  // Four digits is as much as 'episode N' accepts (1 to 9999), so a longer run such as 20240
  // counts as no episode number.
  if (begin == end || end - begin > 4) return 0;
  return ParseInt(name.substr(begin, end - begin)).value_or(0);
}

namespace {

// One "* text" line as written, before Lower spreads it over the parallel arrays of the element.
// The optionals keep "not given" apart from a given 0: Lower fills in the defaults, and Finish
// picks a flag of its own only when the writer gave none.
struct OptionAst {
  SourceLoc loc;
  std::string text;
  std::optional<int> price, set, emoji, asset;
  std::vector<std::pair<int, int>> vars;  // meter, amount
  bool green = false;
  std::string jump;
  // Set when the label is a number, which is then used as an element position. jump holds the text
  // in that case too, because Finish tests jump to see whether the option jumps at all.
  std::optional<int> jumpIndex;
  SourceLoc jumpLoc;
};

// An "@field value" line kept for later. It is applied by Lower after the options have filled
// their arrays, so that the written value replaces the derived one.
struct Override {
  std::string field;
  // Points into the script text, which therefore has to stay alive until Finish has run.
  std::string_view value;
  SourceLoc loc;
};

// Where an element goes next, when the script says so. given tells a written target from a missing
// one; without it the element simply leads to the one after it.
struct TargetRef {
  std::string label;
  std::optional<int> index;
  SourceLoc loc;
  bool given = false;
};

// An element while the script is still being read: the record under construction plus what cannot
// be settled yet, such as the target label, the options and the overrides.
struct ElementAst {
  JSON_Episode_Element e;
  ElementSource src;
  // Kept outside e because three sources feed it: open 'if' blocks, "@if" lines that append, and
  // an "@conditions" line that replaces the list. Lower copies the outcome into e last.
  std::vector<int> conditions;
  std::vector<OptionAst> options;
  std::vector<Override> overrides;
  TargetRef target;
  std::optional<int> node;
  const ElementKind* kind = nullptr;
  bool takesOptions = false;
  bool setsGiven = false;
};

// An open 'if'. conditions can be empty when its flags were unknown; the block still counts, so
// that its 'end' finds something to close.
struct Block {
  std::vector<int> conditions;
  SourceLoc loc;
};

// A label read but not yet attached to an element. NewElement takes the waiting ones over; those
// still waiting at the end of the text mark the end of the episode.
struct PendingLabel {
  std::string name;
  SourceLoc loc;
};

// Tested after each line with "greater than", so exactly 1000000 elements still pass. The gotos
// that Finish adds are not part of this count.
constexpr int kMaxElements = 1000000;
constexpr size_t kMaxNesting = 64;

// Compiles one script per object: Run resets the output but not the members that collect elements,
// labels and blocks, so a second script needs a new Compiler. NearKeyword relies on this and
// builds a separate one for its trial.
class Compiler {
 public:
  Compiler(std::string_view file, const Book& book, CompiledEpisode& out, Diagnostics& diags)
      : file_(file), book_(book), out_(out), diags_(diags) {}

  void Run(std::string_view text) {
    out_ = {};
    out_.file = std::string(file_);
    size_t pos = 0;
    // Starting behind the byte order mark also keeps it out of the columns, as lineStart_ is taken
    // from pos.
    if (StartsWith(text, "\xEF\xBB\xBF")) pos = 3;
    int lineNo = 0;
    // "<=" lets an empty text, or the empty rest after a final newline, go through as one more
    // blank line. It ends because pos becomes text.size() + 1 once no newline is left.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      // Set before the line is checked or parsed, because Here measures columns from this pointer.
      lineStart_ = text.data() + pos;
      lineNo_ = lineNo;
      const std::string_view line = text.substr(pos, end - pos);
      if (CheckBytes(line)) Line(line);
      pos = end + 1;
      if (static_cast<int>(elems_.size()) > kMaxElements) {
        Error(Here(text.data() + pos - 1), code::kEpisodeLimit,
              "the episode has too many elements");
        // Leaves before Finish, so the output holds no elements in this case.
        return;
      }
    }
    endLoc_ = {lineNo, 1};
    // An unclosed block does not stop the run: its elements already carry its conditions, and
    // going on to Finish also brings out the label and target errors.
    for (const Block& b : blocks_) Error(b.loc, code::kIfWithoutEnd, "this 'if' has no 'end'");
    for (const PendingLabel& l : labels_) pendingEndLabels_.push_back(l);
    // The file name counts only when the script gave no number. This has to come before Finish,
    // which chooses the block of jump flags by episode number.
    if (out_.episodeNumber == 0) out_.episodeNumber = EpisodeNumberFromFileName(file_);
    Finish();
  }

 private:
  // ---- diagnostics -------------------------------------------------------------------------
  // Columns count characters (UTF-8 sequences), as editors show them.
  SourceLoc Here(const char* p) const {
    // Counts from 1 and skips UTF-8 continuation bytes (10xxxxxx), so a letter of two bytes moves
    // the column by one: in "é->x" the arrow starts at byte 2 but is reported in column 2. p has
    // to point into the line that lineStart_ belongs to.
    int col = 1;
    for (const char* q = lineStart_; q < p; ++q) {
      if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) ++col;
    }
    return {lineNo_, col};
  }
  SourceLoc At(std::string_view part) const { return Here(part.data()); }
  void Error(SourceLoc loc, std::string msg) { diags_.Error(file_, loc, std::move(msg)); }
  void Warning(SourceLoc loc, std::string msg) { diags_.Warning(file_, loc, std::move(msg)); }
  void Error(SourceLoc loc, int c, std::string msg) { diags_.Error(file_, loc, c, std::move(msg)); }
  void Warning(SourceLoc loc, int c, std::string msg) {
    diags_.Warning(file_, loc, c, std::move(msg));
  }

  // At most 12 handles, so that the message stays readable for a large cast; ", ..." shows that
  // there are more.
  std::string CharacterList() const {
    std::string s;
    for (size_t i = 0; i < book_.characters.size() && i < 12; ++i) {
      s += (i ? ", " : "") + book_.characters[i].handle;
    }
    if (book_.characters.size() > 12) s += ", ...";
    return s;
  }

  // Empty when no name is close enough. Callers use that to show a list of the valid names
  // instead, so a message has either the guess or the list.
  static std::string DidYouMean(std::string_view word, const std::vector<std::string>& names) {
    const std::string best = ClosestMatch(word, names);
    return best.empty() ? std::string() : "; did you mean '" + best + "'?";
  }

  std::vector<std::string> CharacterHandles() const {
    std::vector<std::string> out;
    for (const auto& c : book_.characters) out.push_back(c.handle);
    return out;
  }

  std::string UnknownCharacter(std::string_view word) const {
    const std::string hint = DidYouMean(word, CharacterHandles());
    return "unknown character '" + std::string(word) + "'" +
           (hint.empty() ? " (characters: " + CharacterList() + ")" : hint);
  }

  // ---- value readers -----------------------------------------------------------------------
  std::optional<int> Character(std::string_view word, SourceLoc loc) {
    // A number is taken as it stands, without a look into the book, so a script can refer to a
    // character by number alone.
    if (auto n = ParseInt(word)) return n;
    const int i = book_.FindCharacter(word);
    if (i < 0) {
      ReportUnknownCharacter(word, loc);
      return std::nullopt;
    }
    return i;
  }

  // An unknown name is reported once per script, and not at all when the book already refused
  // its header: one mistake, one error.
  void ReportUnknownCharacter(std::string_view word, SourceLoc loc) {
    // Lower case makes "ANNA" and "Anna" one mistake. The "c:" prefix keeps characters apart from
    // labels, which ResolveLabel stores in the same set under "l:", so an unknown character does
    // not silence an unknown label of the same name.
    const std::string lower = ToLower(word);
    if (book_.refusedHandles.count(lower) || !reportedNames_.insert("c:" + lower).second) return;
    Error(loc, code::kUnknownCharacter,
          UnknownCharacter(word) + " (further uses are not reported)");
  }

  std::optional<int> Flag(std::string_view word, SourceLoc loc) {
    // carried->first is the episode whose flag is meant, and only later episodes see it in this
    // form. A flag carried from episode 3 passes in episode 4; in episode 3 or earlier it is
    // refused, and the message gives the plain name to write instead. With no episode number known
    // the test is skipped.
    if (auto carried = SplitCarriedFlag(word);
        carried && out_.episodeNumber > 0 && carried->first >= out_.episodeNumber) {
      Error(loc, code::kCarriedFlagTooEarly,
            "'" + std::string(word) + "' is the flag as the episodes after " +
                std::to_string(carried->first) + " see it; in episode " +
                std::to_string(out_.episodeNumber) + " write '" + std::string(carried->second) +
                "'" + (carried->first > out_.episodeNumber ? " (it is not set yet)" : ""));
      return std::nullopt;
    }
    if (auto f = book_.FindFlag(word)) {
      // The game can read it (no element grants it, so its test never passes), but no writer
      // means it.
      if (*f < 0) {
        Warning(loc, code::kNegativeFlag,
                "flag " + std::to_string(*f) +
                    " is negative; flags are numbered from 5, and nothing can grant this one");
      }
      return f;
    }
    // The names listed here are added by hand beside those in flagByName, so that a misspelt one
    // of them gets a suggestion too.
    std::vector<std::string> names{"male_li", "female_li", "challenge_won", "challenge_pending"};
    for (const auto& [name, value] : book_.flagByName) names.push_back(name);
    const std::string hint = DidYouMean(word, names);
    Error(loc, code::kUnknownFlag,
          "unknown flag '" + std::string(word) + "'" +
              (hint.empty() ? " (declare it in the book: flag " + std::string(word) + " = NUMBER)"
                            : hint));
    return std::nullopt;
  }

  std::optional<int> Emoji(std::string_view word, SourceLoc loc) {
    if (auto n = ParseInt(word)) return n;
    if (auto e = book_.FindEmoji(word)) return e;
    std::string names;
    for (size_t i = 0; i < book_.emojis.size(); ++i) names += (i ? ", " : "") + book_.emojis[i];
    const std::string hint = DidYouMean(word, book_.emojis);
    // The ending of the message is chosen in order: a close match, else the remark that the book
    // names no emojis, else the full list.
    Error(loc, code::kUnknownEmoji,
          "unknown emoji '" + std::string(word) + "'" +
              (!hint.empty()   ? hint
               : names.empty() ? std::string(" (the book names no emojis)")
                               : " (emojis: " + names + ")"));
    return std::nullopt;
  }

  std::optional<int> Meter(std::string_view word, SourceLoc loc) {
    if (auto n = ParseInt(word)) return n;
    if (auto m = MeterByName(word)) return m;
    Error(loc, code::kUnknownMeter,
          "unknown meter '" + std::string(word) +
              "' (meters: plot, ethos1, ethos2, love1, love2, love3, igc)");
    return std::nullopt;
  }

  // what opens the error message ("the image must be a number, ..."), so it is written as the
  // subject of a sentence.
  std::optional<int> Number(std::string_view word, SourceLoc loc, const char* what) {
    if (auto n = ParseInt(word)) return n;
    Error(loc, code::kNotANumber,
          std::string(what) + " must be a number, not '" + std::string(word) + "'");
    return std::nullopt;
  }

  // Blank text gives nullopt instead of an empty string, so "show 5:" leaves the content unset
  // just as "show 5" does. Escapes are resolved after trimming.
  std::optional<std::string> Text(std::string_view s) {
    s = Trim(s);
    if (s.empty()) return std::nullopt;
    return UnescapeText(s);
  }

  // ---- lines -------------------------------------------------------------------------------
  void Line(std::string_view raw) {
    // Files with CRLF line ends leave the '\r' on the line, since Run splits at '\n' alone.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = Trim(raw);
    // Returns without touching cur_, so blank lines and comments may stand between an element and
    // its options or attributes.
    if (line.empty() || StartsWith(line, "//")) return;
    const SourceLoc loc = At(line);

    // Options and attributes are sorted out first because they need cur_, the element above them,
    // which the next step clears.
    if (line[0] == '*') return OptionLine(line, loc);
    if (line[0] == '@') return AttributeLine(line, loc);
    // From here on the line starts something new. NewElement sets cur_ again; after a label, an
    // 'end' or a refused statement it stays null, and an option that follows is reported instead
    // of landing on an older element.
    cur_ = nullptr;
    if (StartsWith(line, "==")) return LabelLine(line, loc);
    if (StartsWith(line, "->")) {
      ElementAst& el = NewElement(ElementType::gotodir, loc);
      SetTarget(el, Trim(line.substr(2)), At(Trim(line.substr(2))), "->");
      return;
    }
    // Everything behind '>' is narration and skips the keyword and speaker tests. This is the way
    // to write text that would otherwise read as a statement.
    if (line[0] == '>') return Conversation(std::nullopt, {}, line.substr(1), loc, loc);
    if (StartsWith(line, "=>")) {
      Error(loc, code::kFatArrow,
            "a jump is written '->', not '=>' (narration that starts with '=>': '> =>')");
      return;
    }

    // The order decides what a line means: a lower-case keyword comes first, then the check for
    // near misses, and what is left is dialogue or narration.
    const std::string_view word = LeadingIdentifier(line);
    if (!word.empty() && Keyword(word, line, loc)) return;
    if (!word.empty() && NearKeyword(word, line, loc)) return;
    ConversationOrNarration(line, loc);
  }

  // A line that would be story text but reads like a statement gets its diagnostic here; true
  // when the line is handled (it is then no element).
  bool NearKeyword(std::string_view word, std::string_view line, SourceLoc loc) {
    const std::string lower = ToLower(word);
    const std::string_view after = Trim(line.substr(word.size()));
    // Only "else" alone, "else:" and "else if" are taken for a statement. "else they would have
    // left" goes on as narration.
    if (lower == "else" &&
        (after.empty() || after[0] == ':' || ToLower(LeadingIdentifier(after)) == "if")) {
      Error(loc, code::kElse,
            "there is no 'else': close the block with 'end' and guard the other lines with an "
            "'if' of their own (narration that is the word: '> " +
                std::string(word) + "')");
      return true;
    }
    // A word already in lower case has been through Keyword. A handle of the book is left alone as
    // well, so that a character named NEXT can speak.
    if (lower == word || !IsKeyword(lower) || book_.FindCharacter(word) >= 0) return false;
    // Written in lower case, would the line be that statement? Try it on its own.
    bool statement = false;
    // An 'end' cannot be judged by the trial below, which starts with no open block. It counts as
    // a statement when it stands alone while a block is open here.
    if (lower == "end" || lower == "endif") {
      statement = line.size() == word.size() && !blocks_.empty();
    } else {
      // The lower-cased line is compiled as a script of its own, with its messages going to a
      // throwaway list. "Continue" compiles and gets the warning; "Show must go on" becomes a
      // 'show' with too many words, fails, and passes silently as narration.
      std::string trial = lower + std::string(line.substr(word.size()));
      // An 'if' without a colon opens a block, and the trial would fail for the missing 'end'
      // alone.
      if (lower == "if" && trial.find(':') == std::string::npos) trial += "\nend";
      CompiledEpisode scratch;
      Diagnostics quiet;
      Compiler(file_, book_, scratch, quiet).Run(trial);
      statement = !quiet.HasErrors();
    }
    if (!statement) return false;
    Warning(loc, code::kCapitalisedKeyword,
            "this line is narration, but it reads like a '" + lower +
                "' statement: keywords are written in lower case (narration that starts with "
                "the word: begin the line with '> ')");
    // False even after the warning, so the line is still stored as the narration it was written
    // as.
    return false;
  }

  // Text must be UTF-8 and hold no NUL; the line is skipped otherwise.
  bool CheckBytes(std::string_view line) {
    if (size_t nul = line.find('\0'); nul != std::string_view::npos) {
      Error(Here(line.data() + nul), code::kNulByte,
            "a NUL byte; story text cannot hold one (the line is skipped)");
      return false;
    }
    if (size_t bad = FirstInvalidUtf8(line); bad != std::string_view::npos) {
      Error(Here(line.data() + bad), code::kInvalidUtf8,
            "this is not valid UTF-8; save the script as UTF-8 (the line is skipped)");
      return false;
    }
    return true;
  }

  void LabelLine(std::string_view line, SourceLoc loc) {
    std::string_view name = Trim(line.substr(2));
    // The closing "==" is optional: "== start" and "== start ==" both give "start". For "====" the
    // name is empty and is refused below.
    if (name.size() >= 2 && name.substr(name.size() - 2) == "==") {
      name = Trim(name.substr(0, name.size() - 2));
    }
    if (!IsLabelName(name)) {
      Error(loc, code::kBadLabelName,
            "a label is written '== name ==' with a name of letters, digits, '_' or '-'");
      return;
    }
    // The first definition stands. Returning here keeps the second out of labels_, so it cannot
    // move the label to a later element.
    if (auto first = labelNames_.find(std::string(name)); first != labelNames_.end()) {
      Error(loc, code::kLabelTwice,
            "label '" + std::string(name) + "' is defined twice (first at line " +
                std::to_string(first->second.line) + ")");
      diags_.Note(first->second, "'" + std::string(name) + "' is first defined here");
      return;
    }
    // labelNames_ remembers the label for the whole script to find duplicates, while labels_ holds
    // it just until the next element takes it.
    labelNames_[std::string(name)] = loc;
    labels_.push_back({std::string(name), loc});
  }

  // Also decides whether the word behind an arrow in an option is a label or part of the text, so
  // allowing more characters here turns more option texts into jumps.
  static bool IsLabelName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
      if (!IsIdentChar(c) && c != '-' && c != '.') return false;
    }
    return true;
  }

  // Appends an element and makes it the current one. The reference and cur_ point into elems_,
  // whose storage may move when it grows, so neither may be used once another element has been
  // added.
  ElementAst& NewElement(int type, SourceLoc loc) {
    elems_.emplace_back();
    ElementAst& el = elems_.back();
    el.e.type = type;
    el.kind = &KindOf(type);
    el.takesOptions = el.kind->takesOptions;
    el.src.loc = loc;
    // Each element gets a copy of the conditions of all open blocks, outermost first, so nested
    // blocks add up: inside 'if a' and 'if b' it requires both. conditionLocs grows by the same
    // number of entries and stays parallel to conditions.
    for (const Block& b : blocks_) {
      el.conditions.insert(el.conditions.end(), b.conditions.begin(), b.conditions.end());
      el.src.conditionLocs.insert(el.src.conditionLocs.end(), b.conditions.size(), b.loc);
      // Overwritten by each block in turn, so in the end it names the innermost 'if'.
      el.src.fields["conditions"] = b.loc;
    }
    // Several labels in a row all mark this one element.
    for (auto& l : labels_) el.src.labels.push_back(l.name);
    labels_.clear();
    cur_ = &el;
    return el;
  }
  ElementAst& NewElement(ElementType type, SourceLoc loc) { return NewElement(ToInt(type), loc); }

  void SetTarget(ElementAst& el, std::string_view word, SourceLoc loc, const char* what) {
    if (word.empty()) {
      Error(loc, code::kBadLabelName, std::string(what) + " needs a label to jump to");
      return;
    }
    el.target.given = true;
    el.target.loc = loc;
    el.src.fields["target"] = loc;
    el.src.targetGiven = true;
    // Tried before the label names, so a word of digits is an element position and not a name.
    if (auto n = ParseInt(word)) {
      el.target.index = n;
    } else if (IsLabelName(word)) {
      el.target.label = std::string(word);
    } else {
      Error(loc, code::kBadLabelName, "'" + std::string(word) + "' is not a label name");
    }
  }

  // Splits "head: text" at the first colon; no colon gives the whole line as head.
  static std::pair<std::string_view, std::optional<std::string_view>> SplitColon(
      std::string_view s) {
    // Only the first colon splits: "phone call ANNA: wait: what?" gives the head "phone call ANNA"
    // and the text " wait: what?". The text is not trimmed here; Text does that.
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return {Trim(s), std::nullopt};
    return {Trim(s.substr(0, colon)), s.substr(colon + 1)};
  }

  // ---- statements ---------------------------------------------------------------------------
  // A statement line split once for its handler: "KEYWORD words...: text".
  struct Statement {
    std::string_view word;  // the keyword as written
    std::string_view line;  // the whole line
    SourceLoc loc;
    std::string_view head;                 // before the first colon
    // No colon and a colon with nothing behind it are different here. Handlers such as End and
    // Meet refuse any colon.
    std::optional<std::string_view> text;  // after it, when there is a colon
    std::vector<std::string_view> words;   // head in words; words[0] is the keyword
  };
  using Handler = void (Compiler::*)(const Statement&);
  struct StatementKind {
    std::string_view keyword;
    Handler handle;
  };

  // Keywords match in lower case only. A line that starts with one is that statement, even when
  // a character of the book has the same name: such a character speaks under its handle in
  // another case ("NEXT: ..."), and narration that starts with the word begins with "> ".
  // Returns false when word is no keyword (the line is then dialogue or narration).
  bool Keyword(std::string_view word, std::string_view line, SourceLoc loc) {
    for (const StatementKind& k : Statements()) {
      // The whole word has to match. A matching keyword settles the line even if its handler then
      // reports an error, so a botched statement does not turn up in the story as narration.
      if (k.keyword != word) continue;
      auto [head, text] = SplitColon(line);
      (this->*k.handle)({word, line, loc, head, text, SplitWords(head)});
      return true;
    }
    return false;
  }

  static bool IsKeyword(std::string_view word) {
    for (const StatementKind& k : Statements()) {
      if (k.keyword == word) return true;
    }
    return false;
  }

  // The one list of keywords, shared by Keyword and IsKeyword. It sits inside a function because
  // the class counts as complete there, so the table can name handlers declared further down.
  // Where one handler serves two different statements, as 'dream' and 'flashback', it looks at
  // s.word.
  static std::span<const StatementKind> Statements() {
    static constexpr StatementKind kStatements[] = {
        {"episode", &Compiler::EpisodeNumber},
        {"if", &Compiler::If},
        {"end", &Compiler::End},
        {"endif", &Compiler::End},
        {"background", &Compiler::Background},
        {"bg", &Compiler::Background},
        {"show", &Compiler::Show},
        {"visual", &Compiler::VisualChoice},
        {"wardrobe", &Compiler::Wardrobe},
        {"closet", &Compiler::Wardrobe},
        {"notify", &Compiler::Notify},
        {"popup", &Compiler::Notify},
        {"phone", &Compiler::Phone},
        {"goto", &Compiler::Goto},
        {"continue", &Compiler::Continue},
        {"next", &Compiler::NextEpisode},
        {"change", &Compiler::Change},
        {"hidden", &Compiler::HiddenObjects},
        {"hopa", &Compiler::HiddenObjects},
        {"rewards", &Compiler::Rewards},
        {"love", &Compiler::Love},
        {"meet", &Compiler::Meet},
        {"create", &Compiler::CreatePlayer},
        {"dream", &Compiler::DreamOrFlashback},
        {"flashback", &Compiler::DreamOrFlashback},
        {"collect", &Compiler::Collect},
        {"journal", &Compiler::JournalOrInput},
        {"input", &Compiler::JournalOrInput},
        {"computer", &Compiler::Computer},
        {"element", &Compiler::AnyElement},
    };
    return kStatements;
  }

  static constexpr std::string_view kNarrationHint =
      " (to write narration that starts with this word, begin the line with '> ')";

  // Reports the expected form when the statement's word count is outside lo..hi.
  bool ExpectWords(const Statement& s, size_t lo, size_t hi, std::string_view form) {
    // The counts include the keyword itself: 'show IMAGE' is 2 words, and 'phone ACTION
    // [CHARACTER]' is 2 to 3.
    if (s.words.size() >= lo && s.words.size() <= hi) return true;
    Error(s.loc, code::kStatementForm,
          "expected '" + std::string(form) + "'" + std::string(kNarrationHint));
    return false;
  }
  void Content(ElementAst& el, const Statement& s) {
    if (s.text) el.e.content = Text(*s.text);
  }
  void CharacterWord(ElementAst& el, std::string_view word) {
    // An unknown name leaves the character at its default and the element in place; the error is
    // already reported. The location is recorded either way.
    if (auto c = Character(word, At(word))) el.e.character = *c;
    el.src.fields["character"] = At(word);
  }

  void EpisodeNumber(const Statement& s) {
    // A colon makes the line invalid as well, because n is then empty.
    auto n = s.words.size() == 2 && !s.text ? ParseInt(s.words[1]) : std::nullopt;
    if (!n || *n < 1 || *n > 9999) {
      Error(s.loc, code::kStatementForm,
            "write the episode number as 'episode N' (1 to 9999)" + std::string(kNarrationHint));
    } else if (!elems_.empty()) {
      // The number has to be known before flags are read, as Flag compares carried flags with it.
      // Before the first element the statement may be repeated, and the last one counts.
      Error(s.loc, code::kEpisodeNotAtTop,
            "'episode N' belongs at the top of the script, before the first element");
    } else {
      out_.episodeNumber = *n;
    }
  }

  void If(const Statement& s) {
    // Splits the line itself, since the part after the colon is not text here but a complete line
    // to compile.
    std::string_view rest = Trim(s.line.substr(s.word.size()));
    std::string_view guarded;
    if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
      guarded = Trim(rest.substr(colon + 1));
      rest = Trim(rest.substr(0, colon));
    }
    Block b;
    b.loc = s.loc;
    bool anyWord = false;
    // Commas, blanks and the word "and" all separate flags, so "if a, b and c" gives three
    // conditions.
    for (std::string_view piece : SplitList(rest, ",")) {
      for (std::string_view f : SplitWords(piece)) {
        if (f == "and") continue;
        anyWord = true;
        if (f == "not" || f == "!") {
          Error(At(f), code::kIfNot,
                "there is no 'if not': a condition tests that flags are set; guard the other "
                "lines with a flag that the other answer grants");
          continue;
        }
        // An unknown flag is left out and the block stays, which makes the elements under it less
        // guarded; the reported error already makes the compilation fail.
        if (auto flag = Flag(f, At(f))) b.conditions.push_back(*flag);
      }
    }
    // An unknown flag has its own error; only a bare 'if' lacks a flag.
    if (!anyWord)
      Error(s.loc, code::kStatementForm,
            "'if' needs at least one flag" + std::string(kNarrationHint));
    // Returning here also ends the recursion of a one-line chain such as "if a: if b: ...",
    // because each link adds a block before it compiles the rest.
    if (blocks_.size() >= kMaxNesting) {
      Error(s.loc, code::kEpisodeLimit, "'if' blocks nest too deeply");
      return;
    }
    blocks_.push_back(std::move(b));
    // The block is open just while Line compiles the rest, which is when NewElement copies its
    // conditions. cur_ is kept afterwards, so options and attributes below the line belong to the
    // guarded element.
    if (!guarded.empty()) {
      // "if FLAG: element" guards just that element.
      Line(guarded);
      ElementAst* guardedElement = cur_;
      blocks_.pop_back();
      cur_ = guardedElement;
    }
  }

  void End(const Statement& s) {
    if (s.words.size() != 1 || s.text) {
      Error(
          s.loc, code::kStatementForm,
          "'end' closes an 'if' block and stands alone on its line" + std::string(kNarrationHint));
    } else if (blocks_.empty()) {
      // Without this test pop_back would run on an empty vector.
      Error(s.loc, code::kIfWithoutEnd, "'end' without an 'if'");
    } else {
      blocks_.pop_back();
    }
  }

  // background [ID] [at POS]
  void Background(const Statement& s) {
    const auto& words = s.words;
    std::optional<int> image, position;
    size_t i = 1;
    // Both parts may be missing: "background 12 at 3", "background 12", "background at 3" and
    // "background" alone are all read. An image can stand only directly after the keyword.
    if (i < words.size() && words[i] != "at") {
      image = Number(words[i], At(words[i]), "the background image");
      ++i;
    }
    if (i < words.size() && words[i] == "at") {
      if (i + 1 >= words.size()) {
        Error(At(words[i]), code::kStatementForm, "'at' needs a position code");
      } else {
        position = Number(words[i + 1], At(words[i + 1]), "the position code");
      }
      i += 2;
    }
    if (i < words.size()) {
      Error(At(words[i]), code::kStatementForm,
            "expected 'background IMAGE [at POSITION]'" + std::string(kNarrationHint));
    }
    // Created even when a word above was refused, so that waiting labels get their element and the
    // lines below it do not bring errors of their own.
    ElementAst& el = NewElement(ElementType::bckg, s.loc);
    if (image) el.e.assets.push_back(*image);
    if (position) el.e.valueint.push_back(*position);
    if (image) el.src.fields["assets"] = At(words[1]);
    Content(el, s);
  }

  void Show(const Statement& s) {
    if (!ExpectWords(s, 2, 2, "show IMAGE: caption")) return;
    ElementAst& el = NewElement(ElementType::show, s.loc);
    if (auto id = Number(s.words[1], At(s.words[1]), "the image")) el.e.assets.push_back(*id);
    el.src.fields["assets"] = At(s.words[1]);
    Content(el, s);
  }

  void VisualChoice(const Statement& s) {
    if (s.words.size() != 2 || s.words[1] != "choice") {
      Error(s.loc, code::kStatementForm,
            "expected 'visual choice' followed by its options" + std::string(kNarrationHint));
      return;
    }
    Content(NewElement(ElementType::visualchoice, s.loc), s);
  }

  void Wardrobe(const Statement& s) {
    if (!ExpectWords(s, 3, 3, "wardrobe CHARACTER LAYER")) return;
    ElementAst& el = NewElement(ElementType::closet, s.loc);
    CharacterWord(el, s.words[1]);
    const std::string_view layer = s.words[2];
    // Names first, then any number, so a layer without a name here can still be written.
    if (auto l = LayerByName(layer))
      el.e.subtype = *l;
    else if (auto n = ParseInt(layer))
      el.e.subtype = *n;
    else
      Error(At(layer), code::kUnknownWord,
            "unknown layer '" + std::string(layer) +
                "' (layers: front3, front2, front1, fronthair, outfit, face, body, "
                "backhair, back1, back2, back3)");
    el.src.fields["subtype"] = At(layer);
    Content(el, s);
  }

  // notify [N coins]: text
  void Notify(const Statement& s) {
    const auto& words = s.words;
    ElementAst& el = NewElement(ElementType::popup, s.loc);
    // "notify 5 coins: Well done" puts 5 into valueint; plain "notify: text" leaves the list
    // empty.
    if (words.size() == 3 && (words[2] == "coins" || words[2] == "coin")) {
      if (auto n = Number(words[1], At(words[1]), "the coin amount")) el.e.valueint.push_back(*n);
    } else if (words.size() != 1) {
      Error(s.loc, code::kStatementForm,
            "expected 'notify: text' or 'notify N coins: text'" + std::string(kNarrationHint));
    }
    Content(el, s);
  }

  void Phone(const Statement& s) {
    if (!ExpectWords(s, 2, 3, "phone call|answer|text|hangup|chat [CHARACTER]")) return;
    ElementAst& el = NewElement(ElementType::phone, s.loc);
    const std::string_view action = s.words[1];
    if (auto sub = CallSubtypeByName(action))
      el.e.subtype = *sub;
    else if (auto n = ParseInt(action))
      el.e.subtype = *n;
    else
      Error(
          At(action), code::kUnknownWord,
          "unknown phone action '" + std::string(action) + "' (call, answer, text, hangup, chat)");
    if (s.words.size() == 3) CharacterWord(el, s.words[2]);
    Content(el, s);
  }

  void Goto(const Statement& s) {
    if (!ExpectWords(s, 2, 2, "goto LABEL")) return;
    ElementAst& el = NewElement(ElementType::gotodir, s.loc);
    SetTarget(el, s.words[1], At(s.words[1]), "goto");
  }

  void Continue(const Statement& s) {
    if (ExpectWords(s, 1, 1, "continue")) NewElement(ElementType::cont, s.loc);
  }

  void NextEpisode(const Statement& s) {
    // "next" alone is enough; a second word has to be "episode".
    if (s.words.size() > 2 || (s.words.size() == 2 && s.words[1] != "episode")) {
      Error(s.loc, code::kStatementForm, "expected 'next episode'" + std::string(kNarrationHint));
      return;
    }
    NewElement(ElementType::next, s.loc);
  }

  // change CHARACTER FIELD: text | change CHARACTER LAYER ID|default
  void Change(const Statement& s) {
    const auto& words = s.words;
    // ExpectWords puts its own quotes around the form, and the quotes inside this string close the
    // first form and open the second.
    if (!ExpectWords(s, 3, 4, "change CHARACTER name: text' or 'change CHARACTER LAYER IMAGE")) {
      return;
    }
    ElementAst& el = NewElement(ElementType::change, s.loc);
    CharacterWord(el, words[1]);
    // The number of words tells the two forms apart: a text field takes 3 words with its value
    // after the colon, a layer takes 4 with the image as the last one.
    if (auto f = TextFieldByName(words[2]); f && words.size() == 3) {
      el.e.subtype = *f;
      el.e.content = s.text ? Text(*s.text) : std::nullopt;
      if (!el.e.content) {
        Error(s.loc, code::kStatementForm,
              "'change ... " + std::string(words[2]) + "' needs the new text after a colon");
      }
      // Only a warning, so any text can be written. The test ignores case, and text that is
      // missing or empty is left out of it.
      if (*f == CharacterTextField::gender && el.e.content && !el.e.content->empty() &&
          !EqualsIgnoreCase(*el.e.content, "male") && !EqualsIgnoreCase(*el.e.content, "female")) {
        Warning(At(Trim(*s.text)), code::kUnknownGender,
                "gender '" + *el.e.content +
                    "' is neither male nor female; the game reads any gender but male as female");
      }
    } else if (auto layer = LayerByName(words[2]); layer && words.size() == 4) {
      el.e.subtype = *layer;
      if (words[3] == "default")
        el.e.assets.push_back(kDefaultOutfitValue);
      else if (auto id = Number(words[3], At(words[3]), "the image"))
        el.e.assets.push_back(*id);
      el.src.fields["assets"] = At(words[3]);
      Content(el, s);
    } else {
      Error(At(words[2]), code::kStatementForm,
            "expected a text field (key, name, surname, nickname, gender) with ': text', "
            "or a layer (front3 ... back3) with an image id or 'default'");
    }
  }

  void HiddenObjects(const Statement& s) {
    // The keyword 'hidden' needs its second word, while 'hopa' stands alone.
    const bool ok =
        s.word == "hidden" ? s.words.size() == 2 && s.words[1] == "objects" : s.words.size() == 1;
    if (!ok) {
      Error(s.loc, code::kStatementForm, "expected 'hidden objects'" + std::string(kNarrationHint));
      return;
    }
    NewElement(ElementType::hopa, s.loc);
  }

  void Rewards(const Statement& s) {
    if (ExpectWords(s, 1, 1, "rewards")) NewElement(ElementType::rewards, s.loc);
  }

  void Love(const Statement& s) {
    if (s.words.size() != 2 || (s.words[1] != "gender" && s.words[1] != "pick")) {
      Error(s.loc, code::kStatementForm,
            "expected 'love gender' or 'love pick'" + std::string(kNarrationHint));
      return;
    }
    NewElement(ElementType::createli, s.loc).e.subtype = s.words[1] == "gender" ? 0 : 1;
  }

  void Meet(const Statement& s) {
    if (s.words.size() < 2 || s.text) {
      Error(s.loc, code::kStatementForm,
            "expected 'meet CHARACTER[, CHARACTER...]'" + std::string(kNarrationHint));
      return;
    }
    ElementAst& el = NewElement(ElementType::meetli, s.loc);
    // Takes the names from the head without the keyword, so commas and blanks both separate them:
    // "meet ANNA, BEN" and "meet ANNA BEN" are the same. Unknown characters are left out of
    // valueint.
    for (std::string_view h : SplitList(Trim(s.head.substr(s.word.size())), ", \t")) {
      if (auto c = Character(h, At(h))) el.e.valueint.push_back(*c);
    }
    el.src.fields["valueint"] = At(s.words[1]);
  }

  void CreatePlayer(const Statement& s) {
    if (s.words.size() != 2 || s.words[1] != "player") {
      Error(s.loc, code::kStatementForm, "expected 'create player'" + std::string(kNarrationHint));
      return;
    }
    NewElement(ElementType::createplayer, s.loc);
  }

  void DreamOrFlashback(const Statement& s) {
    const std::string word(s.word);
    if (s.words.size() != 2 || (s.words[1] != "start" && s.words[1] != "end")) {
      Error(s.loc, code::kStatementForm,
            "expected '" + word + " start' or '" + word + " end'" + std::string(kNarrationHint));
      return;
    }
    ElementAst& el = NewElement(ElementNumber::dreamflashback, s.loc);
    // The start or end adds 0 or 1 to the base of the word: dream start 0, dream end 1, flashback
    // start 2, flashback end 3.
    el.e.subtype = (word == "dream" ? 0 : 2) + (s.words[1] == "end" ? 1 : 0);
  }

  // collect TEMPLATE piece N
  void Collect(const Statement& s) {
    const auto& words = s.words;
    // The word "piece" is optional: "collect 7 piece 2" and "collect 7 2" both give template 7 and
    // piece 2.
    const bool withWord = words.size() == 4 && words[2] == "piece";
    if (!withWord && words.size() != 3) {
      Error(s.loc, code::kStatementForm,
            "expected 'collect TEMPLATE piece N' followed by two options" +
                std::string(kNarrationHint));
      return;
    }
    ElementAst& el = NewElement(ElementNumber::collect, s.loc);
    const std::string_view piece = words[withWord ? 3 : 2];
    auto t = Number(words[1], At(words[1]), "the collectable template");
    auto p = Number(piece, At(piece), "the piece");
    // Both numbers or none: a single entry could not be told to be the template or the piece. Both
    // are read before this test, so two bad words give two errors.
    if (t && p) el.e.valueint = {*t, *p};
    Content(el, s);
  }

  void JournalOrInput(const Statement& s) {
    if (s.words.size() != 1) {
      Error(s.loc, code::kStatementForm,
            "expected '" + std::string(s.word) + ": text'" + std::string(kNarrationHint));
      return;
    }
    const bool journal = s.word == "journal";
    ElementAst& el = NewElement(journal ? ElementNumber::journal : ElementNumber::input, s.loc);
    Content(el, s);
    if (journal && !el.e.content)
      Warning(s.loc, code::kElementWithoutText, "the journal has no text");
  }

  void Computer(const Statement& s) {
    if (!ExpectWords(s, 2, 3, "computer CHARACTER [call|answer|text|hangup|chat]")) return;
    ElementAst& el = NewElement(ElementNumber::computer, s.loc);
    CharacterWord(el, s.words[1]);
    if (s.words.size() == 3) {
      if (auto sub = CallSubtypeByName(s.words[2]))
        el.e.subtype = *sub;
      else if (auto n = Number(s.words[2], At(s.words[2]), "the computer subtype"))
        el.e.subtype = *n;
    }
    Content(el, s);
  }

  void AnyElement(const Statement& s) {
    auto n = s.words.size() == 2 ? ParseInt(s.words[1]) : std::nullopt;
    if (!n) {
      Error(s.loc, code::kStatementForm,
            "expected 'element TYPE' with the type number" + std::string(kNarrationHint));
      return;
    }
    ElementAst& el = NewElement(*n, s.loc);
    // Options are allowed whatever the type, so that any element file can be written.
    el.takesOptions = true;
    Content(el, s);
  }

  // True when every word of a tag list is a tag of a line ("happy, timer 5").
  static bool AllTags(std::string_view tags) {
    const auto words = SplitList(tags, ", \t");
    if (words.empty()) return false;
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string_view w = words[i];
      // 'timer' counts together with the number behind it; without a number the list is not taken
      // for tags.
      if (w == "timer" && i + 1 < words.size() && ParseInt(words[i + 1])) {
        ++i;
        continue;
      }
      if (!EmotionByName(w) && !ConversationSubtypeByName(w) && w != "unknown" && w != "shake" &&
          w != "green") {
        return false;
      }
    }
    return true;
  }

  // "(tags) text" or "NAME (tags) text": a speaker's line that lost its colon.
  bool MissingColon(std::string_view name, std::string_view rest, SourceLoc loc) {
    if (rest.empty() || rest[0] != '(') return false;
    const size_t close = rest.find(')');
    if (close == std::string_view::npos) return false;
    const std::string_view after = TrimLeft(rest.substr(close + 1));
    if (!after.empty() && after[0] == ':') return false;
    if (!AllTags(rest.substr(1, close - 1))) return false;
    const std::string shown = std::string(name) + (name.empty() ? "" : " ") +
                              std::string(rest.substr(0, close + 1)) + ": " + std::string(after);
    Error(loc, code::kSpeakerWithoutColon,
          "the tags need a colon after them: write '" + std::string(Trim(shown)) +
              "' (narration that starts like this: begin the line with '> ')");
    return true;
  }

  // The speaker-like word at the start of a line: letters, digits, '_' and any byte of a
  // letter outside ASCII.
  static std::string_view LeadingWord(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && (IsIdentChar(s[n]) || static_cast<unsigned char>(s[n]) >= 0x80)) ++n;
    return s.substr(0, n);
  }

  void ConversationOrNarration(std::string_view line, SourceLoc loc) {
    // "(tags): text" narration with tags.
    if (line[0] == '(') {
      size_t close = line.find(')');
      if (close != std::string_view::npos) {
        std::string_view after = TrimLeft(line.substr(close + 1));
        if (!after.empty() && after[0] == ':') {
          return Conversation(std::nullopt, line.substr(1, close - 1), after.substr(1), loc, loc);
        }
      }
      if (MissingColon({}, line, loc)) return;
      return Conversation(std::nullopt, {}, line, loc, loc);
    }
    // A capitalised speaker spelled with a letter outside ASCII is no handle of the book: an
    // unknown character, not narration.
    if (const std::string_view w = LeadingWord(line); w.size() > LeadingIdentifier(w).size()) {
      std::string_view rest = TrimLeft(line.substr(w.size()));
      bool tagged = false;
      if (!rest.empty() && rest[0] == '(') {
        const size_t close = rest.find(')');
        if (close != std::string_view::npos) {
          rest = TrimLeft(rest.substr(close + 1));
          tagged = true;
        }
      }
      // Just the ASCII letters are looked at. "ÉMILE: Hi" has capitals and no lower case, so it is
      // taken for a speaker; "Café: closed" has lower-case letters and stays narration, unless
      // tags stand before the colon.
      bool capitals = false, lower = false;
      for (char c : w) {
        capitals = capitals || (c >= 'A' && c <= 'Z');
        lower = lower || (c >= 'a' && c <= 'z');
      }
      if (!rest.empty() && rest[0] == ':' && (tagged || (capitals && !lower))) {
        const std::string hint = DidYouMean(w, CharacterHandles());
        Error(loc, code::kSpeakerOutsideAscii,
              "unknown character '" + std::string(w) +
                  "': handles are written in ASCII letters, digits and '_'" +
                  (hint.empty() ? std::string() : hint));
        // An empty line of dialogue takes the place of the refused one, so that options and
        // attributes below it have an element and cause no further errors.
        NewElement(ElementType::conversation, loc);
        return;
      }
    }
    const std::string_view ident = LeadingIdentifier(line);
    if (!ident.empty()) {
      std::string_view rest = TrimLeft(line.substr(ident.size()));
      std::string_view tags;
      bool speaker = false;
      if (!rest.empty() && rest[0] == '(') {
        size_t close = rest.find(')');
        if (close != std::string_view::npos) {
          std::string_view after = TrimLeft(rest.substr(close + 1));
          if (!after.empty() && after[0] == ':') {
            tags = rest.substr(1, close - 1);
            rest = after;
            // A bracket makes a speaker only with a colon right behind it. Without one the line
            // may still be a speaker's line that lost its colon, which is tested further down.
            speaker = true;
          }
        }
      } else if (!rest.empty() && rest[0] == ':') {
        speaker = true;
      }
      const int index = book_.FindCharacter(ident);
      // At least two characters without a lower-case letter. "NOTE: ..." is then an unknown
      // character, while "Note: ..." is narration unless the book has such a handle.
      bool allCaps = ident.size() >= 2;
      for (char c : ident) allCaps = allCaps && !(c >= 'a' && c <= 'z');
      if (speaker) {
        // rest starts at the colon here, whether or not tags came before it, so dropping one
        // character leaves the text.
        if (index >= 0) return Conversation(index, tags, rest.substr(1), loc, loc);
        if (allCaps || !tags.empty()) {
          ReportUnknownCharacter(ident, loc);
          NewElement(ElementType::conversation, loc);
          return;
        }
      } else if ((index >= 0 || allCaps) && MissingColon(ident, rest, loc)) {
        return;
      }
    }
    Conversation(std::nullopt, {}, line, loc, loc);
  }

  void Conversation(std::optional<int> speaker, std::string_view tags, std::string_view text,
                    SourceLoc loc, SourceLoc) {
    ElementAst& el = NewElement(ElementType::conversation, loc);
    // The starting value only; a tag for the kind of line replaces it below.
    el.e.subtype = speaker ? static_cast<int>(ElementSubType_Conv::dialog) : 0;
    if (speaker) el.e.character = *speaker;
    auto words = SplitList(tags, ", \t");
    // One emotion and one kind of line per line; the first of each stands.
    std::string_view emotionWord, kindWord;
    std::vector<std::string_view> flagsSeen;
    // Warns and returns true from the second use of a plain tag on. Emotions, kinds and timers
    // have checks of their own, because two different values there contradict each other.
    const auto twice = [&](std::string_view w, SourceLoc wl) {
      if (std::find(flagsSeen.begin(), flagsSeen.end(), w) != flagsSeen.end()) {
        Warning(wl, code::kTagTwice, "tag '" + std::string(w) + "' is given twice");
        return true;
      }
      flagsSeen.push_back(w);
      return false;
    };
    for (size_t i = 0; i < words.size(); ++i) {
      std::string_view w = words[i];
      const SourceLoc wl = At(w);
      if (auto emotion = EmotionByName(w)) {
        if (emotionWord.empty()) {
          emotionWord = w;
          el.e.emotion = *emotion;
          el.src.fields["emotion"] = wl;
        } else if (EmotionByName(emotionWord) == emotion) {
          // The values are compared, not the words, so two names for one emotion would count as a
          // repetition and not as a conflict.
          Warning(wl, code::kTagTwice, "the emotion is given twice");
        } else {
          Error(wl, code::kTwoEmotions,
                "two emotions on one line, '" + std::string(emotionWord) + "' and '" +
                    std::string(w) + "'; a line shows one (split it into two lines)");
        }
      } else if (auto sub = ConversationSubtypeByName(w)) {
        if (kindWord.empty()) {
          kindWord = w;
          el.e.subtype = *sub;
          el.src.fields["subtype"] = wl;
        } else if (ConversationSubtypeByName(kindWord) == sub) {
          Warning(wl, code::kTagTwice, "the kind of line is given twice");
        } else {
          Error(wl, code::kTwoLineKinds,
                "two kinds of line, '" + std::string(kindWord) + "' and '" + std::string(w) +
                    "'; a line is one of them");
        }
      } else if (w == "unknown") {
        if (!twice(w, wl)) el.e.isshadow = 1;
      } else if (w == "shake") {
        if (!twice(w, wl)) el.e.isshake = 1;
      } else if (w == "green") {
        if (!twice(w, wl)) el.e.enablegreen = 1;
      } else if (w == "timer") {
        if (i + 1 >= words.size()) {
          Error(wl, code::kStatementForm, "'timer' needs the number of seconds");
        } else if (auto n = Number(words[i + 1], At(words[i + 1]), "the timer")) {
          // The recorded location doubles as the sign that a timer was accepted. A negative one is
          // refused before it is recorded, so a later tag can still set the timer.
          if (el.src.fields.count("timer")) {
            Error(wl, code::kTagTwice, "two timers on one line; the first one stands");
          } else if (*n < 0) {
            Error(At(words[i + 1]), code::kNegativeTimer,
                  "the timer is " + std::to_string(*n) + " seconds; it counts from 1 up");
          } else {
            el.e.timer = *n;
            el.src.fields["timer"] = wl;
          }
        }
        // Steps over the number even when it was refused, as it would otherwise be reported again
        // as an unknown tag.
        ++i;
      } else {
        // Used for suggestions only; the branches above decide what is accepted. A new tag has to
        // be added in both places, and AllTags needs it too unless it is an emotion or a kind of
        // line.
        static const std::vector<std::string> kTags{
            "neutral",   "happy",   "angry",  "surprised", "sad",     "flirty",
            "call",      "sms",     "comp",   "shadow",    "pet",     "shy",
            "narration", "thinks",  "dialog", "overheard", "premium", "challenge",
            "timecave",  "unknown", "shake",  "green",     "timer"};
        const std::string hint = DidYouMean(w, kTags);
        Error(wl, code::kUnknownTag,
              "unknown tag '" + std::string(w) + "'" +
                  (hint.empty() ? std::string(" (tags: an emotion such as happy or sms, "
                                              "thinks, overheard, premium, challenge, "
                                              "timecave, unknown, shake, green, timer N)")
                                : hint));
      }
    }
    text = Trim(text);
    // A line without text keeps its content unset, the same as Text gives for blank input.
    if (!text.empty()) el.e.content = UnescapeText(text);
  }

  // ---- options -----------------------------------------------------------------------------
  void OptionLine(std::string_view line, SourceLoc loc) {
    if (!cur_) {
      Error(loc, code::kOptionWithoutLine, "an option belongs under the line it answers");
      return;
    }
    if (!cur_->takesOptions) {
      Error(loc, code::kOptionWithoutLine,
            std::string(cur_->kind->name) + " elements have no options");
      return;
    }
    OptionAst opt;
    opt.loc = loc;
    std::string_view body = Trim(line.substr(1));
    // Trailing "-> label"; "=> label" is a slip for it. An arrow followed by no label, by the
    // attributes or by one word that is no label is an arrow that lost its label, not text.
    for (const std::string_view arrow : {std::string_view("->"), std::string_view("=>")}) {
      const size_t p = body.rfind(arrow);
      // The last arrow is the one that counts, and a backslash before it makes it text.
      if (p == std::string_view::npos || (p > 0 && body[p - 1] == '\\')) continue;
      const std::string_view label = Trim(body.substr(p + 2));
      // Several words behind the arrow are taken as text: "Left -> then right" stays whole, "Left
      // -> hall" jumps to hall, and "Left -> hall!" is an error because its single word is no
      // label name.
      const bool oneWord = label.find_first_of(" \t") == std::string_view::npos;
      if (arrow == "=>") {
        if (oneWord && (label.empty() || IsLabelName(label))) {
          Error(At(body.substr(p)), code::kFatArrow,
                "a jump is written '->', not '=>' (write \\=> for the text)");
          // The slip is cut from the text but sets no jump; the error tells the writer to change
          // the arrow.
          body = TrimRight(body.substr(0, p));
        }
        continue;
      }
      if (IsLabelName(label)) {
        opt.jump = std::string(label);
        opt.jumpLoc = At(label);
        if (auto n = ParseInt(label)) opt.jumpIndex = n;
        body = TrimRight(body.substr(0, p));
      } else if (label.empty() || label[0] == '[' || oneWord) {
        Error(At(body.substr(p)), code::kJumpWithoutTarget,
              label.empty() || label[0] == '['
                  ? std::string("'->' needs a label to jump to (write \\-> for an arrow in text)")
                  : "'" + std::string(label) +
                        "' is not a label name (letters, digits, '_', '-' or '.'; write \\-> "
                        "for an arrow in text)");
        // With "-> [price 5]" the arrow stays in the body, so that the brackets are still found at
        // its end and their attributes are read.
        if (label.empty()) body = TrimRight(body.substr(0, p));
      }
    }
    // Trailing "[attributes]".
    if (!body.empty() && body.back() == ']' && (body.size() < 2 || body[body.size() - 2] != '\\')) {
      // The loop ends with the last unescaped '[', so "Take [it] [price 5]" has the attributes
      // "price 5" and the text "Take [it]".
      size_t open = std::string_view::npos;
      for (size_t i = FindUnescaped(body, '['); i != std::string_view::npos;
           i = FindUnescaped(body, '[', i + 1)) {
        open = i;
      }
      if (open == std::string_view::npos) {
        Error(At(body.substr(body.size() - 1)), code::kUnclosedBracket,
              "']' without '[' (write \\] for a bracket in text)");
      } else {
        // The length leaves out both brackets: in "x [price 5]", 11 characters with '[' at 2, the
        // part from 3 is 11 - 2 - 2 = 7 long, which is "price 5".
        OptionAttributes(opt, body.substr(open + 1, body.size() - open - 2));
        body = TrimRight(body.substr(0, open));
      }
    }
    // Attributes in the wrong brackets, or a '[' that never closes.
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'{', '}'}}) {
      if (body.empty() || body.back() != close ||
          (body.size() >= 2 && body[body.size() - 2] == '\\'))
        continue;
      size_t at = std::string_view::npos;
      for (size_t i = FindUnescaped(body, open); i != std::string_view::npos;
           i = FindUnescaped(body, open, i + 1)) {
        at = i;
      }
      if (at != std::string_view::npos &&
          LooksLikeAttributes(body.substr(at + 1, body.size() - at - 2))) {
        Error(At(body.substr(at)), code::kAttributesInWrongBrackets,
              std::string("option attributes go in square brackets: write [") +
                  std::string(Trim(body.substr(at + 1, body.size() - at - 2))) + "] (write \\" +
                  open + " for the text)");
      }
    }
    // Looks at what is left of the text after the attributes were cut off. A last '[' with a ']'
    // somewhere behind it is accepted as part of the text.
    size_t lastOpen = std::string_view::npos;
    for (size_t i = FindUnescaped(body, '['); i != std::string_view::npos;
         i = FindUnescaped(body, '[', i + 1)) {
      lastOpen = i;
    }
    if (const size_t at = lastOpen; at != std::string_view::npos) {
      if (FindUnescaped(body, ']', at) == std::string_view::npos) {
        Error(At(body.substr(at)), code::kUnclosedBracket,
              "'[' without ']': close the attributes with ']' (write \\[ for a bracket in text)");
      }
    }
    // Escapes are resolved last, because the searches above need the backslashes to tell text from
    // markup.
    opt.text = UnescapeText(body);
    // One location per option in the same order, so an option's index finds its source line.
    cur_->src.options.push_back(loc);
    cur_->options.push_back(std::move(opt));
  }

  // Whether the words in a pair of brackets read as option attributes ("price 5, set x").
  static bool LooksLikeAttributes(std::string_view inside) {
    const auto pieces = SplitList(inside, ",;");
    if (pieces.empty()) return false;
    // The first entry alone decides; the others are not looked at.
    const std::string_view a = pieces[0];
    const auto w = SplitWords(a);
    const std::string k = ToLower(w[0]);
    if (StartsWith(a, "->")) return true;
    if (w.size() == 2 && (k == "price" || k == "set" || k == "emoji" || k == "image" ||
                          k == "look" || k == "asset" || k == "jump" || k == "goto")) {
      return true;
    }
    if (w.size() == 2 && ParseInt(w[0]) && (w[1] == "diamonds" || w[1] == "diamond")) return true;
    if (w.size() == 1 && k == "green") return true;
    // Handles "love1 +2" and "love1+2" alike. For the second the sign is at 5, which gives the
    // meter "love1" and the amount "+2". The sign is required here, so "(plot 2)" is left as text.
    const size_t sign = a.find_first_of("+-");
    const std::string_view meter = w.size() == 2 ? w[0] : a.substr(0, sign);
    const std::string_view amount = w.size() == 2 ? w[1] : (sign == a.npos ? "" : a.substr(sign));
    return MeterByName(meter) && !amount.empty() && (amount[0] == '+' || amount[0] == '-') &&
           ParseInt(amount);
  }

  void OptionAttributes(OptionAst& opt, std::string_view attrs) {
    // Each attribute once per option: a second one would be a silent last-one-wins.
    const auto first = [&](bool given, std::string_view what, SourceLoc at) {
      if (given) {
        Error(at, code::kOptionAttributeTwice,
              "two " + std::string(what) + " on one option; give one (the first stands)");
      }
      return !given;
    };
    // The kind is recognised by the key word and the number of words; whatever fits no form falls
    // through to the meter changes.
    for (std::string_view a : SplitList(attrs, ",;")) {
      const SourceLoc al = At(a);
      auto w = SplitWords(a);
      const std::string k = ToLower(w[0]);
      if (StartsWith(a, "->") || ((k == "jump" || k == "goto") && w.size() == 2)) {
        std::string_view label = StartsWith(a, "->") ? Trim(a.substr(2)) : w[1];
        if (!IsLabelName(label)) {
          Error(al, code::kJumpWithoutTarget, "'->' needs a label to jump to");
          continue;
        }
        // A jump after the arrow was stored before the attributes are read, so with both it is the
        // arrow that stands.
        if (!first(!opt.jump.empty(), "jumps", al)) continue;
        opt.jump = std::string(label);
        opt.jumpLoc = At(label);
        if (auto n = ParseInt(label)) opt.jumpIndex = n;
      } else if ((k == "price" && w.size() == 2) ||
                 (w.size() == 2 && (w[1] == "diamonds" || w[1] == "diamond"))) {
        // "price 5" has the number second, "5 diamonds" has it first.
        const std::string_view number = k == "price" ? w[1] : w[0];
        if (!first(opt.price.has_value(), "prices", al)) continue;
        opt.price = Number(number, At(number), "the price");
        if (opt.price && *opt.price < 0) {
          Error(At(number), code::kNegativePrice,
                "the price is " + std::to_string(*opt.price) + " diamonds; a price is 0 or more");
          // The error is reported, and the 0 keeps the price marked as given.
          opt.price = 0;
        }
      } else if (k == "set" && w.size() == 2) {
        if (!first(opt.set.has_value(), "sets", al)) continue;
        opt.set = Flag(w[1], At(w[1]));
      } else if (k == "emoji" && w.size() == 2) {
        if (!first(opt.emoji.has_value(), "emojis", al)) continue;
        opt.emoji = Emoji(w[1], At(w[1]));
      } else if ((k == "image" || k == "look" || k == "asset") && w.size() == 2) {
        if (!first(opt.asset.has_value(), "images", al)) continue;
        opt.asset = Number(w[1], At(w[1]), "the image");
      } else if (k == "green" && w.size() == 1) {
        if (first(opt.green, "'green' marks", al)) opt.green = true;
      } else {
        // Point changes: "love1 +2", "plot -1", "love1+2".
        std::string_view meterWord = w[0], amountWord;
        if (w.size() == 2) {
          amountWord = w[1];
        } else if (w.size() == 1) {
          size_t sign = a.find_first_of("+-");
          // A sign at the very start leaves no meter name, so "+2" alone ends up as an unknown
          // attribute.
          if (sign != std::string_view::npos && sign > 0) {
            meterWord = a.substr(0, sign);
            amountWord = a.substr(sign);
          }
        }
        auto meter = MeterByName(meterWord);
        auto amount = amountWord.empty() ? std::nullopt : ParseInt(amountWord);
        if (meter && amount) {
          // Not limited to one per option: each change adds an entry, also for a meter that was
          // already named.
          opt.vars.push_back({*meter, *amount});
        } else if (meter) {
          Error(al, code::kStatementForm,
                "meter " + std::string(meterWord) +
                    " needs an amount (for example: " + std::string(meterWord) + " +1)");
        } else {
          Error(al, code::kUnknownAttribute,
                "unknown option attribute '" + std::string(a) +
                    "' (attributes: price N, set FLAG, emoji NAME, METER +N, image N, green, "
                    "-> label)");
        }
      }
    }
  }

  // ---- attributes --------------------------------------------------------------------------
  void AttributeLine(std::string_view line, SourceLoc loc) {
    if (!cur_) {
      Error(loc, code::kAttributeMisplaced, "an attribute belongs under the element it changes");
      return;
    }
    std::string_view body = line.substr(1);
    std::string_view name = LeadingIdentifier(body);
    if (name.empty()) {
      Error(loc, code::kAttributeMisplaced, "expected an attribute name after '@'");
      return;
    }
    std::string_view value = Trim(body.substr(name.size()));
    // The colon is optional: "@timer 5" and "@timer: 5" are the same.
    if (!value.empty() && value[0] == ':') value = Trim(value.substr(1));
    std::string field(name);
    // Short names are mapped to the field names of the episode file first, so the code below deals
    // with one spelling.
    if (field == "node") field = "nodeID";
    if (field == "sale") field = "salecopy";
    if (field == "set") field = "sets";
    ElementAst& el = *cur_;
    // Adds to the conditions taken from the enclosing blocks, whereas "@conditions" goes through
    // the overrides and replaces the whole list.
    if (field == "if") {
      for (std::string_view piece : SplitList(value, ", \t")) {
        if (piece == "and") continue;
        if (auto f = Flag(piece, At(piece))) {
          el.conditions.push_back(*f);
          el.src.conditionLocs.push_back(loc);
        }
      }
      el.src.fields["conditions"] = loc;
      return;
    }
    if (field == "target") {
      SetTarget(el, value, value.empty() ? loc : At(value), "@target");
      return;
    }
    if (field == "nodeID") {
      if (auto n = Number(value, value.empty() ? loc : At(value), "@node")) el.node = *n;
      return;
    }
    // Has to match the branches of ApplyOverride: a name found only here would be accepted and
    // then have no effect.
    static const char* const kFields[] = {"subtype",    "character",  "emotion",     "isshadow",
                                          "isshake",    "istimecave", "enablegreen", "greenchoice",
                                          "timer",      "content",    "salecopy",    "valueint",
                                          "assets",     "sets",       "emojis",      "varsID",
                                          "varsChoice", "varsValue",  "prices",      "conditions"};
    bool known = false;
    for (const char* f : kFields) known = known || field == f;
    if (!known) {
      Error(loc, code::kUnknownAttribute,
            "unknown attribute '@" + std::string(name) +
                "' (attributes: @if, @node, @target, @sale, @set, or a field of the episode "
                "file such as @subtype, @valueint, @assets)");
      return;
    }
    // Kept in the order written and applied in that order, so the last of two lines for one field
    // wins.
    el.overrides.push_back({field, value, value.empty() ? loc : At(value)});
    el.src.fields[field] = loc;
  }

  // ---- lowering ----------------------------------------------------------------------------
  std::vector<int> IntList(std::string_view value, SourceLoc loc,
                           std::optional<int> (Compiler::*read)(std::string_view, SourceLoc)) {
    // Entries that cannot be read are reported and left out. An empty value gives an empty list,
    // which is how an attribute line clears a list. Without a reader the entries are plain
    // numbers.
    std::vector<int> out;
    for (std::string_view item : SplitList(value, ", \t")) {
      if (read) {
        if (auto v = (this->*read)(item, At(item))) out.push_back(*v);
      } else if (auto v = Number(item, At(item), "each entry")) {
        out.push_back(*v);
      }
    }
    (void)loc;
    return out;
  }

  void ApplyOverride(ElementAst& el, const Override& o) {
    JSON_Episode_Element& e = el.e;
    const std::string& f = o.field;
    const auto one = [&](int& field,
                         std::optional<int> (Compiler::*read)(std::string_view, SourceLoc)) {
      std::optional<int> v =
          read ? (this->*read)(o.value, o.loc) : Number(o.value, o.loc, ("@" + f).c_str());
      // A value that cannot be read leaves the field as it was.
      if (v) field = *v;
    };
    using C = Compiler;
    if (f == "subtype")
      one(e.subtype, nullptr);
    else if (f == "character")
      one(e.character, &C::Character);
    else if (f == "emotion") {
      // A name is tried first, then a number, so emotions without a name can be written.
      if (auto em = EmotionByName(o.value))
        e.emotion = *em;
      else
        one(e.emotion, nullptr);
    } else if (f == "isshadow")
      one(e.isshadow, nullptr);
    else if (f == "isshake")
      one(e.isshake, nullptr);
    else if (f == "istimecave")
      one(e.istimecave, nullptr);
    else if (f == "enablegreen")
      one(e.enablegreen, nullptr);
    else if (f == "greenchoice")
      one(e.greenchoice, nullptr);
    else if (f == "timer")
      one(e.timer, nullptr);
    else if (f == "content")
      e.content = Text(o.value);
    else if (f == "salecopy")
      e.salecopy = Text(o.value);
    else if (f == "valueint")
      e.valueint = IntList(o.value, o.loc, nullptr);
    else if (f == "assets")
      e.assets = IntList(o.value, o.loc, nullptr);
    else if (f == "sets")
      e.sets = IntList(o.value, o.loc, &C::Flag);
    else if (f == "emojis")
      e.emojis = IntList(o.value, o.loc, &C::Emoji);
    else if (f == "varsID")
      e.varsID = IntList(o.value, o.loc, &C::Meter);
    else if (f == "varsChoice")
      e.varsChoice = IntList(o.value, o.loc, nullptr);
    else if (f == "varsValue")
      e.varsValue = IntList(o.value, o.loc, nullptr);
    else if (f == "prices")
      e.prices = IntList(o.value, o.loc, nullptr);
    else if (f == "conditions") {
      // The locations are rebuilt to the same length, because the entries gathered from the blocks
      // no longer match.
      el.conditions = IntList(o.value, o.loc, &C::Flag);
      el.src.conditionLocs.assign(el.conditions.size(), o.loc);
    }
  }

  template <typename T>
  static void TrimTrailing(std::vector<T>& v, const T& value) {
    while (!v.empty() && v.back() == value) v.pop_back();
  }

  // Turns the options into the parallel arrays of the element, where position k in choices,
  // prices, sets and emojis belongs to option k. Overrides come after that and the conditions
  // last, each step building on the one before.
  void Lower(ElementAst& el) {
    JSON_Episode_Element& e = el.e;
    const int n = static_cast<int>(el.options.size());
    bool anyAsset = false, allAssets = true, anySet = false;
    int green = -1;
    for (int k = 0; k < n; ++k) {
      const OptionAst& o = el.options[k];
      e.choices.push_back(o.text);
      e.prices.push_back(o.price.value_or(0));
      e.sets.push_back(o.set.value_or(0));
      anySet = anySet || o.set.has_value();
      e.emojis.push_back(o.emoji.value_or(-1));
      for (auto [meter, amount] : o.vars) {
        // Point changes use three parallel lists, since an option can have none or several. An
        // option at position 1 with "love1 +2" adds the meter, 1 and 2 to them.
        e.varsID.push_back(meter);
        e.varsChoice.push_back(k);
        e.varsValue.push_back(amount);
      }
      anyAsset = anyAsset || o.asset.has_value();
      allAssets = allAssets && o.asset.has_value();
      if (o.green) {
        if (green >= 0)
          Error(o.loc, code::kOptionImages, "only one option can be the green answer");
        green = k;
      }
      // An empty optionImage marks a kind whose options take no image. This also covers types
      // written as 'element N', which accept options whatever their type.
      if (o.asset && el.kind->optionImage.empty()) {
        Error(o.loc, code::kOptionImages,
              "only visual choices and wardrobes take an image per option");
      }
    }
    // Defaults at the end are dropped and those in between stay, so that positions hold: prices 0,
    // 5, 0 become 0, 5.
    TrimTrailing(e.prices, 0);
    if (!anySet) e.sets.clear();
    TrimTrailing(e.sets, 0);
    TrimTrailing(e.emojis, -1);
    // Set only when an option is marked, so the element's default stays otherwise.
    if (green >= 0) e.greenchoice = green;
    if (anyAsset) {
      if (!allAssets) {
        for (const OptionAst& o : el.options) {
          if (!o.asset) {
            const bool own = !el.kind->optionImage.empty();
            Error(o.loc, code::kOptionImages,
                  "every option of a " + std::string(el.kind->name) + " needs " +
                      std::string(own ? el.kind->optionImageNoun : "an image") + " (write [" +
                      std::string(own ? el.kind->optionImage : "image") + " N])");
          }
        }
      }
      // An option without an image still adds a 0, which keeps the images in step with the options
      // after the error above.
      for (const OptionAst& o : el.options) e.assets.push_back(o.asset.value_or(0));
    }
    for (const Override& o : el.overrides) ApplyOverride(el, o);
    e.conditions = el.conditions;
  }

  // ---- layout and targets ------------------------------------------------------------------
  std::optional<int> ResolveLabel(const std::string& label, std::optional<int> index,
                                  SourceLoc loc) {
    // A number is returned without a range check. It is a position in the finished list, in which
    // the generated gotos count too.
    if (index) return index;
    auto it = labelIndex_.find(label);
    if (it != labelIndex_.end()) {
      // Labels behind the last element were given the total as their position, one past the final
      // index, so there is nothing to jump to.
      if (it->second >= totalElements_) {
        Error(loc, code::kLabelMarksNothing,
              "label '" + label + "' marks no element (it is at the end of the episode)");
        return std::nullopt;
      }
      return it->second;
    }
    std::string known;
    std::vector<std::string> names;
    for (const auto& [name, at] : labelIndex_) {
      if (names.size() < 8) known += (known.empty() ? "" : ", ") + name;
      names.push_back(name);
    }
    // An unknown label is reported once per script; later uses just return nothing and their
    // callers fall back to the next element.
    if (!reportedNames_.insert("l:" + label).second) return std::nullopt;
    const std::string hint = DidYouMean(label, names);
    Error(loc, code::kUnknownLabel,
          "unknown label '" + label + "'" +
              (!hint.empty()   ? hint
               : known.empty() ? std::string(" (the episode has no labels)")
                               : " (labels: " + known + (names.size() > 8 ? ", ..." : "") + ")"));
    return std::nullopt;
  }

  // Each step needs the one before it: the lowered arrays receive the jump flags, the number of
  // gotos fixes the positions, the positions fill labelIndex_, and only then can targets be
  // resolved and elements placed.
  void Finish() {
    for (ElementAst& el : elems_) Lower(el);

    // Options that jump get a flag, and after their element a goto per jump that tests it.
    const int episode = out_.episodeNumber;
    int autoFlag = 0;
    std::vector<int> extra(elems_.size(), 0);
    for (size_t i = 0; i < elems_.size(); ++i) {
      ElementAst& el = elems_[i];
      int jumps = 0;
      for (size_t k = 0; k < el.options.size(); ++k) {
        OptionAst& o = el.options[k];
        if (o.jump.empty()) continue;
        ++jumps;
        // A flag given by the writer is used as it is and takes none from the episode's block.
        if (!o.set) {
          const std::optional<JumpFlagBlock> block = book_.JumpFlagsOf(episode);
          if (episode <= 0) {
            Error(o.loc, code::kJumpFlagsNotNumbered,
                  "an option that jumps needs a flag: write [set FLAG], or put 'episode N' at the "
                  "top so the compiler can number its own flags");
          } else if (!block) {
            Error(o.loc, code::kJumpFlagsNotNumbered,
                  "the compiler numbers jump flags for the book's episodes 1 to " +
                      std::to_string(kJumpFlagEpisodes) + ", not episode " +
                      std::to_string(episode) + "; give the option [set FLAG]");
          } else if (autoFlag >= block->count) {
            // Reports the first option over the limit and no others, since autoFlag goes on rising
            // past the count.
            if (autoFlag == block->count)
              Error(o.loc, code::kJumpFlagsNotNumbered,
                    "too many jumping options in one episode: the book's jump flags give "
                    "each episode " +
                        std::to_string(block->count) +
                        " (widen them with jump flags: FIRST..LAST)");
          } else {
            // Numbers are handed out in script order: with a block that starts at 900 and holds 3,
            // the first three jumping options get 900, 901 and 902, and a fourth is an error.
            o.set = block->first + autoFlag;
          }
          ++autoFlag;
          // After an error the flag becomes 0, because the goto built further down reads o.set
          // without testing it.
          if (!o.set) o.set = 0;
          // Lower cut the trailing zeros, so the list can be shorter than the options. If only the
          // third option jumps, the empty list grows to three entries and the flag goes into the
          // last.
          if (el.e.sets.size() <= k) el.e.sets.resize(k + 1, 0);
          el.e.sets[k] = *o.set;
        }
      }
      // One goto per jumping option, and one more for an explicit target, because the element
      // itself then has to lead to its gotos. Without jumps the target fits into the element and
      // nothing is added.
      extra[i] = jumps > 0 ? jumps + (el.target.given ? 1 : 0) : 0;
    }

    // Final positions.
    std::vector<int> index(elems_.size() + 1, 0);
    int pos = 0;
    for (size_t i = 0; i < elems_.size(); ++i) {
      index[i] = pos;
      // An element at position 10 with two jumping options and an explicit target is followed by
      // gotos at 11, 12 and 13, and the next element gets 14.
      pos += 1 + extra[i];
    }
    index[elems_.size()] = pos;
    totalElements_ = pos;
    for (size_t i = 0; i < elems_.size(); ++i) {
      for (const std::string& l : elems_[i].src.labels) labelIndex_[l] = index[i];
    }
    // These get the total as their position, which ResolveLabel recognises as the end.
    for (const PendingLabel& l : pendingEndLabels_) labelIndex_[l.name] = pos;

    std::vector<JSON_Episode_Element>& out = out_.episode.elements;
    out.reserve(pos);
    out_.sources.reserve(pos);
    int node = 0;
    bool nodeOverflow = false;
    // Appends the element and its source together, which keeps the two lists parallel. Node
    // numbers count up from 1, and a given one restarts the count: after "@node 10" the next
    // element gets 11. Generated gotos take numbers as well.
    const auto place = [&](JSON_Episode_Element e, ElementSource src, std::optional<int> given) {
      if (given) {
        node = *given;
      } else if (node == std::numeric_limits<int>::max()) {
        // Counting on would overflow; the element keeps the last number.
        if (!nodeOverflow) {
          Error(src.loc, code::kEpisodeLimit,
                "node numbers run past 2147483647 here; give an earlier element a "
                "smaller @node");
        }
        nodeOverflow = true;
      } else {
        ++node;
      }
      e.nodeID = node;
      out.push_back(std::move(e));
      out_.sources.push_back(std::move(src));
    };
    for (size_t i = 0; i < elems_.size(); ++i) {
      ElementAst& el = elems_[i];
      // The position behind this element and all its gotos, used wherever no target is given or
      // one cannot be resolved.
      const int next = index[i + 1];
      std::optional<int> explicitTarget;
      if (el.target.given) {
        explicitTarget = ResolveLabel(el.target.label, el.target.index, el.target.loc);
      }
      for (const std::string& l : el.src.labels) out_.labels[l] = index[i];
      if (extra[i] == 0) {
        el.e.target = explicitTarget.value_or(next);
        if (el.target.given && !explicitTarget) el.e.target = next;
        place(std::move(el.e), std::move(el.src), el.node);
        continue;
      }
      // Leads to the first of its gotos, which stands directly behind it.
      el.e.target = index[i] + 1;
      std::vector<int> guard;
      // The gotos of the options carry the element's conditions without the two love interest
      // flags, and then the option's own flag. The goto for the explicit target further down keeps
      // the full list.
      for (int c : el.conditions) {
        if (c != kFlagMaleLoveInterest && c != kFlagFemaleLoveInterest) guard.push_back(c);
      }
      const std::vector<OptionAst> options = el.options;
      place(std::move(el.e), el.src, el.node);
      for (const OptionAst& o : options) {
        if (o.jump.empty()) continue;
        // The gotos follow the order of the options, and their number has to match what extra
        // counted; otherwise every later position and label would be off.
        JSON_Episode_Element g;
        g.type = ToInt(ElementType::gotodir);
        g.conditions = guard;
        g.conditions.push_back(*o.set);
        g.target = ResolveLabel(o.jump, o.jumpIndex, o.jumpLoc).value_or(next);
        ElementSource src;
        src.loc = o.loc;
        // Marks the goto as added by the compiler. Its location is the option's line, so that a
        // message about it leads to something the writer wrote.
        src.generated = true;
        src.targetGiven = true;
        place(std::move(g), std::move(src), std::nullopt);
      }
      // Comes after the gotos of the options. It tests no option flag, so placed before them it
      // would be taken first and the options' jumps would be lost.
      if (el.target.given) {
        // Guarded like its element: when the element is skipped, so is the jump.
        JSON_Episode_Element g;
        g.type = ToInt(ElementType::gotodir);
        g.conditions = el.conditions;
        g.target = explicitTarget.value_or(next);
        ElementSource src;
        src.loc = el.target.loc;
        src.generated = true;
        src.targetGiven = true;
        place(std::move(g), std::move(src), std::nullopt);
      }
    }
  }

  std::string_view file_;
  const Book& book_;
  CompiledEpisode& out_;
  Diagnostics& diags_;
  std::vector<ElementAst> elems_;
  // The element that option and attribute lines belong to, or null when the line above started
  // none. It points into elems_.
  ElementAst* cur_ = nullptr;
  // Open 'if' blocks with the innermost last, which is the one an 'end' closes.
  std::vector<Block> blocks_;
  std::vector<PendingLabel> labels_;
  std::vector<PendingLabel> pendingEndLabels_;
  std::map<std::string, SourceLoc> labelNames_;
  // Final positions by label name. Empty while lines are read; Finish fills it before the first
  // target is resolved.
  std::map<std::string, int> labelIndex_;
  std::set<std::string> reportedNames_;  // unknown characters and labels already reported
  int totalElements_ = 0;
  // Start of the line being read, from which Here counts its columns.
  const char* lineStart_ = nullptr;
  int lineNo_ = 0;
  SourceLoc endLoc_;
};

}  // namespace

bool CompileEpisode(std::string_view text, std::string_view file, const Book& book,
                    CompiledEpisode& out, Diagnostics& diags) {
  // The list may already hold errors, for example from other scripts, so success means that this
  // run added none. Warnings do not count. The output is filled even on failure, so a caller has
  // to look at the result before using it.
  const int before = diags.ErrorCount();
  Compiler(file, book, out, diags).Run(text);
  return diags.ErrorCount() == before;
}

}  // namespace ink::script
