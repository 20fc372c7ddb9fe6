/*
 * Checks how the phone and computer chats place messages in four bubble slots, and how calls,
 * reply choices and the current book change what is shown. A test builds a SceneRig, takes the
 * screen object from Instance, feeds it through NewCall, SetElement or SendMessage, and then reads
 * slots, labels and lastmsg; the last test feeds an episode through the reader instead. Partner
 * messages land in slots 0 and 2, the player's in 1 and 3, and lastmsg holds the slot filled last,
 * or -1 before the first. The phone spreads some placements over time, so its results depend on
 * how long the rig's clock runs between calls, while the computer places at once.
 */
#include "scene_screens/scene_rig.h"
#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_phone.h"
#include "ui/animation_helpers.h"

namespace ink::test {
namespace {

// The name fits the first book only: with the story set to Zenquil, the same id 1 is shown as
// Ilsa.
constexpr int kMaya = 1;
constexpr int kPlayer = 0;

// Collects slot indexes in ascending order, so expected lists must be written in that order too.
// It reads each bubble's own active flag, so hiding a container such as smsPhoneOverall does not
// empty the result.
std::vector<int> VisibleSlots(const std::array<SmsMessage, 4>& slots) {
  std::vector<int> v;
  for (int k = 0; k < 4; ++k)
    if (slots[static_cast<size_t>(k)].parent->activeSelf()) v.push_back(k);
  return v;
}

// Returns the text a slot has been given to type, which is set before the typing has drawn it.
// Tests that care about the drawn text read textComponent as well.
std::string SlotText(const std::array<SmsMessage, 4>& slots, int k) {
  return slots[static_cast<size_t>(k)].content->textToType;
}

// Fills each slot with a text of its own ("s0" .. "s3") as earlier messages would have.
void Prefill(std::array<SmsMessage, 4>& slots) {
  // Distinct texts reveal where a shifted text came from: "s2" found in slot 0 can only have been
  // copied from slot 2.
  for (int k = 0; k < 4; ++k)
    slots[static_cast<size_t>(k)].content->QuickApply("s" + std::to_string(k));
}

// --- Phone chat ---------------------------------------------------------------------------

struct PhoneCase {
  const char* name;
  // The slot used by the message before, set directly on the phone so that a case needs no earlier
  // messages; -1 means an empty thread.
  int lastmsg;
  int sender;
  // Text expected in the rig's log, which tells apart branches that end with the same slots.
  const char* trace;
  std::vector<int> visible;  // slots shown once the placement is done
  // The slot the new message must end in; in the table it always equals newLastmsg.
  int typedSlot;
  // Slots that show an earlier text at once: (slot, the text it took over).
  std::vector<std::pair<int, std::string>> shifted;
  int newLastmsg;
};

// Empty on purpose: it only ties the table to the TEST_P body, and both must use this name.
class PhoneSlots : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneSlots, PlacesTheMessageByDirectionAndLastSlot) {
  const PhoneCase& c = GetParam();
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  Prefill(phone.smsPhoneMessages);
  // The slots shown before: the two of the last exchange.
  phone.lastmsg = c.lastmsg;
  phone.SetElement(7, "new line", {}, c.sender);
  // Two seconds outlast the slowest placement, a reply after slot 2, which needs about half a
  // second for the shift and one more before the reply appears.
  rig.game.RunFor(2.0);
  EXPECT_TRUE(rig.Logged(c.trace));
  EXPECT_EQ(phone.lastmsg, c.newLastmsg);
  // Only the listed slots are checked, and others may still be on. In the five-message thread
  // further down, m3 arrives after a reply in slot 1 and slot 0 stays up, so three bubbles show.
  for (int k : c.visible)
    EXPECT_TRUE(phone.smsPhoneMessages[static_cast<size_t>(k)].parent->activeSelf()) << k;
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, c.typedSlot), "new line");
  // The drawn text must match as well as the text to type, which proves that typing has finished
  // within the two seconds.
  EXPECT_EQ(phone.smsPhoneMessages[static_cast<size_t>(c.typedSlot)].content->textComponent->text,
            "new line");
  EXPECT_EQ(phone.smsPhoneMessages[static_cast<size_t>(c.typedSlot)].sender->text()->text,
            c.sender == 0 ? "Alex" : "Maya");
  for (const auto& [slot, text] : c.shifted)
    EXPECT_EQ(SlotText(phone.smsPhoneMessages, slot), text);
  EXPECT_TRUE(rig.Visible(Screens::PhoneText));
  EXPECT_FLOAT_EQ(phone.smsPhoneParentContent->alphaGroup()->alpha, 1.0f);
}

// To read a row, take IncomingAfterTheirSecond: slot 2 was last, so its "s2" moves up to slot 0
// and the new text goes into slot 2 again. When the last message sits in slot 0 or 1 it stays put,
// and its own text is listed as shifted. The name field becomes part of the test name, so it must
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneSlots,
    ::testing::Values(
        PhoneCase{"IncomingFirst", -1, kMaya, "HERE 1", {0}, 0, {}, 0},
        PhoneCase{"IncomingAfterTheirs", 0, kMaya, "HERE 2", {0, 2}, 2, {{0, "s0"}}, 2},
        PhoneCase{"IncomingAfterMine", 1, kMaya, "HERE 2", {1, 2}, 2, {{1, "s1"}}, 2},
        PhoneCase{"IncomingAfterTheirSecond", 2, kMaya, "HERE 3", {0, 2}, 2, {{0, "s2"}}, 2},
        PhoneCase{"IncomingAfterMySecond", 3, kMaya, "HERE 4", {1, 2}, 2, {{1, "s3"}}, 2},
        PhoneCase{"MineFirst", -1, kPlayer, "IN", {1}, 1, {}, 1},
        PhoneCase{"MineAfterTheirs", 0, kPlayer, "IN", {0, 1}, 1, {{0, "s0"}}, 1},
        PhoneCase{"MineAfterMine", 1, kPlayer, "IN 1", {1, 3}, 3, {{1, "s1"}}, 3},
        PhoneCase{"MineAfterTheirSecond", 2, kPlayer, "IN 2", {0, 1}, 1, {{0, "s2"}}, 1},
        PhoneCase{"MineAfterMySecond", 3, kPlayer, "IN 3", {1, 3}, 3, {{1, "s3"}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Phone, FirstIncomingShowsOnlySlotZeroAndSetsTheSlotAfterHalfASecond) {
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(kMaya, 2);
  // With every bubble switched on first, the check for slot 0 alone proves that SetElement hides
  // the other three rather than finding them hidden.
  for (auto& m : phone.smsPhoneMessages) m.parent->SetActive(true);
  phone.SetElement(7, "Are you awake?", {}, kMaya);
  EXPECT_EQ(VisibleSlots(phone.smsPhoneMessages), (std::vector<int>{0}));
  EXPECT_EQ(phone.smsPhoneMessages[0].sender->text()->text, "Maya");
  // The two runs of 0.3 straddle the half-second wait: lastmsg is still -1 at 0.3 and becomes 0 by
  // 0.6.
  rig.game.RunFor(0.3);
  EXPECT_EQ(phone.lastmsg, -1) << "written when the branch's wait is over";
  rig.game.RunFor(0.3);
  EXPECT_EQ(phone.lastmsg, 0);
}

// The reply after two messages from the other side: the list shifts with an animation, and only
// a second after that is the reply typed.
TEST(Phone, ReplyAfterTwoIncomingShiftsThenTypesASecondLater) {
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(kMaya, 2);
  phone.SetElement(7, "first", {}, kMaya);
  // 0.7 is longer than the half-second wait, so lastmsg is 0 before the second message picks its
  // slot from it.
  rig.game.RunFor(0.7);
  phone.SetElement(7, "second", {}, kMaya);
  rig.game.RunFor(0.7);
  ASSERT_EQ(phone.lastmsg, 2);
  ASSERT_EQ(VisibleSlots(phone.smsPhoneMessages), (std::vector<int>{0, 2}));

  Animator& bubble = *phone.smsPhoneMessages[0].parent->animator();
  phone.SetElement(7, "my reply", {}, kPlayer);
  // Slot 2 goes dark within the call itself, before any frame runs; its text turns up in slot 0
  // only after the bubble has animated off.
  EXPECT_EQ(VisibleSlots(phone.smsPhoneMessages), (std::vector<int>{0}));
  rig.game.RunFrames(2);
  EXPECT_EQ(bubble.currentState, "BubbleOff");
  rig.game.RunFor(0.5);
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 0), "second");
  EXPECT_EQ(bubble.currentState, "BubbleOn");
  EXPECT_FALSE(phone.smsPhoneMessages[1].parent->activeSelf());
  // lastmsg still names the old slot here, because it changes only when the reply is placed, at
  // most 1.5 seconds and two frames after the call.
  EXPECT_EQ(phone.lastmsg, 2);
  rig.game.RunFor(1.0);
  EXPECT_TRUE(phone.smsPhoneMessages[1].parent->activeSelf());
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 1), "my reply");
  EXPECT_EQ(phone.lastmsg, 1);
}

TEST(Phone, TwoAndThreeRepliesInARow) {
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(kMaya, 2);
  phone.SetElement(7, "one", {}, kPlayer);
  // No time passes between these calls, so each SetElement must leave the texts ready for the
  // next. "one" takes slot 1 and "two" slot 3; "three" then pushes "two" up to slot 1, dropping
  // "one", and takes slot 3.
  phone.SetElement(7, "two", {}, kPlayer);
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 1), "one");
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 3), "two");
  phone.SetElement(7, "three", {}, kPlayer);
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 1), "two");
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 3), "three");
  EXPECT_EQ(phone.lastmsg, 3);
}

// The second book's texts show like the first's, with its own cast.
TEST(Phone, MessagesOutsideTheFirstBookShowWithThatBooksCast) {
  SceneRig rig;
  // The story id is set before NewCall and SetElement, since both put names on the screen.
  rig.reader->CurrentStoryId = "Zenquil";
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(kMaya, 2);
  phone.SetElement(7, "hello", {}, kMaya);
  rig.game.RunFor(1.0);
  EXPECT_EQ(phone.lastmsg, 0);
  EXPECT_EQ(VisibleSlots(phone.smsPhoneMessages), (std::vector<int>{0}));
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 0), "hello");
  EXPECT_EQ(phone.smsPhoneMessages[0].sender->text()->text, "Ilsa");
  EXPECT_TRUE(rig.Visible(Screens::PhoneText));
}

// However fast the messages come, the thread ends as it does when each has had its time.
TEST(Phone, QuickMessagesEndTheThreadAsSlowOnesDo) {
  const std::vector<std::pair<int, std::string>> thread = {
      {kMaya, "m1"}, {kPlayer, "r1"}, {kMaya, "m2"}, {kPlayer, "r2"}, {kMaya, "m3"}};
  // Each run gets its own rig, and Instance is read after the rig is built, so no thread carries
  // over from one gap to the next.
  auto play = [&](double gap) {
    SceneRig rig;
    UIStoryPhone& phone = *UIStoryPhone::Instance;
    phone.NewCall(kMaya, 2);
    for (const auto& [sender, text] : thread) {
      phone.SetElement(7, text, {}, sender);
      rig.game.RunFor(gap);
    }
    // The extra five seconds let a placement still pending after the last message finish, whatever
    // the gap was.
    rig.game.RunFor(5.0);
    std::vector<std::string> shown;
    for (int k : VisibleSlots(phone.smsPhoneMessages))
      shown.push_back(SlotText(phone.smsPhoneMessages, k));
    return std::make_pair(shown, phone.lastmsg);
  };
  const auto slow = play(3.0);
  // After m2 in slot 2, r2 moves m2 up to slot 0 and takes slot 1; m3 then takes slot 2, leaving
  // m1 and r1 gone.
  EXPECT_EQ(slow.first, (std::vector<std::string>{"m2", "r2", "m3"}));
  // 0.05 and 0.3 interrupt the half-second wait, while 1.2 falls after a shift but before the
  // delayed reply is placed.
  for (double gap : {0.05, 0.3, 1.2}) {
    SCOPED_TRACE(gap);
    EXPECT_EQ(play(gap), slow);
  }
}

// --- Calls --------------------------------------------------------------------------------

struct CallCase {
  const char* name;
  // The kind of call given to NewCall: 0 and 1 open the call screen, 2 the text screen. Subtypes 3
  // and 4 have tests of their own, as they move the story on.
  int subtype;
  const char* title;
  bool answerButton;
  Screens screen;
};

class Calls : public ::testing::TestWithParam<CallCase> {};

TEST_P(Calls, TitleAnswerButtonAndScreen) {
  const CallCase& c = GetParam();
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  // Without old text in the field, the check that an incoming call clears it would pass even if
  // nothing were cleared.
  phone.callPhoneContent->text()->text = "left over";
  phone.NewCall(kMaya, c.subtype);
  rig.game.RunFrames(2);
  EXPECT_EQ(phone.callPhoneName->text()->text, "Maya Quill");
  EXPECT_EQ(phone.smsPhoneName->text()->text, "Maya Quill");
  EXPECT_EQ(phone.callPhoneTitle->text()->text, c.title);
  EXPECT_EQ(phone.asnwerPhoneButton->activeSelf(), c.answerButton);
  EXPECT_TRUE(rig.Visible(c.screen));
  const auto& list = rig.reader->screensToTurnOffAfterNext;
  // The count must be exactly one: zero would mean the screen was not queued to turn off, two that
  // it was queued twice.
  EXPECT_EQ(std::count(list.begin(), list.end(), c.screen), 1);
  if (c.subtype == 1) {
    EXPECT_EQ(phone.callPhoneContent->text()->text, "");
    EXPECT_FALSE(phone.messageBackgroundPanel->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Calls,
    ::testing::Values(CallCase{"Outgoing", 0, "Calling...", false, Screens::PhoneCall},
                      CallCase{"Incoming", 1, "Call from", true, Screens::PhoneCall},
                      CallCase{"Texting", 2, "Call from", false, Screens::PhoneText}),
    [](const auto& info) { return std::string(info.param.name); });

// Each call starts from its own state: while it rings there is no line, neither the last
// call's nor an empty card.
TEST(Phone, ANewCallShowsNoLineUntilItsFirst) {
  for (int subtype : {0, 1}) {
    SCOPED_TRACE(subtype);
    SceneRig rig;
    UIStoryPhone& phone = *UIStoryPhone::Instance;
    phone.NewCall(kMaya, 1);
    phone.SetElement(6, "The last call's line", {}, kMaya);
    rig.game.RunFor(1.0);
    // An assertion that stops the test, because the later check for a hidden panel means nothing
    // unless the panel was showing before the new call.
    ASSERT_TRUE(phone.messageBackgroundPanel->activeSelf());
    phone.NewCall(kMaya, subtype);
    rig.game.RunFrames(2);
    EXPECT_FALSE(phone.messageBackgroundPanel->activeSelf());
    EXPECT_EQ(phone.callPhoneContent->text()->text, "");
    phone.SetElement(6, "Hello?", {}, kMaya);
    rig.game.RunFor(1.0);
    EXPECT_TRUE(phone.messageBackgroundPanel->activeSelf());
    EXPECT_EQ(phone.callPhoneContent->text()->text, "Hello?");
  }
}

TEST(Phone, CallLinesNameTheSpeakerOrYou) {
  SceneRig rig;
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  phone.NewCall(kMaya, 1);
  phone.SetElement(6, "Where are you?", {}, kMaya);
  // The title and the answer button change within the call, so they are checked before the clock
  // moves; the speaker labels and the text are read after 0.6 seconds.
  EXPECT_EQ(phone.callPhoneTitle->text()->text, "Call with");
  EXPECT_FALSE(phone.asnwerPhoneButton->activeSelf());
  rig.game.RunFor(0.6);
  EXPECT_TRUE(phone.callerPhone->activeSelf());
  EXPECT_FALSE(phone.callerRightPhone->activeSelf());
  EXPECT_EQ(phone.callerPhone->text()->text, "Maya");
  EXPECT_EQ(phone.callPhoneContent->text()->text, "Where are you?");
  phone.SetElement(6, "On my way.", {}, kPlayer);
  rig.game.RunFor(0.6);
  // The two labels take turns: the partner's goes off when the player speaks, and the player is
  // named "You" instead of by the book's name.
  EXPECT_FALSE(phone.callerPhone->activeSelf());
  EXPECT_EQ(phone.callerRightPhone->text()->text, "You");
  EXPECT_EQ(phone.callPhoneContent->text()->text, "On my way.");
}

TEST(Phone, HangupAdvancesAtOnceWithoutAScreen) {
  SceneRig rig;
  rig.Load({SceneRig::Element(1, 1), SceneRig::Element(1, 1)});
  // Screens are hidden first so that the two checks at the end can only fail if the hangup itself
  // opens one.
  rig.HideEverything();
  UIStoryPhone::Instance->NewCall(kMaya, 3);
  rig.game.RunFor(1.0);
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
  EXPECT_FALSE(rig.Visible(Screens::PhoneCall));
  EXPECT_FALSE(rig.Visible(Screens::PhoneText));
}

TEST(Phone, AReplyChoiceGoesToTheReaderAtOnce) {
  SceneRig rig;
  rig.Load({SceneRig::Element(1, 1, {"Yes", "No"}), SceneRig::Element(1, 1)});
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  // A choice line has empty text and carries its replies in the list, so the phone shows buttons
  // instead of a bubble.
  phone.SetElement(7, "", {Choice(0, -1, 0, {}, {}, "Yes"), Choice(0, -1, 0, {}, {}, "No")}, 0);
  EXPECT_TRUE(phone.choicesPhoneGroup->activeSelf());
  EXPECT_EQ(phone.choicesPhoneText[1]->text()->text, "No");
  // Two choices fill reply entries 0 and 1; the button around the third text must be off.
  EXPECT_FALSE(phone.choicesPhoneText[2]->parent()->activeSelf());
  // The index counts from zero, so 1 picks "No". The reader is resolving as soon as the call
  // returns, and the same index arrives in resolved later.
  phone.ConfirmChoice(1);
  EXPECT_TRUE(rig.reader->isResolving());
  rig.game.RunFor(2.0);
  EXPECT_EQ(rig.resolved, (std::vector<int>{1}));
}

// --- Computer -----------------------------------------------------------------------------

struct ComputerCase {
  const char* name;
  int lastmsg;
  int sender;
  // Unlike in the phone table, this is the exact set of visible slots, compared as a whole.
  std::vector<int> visible;
  int typedSlot;
  std::vector<std::pair<int, std::string>> shifted;
  int newLastmsg;
};

class ComputerSlots : public ::testing::TestWithParam<ComputerCase> {};

TEST_P(ComputerSlots, ShowsThePreviousMessageAndTheNewOne) {
  const ComputerCase& c = GetParam();
  SceneRig rig;
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  Prefill(pc.smsPhoneMessages);
  pc.lastmsg = c.lastmsg;
  pc.SendMessage(c.sender, "new line");
  // The clock is never run in this test, so a wait added to SendMessage would break these checks.
  EXPECT_EQ(pc.lastmsg, c.newLastmsg) << "no waits";
  EXPECT_EQ(VisibleSlots(pc.smsPhoneMessages), c.visible);
  EXPECT_EQ(SlotText(pc.smsPhoneMessages, c.typedSlot), "new line");
  for (const auto& [slot, text] : c.shifted) EXPECT_EQ(SlotText(pc.smsPhoneMessages, slot), text);
  EXPECT_TRUE(VisibleSlots(pc.smsTabletMessages).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComputerSlots,
    ::testing::Values(ComputerCase{"IncomingFirst", -1, kMaya, {0}, 0, {}, 0},
                      ComputerCase{"IncomingAfterTheirs", 0, kMaya, {0, 2}, 2, {{0, "s0"}}, 2},
                      ComputerCase{"IncomingAfterMine", 1, kMaya, {1, 2}, 2, {{1, "s1"}}, 2},
                      ComputerCase{"IncomingAfterTheirSecond", 2, kMaya, {0, 2}, 2, {{0, "s2"}}, 2},
                      ComputerCase{"IncomingAfterMySecond", 3, kMaya, {1, 2}, 2, {{1, "s3"}}, 2},
                      ComputerCase{"MineFirst", -1, kPlayer, {1}, 1, {}, 1},
                      ComputerCase{"MineAfterTheirs", 0, kPlayer, {0, 1}, 1, {{0, "s0"}}, 1},
                      ComputerCase{"MineAfterMine", 1, kPlayer, {1, 3}, 3, {{1, "s1"}}, 3},
                      ComputerCase{"MineAfterTheirSecond", 2, kPlayer, {0, 1}, 1, {{0, "s2"}}, 1},
                      ComputerCase{"MineAfterMySecond", 3, kPlayer, {1, 3}, 3, {{1, "s3"}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Computer, ThreeIncomingKeepTheSecondAboveTheThird) {
  SceneRig rig;
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  pc.NewCall(kMaya, 2);
  // "one" goes to slot 0 and "two" to slot 2; "three" finds lastmsg at 2, so "two" moves up over
  // "one" and slot 2 is reused.
  for (const char* line : {"one", "two", "three"}) pc.SetElement(8, line, {}, kMaya);
  EXPECT_EQ(VisibleSlots(pc.smsPhoneMessages), (std::vector<int>{0, 2}));
  EXPECT_EQ(SlotText(pc.smsPhoneMessages, 0), "two");
  EXPECT_EQ(SlotText(pc.smsPhoneMessages, 2), "three");
  EXPECT_EQ(pc.callPhoneName->text()->text, "Maya Quill");
}

TEST(Computer, AChoiceLineShowsRepliesAndLeavesTheBubbles) {
  SceneRig rig;
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  pc.SetElement(8, "hi", {}, kMaya);
  pc.SetElement(8, "", {Choice(0, -1, 0, {}, {}, "<color=green>Tell the truth</color>")}, 0);
  EXPECT_TRUE(pc.choicesPhoneGroup->activeSelf());
  EXPECT_FALSE(pc.smsPhoneOverall->activeSelf()) << "only the replies answer";
  EXPECT_EQ(pc.choicesPhoneText[0]->text()->text, "<color=green>Tell the truth</color>");
  EXPECT_EQ(VisibleSlots(pc.smsPhoneMessages), (std::vector<int>{0}));
  // A choice line is not a message: lastmsg stays 0, so the next text is placed as if it directly
  // followed "hi".
  EXPECT_EQ(pc.lastmsg, 0);
}

TEST(Computer, OnATabletTheShiftedBubbleShowsTheTabletsOwnText) {
  SceneRig rig(true);
  UIStoryComputer& pc = *UIStoryComputer::Instance;
  ASSERT_TRUE(pc.isDeviceTablet);
  // The phone and tablet bubbles get different texts in the same slot, so the text found in slot 0
  // shows which set the shift read from.
  pc.smsPhoneMessages[2].content->QuickApply("phone text");
  pc.smsTabletMessages[2].content->QuickApply("tablet text");
  pc.lastmsg = 2;
  pc.SendMessage(kMaya, "next");
  EXPECT_EQ(SlotText(pc.smsTabletMessages, 0), "tablet text");
  EXPECT_TRUE(rig.Visible(Screens::ComputerText));
  EXPECT_TRUE(rig.ui->HandlerFor(Screens::ComputerText)->node().name() == "ComputerTextTablet");
}

// Each book names its own cast: the header, the partner's label and the player's label.
TEST(Computer, NamesComeFromTheBookBeingRead) {
  struct Book {
    const char* story;
    const char* header;
    const char* partner;
    const char* player;
  };
  // Both rows use the same character ids, so a difference in names can come only from the story
  // id.
  for (const Book& b : {Book{"Velmora", "Maya Quill", "Maya", "Alex"},
                        Book{"Zenquil", "Ilsa Dorne", "Ilsa", "Sam"}}) {
    SCOPED_TRACE(b.story);
    SceneRig rig;
    rig.reader->CurrentStoryId = b.story;
    UIStoryComputer& pc = *UIStoryComputer::Instance;
    pc.NewCall(kMaya, 2);
    EXPECT_EQ(pc.callPhoneName->text()->text, b.header);
    pc.SetElement(8, "Are you there?", {}, kMaya);
    pc.SetElement(8, "Always.", {}, kPlayer);
    // The header is checked again because the player's line must not replace the partner's name
    // there.
    EXPECT_EQ(pc.callPhoneName->text()->text, b.header);
    EXPECT_EQ(pc.smsPhoneMessages[0].sender->text()->text, b.partner);
    EXPECT_EQ(pc.smsPhoneMessages[1].sender->text()->text, b.player);
  }
}

TEST(Computer, AChatOpenedByAPhoneElementMovesOnAtOnce) {
  SceneRig rig;
  rig.Load({SceneRig::Element(6, 1), SceneRig::Element(1, 1)});
  UIStoryComputer::Instance->NewCall(kMaya, 4);
  rig.game.RunFor(1.0);
  // One entry in played shows that the story moved on a single time, without a tap.
  EXPECT_EQ(rig.played, (std::vector<int>{1}));
  EXPECT_TRUE(rig.Logged("SENDER 1 subtype 4"));
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The reader's phone element and the chat lines after it reach the phone screen.
TEST(PhoneWithTheReader, ATextingSceneFromAnEpisode) {
  SceneRig rig;
  JSON_Episode_Element open = SceneRig::Element(6, 1);
  // Subtype 2 makes the phone element open a text chat, as it does when passed straight to
  // NewCall.
  open.subtype = 2;
  open.character = kMaya;
  JSON_Episode_Element line = SceneRig::Element(1, 2);
  // The value 7 on the line is what sends it to the phone chat, matching the first argument the
  // direct tests give SetElement.
  line.emotion = 7;
  line.character = kMaya;
  line.content = "Meet me at the pier.";
  JSON_Episode_Element after = SceneRig::Element(1, 2);
  // This element has no 7, so it is not a chat line. The phone screen must still be up at the end,
  // which shows that the story has not run on past the message.
  after.content = "later";
  rig.Load({open, line, after});
  rig.game.RunFor(0.5);
  UIStoryPhone& phone = *UIStoryPhone::Instance;
  EXPECT_TRUE(rig.Visible(Screens::PhoneText));
  // The empty chat waits for a tap, then the first line arrives.
  ASSERT_TRUE(rig.game.Tap("Screens/PhoneText/Held/Overall"));
  rig.game.RunFor(2.0);
  EXPECT_TRUE(rig.Visible(Screens::PhoneText));
  EXPECT_EQ(phone.smsPhoneName->text()->text, "Maya Quill");
  EXPECT_EQ(SlotText(phone.smsPhoneMessages, 0), "Meet me at the pier.");
  EXPECT_EQ(phone.lastmsg, 0);
}

}  // namespace
}  // namespace ink::test
