/*
 * Writes one random script into a string stream: a header, then a run of blocks each drawn from a
 * weighted table of statement kinds, then a fixed ending. Every choice comes from one seeded
 * engine, so an added, removed or moved draw changes the rest of the script for every seed. Jumps
 * name labels that do not exist yet; these wait in a list until the start of a later block or the
 * end of the script defines them. Jumps therefore lead forward only, and a script cannot loop.
 */
#pragma once
// Random episodes in the story language for the sample book: every element kind, options with
// flags, meters, emojis, prices and jumps to labels further on, conditions on flags and on the
// love interest's gender, timed and time-cave choices, premium lines, and nested screens (a call
// that turns into a text thread, a computer chat). Each seed gives one script; the scripts are
// meant to pass `check` without errors, so whatever goes wrong when one is played is the
// game's fault.

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ink::script::test {

class EpisodeGenerator {
 public:
  explicit EpisodeGenerator(uint64_t seed) : rng_(seed) {}

  // Only the first call on a new object gives the script of its seed. A second call empties the
  // stream, but the engine and both counters go on from where they were.
  std::string Generate() {
    out_.str("");
    out_ << "episode 1\n\n";
    if (P(50)) out_ << "love gender\nlove pick\n  @sets likes_men, likes_women\n";
    out_ << "background " << Pick(kBackgrounds) << " at " << Pick(kPositions) << "\n";
    // 4 to 17 blocks.
    const int blocks = 4 + R(14);
    for (int b = 0; b < blocks; ++b) {
      // Labels go between blocks, so none can split a question from its options or a call from its
      // hangup.
      PlaceLabels(false);
      Block();
    }
    // Whatever is still pending must be defined here, or its jump would have no target; it lands
    // before the closing statements so that reading can still reach them.
    PlaceLabels(true);
    if (P(20)) out_ << "rewards\n";
    out_ << "next episode\n";
    return out_.str();
  }

 private:
  static constexpr const char* kSpeakers[] = {"PLAYER", "MAYA", "KAI", "ROWAN"};
  static constexpr const char* kEmotions[] = {"neutral", "happy", "sad", "angry", "surprised"};
  static constexpr const char* kFlags[] = {"hugged_maya", "teased_maya", "took_key",
                                           "left_key",    "bought_map",  "asked_rowan"};
  static constexpr const char* kMeters[] = {"love1 +1", "love2 +2", "ethos1 +1", "ethos2 -1",
                                            "plot +1"};
  static constexpr const char* kEmojis[] = {"heart", "laugh", "wow", "tear", "angry"};
  static constexpr const char* kBackgrounds[] = {"60001", "60002", "60003", "60004"};
  static constexpr const char* kPositions[] = {"2", "4", "6"};

  // Uniform over 0 to n - 1, so n must be at least 1. The standard leaves the distribution's
  // method to the library, so a seed may give a different script with another standard library.
  int R(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool P(int percent) { return R(100) < percent; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[R(static_cast<int>(N))];
  }
  // The number runs through the whole script, whatever the word before it, so a text seen in a
  // transcript points to one place in the script.
  std::string Text(const char* what) { return std::string(what) + " " + std::to_string(++n_); }

  // Labels asked for by jumps so far land at the start of a later block (all of them before
  // the end).
  void PlaceLabels(bool all) {
    // Each round takes the newest label with a 40 percent chance and stops at the first miss, so
    // two waiting labels both land here in 16 of 100 cases. With all set, no number is drawn.
    while (!pending_.empty() && (all || P(40))) {
      out_ << "== " << pending_.back() << " ==\n";
      pending_.pop_back();
    }
  }
  // Each name is handed out once, used by one jump and defined once.
  std::string NewLabel() {
    pending_.push_back("l" + std::to_string(++labels_));
    return pending_.back();
  }

  // At most one attribute of each kind, since a second set or price on an option is an error.
  // Gives text such as " [set took_key, love1 +1, price 12]", or nothing when no draw hits; prices
  // run from 5 to 24.
  std::string Attributes(bool prices, bool emojis) {
    std::vector<std::string> a;
    if (P(35)) a.push_back(std::string("set ") + Pick(kFlags));
    if (P(35)) a.push_back(Pick(kMeters));
    if (emojis && P(30)) a.push_back(std::string("emoji ") + Pick(kEmojis));
    if (prices && P(15)) a.push_back("price " + std::to_string(5 + R(20)));
    std::string s;
    for (const auto& x : a) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? "" : " [" + s + "]";
  }

  // The caller must have written the question just before, as the options belong to it.
  void Options(int count, bool prices, bool jumps) {
    for (int k = 0; k < count; ++k) {
      out_ << "  * " << Text("Option") << Attributes(prices, true);
      if (jumps && P(25)) out_ << " -> " << NewLabel();
      out_ << "\n";
    }
  }

  std::string Speaker() { return Pick(kSpeakers); }
  // Carries no line break, so that Guarded can put it behind a condition on the same line.
  std::string Line() { return Speaker() + " (" + Pick(kEmotions) + "): " + Text("Line") + "."; }

  // A quarter each for the one-line and the block form of a flag test, and half for the gender
  // pair, which repeats the same statement, number included. The statement must be a single line.
  void Guarded(const std::string& statement) {
    switch (R(4)) {
      case 0:
        out_ << "if " << Pick(kFlags) << ": " << statement << "\n";
        break;
      case 1:
        out_ << "if " << Pick(kFlags) << "\n  " << statement << "\n";
        if (P(50)) out_ << "  " << Line() << "\n";
        out_ << "end\n";
        break;
      default:
        // The male and the female line of one moment, one after the other.
        out_ << "if male_li: " << statement << "\n";
        out_ << "if female_li: " << statement << "\n";
        break;
    }
  }

  // Repeated case labels are the weights: a question with options takes 3 of 24 draws. Each branch
  // has to end with complete statements and a line break, because a label may follow directly.
  void Block() {
    switch (R(24)) {
      case 0:
      case 1:
        out_ << Line() << "\n";
        break;
      case 2:
        out_ << Text("Narration") << ".\n";
        break;
      case 3:
      case 4:
      case 5:
        out_ << Line() << "\n";
        Options(2 + R(2), true, true);
        break;
      case 6:
      case 7:
        Guarded(Line());
        break;
      case 8:
        out_ << "background " << (P(70) ? std::string(Pick(kBackgrounds)) + " " : "") << "at "
             << Pick(kPositions) << "\n";
        break;
      case 9:
        out_ << "show 61001: " << Text("Shown") << "\n";
        break;
      case 10:
        out_ << "notify" << (P(50) ? " 10 coins" : "") << ": " << Text("Notice") << "\n";
        break;
      case 11:
        // A call, then its text thread with replies, then hang up.
        out_ << "phone call MAYA\nMAYA (call): " << Text("Call") << "\n";
        out_ << "phone answer MAYA\nPLAYER (call): " << Text("Answer") << "\n";
        out_ << "phone text MAYA\nMAYA (sms): " << Text("Text") << "\n";
        // No jumps here: one would skip the hangup below.
        if (P(60)) Options(2, false, false);
        out_ << "phone hangup MAYA\ncontinue\n";
        break;
      case 12:
        out_ << "phone text MAYA\n";
        // The length, 1 to 4 messages, is drawn once in the initialiser; in the condition it would
        // be drawn again on each pass.
        for (int k = 0, n = 1 + R(4); k < n; ++k)
          out_ << (P(50) ? "MAYA" : "PLAYER") << " (sms): " << Text("Text") << "\n";
        out_ << "phone hangup MAYA\ncontinue\n";
        break;
      case 13:
        out_ << "computer MAYA\nMAYA (comp): " << Text("Chat") << "\n";
        Options(2, false, false);
        out_ << "phone chat MAYA\nPLAYER (comp): " << Text("Typed") << "\ncontinue\n";
        break;
      case 14:
        out_ << "wardrobe PLAYER outfit: " << Text("Change") << "\n";
        out_ << "  * Coat [look 55004]\n  * Dress [look 55043" << (P(50) ? ", price 15" : "")
             << "]\n";
        break;
      case 15:
        out_ << "visual choice: " << Text("Which") << "\n";
        out_ << "  * Blue [image 62001]\n  * Red [image 62002]\n  * Attic [image 62003"
             << (P(50) ? ", set took_key" : "") << "]\n";
        break;
      case 16:
        out_ << "ROWAN (challenge, timer " << 3 + R(8) << "): " << Text("Quick") << "\n";
        out_ << "  * Right [set solved_riddle, igc +1]\n  * Wrong\n  * Also wrong\n";
        break;
      case 17:
        out_ << "MAYA (timecave): " << Text("Where") << "\n";
        Options(3, false, false);
        break;
      case 18:
        out_ << "KAI (premium): " << Text("Offer") << "\n  @sale " << Text("Sale") << "\n";
        // The second option is free, so there is a way on whatever the purse holds.
        out_ << "  * Take it [price 20, love1 +3]\n  * Not now\n";
        break;
      case 19: {
        // Drawn once, so that start and end name the same kind.
        const char* kind = P(50) ? "dream" : "flashback";
        out_ << kind << " start\n" << Line() << "\n" << kind << " end\n";
        break;
      }
      case 20:
        out_ << (P(50) ? "journal: " : "input: ") << Text("Page") << "\n";
        break;
      case 21:
        out_ << "collect 3 piece " << 1 + R(3) << "\n  * Keep it\n  * Leave it\n";
        break;
      case 22:
        out_ << (P(50) ? "hidden objects\n" : "meet KAI\n");
        break;
      default:
        // The line after the jump is passed over, as the label can land no earlier than the next
        // block.
        out_ << "-> " << NewLabel() << "\n" << Line() << "\n";
        break;
    }
  }

  std::mt19937_64 rng_;
  std::ostringstream out_;
  // Labels that a jump has named but no line defines yet; empty again when Generate returns.
  std::vector<std::string> pending_;
  int labels_ = 0;
  int n_ = 0;
};

}  // namespace ink::script::test
