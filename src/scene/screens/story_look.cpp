/*
 * Gives the reading screens their common nodes and connects their behaviours with an
 * EpisodeReader. BehaviourNode keeps one named node per story screen under "StoryScreens" on the
 * managers node, and the builders put their behaviours there. WireReadingScreens looks them up
 * again by the same names, so a name changed on one side only leaves the reader with a null
 * pointer. The input, journal and gender screens are searched for on their phone roots instead.
 */
#include "scene/screens/story_look.h"

#include "scene/style_kit.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_background.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_info_screen.h"
#include "story_screens/ui_story_minor_screens.h"

namespace ink::storylook {

// Finds or creates both the shared holder and the named node, so a second call with the same name
// returns the same node. The managers node must already exist.
Node& BehaviourNode(const ScreenContext& ctx, std::string_view name) {
  Node* holder = ctx.refs.managers->Find("StoryScreens");
  if (!holder) holder = &ctx.refs.managers->AddChild("StoryScreens");
  if (Node* n = holder->Find(name)) return *n;
  return holder->AddChild(std::string(name));
}

Node& ReadingLayer(Node& screenRoot) {
  Node& n = style::Fill(screenRoot, "Reading");
  n.AddDrawLayer().order = kReadingLayer;
  return n;
}

Node& TapCatcher(Node& parent, std::string name) {
  Node& n = style::Fill(parent, std::move(name));
  n.AddButton();
  return n;
}

// The corner radius is half of sizeDelta.y, so the node needs a fixed height before the call: 84
// high gives a radius of 42 and round ends.
Node& Pill(Node& node, Color fill, std::string_view text, float size, Color textColor) {
  style::Panel(node, fill, node.rect().sizeDelta.y * 0.5f);
  Node& l = style::Fill(node, "Label");
  style::Label(l, text, size, textColor, TextAlign::Center);
  l.text()->bold = true;
  return node;
}

Node& Rule(Node& parent, std::string name, Vec2 anchor, Vec2 offset, float width, Color c) {
  Node& n = style::Place(parent, std::move(name), anchor, offset, {width, 3});
  style::Panel(n, c);
  return n;
}

}  // namespace ink::storylook

namespace ink {

namespace {
// Null is passed along at each step: no managers node, holder, named node or behaviour of type T
// all end in a null result.
template <typename T>
T* Held(const MainSceneRefs& refs, std::string_view name) {
  Node* holder = refs.managers ? refs.managers->Find("StoryScreens") : nullptr;
  Node* n = holder ? holder->Find(name) : nullptr;
  return n ? n->GetBehaviour<T>() : nullptr;
}
// Gives null for a screen without an entry, but an entry that is there must hold a valid root. The
// search covers the nodes below the root too.
template <typename T>
T* OnRoot(const MainSceneRefs& refs, Screens id) {
  auto it = refs.phoneRoots.find(id);
  return it != refs.phoneRoots.end() ? it->second->GetBehaviourInChildren<T>() : nullptr;
}
}  // namespace

// Sets the reader's pointers first and then the pointers back to it. A screen that isn't found
// overwrites the reader's pointer with null, so call this once the screens are built. The
// behaviours store the reader's plain address, so it has to outlive their use of it.
void WireReadingScreens(EpisodeReader& reader, const MainSceneRefs& refs) {
  reader.uistoryconversation = Held<UIStoryConversation>(refs, "UIStoryConversation");
  reader.uistorynarration = Held<UIStoryNarration>(refs, "UIStoryNarration");
  reader.uistorycharacter = Held<UIStoryCharacter>(refs, "UIStoryCharacter");
  reader.uistorybackground = Held<UIStoryBackground>(refs, "UIStoryBackground");
  reader.uistoryshow = Held<UIStoryShow>(refs, "UIStoryShow");
  reader.uistoryvc = Held<UIStoryVC>(refs, "UIStoryVC");
  reader.uistorysalecopy = Held<UIStorySaleCopy>(refs, "UIStorySaleCopy");
  reader.uistoryinfoscreen = Held<UIStoryInfoScreen>(refs, "UIStoryInfoScreen");
  reader.uistoryinput = OnRoot<UIStoryInput>(refs, Screens::Input);
  reader.uistoryjournal = OnRoot<UIStoryJournal>(refs, Screens::Journal);
  reader.uistorylovecreator = OnRoot<UIStoryLoveCreator>(refs, Screens::Gender);
  if (reader.uistoryconversation) reader.uistoryconversation->episodeReader = &reader;
  if (reader.uistorynarration) reader.uistorynarration->episodeReader = &reader;
  if (reader.uistorycharacter) reader.uistorycharacter->episodeReader = &reader;
  if (reader.uistorybackground) reader.uistorybackground->episodeReader = &reader;
  if (reader.uistoryshow) reader.uistoryshow->episodeReader = &reader;
  if (reader.uistoryvc) reader.uistoryvc->episodeReader = &reader;
  if (reader.uistorysalecopy) reader.uistorysalecopy->episodeReader = &reader;
  if (reader.uistoryinfoscreen) reader.uistoryinfoscreen->episodeReader = &reader;
  if (reader.uistoryinput) reader.uistoryinput->episodeReader = &reader;
  if (reader.uistorylovecreator) reader.uistorylovecreator->episodeReader = &reader;
}

}  // namespace ink
