// Seeded mutation runs: damaged scripts, books, episode files and character files go through
// every tool path. Nothing may crash or throw, and whatever episode file parses must come back
// byte for byte through decompile and compile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

// Pieces of the language and of JSON that make damage interesting rather than just noise.
const char* const kTokens[] = {"*",
                               "@",
                               "->",
                               "== a ==",
                               "if ",
                               "end\n",
                               "[",
                               "]",
                               "(",
                               ")",
                               ":",
                               "\\",
                               "#",
                               "\n",
                               "\r",
                               "\t",
                               "@target 0\n",
                               "@valueint ",
                               "-> e1",
                               "episode 3\n",
                               "element 17\n",
                               "* x -> e0\n",
                               "\xFF",
                               "\xC3",
                               "-2147483648",
                               "2147483647",
                               "99999999999",
                               "1e300",
                               "-1",
                               "null",
                               "\"",
                               "{",
                               "}",
                               ",",
                               "[]",
                               "3.5",
                               "\"\\u0000\"",
                               "MAYA (sms): ",
                               "timer 9",
                               "@subtype 6\n",
                               "== e0 ==\n",
                               "goto e0\n"};

const char* const kNumbers[] = {"-2147483648", "2147483647", "99999999999", "1e300",
                                "-1",          "null",       "3.5",         "\"7\""};

// Damages copies of a text with one generator whose state carries over from call to call. The same
// seed and the same order of calls give the same damages, so one more or one fewer draw changes
// every later round.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}

  // Gives a value from 0 to n - 1. For n == 0 it returns 0 without drawing, so callers that index
  // with the result must rule out an empty string themselves.
  size_t Below(size_t n) { return n == 0 ? 0 : rng_() % n; }

  // One to four damages of a random sort.
  std::string operator()(std::string s) {
    const int damages = 1 + static_cast<int>(Below(4));
    for (int d = 0; d < damages; ++d) {
      switch (Below(6)) {
        case 0:  // bit flips
          // The emptiness test sits in the loop condition because an earlier damage may have left
          // nothing to index. Two flips may hit the same bit and cancel out.
          for (int k = 0; k < 4 && !s.empty(); ++k) s[Below(s.size())] ^= 1 << Below(8);
          break;
        case 1:  // truncation
          // The + 1 makes the full length a possible draw, so the result runs from empty to
          // unchanged.
          s.resize(Below(s.size() + 1));
          break;
        case 2:  // a range goes missing
          if (!s.empty()) {
            const size_t at = Below(s.size());
            // Removes 0 to 63 bytes. erase cuts the count off at the end of the string, and at is
            // below size(), so it cannot throw.
            s.erase(at, Below(64));
          }
          break;
        case 3:  // a token lands somewhere
          s.insert(Below(s.size() + 1), kTokens[Below(std::size(kTokens))]);
          break;
        case 4: {  // a line repeats elsewhere (duplicate labels, loops, stray options)
          // Finds the line around a random position by its preceding newline; npos means the first
          // line. In "a\nb\n", position 2 gives from 1, begin 2 and end 3, so the copied line is
          // "b\n". A position at the very end gives an empty line.
          const size_t from = s.rfind('\n', Below(s.size() + 1));
          const size_t begin = from == std::string::npos ? 0 : from + 1;
          const size_t end = s.find('\n', begin);
          const std::string line =
              s.substr(begin, (end == std::string::npos ? s.size() : end) - begin) + "\n";
          // The copy goes in just after a newline or at the very start, so it stays a line of its
          // own and splits no other.
          const size_t to = s.rfind('\n', Below(s.size() + 1));
          s.insert(to == std::string::npos ? 0 : to + 1, line);
          break;
        }
        default: {  // a number becomes an extreme one
          // The search starts at a random position, so it can land inside a number: "17" entered
          // at the 7 may become "1null". Without a digit from there on, only this one damage is
          // skipped.
          const size_t at = s.find_first_of("0123456789", Below(s.size() + 1));
          if (at == std::string::npos) break;
          const size_t end = s.find_first_not_of("0123456789", at);
          s.replace(at, (end == std::string::npos ? s.size() : end) - at,
                    kNumbers[Below(std::size(kNumbers))]);
          break;
        }
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

// INKVALE_MUTATION_SCALE=N runs N times the rounds (with other seeds) for a deeper search.
int Scale() {
  const char* v = std::getenv("INKVALE_MUTATION_SCALE");
  // atoi gives 0 for text that is no number, and the clamp below turns that into 1, so the loops
  // always run at least their base number of rounds.
  const int n = v ? std::atoi(v) : 1;
  return n < 1 ? 1 : n;
}
// At scale 1 the base seed is used as is, which makes the default run repeatable. Any larger scale
// adds a random offset, so each such run tries other inputs.
unsigned Seed(unsigned base) {
  return Scale() == 1 ? base : base + static_cast<unsigned>(std::random_device{}());
}

using test::ThroughEveryTool;

// A parsed episode file must survive decompile and compile unchanged.
void RoundTrips(const JSON_Episode& episode, const Book& book, const std::string& what) {
  const std::string script = DecompileEpisode(episode, book);
  CompiledEpisode again;
  Diagnostics diags;
  // The result is not tested, since a damaged episode may hold content that compiles with errors.
  // What counts is the comparison below.
  CompileEpisode(script, "d.story", book, again, diags);
  // Both sides are written by EpisodeToJsonText, so the layout of the damaged file plays no part.
  // A failure leaves only this function; callers must look at HasFatalFailure to stop.
  ASSERT_EQ(EpisodeToJsonText(again.episode), EpisodeToJsonText(episode))
      << what << "\n--- script ---\n"
      << script;
  CheckEpisode(again, book, FlagsSetBy(again.episode), diags);
  (void)EpisodeGraphDot(again, book, "d");
}

// Holds the undamaged sources that each test mutates copies of. scripts_ and episodeFiles_ are
// filled in the same order, so one index means the same episode in both.
class ScriptMutation : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = test::SampleBook();
    bookText_ = test::ReadText(test::SamplePath("sample.book"));
    for (const char* name : {"episode1.story", "episode2.story"}) {
      scripts_.push_back(test::ReadText(test::SamplePath(name)));
      CompiledEpisode ep;
      Diagnostics diags;
      // A fatal failure here makes gtest skip the test body, so the tests can index the vectors
      // and take a remainder by their size.
      ASSERT_TRUE(CompileEpisode(scripts_.back(), name, book_, ep, diags));
      episodeFiles_.push_back(EpisodeToJsonText(ep.episode));
    }
  }

  Book book_;
  std::string bookText_;
  std::vector<std::string> scripts_;
  std::vector<std::string> episodeFiles_;
};

TEST_F(ScriptMutation, DamagedScriptsAndBooksNeverCrashOrThrow) {
  Mutator mutate(Seed(20240611));
  for (int round = 0; round < 300 * Scale(); ++round) {
    // Even rounds take the first episode and odd rounds the second. The mutator works on a copy,
    // so damage does not pile up over the rounds.
    const std::string script = mutate(scripts_[round % scripts_.size()]);
    EXPECT_NO_THROW(ThroughEveryTool(script, book_)) << script;

    Book damaged;
    Diagnostics diags;
    const std::string bookText = mutate(bookText_);
    // Here the script is intact and only the book is damaged. The diagnostics are not looked at,
    // because any report is acceptable as long as nothing throws.
    EXPECT_NO_THROW({
      ParseBook(bookText, "m.book", damaged, diags);
      CheckBook(damaged, diags);
      ThroughEveryTool(scripts_[round % scripts_.size()], damaged);
    }) << bookText;
  }
}

TEST_F(ScriptMutation, DamagedEpisodeFilesThatParseRoundTripExactly) {
  Mutator mutate(Seed(77));
  int parsed = 0;
  for (int round = 0; round < 400 * Scale(); ++round) {
    const std::string text = mutate(episodeFiles_[round % episodeFiles_.size()]);
    JSON_Episode episode;
    // Files too damaged to read are passed over; parsed counts the rest so that the test cannot
    // succeed by skipping nearly all of them.
    if (!FromJsonText(text, episode)) continue;
    ++parsed;
    RoundTrips(episode, book_, text);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(parsed, 20);  // the damage must leave enough files readable to mean something
}

TEST_F(ScriptMutation, DamagedCharacterFilesGiveABookThatKeepsThem) {
  Mutator mutate(Seed(5));
  const std::string characters = CharactersToJsonText(book_.CharacterFile());
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(episodeFiles_[0], episode));
  int parsed = 0;
  for (int round = 0; round < 200 * Scale(); ++round) {
    const std::string text = mutate(characters);
    JSON_Characters chars;
    if (!FromJsonText(text, chars)) continue;
    ++parsed;
    // The book text is generated from the damaged characters together with the sample book's own
    // art, then has to parse without errors and give the same characters back.
    const std::string bookText = BookTextFromCharacters(chars, book_.art, 5);
    Book made;
    Diagnostics diags;
    ParseBook(bookText, "made.book", made, diags);
    ASSERT_FALSE(diags.HasErrors()) << text << "\n--- book ---\n" << bookText;
    ASSERT_EQ(CharactersToJsonText(made.CharacterFile()), CharactersToJsonText(chars)) << bookText;
    RoundTrips(episode, made, text);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(parsed, 20);
}

}  // namespace
}  // namespace ink::script
