/*
 * Draws an episode as Graphviz text by grouping its elements into boxes and writing the ways
 * between them as edges. Run works in a fixed order: FindDispatch marks the jump steps to hide and
 * works out where each option leads, then the elements are cut into blocks, then Node writes the
 * boxes and Edges the arrows. Node and Edges rely on the finished block tables. Edges also
 * collects the targets that lie outside the episode, so their boxes are written last.
 */
#include "authoring/graph.h"

#include <algorithm>
#include <set>

#include "authoring/element_kinds.h"
#include "authoring/names.h"

namespace ink::script {

namespace {

// Makes text fit for a quoted DOT string: quotes and backslashes get a backslash, line breaks and
// tabs become spaces. Callers add their own \n and \l label breaks after escaping, because Escape
// would double those backslashes.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

// Cuts to at most n characters without splitting a UTF-8 sequence.
std::string Cut(std::string_view s, size_t n) {
  if (s.size() <= n) return std::string(s);
  // n counts bytes, and the dots come on top of it. If byte 28 of a longer text continues a
  // character that began at byte 27, a cut at 28 moves back to 27 and drops that character whole.
  size_t end = n;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end)) + "...";
}

// Serves one Run: blocks_, dispatchTargets_ and outside_ are only added to, so a second Run on the
// same object would mix in the first one's results.
class GraphBuilder {
 public:
  GraphBuilder(const CompiledEpisode& ep, const Book& book) : ep_(ep), book_(book) {}

  std::string Run(std::string_view title) {
    const auto& els = ep_.episode.elements;
    const int n = static_cast<int>(els.size());
    // Must come first, since the block pass below reads hidden_ and dispatchTargets_.
    FindDispatch();
    // Block leaders.
    std::vector<bool> leader(n + 1, false);
    // The flags have one slot more than there are elements, so that an ending last element can
    // mark i + 1 without a range test.
    if (n > 0) leader[0] = true;
    for (int i = 0; i < n; ++i) {
      if (hidden_[i]) continue;
      const auto& e = els[i];
      // An element closes its block when reading may go anywhere but to the next element. A target
      // outside the episode closes it too, but marks no leader, as there is no element to mark.
      const bool ends = !e.choices.empty() || e.target != i + 1 ||
                        KindOf(e.type).flow == KindFlow::stops ||
                        e.type == ToInt(ElementType::gotodir);
      if (ends) leader[i + 1] = true;
      if (e.target != i + 1 && e.target >= 0 && e.target < n) leader[e.target] = true;
      // Node and Edges take a block's test from its first element, so a block must never mix
      // elements with different conditions.
      if (i > 0 && e.conditions != els[i - 1].conditions) leader[i] = true;
      if (i < static_cast<int>(ep_.sources.size()) && !ep_.sources[i].labels.empty())
        leader[i] = true;
    }
    // Option edges drawn in place of hidden jumps must land on the start of a box, so their
    // destinations become leaders as well.
    for (const auto& d : dispatchTargets_) {
      if (d >= 0 && d < n) leader[d] = true;
    }
    blockOf_.assign(n, -1);
    for (int i = 0; i < n; ++i) {
      if (hidden_[i]) continue;
      // A block also starts after a hidden element; otherwise its range from first to last would
      // run across the hidden steps.
      if (leader[i] || blocks_.empty() || (i > 0 && hidden_[i - 1])) blocks_.push_back({i, i});
      blocks_.back().second = i;
      blockOf_[i] = static_cast<int>(blocks_.size()) - 1;
    }

    std::string out = "digraph episode {\n";
    out +=
        "  graph [rankdir=TB, nodesep=0.35, ranksep=0.45, fontname=\"DejaVu Sans\", "
        "labelloc=t, fontsize=16, label=\"" +
        Escape(title) + "\"];\n";
    out +=
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f7f3ea\", color=\"#5b5346\", "
        "fontname=\"DejaVu Sans\", fontsize=10, margin=\"0.15,0.08\"];\n";
    out +=
        "  edge [fontname=\"DejaVu Sans\", fontsize=9, color=\"#5b5346\", "
        "fontcolor=\"#2f4f7f\"];\n";
    for (size_t b = 0; b < blocks_.size(); ++b) out += Node(static_cast<int>(b));
    // Edges calls Target, which fills outside_, so this loop has to finish before the outside
    // boxes are written. DOT accepts a node's attributes after edges that use it.
    for (size_t b = 0; b < blocks_.size(); ++b) out += Edges(static_cast<int>(b));
    if (!outside_.empty()) {
      for (int t : outside_) {
        out += "  " + OutsideId(t) + " [label=\"target " + std::to_string(t) +
               "\\noutside the episode\", fillcolor=\"#f4c7c3\", color=\"#b3261e\"];\n";
      }
    }
    out += "}\n";
    return out;
  }

 private:
  // The jump steps the compiler adds after an element whose options jump: drawn as the
  // options' own edges instead of boxes.
  void FindDispatch() {
    const auto& els = ep_.episode.elements;
    const int n = static_cast<int>(els.size());
    hidden_.assign(n, false);
    optionDest_.assign(n, {});
    for (int p = 0; p < n; ++p) {
      const auto& e = els[p];
      // Only an element with options that leads straight to the next one can be followed by
      // dispatch jumps.
      if (e.choices.empty() || e.target != p + 1) continue;
      int d = p + 1;
      std::vector<int> run;
      // The run takes in jumps whose last condition is a flag set by one of the options. Earlier
      // conditions on the jump are not looked at.
      while (d < n && els[d].type == ToInt(ElementType::gotodir) && !els[d].conditions.empty() &&
             std::find(e.sets.begin(), e.sets.end(), els[d].conditions.back()) != e.sets.end()) {
        run.push_back(d);
        ++d;
      }
      if (run.empty()) continue;
      // Options that no jump matches go on here. With sets {7, 8, 0} at element 3, a jump on 7 to
      // 10 and a jump on 8 to 20, the options lead to 10, 20 and 6, the first element after the
      // run.
      int fallthrough = d;
      // An unconditional jump right after the run is folded in only when the compiler generated
      // it; one written in the script keeps its own box.
      if (d < n && els[d].type == ToInt(ElementType::gotodir) && els[d].conditions.empty() &&
          d < static_cast<int>(ep_.sources.size()) && ep_.sources[d].generated) {
        run.push_back(d);
        fallthrough = els[d].target;
      }
      for (int r : run) hidden_[r] = true;
      for (size_t k = 0; k < e.choices.size(); ++k) {
        int dest = fallthrough;
        const int set = k < e.sets.size() ? e.sets[k] : 0;
        for (int r : run) {
          // Flag 0 stands for an option that sets nothing, so it never matches a jump. The first
          // matching jump wins, as it would in reading order.
          if (!els[r].conditions.empty() && set != 0 && els[r].conditions.back() == set) {
            dest = els[r].target;
            break;
          }
        }
        optionDest_[p].push_back(dest);
        dispatchTargets_.push_back(dest);
      }
    }
  }

  std::string Summary(const JSON_Episode_Element& e) const {
    // Gives the character's handle, "#12" for an id 12 without one, and nothing for a negative id.
    const auto who = [&](int c) {
      std::string h = book_.HandleOf(c);
      return h.empty() ? (c < 0 ? std::string() : "#" + std::to_string(c)) : h;
    };
    const std::string text = e.content ? Cut(*e.content, 46) : std::string();
    switch (e.type) {
      case ToInt(ElementType::conversation): {
        std::string s = e.character >= 0 ? who(e.character) : std::string();
        std::string mood;
        // The usual subtype goes unmentioned: dialog for a named speaker, narration or overheard
        // without one, as the fallback name already says those. Character "anna" with subtype 1
        // and emotion 1 gives "anna (thinks, happy): " and the text.
        const bool plain = e.character >= 0 ? e.subtype == 2 : (e.subtype == 0 || e.subtype == 3);
        if (!plain) mood = std::string(ConversationSubtypeName(e.subtype));
        if (e.emotion != 0) {
          mood += (mood.empty() ? "" : ", ") + std::string(EmotionName(e.emotion));
        }
        if (s.empty()) s = e.subtype == 3 ? "overheard" : "narration";
        if (!mood.empty()) s += " (" + mood + ")";
        return s + ": " + text;
      }
      case ToInt(ElementType::bckg):
        return "background" +
               (e.assets.empty() ? std::string() : " " + std::to_string(e.assets[0])) +
               (e.valueint.empty() ? std::string() : " at " + std::to_string(e.valueint[0]));
      case ToInt(ElementType::show):
        return "show " + (e.assets.empty() ? std::string() : std::to_string(e.assets[0])) +
               (text.empty() ? "" : ": " + text);
      case ToInt(ElementType::phone):
        return "phone " + std::string(CallSubtypeName(e.subtype)) + " " + who(e.character);
      case ToInt(ElementType::closet):
        return "wardrobe " + who(e.character) + " " + std::string(LayerName(e.subtype));
      case ToInt(ElementType::change):
        // One subtype number covers two tables: 0 to 4 are text fields and 5 to 15 are layers.
        return "change " + who(e.character) + " " +
               std::string(e.subtype <= 4 ? TextFieldName(e.subtype) : LayerName(e.subtype));
      case ToInt(ElementType::popup):
        return "notify" +
               (e.valueint.empty() ? std::string()
                                   : " +" + std::to_string(e.valueint[0]) + " coins") +
               (text.empty() ? "" : ": " + text);
      case ToInt(ElementType::meetli): {
        std::string s = "meet";
        for (int v : e.valueint) s += " " + who(v);
        return s;
      }
      case ElementNumber::dreamflashback: {
        const std::string_view words = DreamFlashbackName(e.subtype);
        return std::string(words.empty() ? KindOf(e.type).name : words);
      }
      case ElementNumber::computer:
        return "computer " + who(e.character);
      case ToInt(ElementType::createli):
        return e.subtype == 0 ? "love gender" : "love pick";
      default: {
        std::string s(ElementKindName(e.type));
        if (!text.empty()) s += ": " + text;
        return s;
      }
    }
  }

  std::string CondText(const std::vector<int>& c) const {
    std::string s;
    for (size_t i = 0; i < c.size(); ++i) s += (i ? ", " : "") + book_.FlagWord(c[i]);
    return s;
  }

  std::string Id(int block) const { return "b" + std::to_string(block); }
  static std::string OutsideId(int t) {
    std::string n = std::to_string(t);
    // A minus sign may not stand inside an unquoted DOT name, so target -1 becomes "outm1" while
    // 40 becomes "out40".
    if (n[0] == '-') n[0] = 'm';
    return "out" + n;
  }

  std::string Node(int b) const {
    const auto& els = ep_.episode.elements;
    auto [first, last] = blocks_[b];
    std::string label;
    // The source list may be shorter than the element list, so elements past its end simply have
    // no labels.
    if (first < static_cast<int>(ep_.sources.size())) {
      for (const auto& l : ep_.sources[first].labels) label += "== " + Escape(l) + " ==\\n";
    }
    const auto& cond = els[first].conditions;
    if (!cond.empty()) label += "if " + Escape(CondText(cond)) + "\\n";
    // Long runs show their start and their last line (the question, when it has options).
    constexpr int kShown = 7;
    std::vector<int> lines;
    for (int i = first; i <= last; ++i) {
      if (hidden_[i]) continue;
      // A jump is drawn as the edge; it only gets a line when it is all the box holds.
      if (els[i].type == ToInt(ElementType::gotodir) && last > first) continue;
      lines.push_back(i);
    }
    const int count = static_cast<int>(lines.size());
    for (int j = 0; j < count; ++j) {
      if (count > kShown && j == kShown - 2) {
        label += "(" + std::to_string(count - kShown + 1) + " more)\\l";
        j = count - 1;
      }
      label += Escape(Summary(els[lines[j]])) + "\\l";
    }
    std::string attrs;
    if (!cond.empty()) attrs += ", style=\"rounded,filled,dashed\", fillcolor=\"#fff4cf\"";
    const int lastType = els[last].type;
    if (KindOf(lastType).flow == KindFlow::stops ||
        KindOf(lastType).flow == KindFlow::endsChapter) {
      attrs += ", fillcolor=\"#dcefdc\", penwidth=2";
    } else if (b == 0) {
      attrs += ", penwidth=2";
    }
    if (!els[last].choices.empty()) attrs += ", color=\"#2f4f7f\"";
    return "  " + Id(b) + " [label=\"" + label + "\"" + attrs + "];\n";
  }

  std::string Target(int t) {
    const int n = static_cast<int>(ep_.episode.elements.size());
    if (t < 0 || t >= n) {
      outside_.insert(t);
      return OutsideId(t);
    }
    // A hidden target has no block, so the search moves forward to the next element that has one.
    // If none follows, the edge goes to a node called "end", which Graphviz creates when an edge
    // names it.
    int b = blockOf_[t];
    while (b < 0 && t + 1 < n) b = blockOf_[++t];
    return b < 0 ? std::string("end") : Id(b);
  }

  std::string Edges(int b) {
    const auto& els = ep_.episode.elements;
    auto [first, last] = blocks_[b];
    const auto& e = els[last];
    std::string out;
    if (!els[first].conditions.empty()) {
      // When the test fails reading skips to the first element after the run.
      int after = last + 1;
      while (after < static_cast<int>(els.size()) && hidden_[after]) ++after;
      if (after < static_cast<int>(els.size())) {
        out += "  " + Id(b) + " -> " + Target(after) + " [style=dashed, color=\"#a08a3c\", " +
               "fontcolor=\"#7a6420\", label=\" not " + Escape(CondText(els[first].conditions)) +
               "\"];\n";
      }
    }
    if (KindOf(e.type).flow == KindFlow::stops) return out;
    // A chapter that ends on its rewards ends there; its target only matters when one is given.
    const int n = static_cast<int>(els.size());
    // Returning before Target is called keeps an unset target from adding a red outside box.
    if (KindOf(e.type).flow == KindFlow::endsChapter && (e.target < 0 || e.target >= n)) {
      return out;
    }
    if (!e.choices.empty()) {
      for (size_t k = 0; k < e.choices.size(); ++k) {
        // The list is filled only for elements FindDispatch matched; for others each option
        // follows the element's own target.
        const int dest = k < optionDest_[last].size() ? optionDest_[last][k] : e.target;
        std::string label = Cut(e.choices[k], 28);
        const int price = k < e.prices.size() ? e.prices[k] : 0;
        if (price > 0) label += " [" + std::to_string(price) + " diamonds]";
        out += "  " + Id(b) + " -> " + Target(dest) + " [label=\" " + Escape(label) + "\"];\n";
      }
      return out;
    }
    out += "  " + Id(b) + " -> " + Target(e.target) + ";\n";
    return out;
  }

  const CompiledEpisode& ep_;
  const Book& book_;
  std::vector<bool> hidden_;
  std::vector<std::vector<int>> optionDest_;
  std::vector<int> dispatchTargets_;
  // First and last element index of each block, both included.
  std::vector<std::pair<int, int>> blocks_;
  // Block number of each element, -1 for a hidden one.
  std::vector<int> blockOf_;
  // A set, so that several edges to the same outside target share one box.
  std::set<int> outside_;
};

}  // namespace

std::string EpisodeGraphDot(const CompiledEpisode& episode, const Book& book,
                            std::string_view title) {
  return GraphBuilder(episode, book).Run(title);
}

}  // namespace ink::script
