/*
 * Turns an episode's elements back into script text, choosing for each element the wording that
 * needs the fewest corrections. Run first lets FindJumps fold option jumps into their choices,
 * then collects the elements that need labels and has NameLabels name them, and after that prints
 * element by element. Element takes the wordings from Candidates, compiles each one alone through
 * Try, and adds what Overrides finds different as "@field" lines. The printing steps are const and
 * read the labels, names and jumps gathered before, so those passes must be complete first.
 */
#include "authoring/decompiler.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "authoring/compiler.h"
#include "authoring/diagnostic_codes.h"
#include "authoring/element_kinds.h"
#include "authoring/names.h"
#include "authoring/text.h"

namespace ink::script {

namespace {

std::string Join(const std::vector<int>& v, const std::function<std::string(int)>& word) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + word(v[i]);
  return out;
}

// True when node is the number the compiler counts on to after prev.
bool NextNode(int prev, int node) {
  // The test for the largest int comes first because prev + 1 would overflow there, which is
  // undefined for signed numbers.
  return prev != std::numeric_limits<int>::max() && node == prev + 1;
}

// A plain function can be handed to Join and listField as the word function; the overloaded
// std::to_string cannot be passed by its bare name.
std::string Num(int v) {
  return std::to_string(v);
}

// Keeps references to the episode and the book, so both must outlive it.
class Decompiler {
 public:
  Decompiler(const JSON_Episode& episode, const Book& book) : ep_(episode), book_(book) {}

  std::string Run(int episodeNumber) {
    const auto& els = ep_.elements;
    const int n = static_cast<int>(els.size());
    // Sizes absorbed_ and jumps_, which the steps below index without a check.
    FindJumps();
    // Elements that need a label: the targets that are not simply the next element.
    for (int i = 0; i < n; ++i) {
      const int t = els[i].target;
      // A target outside the episode has no element to carry a label; Label writes it as a bare
      // number.
      if (t < 0 || t >= n) continue;
      // A jump is written as "-> label", so it needs the label even when it leads to the next
      // element. An ordinary element at 3 with target 4 needs none.
      if (t != i + 1 || els[i].type == ToInt(ElementType::gotodir)) labelled_.insert(t);
    }
    NameLabels();
    std::vector<int> shown;
    for (int i = 0; i < n; ++i) {
      if (!absorbed_[i]) shown.push_back(i);
    }
    std::string out = "// Written by inkvale-story decompile.\n";
    if (episodeNumber > 0) out += "episode " + std::to_string(episodeNumber) + "\n";
    out += "\n";
    // Starting at 0 means a first element with node 1 gets no "@node" line.
    int prevNode = 0;
    const int m = static_cast<int>(shown.size());
    for (int a = 0; a < m;) {
      // A run of elements with the same conditions becomes one block.
      const auto& cond = els[shown[a]].conditions;
      int b = a + 1;
      // Elements without conditions go one at a time, as there is no "if" line for them to share.
      if (!cond.empty()) {
        while (b < m && els[shown[b]].conditions == cond) ++b;
      }
      // A single conditional element is shorter with its own "@if" line than as a block, so a
      // block takes at least two.
      const bool block = b - a >= 2;
      if (block) out += "if " + Join(cond, [&](int f) { return book_.FlagWord(f); }) + "\n";
      for (int k = a; k < b; ++k) {
        const int i = shown[k];
        out += Element(i, block ? "  " : "", !block, prevNode);
        prevNode = els[i].nodeID;
        // Folded jumps use up node numbers when the script is compiled again. With a choice at
        // node 5 and jumps at 6 and 7, the next element is compared with 7, so node 8 needs no
        // "@node".
        for (int d = i + 1; d < n && absorbed_[d]; ++d) prevNode = els[d].nodeID;
      }
      if (block) out += "end\n";
      a = b;
    }
    return out;
  }

 private:
  // The guarded jumps the compiler writes after an element whose options jump ("-> label" on
  // an option) are folded back into those options.
  void FindJumps() {
    const auto& els = ep_.elements;
    const int n = static_cast<int>(els.size());
    absorbed_.assign(n, false);
    jumps_.assign(n, {});
    // Counts arrivals from elsewhere. A jump that is also a target must stay an element of its
    // own, or the label naming it would have nowhere to stand.
    std::vector<int> targetedBy(n, 0);
    for (int i = 0; i < n; ++i) {
      const int t = els[i].target;
      if (t >= 0 && t < n && t != i + 1) ++targetedBy[t];
    }
    for (int p = 0; p < n; ++p) {
      const auto& e = els[p];
      // Option jumps directly follow the choice, so one that continues elsewhere has none to fold.
      if (e.choices.empty() || e.target != p + 1 || absorbed_[p]) continue;
      std::vector<int> guard;
      for (int c : e.conditions) {
        // The love interest conditions are not repeated in the jumps. With conditions
        // {kFlagMaleLoveInterest, 12} and an option flag 30, the expected jump conditions are {12,
        // 30}.
        if (c != kFlagMaleLoveInterest && c != kFlagFemaleLoveInterest) guard.push_back(c);
      }
      std::vector<int> optionTarget(e.choices.size(), kNoJump);
      size_t nextOption = 0;
      int d = p + 1;
      for (; d < n; ++d) {
        const auto& g = els[d];
        // Each test here guards something that an option's arrow cannot express: another way in, a
        // gap in the node numbers, or conditions other than the guard followed by one flag.
        if (g.type != ToInt(ElementType::gotodir) || targetedBy[d] > 0 ||
            !NextNode(els[d - 1].nodeID, g.nodeID) || g.conditions.size() != guard.size() + 1 ||
            !std::equal(guard.begin(), guard.end(), g.conditions.begin())) {
          break;
        }
        // Rebuilds the jump from the fields just examined. If the real one differs in any other
        // field, folding it would lose that value, so the run ends there.
        JSON_Episode_Element plain;
        plain.type = g.type;
        plain.nodeID = g.nodeID;
        plain.conditions = g.conditions;
        plain.target = g.target;
        if (!(plain == g)) break;
        // The compiler writes the jumps in option order, one per option.
        size_t k = nextOption;
        // The search goes on from the option after the last match. With sets {30, 31, 32}, jumps
        // on 30 and 32 fold and leave the middle option at kNoJump; a jump on 31 coming after the
        // one on 32 ends the run.
        while (k < e.choices.size() &&
               !(k < e.sets.size() && e.sets[k] != 0 && e.sets[k] == g.conditions.back())) {
          ++k;
        }
        if (k == e.choices.size()) break;
        optionTarget[k] = g.target;
        nextOption = k + 1;
      }
      // Nothing was folded, so jumps_[p] stays empty, which Element reads as "no arrows to add".
      if (d == p + 1) continue;
      for (int r = p + 1; r < d; ++r) absorbed_[r] = true;
      jumps_[p] = std::move(optionTarget);
      for (int t : jumps_[p]) {
        if (t != kNoJump && t >= 0 && t < n) labelled_.insert(t);
      }
    }
  }

  // The smallest int, so that negative targets such as -1 can still be told from "no jump". It is
  // written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  static constexpr int kNoJump = -2147483647 - 1;

  std::string Label(int index) const {
    const int n = static_cast<int>(ep_.elements.size());
    // Reached for targets outside the episode, which labelled_ does not hold.
    if (index < 0 || index >= n) return std::to_string(index);
    auto it = names_.find(index);
    return it == names_.end() ? "e" + std::to_string(index) : it->second;
  }

  // A label name from words of a text: "Hug her!" gives "hug_her". "" when the text has no
  // word to take.
  static std::string Slug(std::string_view text) {
    // Only ASCII letters and digits are kept, and whatever else comes between them separates
    // words: "Don't go" gives "don_t_go".
    constexpr int kWords = 4;
    constexpr size_t kLongest = 32;
    std::string out;
    int words = 0;
    bool inWord = false;
    for (char c : text) {
      const bool letter =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!letter) {
        if (inWord) ++words;
        inWord = false;
        if (c == '#') break;  // placeholders make poor names
        continue;
      }
      // Tested before each character is added, so a fifth word is not begun and a long word can be
      // cut in the middle.
      if (words >= kWords || out.size() >= kLongest) break;
      if (!inWord && !out.empty()) out += '_';
      inWord = true;
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // A name may not start with a digit: "3 days later" gives "", and the caller tries its next
    // source.
    if (out.empty() || (out[0] >= '0' && out[0] <= '9')) return {};
    return out;
  }

  // Labels are named after the option that jumps there, else after the words of the element,
  // else after the words read next or the element's kind, else by their index; each name once.
  void NameLabels() {
    const auto& els = ep_.elements;
    const int n = static_cast<int>(els.size());
    std::set<std::string> taken;
    // Does nothing for an element that already has a name, so the order of the passes below is the
    // order of preference.
    const auto give = [&](int index, const std::string& slug) {
      if (slug.empty() || names_.count(index)) return;
      // "e" and a number would read as the fallback name of another element.
      const bool fallbackLike =
          slug.size() > 1 && slug[0] == 'e' && std::isdigit(static_cast<unsigned char>(slug[1]));
      const std::string base = fallbackLike ? "at_" + slug : slug;
      std::string name = base;
      // The second "yes" becomes "yes_2" and the third "yes_3".
      for (int k = 2; taken.count(name); ++k) name = base + "_" + std::to_string(k);
      taken.insert(name);
      names_[index] = name;
    };
    for (int p = 0; p < n; ++p) {
      for (size_t k = 0; k < jumps_[p].size() && k < els[p].choices.size(); ++k) {
        const int t = jumps_[p][k];
        if (t != kNoJump && t >= 0 && t < n) give(t, Slug(els[p].choices[k]));
      }
    }
    // The set runs in index order, so of two elements with the same words the earlier one gets the
    // name without a number.
    for (int t : labelled_) {
      if (els[t].content) give(t, Slug(*els[t].content));
    }
    // A target without words of its own (a background, a change) takes the words read right
    // after it, up to the next label; else its kind ("background_60006").
    constexpr int kLookAhead = 4;
    for (int t : labelled_) {
      if (names_.count(t)) continue;
      for (int d = t + 1; d < n && d <= t + kLookAhead && !labelled_.count(d); ++d) {
        if (els[d - 1].target != d) break;  // reading goes elsewhere
        // Elements without words and folded jumps are passed over but still use up the look-ahead.
        if (absorbed_[d] || !els[d].content) continue;
        give(t, Slug(*els[d].content));
        // Words that give no slug, such as "...", leave the element unnamed and the search goes
        // on.
        if (names_.count(t)) break;
      }
      if (names_.count(t)) continue;
      std::string kind = Slug(KindOf(els[t].type).name);
      if (!kind.empty() && !els[t].assets.empty() && els[t].assets[0] > 0)
        kind += "_" + std::to_string(els[t].assets[0]);
      give(t, kind);
    }
  }

  // A character without a handle in the book is written by number.
  std::string Handle(int c) const {
    std::string h = book_.HandleOf(c);
    return h.empty() ? std::to_string(c) : h;
  }

  // Covers ids outside the book's list, including negative ones, which must not be used as an
  // index.
  std::string EmojiWord(int id) const {
    if (id >= 0 && id < static_cast<int>(book_.emojis.size())) return book_.emojis[id];
    return std::to_string(id);
  }

  // A missing text leaves out the colon as well, while an empty text keeps it, so the two remain
  // different in the script.
  std::string TextAfterColon(const std::optional<std::string>& s) const {
    return s ? ": " + EscapeText(*s) : std::string();
  }

  // withImages: each option carries its image attribute (the kind's own statement); "element N"
  // writes the images as @assets instead, which fits any number of them.
  std::vector<std::string> Options(const JSON_Episode_Element& e, bool withImages) const {
    const std::string_view imageWord = withImages ? KindOf(e.type).optionImage : "";
    std::vector<std::string> lines;
    for (size_t k = 0; k < e.choices.size(); ++k) {
      std::string text = EscapeText(e.choices[k], "[]");
      // Arrows and a closing bracket at the end would read as a jump or as attributes.
      for (const char* arrow : {"->", "=>"}) {
        // "a->b" becomes "a-\>b". The search resumes three characters on, behind the arrow and the
        // added backslash.
        for (size_t p = text.find(arrow); p != std::string::npos; p = text.find(arrow, p + 3)) {
          text.insert(p + 1, "\\");
        }
      }
      // "Run (fast)" becomes "Run (fast\)". A bracket that already has a backslash before it is
      // left as it is.
      if (!text.empty() && (text.back() == ')' || text.back() == '}') &&
          (text.size() < 2 || text[text.size() - 2] != '\\')) {
        text.insert(text.size() - 1, "\\");
      }
      std::vector<std::string> attrs;
      // A negative price is no price a writer can give; it stays in the @prices field.
      if (k < e.prices.size() && e.prices[k] > 0) attrs.push_back("price " + Num(e.prices[k]));
      if (k < e.sets.size() && e.sets[k] != 0) attrs.push_back("set " + book_.FlagWord(e.sets[k]));
      if (k < e.emojis.size() && e.emojis[k] != -1)
        attrs.push_back("emoji " + EmojiWord(e.emojis[k]));
      // The three lists run in parallel, one entry per meter move, so the shortest one limits what
      // can be read. What is left over shows up in Overrides as a difference in the lists.
      const size_t nv = std::min({e.varsID.size(), e.varsChoice.size(), e.varsValue.size()});
      for (size_t j = 0; j < nv; ++j) {
        if (e.varsChoice[j] != static_cast<int>(k)) continue;
        std::string meter(MeterName(e.varsID[j]));
        // A meter without a name cannot be written as an attribute; Overrides then writes the
        // meter lists out as fields.
        if (meter.empty()) continue;
        const int v = e.varsValue[j];
        attrs.push_back(meter + " " + (v >= 0 ? "+" : "") + Num(v));
      }
      if (!imageWord.empty() && k < e.assets.size())
        attrs.push_back(std::string(imageWord) + " " + Num(e.assets[k]));
      // Zero counts as "not set", so the attribute can appear from the second option on.
      if (e.greenchoice != 0 && static_cast<int>(k) == e.greenchoice) attrs.push_back("green");
      std::string line = "* " + text;
      if (!attrs.empty()) {
        line += " [";
        for (size_t a = 0; a < attrs.size(); ++a) line += (a ? ", " : "") + attrs[a];
        line += "]";
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Candidate texts for an element, best first; each is a header line plus option lines.
  std::vector<std::vector<std::string>> Candidates(const JSON_Episode_Element& e) const {
    std::vector<std::vector<std::string>> out;
    // Adds the option lines to a header. Candidates come in order of preference, and the form by
    // number must stay last: Element takes the last one when nothing compiles.
    const auto with = [&](std::string head, bool withImages = true) {
      std::vector<std::string> lines{std::move(head)};
      for (auto& o : Options(e, withImages)) lines.push_back(std::move(o));
      out.push_back(std::move(lines));
    };
    const std::string content = TextAfterColon(e.content);
    switch (e.type) {
      case ToInt(ElementType::bckg): {
        std::string head = "background";
        if (!e.assets.empty()) head += " " + Num(e.assets[0]);
        if (!e.valueint.empty()) head += " at " + Num(e.valueint[0]);
        with(head + content);
        break;
      }
      case ToInt(ElementType::conversation): {
        const bool speaker = !book_.HandleOf(e.character).empty();
        std::vector<std::string> tags;
        // The subtype left untagged is 2 for a line with a speaker and 0 for one without. Others
        // are tagged if they have a name; those without one are left to Overrides.
        const int defaultSub = speaker ? 2 : 0;
        if (e.subtype != defaultSub && !ConversationSubtypeName(e.subtype).empty()) {
          tags.push_back(std::string(ConversationSubtypeName(e.subtype)));
        }
        if (e.emotion != 0 && !EmotionName(e.emotion).empty()) {
          tags.push_back(std::string(EmotionName(e.emotion)));
        }
        if (e.isshadow == 1) tags.push_back("unknown");
        if (e.isshake == 1) tags.push_back("shake");
        if (e.enablegreen == 1) tags.push_back("green");
        if (e.timer > 0) tags.push_back("timer " + Num(e.timer));
        std::string tagText;
        for (size_t t = 0; t < tags.size(); ++t) tagText += (t ? ", " : "") + tags[t];
        const std::string text = e.content ? EscapeText(*e.content) : std::string();
        // Without content the line ends at the colon, which keeps a missing text apart from an
        // empty one.
        const std::string sep = e.content ? ": " : ":";
        if (speaker) {
          with(book_.HandleOf(e.character) + (tagText.empty() ? "" : " (" + tagText + ")") + sep +
               text);
        } else if (!tagText.empty()) {
          with("(" + tagText + ")" + sep + text);
        } else if (!e.content) {
          with("(narration):");
        } else {
          // The bare text comes first; the "> " form serves for texts that would be read as a
          // statement when they stand alone.
          with(text);
          with("> " + text);
        }
        break;
      }
      case ToInt(ElementType::show):
        with("show " + (e.assets.empty() ? std::string("0") : Num(e.assets[0])) + content);
        break;
      case ToInt(ElementType::visualchoice):
        with("visual choice" + content);
        break;
      case ToInt(ElementType::closet): {
        std::string layer(LayerName(e.subtype));
        with("wardrobe " + Handle(e.character) + " " + (layer.empty() ? Num(e.subtype) : layer) +
             content);
        break;
      }
      case ToInt(ElementType::popup):
        with("notify" + (e.valueint.empty() ? std::string() : " " + Num(e.valueint[0]) + " coins") +
             content);
        break;
      case ToInt(ElementType::phone): {
        std::string sub(CallSubtypeName(e.subtype));
        with("phone " + (sub.empty() ? Num(e.subtype) : sub) +
             (e.character == -1 ? std::string() : " " + Handle(e.character)) + content);
        break;
      }
      case ToInt(ElementType::cont):
        with("continue");
        break;
      case ToInt(ElementType::next):
        with("next episode");
        break;
      case ToInt(ElementType::change): {
        // Subtypes 0 to 4 change a text field and take the new text from the content; the others
        // name a layer and take a value from assets.
        if (e.subtype >= 0 && e.subtype <= 4) {
          with("change " + Handle(e.character) + " " + std::string(TextFieldName(e.subtype)) +
               content);
        } else {
          std::string layer(LayerName(e.subtype));
          const std::string value = e.assets.empty()                     ? std::string("0")
                                    : e.assets[0] == kDefaultOutfitValue ? std::string("default")
                                                                         : Num(e.assets[0]);
          with("change " + Handle(e.character) + " " + layer + " " + value + content);
        }
        break;
      }
      case ToInt(ElementType::hopa):
        with("hidden objects");
        break;
      case ToInt(ElementType::rewards):
        with("rewards");
        break;
      case ToInt(ElementType::createli):
        with(e.subtype == 0 ? "love gender" : "love pick");
        break;
      case ToInt(ElementType::meetli):
        // The statement needs at least one character, so with an empty list only the form by
        // number is offered.
        if (!e.valueint.empty()) {
          with("meet " + Join(e.valueint, [&](int c) { return Handle(c); }));
        }
        break;
      case ToInt(ElementType::createplayer):
        with("create player");
        break;
      case ElementNumber::dreamflashback: {
        const std::string_view words = DreamFlashbackName(e.subtype);
        // A subtype without words borrows those of subtype 0, and Overrides adds the "@subtype"
        // line that corrects it.
        with(std::string(words.empty() ? DreamFlashbackName(0) : words));
        break;
      }
      case ElementNumber::collect:
        // Both numbers are part of the statement; with fewer, only the form by number remains.
        if (e.valueint.size() >= 2) {
          with("collect " + Num(e.valueint[0]) + " piece " + Num(e.valueint[1]) + content);
        }
        break;
      case ElementNumber::journal:
        with("journal" + content);
        break;
      case ElementNumber::input:
        with("input" + content);
        break;
      case ElementNumber::computer: {
        std::string sub(CallSubtypeName(e.subtype));
        with("computer " + Handle(e.character) + (e.subtype == 0 ? std::string() : " " + sub) +
             content);
        break;
      }
      default:
        break;
    }
    // Always possible: the element by number, every field written out.
    with("element " + Num(e.type), false);
    return out;
  }

  // Compiles a candidate alone; false when it does not compile or cannot carry e's options.
  bool Try(const std::vector<std::string>& lines, const JSON_Episode_Element& e,
           JSON_Episode_Element& got) const {
    // Labels and arrows are not part of the lines yet: a label from the whole script could not be
    // resolved here, and an option jump would add a second element.
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    CompiledEpisode out;
    Diagnostics diags;
    if (!CompileEpisode(text, "<element>", book_, out, diags)) return false;
    // Text that reads like a statement compiles, with a warning; another form says it plainly.
    for (const Diagnostic& d : diags.Items()) {
      if (d.code == code::kCapitalisedKeyword) return false;
    }
    // A wording that yields several elements, or none, cannot stand for this one.
    if (out.episode.elements.size() != 1) return false;
    got = out.episode.elements[0];
    // Overrides has no line for the type or the option texts, so these must come out right from
    // the wording itself.
    return got.type == e.type && got.choices == e.choices;
  }

  std::vector<std::string> Overrides(const JSON_Episode_Element& e,
                                     const JSON_Episode_Element& got) const {
    // Here e is what the script must give and got is what the wording gave; a line is written just
    // for fields that differ. Conditions, node and target are not compared, since Element writes
    // them itself.
    std::vector<std::string> out;
    const auto intField = [&](const char* name, int a, int b) {
      if (a != b) out.push_back(std::string("@") + name + " " + Num(a));
    };
    const auto textField = [&](const char* name, const std::optional<std::string>& a,
                               const std::optional<std::string>& b) {
      // A missing text is written as the bare field name.
      if (a != b)
        out.push_back(std::string("@") + name + (a ? " " + EscapeText(*a) : std::string()));
    };
    const auto listField = [&](const char* name, const std::vector<int>& a,
                               const std::vector<int>& b,
                               const std::function<std::string(int)>& word) {
      // An empty list is written as the bare field name, which is needed when the wording fills a
      // list that the element leaves empty.
      if (a != b) out.push_back(std::string("@") + name + (a.empty() ? "" : " " + Join(a, word)));
    };
    intField("subtype", e.subtype, got.subtype);
    if (e.character != got.character) out.push_back("@character " + Handle(e.character));
    intField("emotion", e.emotion, got.emotion);
    intField("isshadow", e.isshadow, got.isshadow);
    intField("isshake", e.isshake, got.isshake);
    intField("istimecave", e.istimecave, got.istimecave);
    intField("enablegreen", e.enablegreen, got.enablegreen);
    intField("greenchoice", e.greenchoice, got.greenchoice);
    intField("timer", e.timer, got.timer);
    textField("content", e.content, got.content);
    textField("sale", e.salecopy, got.salecopy);
    listField("valueint", e.valueint, got.valueint, Num);
    listField("assets", e.assets, got.assets, Num);
    listField("sets", e.sets, got.sets, [&](int f) { return book_.FlagWord(f); });
    listField("emojis", e.emojis, got.emojis, Num);
    listField("varsID", e.varsID, got.varsID, Num);
    listField("varsChoice", e.varsChoice, got.varsChoice, Num);
    listField("varsValue", e.varsValue, got.varsValue, Num);
    listField("prices", e.prices, got.prices, Num);
    return out;
  }

  std::string Element(int i, const std::string& indent, bool ownConditions, int prevNode) const {
    const JSON_Episode_Element& e = ep_.elements[i];
    std::string out;
    if (labelled_.count(i)) out += "\n" + indent + "== " + Label(i) + " ==\n";
    std::vector<std::string> lines;
    std::vector<std::string> extra;
    const bool isGoto = e.type == ToInt(ElementType::gotodir);
    JSON_Episode_Element got;
    if (isGoto) {
      // The result is not checked: got holds either what compiled or a default element, and
      // Overrides compares with it in both cases.
      Try({"element 7"}, e, got);
      lines = {"-> " + Label(e.target)};
      extra = Overrides(e, got);
      if (!e.choices.empty()) lines[0] = "";  // cannot carry options; fall back below
    }
    if (!isGoto || lines[0].empty()) {
      lines.clear();
      size_t best = 0;
      std::vector<std::vector<std::string>> cands = Candidates(e);
      for (const auto& c : cands) {
        JSON_Episode_Element g;
        if (!Try(c, e, g)) continue;
        auto o = Overrides(e, g);
        // Fewer override lines win, and on a tie the earlier candidate stays. With counts 2, 1 and
        // 1 the second is chosen; a count of 0 cannot be beaten and ends the search.
        if (lines.empty() || o.size() < best) {
          lines = c;
          extra = std::move(o);
          best = extra.size();
          if (best == 0) break;
        }
      }
      if (lines.empty() && !cands.empty()) {
        // Nothing compiles (text the language cannot hold, such as a NUL): write the element
        // by number anyway, so the script shows the element and compile says what is wrong.
        lines = cands.back();
        // With no compiled element to compare with, the fields are set against a default one, so
        // those that differ from the defaults are written out.
        JSON_Episode_Element blank;
        blank.type = e.type;
        extra = Overrides(e, blank);
      }
      // The form by number has no arrow, and the "@target" line at the end leaves jumps out, so
      // the target has to be added here.
      if (isGoto) extra.push_back("@target " + Label(e.target));
    }
    if (!jumps_[i].empty()) {
      // lines[0] is the header, so option k stands in lines[k + 1]. The arrows are added now,
      // after Try has compiled the lines without them.
      for (size_t k = 0; k < jumps_[i].size() && k + 1 < lines.size(); ++k) {
        if (jumps_[i][k] != kNoJump) lines[k + 1] += " -> " + Label(jumps_[i][k]);
      }
    }
    for (size_t k = 0; k < lines.size(); ++k) out += indent + (k ? "  " : "") + lines[k] + "\n";
    for (const auto& x : extra) out += indent + "  " + x + "\n";
    // Inside a block the "if" line already gives the conditions.
    if (ownConditions && !e.conditions.empty()) {
      out +=
          indent + "  @if " + Join(e.conditions, [&](int f) { return book_.FlagWord(f); }) + "\n";
    }
    // The number is written where the count breaks: after node 7, an element with node 8 gets no
    // line and one with node 12 does.
    if (!NextNode(prevNode, e.nodeID)) out += indent + "  @node " + Num(e.nodeID) + "\n";
    if (!isGoto && e.target != i + 1) out += indent + "  @target " + Label(e.target) + "\n";
    return out;
  }

  const JSON_Episode& ep_;
  const Book& book_;
  // Ordered, because NameLabels hands out names in index order.
  std::set<int> labelled_;
  std::map<int, std::string> names_;  // label names of labelled elements
  // Jumps folded into an option; they are not printed, but their node numbers still count.
  std::vector<bool> absorbed_;
  std::vector<std::vector<int>> jumps_;  // per element, per option: its jump or kNoJump
};

}  // namespace

// The object lives for this one call, so the references it keeps cannot outlast the arguments. An
// episode number of 0 or less leaves out the "episode" line.
std::string DecompileEpisode(const JSON_Episode& episode, const Book& book, int episodeNumber) {
  return Decompiler(episode, book).Run(episodeNumber);
}

}  // namespace ink::script
