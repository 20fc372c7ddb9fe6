/*
 * Finds mistakes in compiled episodes that the compiler let through and reports them to
 * Diagnostics at the place in the source that wrote the faulty value. The flag sets come first:
 * FlagsSetByEpisodes gathers what a group of episodes can set, and the caller hands the result to
 * CheckEpisode, which uses it to spot tests of flags that nothing sets. CheckEpisode runs an
 * EpisodeChecker, which looks at the elements one by one, then at the last element, then at the
 * jumps of options, and finally at what cannot be reached. Reachable and OnACycle answer questions
 * about the flow of reading and share one rule for where reading can go after an element. The
 * episode and the book are only read; findings go out through Diagnostics alone.
 */
#include "authoring/checker.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "authoring/diagnostic_codes.h"
#include "authoring/element_kinds.h"
#include "authoring/names.h"
#include "authoring/text.h"

namespace ink::script {

// Collects the sets of the elements whether or not reading can reach them, so a flag granted in an
// unreachable element still counts as set.
std::set<int> FlagsSetBy(const JSON_Episode& episode) {
  std::set<int> out;
  for (const auto& e : episode.elements) out.insert(e.sets.begin(), e.sets.end());
  return out;
}

// Gives each flag under its own number and, where it can be carried, also under the number
// CarriedFlag gives it for that episode. A later episode tests the carried number, so without the
// second insert such a test would look like one of a flag never set.
std::set<int> FlagsSetByEpisodes(const std::vector<CompiledEpisode>& episodes) {
  std::set<int> out;
  for (const auto& ep : episodes) {
    for (int f : FlagsSetBy(ep.episode)) {
      out.insert(f);
      // CarriedFlag is asked only for an episode number and a flag inside the carried ranges.
      // Outside them the flag is kept under its own number alone.
      if (ep.episodeNumber >= 1 && ep.episodeNumber <= kLastCarriedEpisode && f >= 1 &&
          f <= kLastShiftedFlag) {
        out.insert(CarriedFlag(ep.episodeNumber, f));
      }
    }
  }
  return out;
}

// Widens the plain set for episodes that failed to compile. Their elements may be incomplete, so a
// flag they seem not to set proves nothing; counting the flags tested against them as set keeps
// CheckEpisode from adding a "no element sets it" warning to the real error.
std::set<int> FlagsSetByEpisodes(const std::vector<CompiledEpisode>& episodes,
                                 const std::vector<bool>& withErrors) {
  std::set<int> out = FlagsSetByEpisodes(episodes);
  // The shorter list ends the loop, so an episode without an entry in withErrors counts as free of
  // errors.
  for (size_t i = 0; i < episodes.size() && i < withErrors.size(); ++i) {
    if (!withErrors[i]) continue;
    const int n = episodes[i].episodeNumber;
    // An episode whose number is outside the carried range has no carried flags, so it excuses the
    // conditions in its own elements and none in other episodes.
    const bool numbered = n >= 1 && n <= kLastCarriedEpisode;
    for (size_t j = 0; j < episodes.size(); ++j) {
      for (const auto& e : episodes[j].episode.elements) {
        for (int c : e.conditions) {
          if (j == i) {
            // Inside the failed episode itself each tested flag is excused, whatever its number.
            out.insert(c);
          } else if (numbered && c > CarriedFlag(n, 0) && c <= CarriedFlag(n, kLastShiftedFlag)) {
            // In another episode only the failed episode's carried flags are excused. The lower
            // bound is exclusive because flags count from 1, so CarriedFlag(n, 0) is the number
            // just before the block; this relies on CarriedFlag rising with the flag.
            out.insert(c);
          }
        }
      }
    }
  }
  return out;
}

namespace {

// Where reading can go after element i: its target, and the next element when a failed
// condition skips it (or when the reader does not know the kind).
template <typename Visit>
void ForEachSuccessor(const JSON_Episode& episode, int i, Visit visit) {
  // The visitor may be handed an index outside the episode, such as i + 1 after the last element
  // or a target that is wrong, so it must check the range itself.
  const JSON_Episode_Element& e = episode.elements[i];
  // Conditions are not evaluated here. A guarded element has both ways out: the next element when
  // the test fails, and whatever its kind does when it holds.
  if (!e.conditions.empty()) visit(i + 1);
  const KindFlow flow = KindOf(e.type).flow;
  if (flow == KindFlow::skipped) {
    // The guarded case has already visited i + 1 above; this keeps it from being visited twice.
    if (e.conditions.empty()) visit(i + 1);
    return;
  }
  if (flow == KindFlow::stops) return;
  // Matches the kDoesNothing warning in Element: a background with neither image nor position ends
  // reading, so its target is not followed. The two tests must stay the same.
  if (e.type == ToInt(ElementType::bckg) && e.assets.empty() && e.valueint.empty()) return;
  visit(e.target);
}

}  // namespace

// Walks the flow from element 0 with a stack of its own. Since both outcomes of a condition are
// followed, true means that some path exists on paper, not that a player's flags allow it; false
// means that no choice of flags leads there. An empty episode gives an empty result.
std::vector<bool> Reachable(const JSON_Episode& episode) {
  const int n = static_cast<int>(episode.elements.size());
  std::vector<bool> seen(n, false);
  std::vector<int> stack;
  if (n > 0) {
    seen[0] = true;
    stack.push_back(0);
  }
  // Marking on push rather than on pop puts an element on the stack at most once, which is what
  // ends the walk when the episode loops.
  const auto visit = [&](int i) {
    if (i >= 0 && i < n && !seen[i]) {
      seen[i] = true;
      stack.push_back(i);
    }
  };
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    ForEachSuccessor(episode, i, visit);
  }
  return seen;
}

// True for an element that reading can leave and come back to: one that shares a strongly
// connected component with another, or that leads straight to itself. Loops in parts the start
// never reaches are found as well, because each element not yet visited is tried as a root.
std::vector<bool> OnACycle(const JSON_Episode& episode) {
  // Tarjan's strongly connected components, without recursion: episodes can be long.
  const int n = static_cast<int>(episode.elements.size());
  // The successors are stored up front so that a frame can pause at an index and go on from there,
  // which ForEachSuccessor, a callback, cannot do.
  std::vector<std::vector<int>> next(n);
  for (int i = 0; i < n; ++i) {
    ForEachSuccessor(episode, i, [&](int j) {
      if (j >= 0 && j < n) next[i].push_back(j);
    });
  }
  // order is the visiting number, with -1 for not visited yet. low is the smallest visiting number
  // known to be reachable within the open component. component stacks the elements whose component
  // is not settled, and onStack mirrors its contents.
  std::vector<int> order(n, -1), low(n, 0), component;
  std::vector<bool> onStack(n, false), cyclic(n, false);
  std::vector<std::pair<int, size_t>> frames;  // element, next successor to look at
  int counter = 0;
  for (int root = 0; root < n; ++root) {
    if (order[root] >= 0) continue;
    frames.push_back({root, 0});
    order[root] = low[root] = counter++;
    component.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      // v and k refer into frames, and the push_back further down may move its storage. k is
      // therefore advanced before the push, and neither name is used after it.
      auto& [v, k] = frames.back();
      if (k < next[v].size()) {
        const int w = next[v][k++];
        // A component of one element is not marked as a loop below, so an element that leads to
        // itself has to be caught here.
        if (w == v) cyclic[v] = true;
        if (order[w] < 0) {
          order[w] = low[w] = counter++;
          component.push_back(w);
          onStack[w] = true;
          frames.push_back({w, 0});
        } else if (onStack[w]) {
          // Reached only for elements still on the component stack. One whose component is already
          // closed cannot lead back here, and taking its number would merge separate components.
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      // Copied because v refers to the frame that the next line removes.
      const int done = v;
      frames.pop_back();
      // Does what the return from a recursive call would do: the parent can reach whatever its
      // child can.
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[done]);
      // Equal numbers mean that nothing earlier is reachable, so this element is the first of its
      // component and the rest lies above it on the stack. Take 0 to 1, 1 to 2 and 2 back to 1:
      // element 2 gets low 1 and stays open, element 1 closes with low 1 and order 1, and the
      // component is {1, 2}, both cyclic. Element 0 then closes alone and is not.
      if (low[done] != order[done]) continue;
      size_t begin = component.size();
      while (component[begin - 1] != done) --begin;
      // The scan stops with begin one past the component's first element; this step takes that
      // element in too.
      --begin;
      const bool several = component.size() - begin > 1;
      for (size_t c = begin; c < component.size(); ++c) {
        onStack[component[c]] = false;
        if (several) cyclic[component[c]] = true;
      }
      component.resize(begin);
    }
  }
  return cyclic;
}

namespace {

// Checks one episode. It keeps references to its arguments and owns none of them, so they must
// outlive it; CheckEpisode creates it and runs it within one statement.
class EpisodeChecker {
 public:
  EpisodeChecker(const CompiledEpisode& ep, const Book& book, const std::set<int>& flagsSet,
                 Diagnostics& diags)
      : ep_(ep), book_(book), flagsSet_(flagsSet), diags_(diags) {}

  void Run() {
    const auto& els = ep_.episode.elements;
    const int n = static_cast<int>(els.size());
    // Must come first: Last is given element n - 1, which an empty episode does not have.
    if (n == 0) {
      diags_.Warning(ep_.file, {1, 1}, code::kDoesNothing, "the episode has no elements");
      return;
    }
    for (int i = 0; i < n; ++i) Element(i, els[i]);
    Last(n - 1, els[n - 1]);
    JumpFlags();
    auto reach = Reachable(ep_.episode);
    for (int i = 0; i < n; ++i) {
      // Elements marked as generated are left out, because the author did not write them and could
      // not act on the warning.
      if (!reach[i] && !Src(i).generated) {
        Warning(Loc(i), code::kUnreachable,
                "no path from the start reaches this " + std::string(ElementKindName(els[i].type)) +
                    " element");
      }
    }
  }

 private:
  // Sources may be fewer than elements. The shared empty entry lets the location helpers work
  // without a test, and it is static because a reference to it is returned.
  const ElementSource& Src(int i) const {
    static const ElementSource kNone;
    return i < static_cast<int>(ep_.sources.size()) ? ep_.sources[i] : kNone;
  }
  SourceLoc Loc(int i) const { return Src(i).loc; }
  // Falls back to the element's own place when the field was not written, so a message about a
  // missing or default value still points somewhere useful.
  SourceLoc FieldLoc(int i, const char* field) const {
    const auto& f = Src(i).fields;
    auto it = f.find(field);
    return it == f.end() ? Loc(i) : it->second;
  }
  // Where condition k of element i was written: the block's 'if' or the '@if'.
  SourceLoc ConditionLoc(int i, size_t k) const {
    const auto& locs = Src(i).conditionLocs;
    return k < locs.size() ? locs[k] : FieldLoc(i, "conditions");
  }
  // Accepts an index outside the options and answers with the element's place. Callers rely on
  // this, for instance when a point change has no option and passes -1.
  SourceLoc OptionLoc(int i, int k) const {
    const auto& o = Src(i).options;
    return k >= 0 && k < static_cast<int>(o.size()) ? o[k] : Loc(i);
  }
  void Error(SourceLoc loc, std::string m) { diags_.Error(ep_.file, loc, std::move(m)); }
  void Error(SourceLoc loc, int c, std::string m) { diags_.Error(ep_.file, loc, c, std::move(m)); }
  void Warning(SourceLoc loc, std::string m) { diags_.Warning(ep_.file, loc, std::move(m)); }
  void Warning(SourceLoc loc, int c, std::string m) {
    diags_.Warning(ep_.file, loc, c, std::move(m));
  }

  // An option's "-> label" is a goto that tests the option's flag, and flags stay set for good.
  // When the choice can play again, or another place grants the same flag, the flag of an
  // earlier answer takes the jump whatever the player picks now.
  void JumpFlags() {
    const auto& els = ep_.episode.elements;
    const int n = static_cast<int>(els.size());
    // Counts the grants of each flag over the whole episode. A 0 in sets stands for no flag and is
    // not counted.
    std::map<int, int> grants;
    for (const auto& e : els) {
      for (int f : e.sets) {
        if (f != 0) ++grants[f];
      }
    }
    std::vector<bool> cyclic;
    std::set<int> routing;  // flags that options' jumps test
    // Starts at 1 because a jump belongs to an element before it.
    for (int g = 1; g < n; ++g) {
      if (!Src(g).generated || els[g].conditions.empty()) continue;
      // One choice can be followed by several generated jumps in a row, so this walks back over
      // them to the element that the author wrote.
      int p = g - 1;
      while (p > 0 && Src(p).generated) --p;
      const JSON_Episode_Element& e = els[p];
      // The option's own flag is taken to be the last condition; the test below confirms that the
      // element really grants it before the jump is treated as an option's.
      const int flag = els[g].conditions.back();
      if (Src(p).generated || els[g].conditions == e.conditions ||
          std::find(e.sets.begin(), e.sets.end(), flag) == e.sets.end()) {
        continue;  // the element's own target, guarded like it
      }
      // Entered before the range check, so a flag reported as unfit for routing still counts as
      // one that routes.
      routing.insert(flag);
      if (flag < kFirstStoryFlag || flag > kLastShiftedFlag) {
        const std::string word = book_.FlagWord(flag);
        // FlagWord may give back the bare number, and comparing the two keeps the message from
        // saying the same number twice.
        const std::string number = std::to_string(flag);
        Error(Loc(g), code::kRoutingFlagNotShifted,
              "flag " + word + (word == number ? std::string() : " (" + number + ")") +
                  " routes this jump but " +
                  (flag > kLastShiftedFlag
                       ? "is above 9999: the episode-end shift never clears it, so when the "
                         "episode is played again the jump is taken whatever the player picks"
                       : "is one of the game's own flags (1-4), which the reader sets itself") +
                  "; route with a flag from 5 to 9999, or leave out [set ...] and the compiler "
                  "gives the option one of the book's jump flags");
        continue;
      }
      const std::string advice =
          ": the flag of an earlier answer stays set and takes this jump whatever the player "
          "picks now (give each visit its own copy of the choice, or route without option "
          "jumps)";
      // The reader takes a time cave's flags back each time it sets the element up, so its
      // jumps route by the answer of this visit, however often reading comes back.
      const bool timeCave = e.type == ToInt(ElementType::conversation) &&
                            e.subtype == static_cast<int>(ElementSubType_Conv::timecave);
      // The search for loops runs only once a jump needs it, and then once: there are at least two
      // elements here, so the result is not empty again.
      if (!timeCave && cyclic.empty()) cyclic = OnACycle(ep_.episode);
      // The timeCave test has to come first, since cyclic may still be empty when the jumps seen
      // so far belong to time caves.
      if (!timeCave && cyclic[p]) {
        Warning(Loc(g), code::kStaleJump,
                "a jump from a choice that reading comes back to" + advice);
      } else if (grants[flag] > 1) {
        // The count includes the choice itself, so 1 is normal. Two options of the same choice
        // that both grant flag 12 give 2 and are reported too, because the jump cannot tell them
        // apart. Time caves are not exempt from this check.
        Warning(Loc(g), code::kStaleJump,
                "flag " + book_.FlagWord(flag) +
                    " of this jump is also granted elsewhere; once it is set, the jump is "
                    "taken whatever the player picks here");
      }
    }
    OtherUsesOfJumpFlags(routing);
  }

  // The book's jump flags belong to options that jump; granted or tested by hand they take, or
  // are taken by, one of those jumps.
  void OtherUsesOfJumpFlags(const std::set<int>& routing) {
    const auto& els = ep_.episode.elements;
    for (int i = 0; i < static_cast<int>(els.size()); ++i) {
      if (Src(i).generated) continue;
      const auto& e = els[i];
      const auto warn = [&](SourceLoc loc, int flag, const char* how) {
        Warning(loc, code::kJumpFlagByHand,
                "flag " + book_.FlagWord(flag) + " is " + how +
                    " here but is one of the book's jump flags (" +
                    std::to_string(book_.jumpFlagFirst) + ".." +
                    std::to_string(book_.jumpFlagLast) +
                    "), which the compiler gives options that jump");
      };
      for (size_t k = 0; k < e.sets.size(); ++k) {
        const int f = e.sets[k];
        // A grant is fine when an option's jump tests the flag. A written condition on a jump
        // flag, below, is reported even then.
        if (book_.IsJumpFlag(f) && !routing.count(f)) {
          // With choices, sets[k] belongs to option k and is reported there; without them the
          // flags belong to the element as a whole.
          warn(e.choices.empty() ? FieldLoc(i, "sets") : OptionLoc(i, static_cast<int>(k)), f,
               "granted");
        }
      }
      for (size_t k = 0; k < e.conditions.size(); ++k) {
        if (book_.IsJumpFlag(e.conditions[k])) warn(ConditionLoc(i, k), e.conditions[k], "tested");
      }
    }
  }

  int CharacterCount() const { return static_cast<int>(book_.characters.size()); }

  void CheckCharacter(int i, const JSON_Episode_Element& e, bool required) {
    // -1 means that no character is named, which is allowed unless the element needs one. Other
    // negative numbers are errors in both cases.
    if (e.character == -1 && !required) return;
    if (e.character < 0 || e.character >= CharacterCount()) {
      Error(FieldLoc(i, "character"), code::kCharacterMissing,
            e.character == -1
                ? std::string("this element needs a character")
                : "character " + std::to_string(e.character) + " does not exist (the book has " +
                      std::to_string(CharacterCount()) + " characters)");
    }
  }

  // Every image the element shows is in the book's art, hair and head images with their pair.
  void Images(int i, const JSON_Episode_Element& e) {
    // Without art there is nothing to compare with, and each image would be reported as missing.
    if (!book_.hasArt) return;
    const ElementKind& kind = KindOf(e.type);
    // For these kinds r.asset is also the number of the option that shows the image, so the
    // message can point at that option.
    const bool perOption = kind.art == ArtUse::everyAsset || kind.art == ArtUse::everyAssetOnLayer;
    for (const ArtRef& r : ImagesOf(e)) {
      // A layer set to 0 is taken off: the stage shows its blank image there.
      if (r.layer && r.id == 0) continue;
      const SourceLoc loc = perOption ? OptionLoc(i, r.asset) : FieldLoc(i, "assets");
      const std::string what =
          r.layer ? std::string(LayerName(r.layer)) + " image" : std::string(kind.artName);
      if (!book_.HasImage(r.id)) {
        Error(loc, code::kImageNotInArt,
              what + " " + std::to_string(r.id) + " is not in the book's art");
      }
      // Runs even when the image itself is missing, so both problems appear in one build.
      if (r.layer) CheckPairedImages(book_, r.layer, r.id, ep_.file, loc, diags_);
    }
  }

  void Element(int i, const JSON_Episode_Element& e) {
    const int n = static_cast<int>(ep_.episode.elements.size());
    const SourceLoc loc = Loc(i);
    // Targets.
    if ((e.target < 0 || e.target >= n) && Src(i).targetGiven) {
      // Only a target that the author wrote is reported. One that merely runs past the end, as
      // after the last element, is dropped by the walks in Reachable and OnACycle.
      Error(FieldLoc(i, "target"), code::kTargetOutside,
            "target " + std::to_string(e.target) + " is outside the episode (elements 0 to " +
                std::to_string(n - 1) + ")");
    }
    // Conditions.
    // Each at the 'if' that wrote the flag: an outer block's flag at the outer 'if' (and,
    // printed once, not once per element of the block).
    bool gender = false, flags = false;
    SourceLoc genderLoc = FieldLoc(i, "conditions");
    for (size_t k = 0; k < e.conditions.size(); ++k) {
      const int c = e.conditions[k];
      if (c == kFlagMaleLoveInterest || c == kFlagFemaleLoveInterest) {
        // Keeps the place of the first gender test, which is where the warning about mixed
        // conditions points.
        if (!gender) genderLoc = ConditionLoc(i, k);
        gender = true;
      } else {
        flags = true;
      }
      // These four flags need no element to set them, so a test of one is not reported as a flag
      // never set.
      if (c != kFlagMaleLoveInterest && c != kFlagFemaleLoveInterest && c != kFlagChallengeWon &&
          c != kFlagChallengePending && !flagsSet_.count(c)) {
        Warning(ConditionLoc(i, k), code::kFlagNeverSet,
                "flag " + book_.FlagWord(c) + " is tested here but no element sets it");
      }
    }
    if (gender && flags) {
      Warning(genderLoc, code::kGenderTestDecidesAlone,
              "a love-interest gender test (male_li, female_li) decides alone: the other flags of "
              "this condition are not tested");
    }
    for (size_t k = 0; k < e.prices.size(); ++k) {
      if (e.prices[k] < 0) {
        Error(OptionLoc(i, static_cast<int>(k)), code::kNegativePrice,
              "the price is " + std::to_string(e.prices[k]) + " diamonds; a price is 0 or more");
      }
    }
    // 0 passes and means no time limit; Conversation treats a choice as timed from 1 up.
    if (e.timer < 0) {
      Error(FieldLoc(i, "timer"), code::kNegativeTimer,
            "the timer is " + std::to_string(e.timer) + " seconds; it counts from 1 up");
    }
    // Emojis and meters.
    for (size_t k = 0; k < e.emojis.size(); ++k) {
      const int id = e.emojis[k];
      // -1 is allowed and stands for no emoji.
      if (id < -1 || id >= static_cast<int>(book_.emojis.size())) {
        Error(OptionLoc(i, static_cast<int>(k)), code::kIdOutOfRange,
              "emoji " + std::to_string(id) + " does not exist (the book names " +
                  std::to_string(book_.emojis.size()) + " emojis)");
      }
    }
    for (size_t k = 0; k < e.varsID.size(); ++k) {
      const int m = e.varsID[k];
      // The three vars lists run in parallel. When varsChoice is too short the option becomes -1
      // and the message falls back to the element; the difference in length is reported separately
      // below.
      const int option = k < e.varsChoice.size() ? e.varsChoice[k] : -1;
      if (m < Meter::kFirst || m > Meter::kLast) {
        Error(OptionLoc(i, option), code::kIdOutOfRange,
              "meter " + std::to_string(m) + " does not exist (meters 1-7)");
      }
    }
    if (e.varsID.size() != e.varsChoice.size() || e.varsID.size() != e.varsValue.size()) {
      Error(FieldLoc(i, "varsID"), code::kFieldsDoNotFit,
            "varsID, varsChoice and varsValue must have the same length");
    }
    for (size_t k = 0; k < e.varsChoice.size(); ++k) {
      if (e.varsChoice[k] < 0 || e.varsChoice[k] >= static_cast<int>(e.choices.size())) {
        Warning(FieldLoc(i, "varsChoice"), code::kFieldsDoNotFit,
                "a point change belongs to option " + std::to_string(e.varsChoice[k]) +
                    ", which the element does not have");
      }
    }

    if (e.content) Placeholders(i, *e.content, loc);
    if (e.content) LoveNames(*e.content, loc);
    if (e.salecopy) Placeholders(i, *e.salecopy, FieldLoc(i, "salecopy"));
    for (size_t k = 0; k < e.choices.size(); ++k) {
      Placeholders(i, e.choices[k], OptionLoc(i, static_cast<int>(k)));
    }

    Images(i, e);

    switch (e.type) {
      case ToInt(ElementType::bckg):
        if (e.assets.empty() && e.valueint.empty()) {
          Warning(loc, code::kDoesNothing,
                  "a background with neither an image nor a position does nothing, and "
                  "reading stops here");
        }
        break;
      case ToInt(ElementType::conversation):
        Conversation(i, e);
        break;
      case ToInt(ElementType::show):
        if (e.assets.size() != 1) {
          Error(loc, code::kFieldsDoNotFit,
                "a show element needs exactly one image (it has " +
                    std::to_string(e.assets.size()) + ")");
        }
        break;
      case ToInt(ElementType::visualchoice):
        // More texts than images are accepted; only an image without a text is an error.
        if (e.choices.size() < e.assets.size()) {
          Error(loc, code::kFieldsDoNotFit,
                "a visual choice needs a text for each image: " + std::to_string(e.assets.size()) +
                    " images, " + std::to_string(e.choices.size()) + " choices");
        }
        break;
      case ToInt(ElementType::closet):
        CheckCharacter(i, e, true);
        if (e.subtype < Layer::kFirst || e.subtype > Layer::kLast) {
          Error(FieldLoc(i, "subtype"), code::kSubtypeOutOfRange,
                "a wardrobe changes a layer (5-15), not " + std::to_string(e.subtype));
        }
        if (e.assets.empty())
          Error(loc, code::kFieldsDoNotFit, "a wardrobe needs options with a look each");
        break;
      case ToInt(ElementType::phone):
        CheckCharacter(i, e, false);
        if (e.subtype < 0 || e.subtype > 4) {
          Warning(FieldLoc(i, "subtype"), code::kSubtypeOutOfRange,
                  "phone subtype " + std::to_string(e.subtype) +
                      " is not one of call, answer, text, hangup, chat");
        }
        break;
      case ToInt(ElementType::change):
        CheckCharacter(i, e, true);
        // Subtypes 0 to 4 change a text field and need content, while 5 to 15 change a layer and
        // need an image id. The branches below depend on the range having been checked here first.
        if (e.subtype < 0 || e.subtype > Layer::kLast) {
          Error(FieldLoc(i, "subtype"), code::kSubtypeOutOfRange,
                "change subtype " + std::to_string(e.subtype) +
                    " is neither a text field (0-4) nor a layer (5-15)");
        } else if (e.subtype >= Layer::kFirst) {
          if (e.assets.empty())
            Error(loc, code::kFieldsDoNotFit, "a layer change needs an image id");
        } else if (!e.content) {
          Error(loc, code::kFieldsDoNotFit, "a text change needs the new text");
        }
        break;
      case ToInt(ElementType::createli):
        if (e.subtype != 0 && e.sets.size() < 2) {
          Warning(FieldLoc(i, "sets"), code::kFieldsDoNotFit,
                  "the love-interest pick grants sets[0] for a male and sets[1] for a female love "
                  "interest; give both (@sets MALE_FLAG, FEMALE_FLAG)");
        }
        break;
      case ToInt(ElementType::meetli):
        for (int v : e.valueint) {
          const auto& ids = book_.constants.loveIDs;
          if (std::find(ids.begin(), ids.end(), v) == ids.end()) {
            // A character without a handle is named by its number.
            const std::string who =
                book_.HandleOf(v).empty() ? std::to_string(v) : book_.HandleOf(v);
            Error(FieldLoc(i, "valueint"), code::kMeetNotALoveInterest,
                  "meet " + who + ": not one of the book's love interests (love ids)");
          }
        }
        break;
      case ToInt(ElementType::createplayer):
        Warning(loc, code::kDoesNothing,
                "'create player' is not played by the reader; the next element follows");
        break;
      case ElementNumber::dreamflashback:
        if (e.subtype < 0 || e.subtype > 3) {
          Warning(FieldLoc(i, "subtype"), code::kSubtypeOutOfRange,
                  "dream/flashback subtype " + std::to_string(e.subtype) + " does nothing");
        }
        break;
      case ElementNumber::collect:
        if (e.valueint.size() < 2 || e.choices.size() < 2) {
          Error(loc, code::kFieldsDoNotFit,
                "a collect element needs two values (template and piece) and two choices; "
                "it has " +
                    std::to_string(e.valueint.size()) + " values and " +
                    std::to_string(e.choices.size()) + " choices");
        }
        break;
      case ElementNumber::computer:
        CheckCharacter(i, e, false);
        break;
      default:
        // Kinds with no checks of their own also end up here and pass; only a number outside the
        // known types is an error.
        if (e.type < 0 || e.type > ElementNumber::kLast) {
          Error(loc, code::kIdOutOfRange,
                "element type " + std::to_string(e.type) + " does not exist (types 0-20)");
        }
        break;
    }
  }

  void Conversation(int i, const JSON_Episode_Element& e) {
    const SourceLoc loc = Loc(i);
    CheckCharacter(i, e, false);
    if (e.emotion < 0 || e.emotion > 11) {
      Error(FieldLoc(i, "emotion"), code::kIdOutOfRange,
            "emotion " + std::to_string(e.emotion) + " does not exist");
    }
    if (e.subtype < 0 || e.subtype > 6) {
      Warning(FieldLoc(i, "subtype"), code::kSubtypeOutOfRange,
              "conversation subtype " + std::to_string(e.subtype) + " is shown as narration");
    }
    const int options = static_cast<int>(e.choices.size());
    int slots = kConversationSlots;
    std::string screen = "the conversation screen";
    // The emotion decides before the subtype. A line with the call emotion gets the phone's reply
    // slots even with subtype 0, which would otherwise be narration with no buttons.
    if (e.emotion == ToIntEmotion(CharacterEmotion::call) ||
        e.emotion == ToIntEmotion(CharacterEmotion::sms)) {
      slots = kPhoneReplySlots;
      screen = "the phone";
    } else if (e.emotion == ToIntEmotion(CharacterEmotion::comp)) {
      slots = kComputerReplySlots;
      screen = "the computer chat";
    } else if (e.subtype == 0 || e.subtype == 3 || e.subtype < 0 || e.subtype > 6) {
      slots = 0;
      screen = "the narration screen";
    }
    // A single option is an error only beside a line of text; an element without content may have
    // one.
    if (e.content && options == 1) {
      Error(OptionLoc(i, 0), code::kOneOption,
            "a line with options needs at least two options (it has one)");
    }
    if (options > slots) {
      // Options count from 0, so index slots is the first one that does not fit: with 3 slots and
      // 4 options the message points at option 3.
      Error(OptionLoc(i, slots), code::kTooManyOptions,
            std::to_string(options) + " options, but " + screen + " has " +
                (slots == 0 ? std::string("no choice buttons")
                            : std::to_string(slots) + " choice buttons"));
    }
    if (e.timer >= 1) {
      bool carries = false;
      // A point change tied to an option that does not exist does not count, so it cannot satisfy
      // the rule for timed choices.
      for (int k : e.varsChoice) carries = carries || (k >= 0 && k < options);
      if (!carries) {
        Error(FieldLoc(i, "timer"), code::kChoiceMissesItsPart,
              "a timed choice needs an option with point changes (the "
              "timer runs out on the options without them)");
      }
    }
    if (e.subtype == static_cast<int>(ElementSubType_Conv::premium) &&
        (!e.salecopy || e.salecopy->empty())) {
      Error(loc, code::kChoiceMissesItsPart, "a premium element needs a sales text (@sale text)");
    }
    // Answers count from 0: with 2 options, a greenchoice of 1 is fine and 2 is reported.
    if (e.subtype == static_cast<int>(ElementSubType_Conv::truefalse) && e.enablegreen == 0 &&
        e.greenchoice != 0 && e.greenchoice >= options) {
      Warning(FieldLoc(i, "greenchoice"), code::kFieldsDoNotFit,
              "the green answer is not one of the options");
    }
  }

  static int ToIntEmotion(CharacterEmotion e) { return static_cast<int>(e); }

  // The chosen love interest shows the name of the book's multigender character; a line that
  // writes a love record's other name contradicts the name tag beside it.
  void LoveNames(std::string_view text, SourceLoc loc) {
    const int m = book_.constants.multigenderChar;
    // A book without a valid multigender character has no shown name to compare with, so the check
    // is skipped.
    if (m < 0 || m >= static_cast<int>(book_.characters.size())) return;
    const std::string& shown = book_.characters[static_cast<size_t>(m)].record.name;
    for (const auto* group : {&book_.maleLove, &book_.femaleLove}) {
      for (const auto& love : *group) {
        const std::string& written = love.record.name;
        // An empty name must be skipped before the search, as it would be found at the start of a
        // text.
        if (written.empty() || written == shown || !ContainsWord(text, written)) continue;
        Warning(loc, code::kLoveNameNotShown,
                "this line calls the love interest " + written + ", but the name tag shows " +
                    shown + " (the name of the multigender character); give the love records " +
                    "the same name or write #" +
                    book_.characters[static_cast<size_t>(m)].record.key + "_name#");
        // One warning per line of text is enough, even when it holds several of the names.
        return;
      }
    }
  }

  // Finds word only where it stands alone, with upper and lower case kept apart. In "Anna and Ann"
  // the search for "Ann" rejects position 0, because a letter follows, and accepts position 9.
  // Counting '#' and '_' as word characters keeps a name right inside a placeholder from matching.
  static bool ContainsWord(std::string_view text, std::string_view word) {
    auto isWordChar = [](char c) {
      // The cast is needed because isalnum is undefined for negative values, which bytes of
      // non-ASCII text can be where char is signed.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
    };
    for (size_t pos = text.find(word); pos != std::string_view::npos;
         pos = text.find(word, pos + 1)) {
      const bool before = pos == 0 || !isWordChar(text[pos - 1]);
      const size_t end = pos + word.size();
      const bool after = end >= text.size() || !isWordChar(text[end]);
      if (before && after) return true;
    }
    return false;
  }

  // The game replaces every "#...#" in a text: a character reference (it contains the story
  // id), a pronoun pair of the book, or else nothing at all.
  void Placeholders(int, std::string_view text, SourceLoc loc) {
    const std::string& story = book_.constants.storyID;
    size_t pos = 0;
    while (true) {
      const size_t open = text.find('#', pos);
      if (open == std::string_view::npos) return;
      const size_t close = text.find('#', open + 1);
      // A '#' without a partner is plain text and is not reported.
      if (close == std::string_view::npos) return;
      // Going on after the closing '#' pairs the signs from left to right: "#a#b#c#" gives the
      // placeholders a and c, and b is plain text between them.
      pos = close + 1;
      const std::string inner(text.substr(open + 1, close - open - 1));
      const std::string whole = "#" + inner + "#";
      if (!story.empty() && inner.find(story) != std::string::npos) {
        const size_t us = inner.find('_');
        if (us == std::string::npos) {
          Warning(loc, code::kPlaceholderShowsNothing,
                  "placeholder " + whole + " names no field (write #KEY_name#)");
          continue;
        }
        const std::string who = ToLower(inner.substr(0, us));
        std::string field = ToLower(inner.substr(us + 1));
        // Only the part up to the next underscore names the field. With story id "vlm",
        // "#vlm1_Name_x#" gives who "vlm1" and field "name".
        if (size_t more = field.find('_'); more != std::string::npos) field.resize(more);
        bool found = false;
        for (const auto& c : book_.characters) {
          // It is enough that a key contains the text, so "vlm1" is also satisfied by a key
          // "vlm10".
          found = found || ToLower(c.record.key).find(who) != std::string::npos;
        }
        if (!found) {
          Warning(loc, code::kPlaceholderShowsNothing,
                  "placeholder " + whole + " matches no character key; it shows as nothing");
        } else if (field != "name" && field != "nickname" && field != "surname" &&
                   field != "gender") {
          Warning(loc, code::kPlaceholderShowsNothing,
                  "placeholder " + whole + ": the field must be name, nickname, surname or gender");
        }
        continue;
      }
      const auto& pronouns = book_.constants.pronouns;
      // Only the placeholder is put in lower case, so a pronoun pair has to be stored in lower
      // case to match.
      if (std::find(pronouns.begin(), pronouns.end(), ToLower(inner)) != pronouns.end()) continue;
      Warning(loc, code::kPlaceholderShowsNothing,
              "placeholder " + whole +
                  " is neither a character reference nor one of the book's pronoun pairs; "
                  "it shows as nothing");
    }
  }

  // Looks at the last element by position, whether or not a path reaches it. The phone comes first
  // because it is an error with whatever emotion; the remaining branches apply from emotion 6 up
  // and differ only in how they word it.
  void Last(int i, const JSON_Episode_Element& e) {
    if (e.type == ToInt(ElementType::phone)) {
      Error(Loc(i), code::kEndsOnReadPastElement,
            "the episode cannot end with a phone element: the reader reads the element "
            "after it");
    } else if (e.emotion > 5 &&
               (e.type == ToInt(ElementType::conversation) || e.type == ElementNumber::computer)) {
      Error(Loc(i), code::kEndsOnReadPastElement,
            "the episode cannot end with a line of emotion " +
                std::string(EmotionName(e.emotion).empty() ? std::to_string(e.emotion)
                                                           : EmotionName(e.emotion)) +
                ": the reader reads the element after it");
    } else if (e.emotion > 5) {
      Error(Loc(i), code::kEndsOnReadPastElement,
            "the last element has emotion " + std::to_string(e.emotion) +
                " (above 5): the reader reads the element after it");
    }
  }

  const CompiledEpisode& ep_;
  const Book& book_;
  const std::set<int>& flagsSet_;
  Diagnostics& diags_;
};

}  // namespace

// Adds to diags and returns nothing. flagsSet should cover the other episodes too, as
// FlagsSetByEpisodes gives it; with this episode's flags alone, tests of flags carried over from
// earlier ones would be reported as never set.
void CheckEpisode(const CompiledEpisode& episode, const Book& book, const std::set<int>& flagsSet,
                  Diagnostics& diags) {
  EpisodeChecker(episode, book, flagsSet, diags).Run();
}

}  // namespace ink::script
