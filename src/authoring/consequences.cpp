/*
 * Follows the options of each choice element through the episode and reports what differs between
 * them afterwards. ComputeConsequences asks FindDispatch where the options continue, lets Walk
 * trace one path per option to count the elements it has to itself, and uses Reachable to look for
 * tests of the option's flag further on. Its records come out grouped by episode, element and
 * option. FormatConsequences relies on that grouping: it starts a new heading whenever the file or
 * the element index changes, and keeps one Tally per file plus one for the book.
 */
#include "authoring/consequences.h"

#include <algorithm>
#include <set>

#include "authoring/element_kinds.h"
#include "authoring/names.h"

namespace ink::script {

namespace {

// Zero stands for "no flag" in sets and conditions, so it matches nothing even when the list holds
// a 0.
bool Contains(const std::vector<int>& v, int x) {
  return x != 0 && std::find(v.begin(), v.end(), x) != v.end();
}

// An element with one option leaves nothing to decide, so it is left out like the dressing kinds
// below.
bool IsChoice(const JSON_Episode_Element& e) {
  if (e.choices.size() < 2) return false;
  // A wardrobe's looks and the creator's parts dress a figure; they route nothing.
  return e.type != ToInt(ElementType::closet) && e.type != ToInt(ElementType::createplayer);
}

struct Dispatch {
  std::vector<int> run;   // the jump steps right after the choice that route its options
  std::vector<int> dest;  // where each option goes on
};

// The compiler writes an option's "-> label" as a jump step after the element that tests the
// option's flag, and then a jump for the options that do not jump.
Dispatch FindDispatch(const CompiledEpisode& ep, int p) {
  // Example: a choice at 4 with sets {10, 0}, a jump at 5 testing 10 with target 20, and a
  // generated unconditional jump at 6 with target 7. The run is {5, 6} and the destinations are
  // {20, 7}. Without the jump at 6 the second option would go on at 6.
  const auto& els = ep.episode.elements;
  const int n = static_cast<int>(els.size());
  const auto& e = els[p];
  Dispatch d;
  int fallthrough = e.target;
  // Jumps placed after the choice are read next only if the choice continues there; with another
  // target the options share that target.
  if (e.target == p + 1) {
    int i = p + 1;
    // The option's flag is the last condition of such a jump; conditions before it are guards
    // taken over from the element.
    while (i < n && els[i].type == ToInt(ElementType::gotodir) && !els[i].conditions.empty() &&
           Contains(e.sets, els[i].conditions.back())) {
      d.run.push_back(i++);
    }
    if (!d.run.empty()) {
      fallthrough = i;
      if (i < n && els[i].type == ToInt(ElementType::gotodir) && els[i].conditions.empty() &&
          i < static_cast<int>(ep.sources.size()) && ep.sources[i].generated) {
        d.run.push_back(i);
        fallthrough = els[i].target;
      }
    }
  }
  for (size_t k = 0; k < e.choices.size(); ++k) {
    int dest = fallthrough;
    const int set = k < e.sets.size() ? e.sets[k] : 0;
    // The first jump that tests the flag wins, as it would in reading order. The unconditional
    // jump at the end of the run has no conditions and is passed over here.
    for (int r : d.run) {
      if (set != 0 && !els[r].conditions.empty() && els[r].conditions.back() == set) {
        dest = els[r].target;
        break;
      }
    }
    d.dest.push_back(dest);
  }
  return d;
}

struct Step {
  int index;
  bool plays;  // an element the player sees (not a jump, not skipped)
};

// The way reading goes from start when the option granted own and not one of others; flags of
// other choices count as not granted, so every option's way takes the same turns later on.
std::vector<Step> Walk(const CompiledEpisode& ep, int start, int own, const std::set<int>& others) {
  const auto& els = ep.episode.elements;
  const int n = static_cast<int>(els.size());
  std::vector<Step> way;
  // Targets may lead backwards, so a second visit to an element ends the walk.
  std::vector<bool> seen(n, false);
  int i = start;
  while (i >= 0 && i < n && !seen[i]) {
    seen[i] = true;
    const auto& e = els[i];
    bool hasOwn = Contains(e.conditions, own);
    bool hasOther = false;
    for (int c : e.conditions) hasOther = hasOther || others.count(c) > 0;
    const bool generated = i < static_cast<int>(ep.sources.size()) && ep.sources[i].generated;
    if (e.type == ToInt(ElementType::gotodir)) {
      way.push_back({i, false});
      // A conditional jump that tests neither own nor others is not taken. Since that holds for
      // the ways of the other options too, it makes no difference between them.
      const bool taken = e.conditions.empty() || (hasOwn && !hasOther);
      i = taken ? e.target : i + 1;
      continue;
    }
    // The element belongs to another option. It is stepped over by index, not by its target, but
    // still recorded, so it counts as reached when the ways are compared.
    if (hasOther) {
      way.push_back({i, false});
      ++i;
      continue;
    }
    // Conditions on unrelated flags are taken as met here, so such an element counts as played.
    way.push_back({i, !generated});
    const KindFlow flow = KindOf(e.type).flow;
    if (flow == KindFlow::stops) break;
    i = flow == KindFlow::skipped ? i + 1 : e.target;
  }
  return way;
}

// Every element reading can reach from start, whichever way each test and choice goes.
std::vector<bool> Reachable(const CompiledEpisode& ep, int start) {
  const auto& els = ep.episode.elements;
  const int n = static_cast<int>(els.size());
  std::vector<bool> seen(n, false);
  std::vector<int> todo;
  if (start >= 0 && start < n) todo.push_back(start);
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    // Indexes are pushed unchecked, so the range test belongs here, together with the test that
    // ends loops.
    if (i < 0 || i >= n || seen[i]) continue;
    seen[i] = true;
    const auto& e = els[i];
    const KindFlow flow = KindOf(e.type).flow;
    // A condition may fail, in which case reading falls to the next element. A conditional element
    // at 5 with target 9, of a kind that neither stops nor is skipped, therefore adds both 6 and
    // 9.
    if (!e.conditions.empty() || flow == KindFlow::skipped) todo.push_back(i + 1);
    if (flow != KindFlow::stops && flow != KindFlow::skipped) todo.push_back(e.target);
  }
  return seen;
}

// The number under which later episodes test the flag. Flags above kLastShiftedFlag keep theirs; a
// lower one depends on the episode, and 0 for an episode out of range turns the search of later
// episodes off.
int CarriedNumber(int episode, int flag) {
  if (flag > kLastShiftedFlag) return flag;
  if (episode < 1 || episode > kLastCarriedEpisode) return 0;
  return CarriedFlag(episode, flag);
}

int LineOf(const CompiledEpisode& ep, int i) {
  return i < static_cast<int>(ep.sources.size()) ? ep.sources[i].loc.line : 0;
}

}  // namespace

std::vector<OptionConsequences> ComputeConsequences(const std::vector<CompiledEpisode>& episodes) {
  std::vector<OptionConsequences> out;
  for (size_t x = 0; x < episodes.size(); ++x) {
    const CompiledEpisode& ep = episodes[x];
    const auto& els = ep.episode.elements;
    for (int p = 0; p < static_cast<int>(els.size()); ++p) {
      const auto& e = els[p];
      if (!IsChoice(e)) continue;
      const Dispatch d = FindDispatch(ep, p);
      const std::set<int> dispatchRun(d.run.begin(), d.run.end());
      std::vector<std::vector<Step>> ways;
      std::vector<int> flags;
      for (size_t k = 0; k < e.choices.size(); ++k) {
        flags.push_back(k < e.sets.size() ? e.sets[k] : 0);
      }
      for (size_t k = 0; k < e.choices.size(); ++k) {
        std::set<int> others;
        for (size_t j = 0; j < flags.size(); ++j) {
          // Options that grant the same flag cannot be told apart by it, so it is no "other" flag.
          // With flags {10, 10, 11}, the first option's others are {11}.
          if (j != k && flags[j] != 0 && flags[j] != flags[k]) others.insert(flags[j]);
        }
        ways.push_back(Walk(ep, d.dest[k], flags[k], others));
      }
      // Holds jumps and stepped-over elements as well as played ones, since the ways meet wherever
      // their indexes coincide.
      std::vector<std::set<int>> reached(ways.size());
      for (size_t k = 0; k < ways.size(); ++k) {
        for (const Step& s : ways[k]) reached[k].insert(s.index);
      }
      for (size_t k = 0; k < e.choices.size(); ++k) {
        OptionConsequences o;
        o.file = ep.file;
        o.episode = ep.episodeNumber;
        o.element = p;
        o.option = static_cast<int>(k);
        o.line = LineOf(ep, p);
        if (p < static_cast<int>(ep.sources.size()) && k < ep.sources[p].options.size() &&
            ep.sources[p].options[k].line > 0) {
          o.line = ep.sources[p].options[k].line;
        }
        const Choice c = BuildChoice(e, static_cast<int>(k));
        o.text = c.content;
        o.flag = c.set;
        o.price = c.price;
        for (size_t j = 0; j < c.vars.size(); ++j) o.meters.push_back({c.vars[j], c.varsValue[j]});
        // A collect element's first option keeps its piece (its second value) for good.
        if (e.type == ElementNumber::collect && k == 0) {
          o.collects = e.valueint.size() >= 2 ? e.valueint[1] : 0;
        }
        // Elements on this option's way before a place every other option reaches too.
        for (const Step& s : ways[k]) {
          bool common = true;
          // With ways 20, 21, 30 and 7, 8, 30, the first option counts 20 and 21 and stops at 30,
          // giving two elements of its own.
          for (size_t j = 0; j < ways.size() && common; ++j) {
            common = j == k || reached[j].count(s.index) > 0;
          }
          if (common) break;
          if (s.plays) ++o.ownElements;
        }
        if (o.flag != 0) {
          const std::vector<bool> ahead = Reachable(ep, d.dest[k]);
          for (int i = 0; i < static_cast<int>(els.size()); ++i) {
            // The choice itself and its own dispatch jumps are left out: they route the option and
            // would make its flag look tested again.
            if (!ahead[i] || i == p || dispatchRun.count(i) ||
                !Contains(els[i].conditions, o.flag)) {
              continue;
            }
            o.tests.push_back({ep.file, ep.episodeNumber, LineOf(ep, i)});
          }
          const int carried = CarriedNumber(ep.episodeNumber, o.flag);
          for (size_t y = x + 1; y < episodes.size() && carried != 0; ++y) {
            const CompiledEpisode& later = episodes[y];
            // An episode with a known number that is not higher is passed over even if it comes
            // later in the list; one with number 0 is searched.
            if (later.episodeNumber != 0 && later.episodeNumber <= ep.episodeNumber) continue;
            for (int i = 0; i < static_cast<int>(later.episode.elements.size()); ++i) {
              if (Contains(later.episode.elements[i].conditions, carried)) {
                o.tests.push_back({later.file, later.episodeNumber, LineOf(later, i)});
              }
            }
          }
        }
        out.push_back(std::move(o));
      }
    }
  }
  return out;
}

namespace {

// Each option lands in exactly one of the three groups, so they add up to options.
struct Tally {
  int options = 0, later = 0, metersOnly = 0, nothing = 0;
  void Add(const OptionConsequences& o) {
    ++options;
    if (o.ChangesLater()) {
      ++later;
    } else if (o.OnlyMetersOrPrice()) {
      ++metersOnly;
    } else {
      ++nothing;
    }
  }
  std::string Line(const std::string& what) const {
    return what + ": " + std::to_string(options) + " options, " + std::to_string(later) +
           " change something later, " + std::to_string(metersOnly) + " only meters or price, " +
           std::to_string(nothing) + " change nothing\n";
  }
};

// The file is left out when it is the one being listed: ":12" here, "other.story:12" elsewhere.
std::string Place(const FlagTest& t, const std::string& here) {
  const std::string file = t.file == here ? std::string() : t.file;
  return file + ":" + std::to_string(t.line);
}

}  // namespace

std::string FormatConsequences(const std::vector<OptionConsequences>& options, const Book& book,
                               const std::string& title) {
  std::string s = "consequences: " + title + "\n";
  Tally all, episode;
  std::string current;
  // Runs before each new file and once after the loop; the empty name at the first call keeps a
  // summary from being written before any file.
  const auto close = [&] {
    if (!current.empty()) s += "  " + episode.Line(current);
    episode = Tally{};
  };
  int lastElement = -1;
  for (const OptionConsequences& o : options) {
    if (o.file != current) {
      close();
      current = o.file;
      s += o.file + "\n";
      // Element indexes start over in each file, so an equal index across the change must still
      // get its heading.
      lastElement = -1;
    }
    if (o.element != lastElement) {
      lastElement = o.element;
      s += "  element " + std::to_string(o.element) + "\n";
    }
    std::vector<std::string> parts;
    if (o.flag != 0 && !book.IsJumpFlag(o.flag)) {
      std::string f = "set " + book.FlagWord(o.flag);
      if (o.tests.empty()) {
        f += ", never tested";
      } else {
        f += ", next tested " + Place(o.tests.front(), o.file);
        if (o.tests.size() > 1) f += " (+" + std::to_string(o.tests.size() - 1) + " more)";
      }
      parts.push_back(f);
    } else if (!o.tests.empty()) {
      parts.push_back("its jump flag is tested again at " + Place(o.tests.front(), o.file));
    }
    for (const MeterMove& m : o.meters) {
      // A negative number brings its own minus sign; the plus has to be added, as in "+2" against
      // "-1".
      parts.push_back(std::string(MeterName(m.meter)) + (m.value >= 0 ? " +" : " ") +
                      std::to_string(m.value));
    }
    if (o.price > 0) parts.push_back(std::to_string(o.price) + " diamonds");
    if (o.collects >= 0) parts.push_back("keeps collection piece " + std::to_string(o.collects));
    if (o.ownElements > 0) {
      parts.push_back(std::to_string(o.ownElements) +
                      (o.ownElements == 1 ? " element of its own" : " elements of its own"));
    }
    std::string verdict = o.ChangesLater()        ? ""
                          : o.OnlyMetersOrPrice() ? "  [changes nothing later]"
                                                  : "  [changes nothing]";
    std::string text = o.text;
    if (text.size() > 48) {
      // The cut leaves at most 45 bytes, 48 with the dots. If a three-byte character starts at
      // byte 44, byte 45 is a continuation byte and the cut moves back to 44.
      size_t end = 45;  // never inside a UTF-8 sequence
      while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      text = text.substr(0, end) + "...";
    }
    const bool quoted = !text.empty() && text.front() == '"';
    s += "    :" + std::to_string(o.line) + (quoted ? " " + text : " \"" + text + "\"");
    for (size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? " - " : "; ") + parts[i];
    s += verdict + "\n";
    episode.Add(o);
    all.Add(o);
  }
  close();
  s += all.Line("book");
  return s;
}

}  // namespace ink::script
