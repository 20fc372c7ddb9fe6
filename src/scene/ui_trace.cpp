/*
 * Turns the state of the scene after a frame into one JSON line and writes it to the trace when it
 * differs from the last line written. AfterFrame lists the screens that are up, then CollectTexts
 * and CollectButtons walk the nodes and append to the same string, so the order of the calls is
 * the order of the JSON. The button walk also reports whether a home button can be reached, which
 * the second of the two home marks needs. Flags kept between frames hold each mark to a single
 * writing.
 */
#include "scene/ui_trace.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "content/menu_downloader.h"
#include "core/screen_table.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "engine/widgets.h"
#include "engine/window.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// The label a player reads on the button: its first shown text.
const Text* FirstText(const Node& node) {
  // The node's own text wins; below it the search is depth first and skips inactive children. The
  // node itself is not tested for being active, as CollectButtons has done that already. Null ends
  // up as an empty label.
  if (node.text() && !node.text()->text.empty()) return node.text();
  for (const auto& child : node.children()) {
    if (!child->activeInHierarchy()) continue;
    if (const Text* t = FirstText(*child)) return t;
  }
  return nullptr;
}

bool Within(const Node* node, const Node* ancestor) {
  for (const Node* p = node; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// One group switched off at the node or anywhere above it is enough: a nested group cannot switch
// the input back on.
bool GroupsInteractable(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (const AlphaGroup* g = p->alphaGroup(); g && !g->interactable) return false;
  return true;
}

}  // namespace

UiTrace::UiTrace(Scene& scene, UIManager& ui) : scene_(scene), ui_(ui) {}

void UiTrace::AfterFrame(const Window* window) {
  if (!TraceOn()) return;
  // Comes before the redraw test, so the first traced call makes the mark whether or not anything
  // changed.
  if (!sawFrame_) {
    sawFrame_ = true;
    TraceMark("first scene frame");
  }
  // Nothing seen changes in a frame that needs no redraw. Headless, nobody else asks.
  const bool changed = window ? scene_.redrawPending() : scene_.ConsumeRedraw();
  if (!changed) return;
  // Looked up until the handler exists, then kept and not refreshed, so the home node must outlive
  // the calls to AfterFrame.
  if (!home_)
    if (ScreenHandler* h = ui_.HandlerFor(Screens::Home)) home_ = &h->node();

  // Screens up, back to front (the table order within a layer is the drawing order).
  struct Up {
    ScreenLayer layer;
    std::string_view name;
    const Node* root;
  };
  std::vector<Up> up;
  for (const ScreenRow& row : kScreenTable) {
    ScreenHandler* h = ui_.HandlerFor(row.id);
    if (h && h->node().activeInHierarchy()) up.push_back({row.layer, row.name, &h->node()});
  }
  // Only the layers are compared, so the sort has to be stable to keep the table order inside a
  // layer.
  std::stable_sort(up.begin(), up.end(), [](const Up& a, const Up& b) {
    return static_cast<int>(a.layer) < static_cast<int>(b.layer);
  });

  line_ = R"({"ui":{"screens":[)";
  for (size_t i = 0; i < up.size(); ++i) {
    if (i) line_ += ',';
    AppendJsonString(line_, up[i].name);
  }
  line_ += R"(],"texts":{)";
  for (size_t i = 0; i < up.size(); ++i) {
    if (i) line_ += ',';
    AppendJsonString(line_, up[i].name);
    line_ += ":[";
    int count = 0;
    CollectTexts(*up[i].root, line_, count);
    line_ += ']';
  }
  line_ += R"(},"buttons":[)";
  bool first = true;
  bool homeReachable = false;
  CollectButtons(scene_.root(), window, line_, first, homeReachable);
  int w = static_cast<int>(scene_.canvasSize().x);
  int h = static_cast<int>(scene_.canvasSize().y);
  if (window) window->Size(w, h);
  // The doubled braces of the format print as two closing ones, for the "ui" object and the one
  // around it.
  line_ += fmt::format(R"(],"space":"{}","width":{},"height":{}}}}})", window ? "window" : "canvas",
                       w, h);
  if (line_ != last_) {
    TraceObject(line_);
    last_ = line_;
  }

  // The home counts once the catalogue is in it and no loading screen covers it.
  const bool compiled = MenuDownloader::Instance && MenuDownloader::Instance->menuinfo;
  const bool covered = std::any_of(up.begin(), up.end(),
                                   [](const Up& u) { return u.layer == ScreenLayer::Loading; });
  const bool homeUp = home_ && home_->activeInHierarchy() && compiled && !covered;
  if (!homeShown_ && homeUp) {
    homeShown_ = true;
    if (window) {
      TraceMarkAtNextPresent("home shown");
    } else {
      TraceMark("home shown");
    }
  }
  if (!homeMarked_ && homeUp && homeReachable) {
    homeMarked_ = true;
    if (window) {
      TraceMarkAtNextPresent("home interactive");
    } else {
      TraceMark("home interactive");
    }
  }
}

void UiTrace::CollectTexts(const Node& node, std::string& out, int& count) {
  if (!node.activeInHierarchy() || count >= kTextsPerScreen) return;
  if (const Text* t = node.text(); t && !t->text.empty()) {
    std::string_view text = t->text;
    if (text.size() > kTextLength) {
      // The limit is in bytes, so the cut steps back over UTF-8 continuation bytes. If a two-byte
      // character starts at byte 79, byte 80 is its second half and the cut moves to 79, which
      // drops the character whole.
      size_t cut = kTextLength;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      text = text.substr(0, cut);
    }
    // The count runs through the whole recursion of one screen: at 0 it keeps the comma away from
    // the first text, and at the limit it ends the walk.
    if (count++) out += ',';
    AppendJsonString(out, text);
  }
  for (const auto& child : node.children()) CollectTexts(*child, out, count);
}

void UiTrace::CollectButtons(Node& node, const Window* window, std::string& out, bool& first,
                             bool& homeReachable) {
  if (!node.activeInHierarchy()) return;
  if (const Button* b = node.button(); b && b->interactable && GroupsInteractable(node)) {
    const Rect r = node.WorldBounds();
    // A click at the centre presses the button only when the button itself is hit there.
    if (r.w > 0 && r.h > 0 && scene_.HitTest(r.Center()) == &node) {
      Vec2 a{r.x, r.y};
      Vec2 c{r.x + r.w, r.y + r.h};
      // Both corners are converted, not the size, so the width and height below come out in window
      // pixels too.
      if (window) {
        a = window->CanvasToWindow(a, scene_.canvasSize());
        c = window->CanvasToWindow(c, scene_.canvasSize());
      }
      if (!first) out += ',';
      first = false;
      out += R"({"path":)";
      AppendJsonString(out, node.Path());
      out += R"(,"label":)";
      const Text* label = FirstText(node);
      AppendJsonString(out, label ? std::string_view(label->text) : std::string_view());
      out += fmt::format(R"(,"x":{},"y":{},"w":{},"h":{}}})", std::lround(a.x), std::lround(a.y),
                         std::lround(c.x - a.x), std::lround(c.y - a.y));
      if (home_ && Within(&node, home_)) homeReachable = true;
    }
  }
  for (const auto& child : node.children())
    CollectButtons(*child, window, out, first, homeReachable);
}

}  // namespace ink
