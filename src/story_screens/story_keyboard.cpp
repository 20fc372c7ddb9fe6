/*
 * Maps desktop keys to the actions of whichever reading screen is showing. The scene's unhandled
 * key and text callbacks lead to Continue, Pick or Escape, which ask the UI manager what is up and
 * then call the matching screen through the EpisodeReader. Each of the three walks an ordered
 * chain of screens and acts on the first match, so the order of the tests decides who gets the
 * key.
 */
#include "story_screens/story_keyboard.h"

#include "core/screen_table.h"
#include "engine/node.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_info_screen.h"
#include "story_screens/ui_story_minor_screens.h"
#include "ui/custom_animation.h"
#include "ui/not_enough_diamonds.h"
#include "ui/screen_handler.h"
#include "ui/ticket_wall.h"
#include "ui/ui_manager.h"

namespace ink {

void StoryKeyboard::Awake() {
  Scene& s = scene();
  s.onUnhandledKey = [this](Key k) { OnKey(k); };
  s.onUnhandledText = [this](std::string_view t) { OnText(t); };
}

// The callbacks capture this, so they must be cleared before the object goes. The scene may
// already be gone by then, hence the test.
void StoryKeyboard::OnDestroy() {
  if (node().scene()) {
    scene().onUnhandledKey = nullptr;
    scene().onUnhandledText = nullptr;
  }
}

void StoryKeyboard::OnKey(Key key) {
  if (key == Key::Enter) Continue();
  if (key == Key::Escape) Escape();
}

// Space and digits are taken from text, while Enter and Escape come through OnKey. One call may
// carry several characters and each acts in turn; '1' to '3' become indexes 0 to 2.
void StoryKeyboard::OnText(std::string_view text) {
  for (char c : text) {
    if (c == ' ') Continue();
    if (c >= '1' && c <= '3') Pick(c - '1');
  }
}

// A screen counts as up only if it has a handler whose node is active together with its parents.
bool StoryKeyboard::Up(int screen) const {
  if (!uiManager) return false;
  const ScreenHandler* h = uiManager->HandlerFor(static_cast<Screens>(screen));
  return h && h->node().activeInHierarchy();
}

bool StoryKeyboard::OtherPopupUp() const {
  // Without a UI manager nothing can be checked, so the answer is the one that blocks input.
  if (!uiManager) return true;
  for (Screens id : uiManager->currentlyVisibleScreens) {
    const ScreenRow* row = FindScreenRow(id);
    // An id can be listed as visible while its node is inactive; such an entry must not block the
    // keys.
    if (!row || !Up(static_cast<int>(id))) continue;
    // These three do not count as other popups because the key handlers here deal with them
    // themselves.
    const bool ours = id == Screens::Info || id == Screens::AFK || id == Screens::SaleCopy;
    if (!ours && (row->layer == ScreenLayer::Popup || row->layer == ScreenLayer::Loading))
      return true;
  }
  return false;
}

void StoryKeyboard::Continue() {
  if (OtherPopupUp()) return;
  EpisodeReader* reader = EpisodeReader::Instance;
  if (Up(static_cast<int>(Screens::AFK))) {
    if (auto* afk = uiManager->HandlerFor(Screens::AFK)->node().GetBehaviour<AFKHandler>())
      afk->OnIdlePanelClicked();
    // The press that dismisses the idle panel is used up here, so it does not also advance the
    // story.
    return;
  }
  if (Up(static_cast<int>(Screens::SaleCopy))) return;  // two ways out: let the player pick
  if (!reader) return;
  if (Up(static_cast<int>(Screens::Show)) && reader->uistoryshow) {
    reader->uistoryshow->ConfirmChoice();
  } else if ((Up(static_cast<int>(Screens::Journal)) || Up(static_cast<int>(Screens::Narration))) &&
             reader->uistorynarration) {
    reader->uistorynarration->ConfirmChoice();
  } else if (Up(static_cast<int>(Screens::VisualChoice)) && reader->uistoryvc) {
    reader->uistoryvc->ConfirmChoice();
  } else if (Up(static_cast<int>(Screens::Gender)) && reader->uistorylovecreator) {
    // While the apply button is hidden the key does nothing, and the gender screen still keeps it
    // from reaching the conversation below.
    if (reader->uistorylovecreator->applyButton &&
        reader->uistorylovecreator->applyButton->activeInHierarchy())
      reader->uistorylovecreator->ConfirmChoice();
  } else if (Up(static_cast<int>(Screens::Conversation)) && reader->uistoryconversation) {
    UIStoryConversation& conv = *reader->uistoryconversation;
    Node* whole = conv.active().overallButtonReference;
    // Continue works only while the conversation's overall button is active; otherwise options are
    // left to Pick.
    if (whole && whole->activeInHierarchy()) conv.ConfirmChoice(0);
  }
}

// Unlike Continue, a digit does not dismiss the idle panel: it is ignored while that or the sale
// copy is up.
void StoryKeyboard::Pick(int index) {
  if (OtherPopupUp() || Up(static_cast<int>(Screens::AFK)) ||
      Up(static_cast<int>(Screens::SaleCopy)))
    return;
  EpisodeReader* reader = EpisodeReader::Instance;
  if (!reader) return;
  if (Up(static_cast<int>(Screens::VisualChoice)) && reader->uistoryvc) {
    UIStoryVC& vc = *reader->uistoryvc;
    // The option list can be shorter than three, and a slot in it may be unset or hidden; all of
    // these are ignored.
    if (index < static_cast<int>(vc.choices.size()) &&
        vc.choices[static_cast<size_t>(index)].parent &&
        vc.choices[static_cast<size_t>(index)].parent->node().activeInHierarchy())
      vc.SelectChoice(index);
  } else if (Up(static_cast<int>(Screens::Gender)) && reader->uistorylovecreator) {
    // Index 0 passes true and index 1 passes false; key 3 has no meaning on this screen.
    if (index <= 1) reader->uistorylovecreator->SetChosenGender(index == 0);
  } else if (Up(static_cast<int>(Screens::Conversation)) && reader->uistoryconversation) {
    // Only what a tap could press: a visible, pressable option.
    if (reader->uistoryconversation->ChoicePressable(index))
      reader->uistoryconversation->ConfirmChoice(index);
  }
}

void StoryKeyboard::Escape() {
  EpisodeReader* reader = EpisodeReader::Instance;
  // The ticket wall and the diamonds popup are tested by id ahead of the branches that call
  // OtherPopupUp, so they can be closed whatever else is showing. If the screen is up but its
  // Instance is null, the key is still used up.
  if (Up(static_cast<int>(Screens::TicketWall))) {
    if (TicketWall* wall = TicketWall::Instance) wall->Close();
  } else if (Up(static_cast<int>(Screens::NotEnoughDiamonds))) {
    if (NotEnoughDiamonds* popup = NotEnoughDiamonds::Instance) popup->Close();
  } else if (Up(static_cast<int>(Screens::AFK))) {
    if (auto* afk = uiManager->HandlerFor(Screens::AFK)->node().GetBehaviour<AFKHandler>())
      afk->OnIdlePanelClicked();
  } else if (Up(static_cast<int>(Screens::SaleCopy)) && reader && reader->uistorysalecopy) {
    reader->uistorysalecopy->CloseWindow();
  } else if (reader && reader->uistoryinfoscreen && reader->uistoryinfoscreen->isDisplayed &&
             !OtherPopupUp()) {
    reader->uistoryinfoscreen->ShowElement();
    reader->uistoryinfoscreen->SpriteSwap();
  } else if ((Up(static_cast<int>(Screens::ChapterStats)) ||
              Up(static_cast<int>(Screens::SeriesStats))) &&
             !OtherPopupUp() && uiManager) {
    // The statistics are the episode's last screen: Escape leaves it as its Home button does.
    uiManager->ReturnToMenuFromStory();
  }
}

}  // namespace ink
