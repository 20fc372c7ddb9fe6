// The small story screens and the points panel.

#include <gtest/gtest.h>

#include "engine/fonts.h"
#include "story_screens/reading_rig.h"
#include "story_screens/text_fit.h"
#include "ui/custom_animation.h"
#include "ui/ui_loading_bar.h"

namespace ink::test {
namespace {

// The number of pictures, not of captions, decides which slots are active, and the chosen slot
// belongs to the screen rather than to the element, so it outlives the next SetElement.
TEST(VisualChoice, SlotsFollowThePicturesAndTheSelectionStays) {
  ReadingRig rig;
  rig.Show(Screens::VisualChoice);
  UIStoryVC& vc = *rig.reader->uistoryvc;
  vc.SetElement({"Mountain"}, {rig.reader->GetSprite(70011), rig.reader->GetSprite(70012)});
  EXPECT_TRUE(vc.choices[0].parent->node().activeSelf());
  EXPECT_TRUE(vc.choices[1].parent->node().activeSelf());
  EXPECT_FALSE(vc.choices[2].parent->node().activeSelf());
  EXPECT_EQ(vc.choices[1].title->text, "");  // a missing caption shows as empty

  // Entry i carries flag 100 + i, so the flag that lands in sets tells which slot was confirmed.
  rig.reader->tempSets = {100, 101, 102};
  ASSERT_TRUE(rig.game.Tap("Screens/VisualChoice/Reading/Confirm"));
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});  // slot 0 without a selection

  // Slot2 in the scene path is index 1 in vc.choices; the path counts from one. A progress value
  // of 1 marks the selected slot and 0 the others.
  ASSERT_TRUE(rig.game.Tap("Screens/VisualChoice/Reading/Slot2"));
  EXPECT_FLOAT_EQ(vc.choices[1].parent->animationProgressValue, 1);
  EXPECT_FLOAT_EQ(vc.choices[0].parent->animationProgressValue, 0);
  // Three captions with null sprites still fill the element. Index 1 stays selected from the tap
  // before, so the confirm below hands over 101, where a lost selection would give 100 as it did
  // above.
  vc.SetElement({"A", "B", "C"}, {nullptr, nullptr, nullptr});  // a later element
  rig.reader->sets.clear();
  rig.reader->tempSets = {100, 101, 102};
  vc.ConfirmChoice();
  EXPECT_EQ(rig.reader->sets, std::vector<int>{101});
}

// A caption wraps, then shrinks within its smallest size, and only then is cut at a word.
TEST(CaptionFit, WrapsThenShrinksThenCutsAtAWord) {
  TextSystem measurer;
  // The width is what the text wraps to and the height is the limit the wrapped text must stay
  // under.
  const Vec2 box{282, 120};
  // One character but three bytes in UTF-8, so the checks below strip it by its size in bytes.
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string overlong =
      "The raven: black feathers, and a beak like a blade, and a cloak that trails behind it "
      "through every ballroom of the city until the lamps go out";
  struct Case {
    const char* name;
    std::string content;
    TextFit fit;
  };
  // Each row names the outcome expected when the text starts at size 32 and may go down to 24. The
  // overlong text comes twice, plain and inside a colour tag, because a cut must also leave the
  // markup whole.
  const Case cases[] = {
      {"short", "The moth", TextFit::Fits},
      {"three lines at the full size", "The moth: pale wings, drawn to every flame", TextFit::Fits},
      {"four lines shrink", "The silver fox: clever, and everyone knows it", TextFit::Shrunk},
      {"too long even small", overlong, TextFit::Cut},
      {"tags are not cut", "<color=#3f7a6e>" + overlong + "</color>", TextFit::Cut},
      {"one endless word", std::string(400, 'w'), TextFit::Cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text t;
    t.bold = true;
    t.align = TextAlign::Center;
    EXPECT_EQ(FitTextInBox(t, c.content, box, 32, 24, &measurer), c.fit);
    // This holds for all three outcomes: whatever was shrunk or cut, the result has to fit the
    // box.
    EXPECT_LE(measurer.MeasureHeight(t, box.x), box.y);
    EXPECT_GE(t.fontSize, 24);
    if (c.fit == TextFit::Fits) {
      EXPECT_EQ(t.fontSize, 32);
    } else if (c.fit == TextFit::Shrunk) {
      EXPECT_LT(t.fontSize, 32);
    }
    if (c.fit != TextFit::Cut) {
      EXPECT_EQ(t.text, c.content);
      continue;
    }
    // Cutting is the last resort, so a cut text must already be at the smallest size.
    EXPECT_EQ(t.fontSize, 24);
    ASSERT_GT(t.text.size(), ellipsis.size());
    EXPECT_EQ(t.text.substr(t.text.size() - ellipsis.size()), ellipsis);
    const std::string kept = t.text.substr(0, t.text.size() - ellipsis.size());
    // What remains before the ellipsis must be an exact prefix of the content, with nothing
    // rewritten or inserted.
    EXPECT_EQ(c.content.compare(0, kept.size(), kept), 0) << t.text;
    EXPECT_GT(kept.size(), 20u) << "the cut keeps as much as fits";
    // The last '<' that was kept needs a '>' after it; otherwise the cut fell inside a tag and the
    // reader would see a piece of markup.
    const size_t open = kept.rfind('<');
    EXPECT_TRUE(open == std::string::npos || kept.find('>', open) != std::string::npos)
        << "half a tag: " << kept;
    // kept.size() is also the index of the first dropped character, which must be a space or a
    // comma for the cut to fall at the end of a word. The 400 letters without a space have no such
    // place and are exempt.
    if (c.content.find(' ') != std::string::npos) {
      const size_t end = kept.size();
      EXPECT_TRUE(end == c.content.size() || c.content[end] == ' ' || c.content[end] == ',')
          << "cut inside a word: " << t.text;
    }
  }
  Text t;
  EXPECT_EQ(FitTextInBox(t, overlong, box, 32, 24, nullptr), TextFit::Fits);
  EXPECT_EQ(t.text, overlong);  // nothing to measure with: set as it is
}

TEST(ShownItem, ContinuesOneAndAHalfSecondsAfterTheTapNotBefore) {
  ReadingRig rig;
  rig.Show(Screens::Show);
  UIStoryShow& show = *rig.reader->uistoryshow;
  show.SetElement("Locket", rig.reader->GetSprite(70002));
  // The rays are off when the element is filled and come on by themselves within the next half
  // second.
  EXPECT_FALSE(show.raysObject->activeSelf());
  rig.game.RunFor(0.5);
  EXPECT_TRUE(show.raysObject->activeSelf());
  rig.reader->tempSets = {100};
  ASSERT_TRUE(rig.game.Tap("Screens/Show/Reading/Continue"));
  // Nothing is handed over 1.1 s after the tap, and the flag is there at 1.3 s, so the hand-over
  // falls between the two.
  rig.game.RunFor(1.1);
  EXPECT_TRUE(rig.reader->sets.empty());
  rig.game.RunFor(0.2);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});
}

TEST(NameInput, RulesForTheName) {
  struct Case {
    const char* name;
    std::string typed, hint, expected;
  };
  // The last row is two bytes but a single letter: a rule that counted bytes would accept it as a
  // name instead of taking the hint.
  const Case cases[] = {{"one letter takes the hint", "a", "Alex", "Alex"},
                        {"empty takes the hint", "", "Tovella", "Tovella"},
                        {"first letter upper-cased", "mira jones", "Alex", "Mira jones"},
                        {"rest kept as typed", "mIRA", "Alex", "MIRA"},
                        {"one accented letter is one", "\xC3\xA9", "Alex", "Alex"}};
  for (const Case& c : cases)
    EXPECT_EQ(UIStoryInput::NameFor(c.typed, c.hint), c.expected) << c.name;

  ReadingRig rig;
  rig.Show(Screens::Input);
  UIStoryInput& input = *rig.reader->uistoryinput;
  input.inputfield->text = "Sam";
  input.SetElement("Alex");  // first book: hint shown, text kept
  EXPECT_EQ(input.placeholder->text, "Alex");
  EXPECT_EQ(input.inputfield->text, "Sam");
  // With this story id SetElement puts its own hint in place of the one passed in and clears the
  // "Sam" left in the field.
  rig.reader->CurrentStoryId = "Zenquil";
  input.SetElement("Alex");
  EXPECT_EQ(input.placeholder->text, "Tovella");
  EXPECT_EQ(input.inputfield->text, "");
  // The on-screen keyboard types into the field.
  ASSERT_TRUE(rig.game.Tap("Screens/Input/Reading/Keyboard/KeyK"));
  ASSERT_TRUE(rig.game.Tap("Screens/Input/Reading/Keyboard/KeyI"));
  EXPECT_EQ(input.inputfield->text, "Ki");
  ASSERT_TRUE(rig.game.Tap("Screens/Input/Reading/Keyboard/Backspace"));
  EXPECT_EQ(input.inputfield->text, "K");
}

// A prompt is not a name: confirming an empty field keeps the name the player has.
TEST(NameInput, AnEmptyFieldKeepsThePlayersName) {
  ReadingRig rig;
  rig.Show(Screens::Input);
  UIStoryInput& input = *rig.reader->uistoryinput;
  // NameFor would give back the hint for empty text, but here the hint is an instruction, so
  // Confirm must leave the character's name as it was.
  input.SetElement("Sign your name in the Guild roll");
  input.inputfield->text.clear();
  input.Confirm();
  EXPECT_EQ(rig.reader->characterList.at(0).name, "Alex");
  input.SetElement("Sign your name in the Guild roll");
  // A typed name replaces the old one and still gets its first letter upper-cased.
  input.inputfield->text = "wren";
  input.Confirm();
  EXPECT_EQ(rig.reader->characterList.at(0).name, "Wren");
}

TEST(NameInput, CaretBlinksOnATimerSoTheLoopSleeps) {
  ReadingRig rig;
  rig.Show(Screens::Input);
  UIStoryInput& input = *rig.reader->uistoryinput;
  rig.game.RunFor(0.6);
  EXPECT_TRUE(input.inputfield->focused);
  // The state is compared with itself half a second later, not with a fixed value, so the phase of
  // the blink does not matter.
  const bool before = input.inputfield->caretVisible;
  rig.game.RunFor(0.5);
  EXPECT_NE(input.inputfield->caretVisible, before);
}

TEST(Journal, TypesOneCharacterEveryNinetyMilliseconds) {
  ReadingRig rig;
  rig.Show(Screens::Journal);
  UIStoryJournal& j = *rig.reader->uistoryjournal;
  j.SetElement(std::string(20, 'x'));
  rig.game.RunFor(0.9);
  // 0.9 s at 90 ms a character is 10 characters, give or take one for where the frames fall. All
  // 20 take 1.8 s, so the text is complete at 1.9 s.
  EXPECT_NEAR(static_cast<int>(j.content->text.size()), 10, 1);
  rig.game.RunFor(1.0);
  EXPECT_EQ(j.content->text.size(), 20u);
  EXPECT_FALSE(j.typing());
}

TEST(LoveCreator, ChoosingFemaleStoresOneAndFadesTheOther) {
  ReadingRig rig;
  rig.Show(Screens::Gender);
  UIStoryLoveCreator& g = *rig.reader->uistorylovecreator;
  // Any value other than 30 would do; it makes the reset of the idle counter by the tap visible.
  rig.conv->afkTimer = 4;
  ASSERT_TRUE(rig.game.Tap("Screens/Gender/Reading/Female"));
  EXPECT_FLOAT_EQ(rig.conv->afkTimer, 30);
  EXPECT_FALSE(g.isMaleChosen);
  EXPECT_TRUE(g.applyButton->activeSelf());
  EXPECT_NEAR(g.maleOption->image()->color.a / 255.0f, 0.5f, 0.01f);
  EXPECT_EQ(g.femaleOption->image()->color.a, 255);
  ASSERT_TRUE(rig.game.Tap("Screens/Gender/Reading/Apply"));
  // The default of -1 tells a setting that was never written from a stored choice.
  EXPECT_EQ(rig.game.settings().GetInt("LoveInterestGender", -1), 1);
  rig.game.RunFrames(2);
  EXPECT_FALSE(rig.Up(Screens::Gender));
}

TEST(SaleCopy, BackingOutReturnsToTheSameOptions) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  std::vector<Choice> options(2);
  options[0].content = "Free";
  options[1].content = "Paid";
  options[1].price = 20;
  rig.conv->SetElement(4, "", options, 1, false, -1, {}, {});
  rig.ui().HideScreen(Screens::Conversation, 0);
  rig.Show(Screens::SaleCopy);
  UIStorySaleCopy& sale = *rig.reader->uistorysalecopy;
  sale.PlayAnimation();
  // The progress is checked after a number of frames with a tight tolerance, so a change to the
  // animation's step or to the frame length shows up here.
  rig.game.RunFrames(25);
  EXPECT_NEAR(sale.anim->animationProgressValue, 0.95f, 1e-4f);
  ASSERT_TRUE(rig.game.Tap("Screens/SaleCopy/Card/SeePremium"));
  rig.game.RunFrames(2);
  EXPECT_FALSE(rig.Up(Screens::SaleCopy));
  EXPECT_TRUE(rig.Up(Screens::Conversation));
  // Leaving puts the animation back to its start, ready for the next time the card plays.
  EXPECT_FLOAT_EQ(sale.anim->animationProgressValue, 0);
  // SetElement was not called again, so the options must have survived the time the conversation
  // was hidden.
  EXPECT_EQ(rig.conv->active().choices[1].content_txt->text, "Paid");
}

TEST(PointsPanel, RowsMetersAndTheHomeButton) {
  ReadingRig rig;
  rig.Show(Screens::Info);
  UIStoryInfoScreen& info = *rig.reader->uistoryinfoscreen;
  // Index 4 feeds the second love interest's meter and index 5 the third's. The number of names
  // decides whether the third row shows, so the 0.9 has no visible row until a third name is
  // given.
  info.SetElement({"Maya", "Kai"}, {0.5f, 0, 0, 0.25f, 0.75f, 0.9f});
  EXPECT_FALSE(info.li3Row->activeSelf());  // two love interests
  EXPECT_EQ(info.li2Title->text, "Kai");
  EXPECT_FLOAT_EQ(info.li2progress->progress_value, 0.75f);
  EXPECT_FLOAT_EQ(info.ethos1progress->progress_value, 0);  // equal ethos values: both empty
  EXPECT_FLOAT_EQ(info.ethos2progress->progress_value, 0);
  // Filling the rows does not open the panel; it stays fully transparent.
  EXPECT_FLOAT_EQ(info.infoscreen->alphaGroup()->alpha, 0);
  info.SetElement({"Maya", "Kai", "Rowan"}, {0.5f, 0.3f, 0, 0.25f, 0.75f, 0.9f});
  EXPECT_TRUE(info.li3Row->activeSelf());
  EXPECT_FLOAT_EQ(info.li3progress->progress_value, 0.9f);

  info.ShowHomeButton();
  EXPECT_TRUE(info.homebutton->activeSelf());
  rig.game.RunFor(3);
  info.ShowHomeButton();  // does not extend the five seconds
  // 5.2 s have passed since the first call. Had the second call restarted the wait, the button
  // would stay until 8 s.
  rig.game.RunFor(2.2);
  EXPECT_FALSE(info.homebutton->activeSelf());
  rig.Show(Screens::TopBar);
  // The button is already hidden here, so this shows that the call does not bring it up while the
  // top bar is on screen.
  info.ShowHomeButton();
  EXPECT_FALSE(info.homebutton->activeSelf());

  info.DebugGivePoints();
  EXPECT_EQ(rig.reader->points[1], 5);
  EXPECT_EQ(rig.reader->points[3], 10);
  EXPECT_EQ(rig.reader->points[6], 4);
}

}  // namespace
}  // namespace ink::test
