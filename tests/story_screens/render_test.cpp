// Every reading screen drawn headless in both layouts: the frame must not be blank, no text may
// run past its box, and no button may sit off the screen. The pictures are written to
// <build>/screens/ to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/render/headless.h"
#include "story_screens/reading_rig.h"
#include "ui/episode_loading_interface.h"
#include "ui/ui_loading_bar.h"

namespace ink::test {
namespace {

// Two tests walk tables of named set-ups, and each entry gets a fresh ReadingRig, first as phone
// and then as tablet, so nothing carries over between pictures. In both, the Loading screen is
// hidden and two frames run before any scene is built, and simulated time then passes before the
// picture is taken. The first test lets each entry stage its own scene, renders it at half size
// and passes pixels and draw list to CheckFrame. The second stages the figure and shows the screen
// itself, leaves only the content to the entry, and relies on the rig's own CheckRendered.
std::vector<Choice> ThreeOptions() {
  std::vector<Choice> v(3);
  v[0].content = "Tell her the truth";
  v[0].emoji = 0;
  v[1].content = "Change the subject";
  v[2].content = "Kiss her";
  v[2].emoji = 1;
  v[2].price = 25;
  return v;
}

// Puts a background and a figure on stage as the common starting point of nearly every shot. The
// second of simulated time at the end lets the figure's slide finish, so later steps such as
// HideCharacterImmediately act on a settled stage.
void Stage(ReadingRig& rig, const CharacterJSON& who, bool flip) {
  rig.Show(Screens::Background);
  rig.Show(Screens::Character);
  rig.background->background->sprite = rig.reader->GetSprite(60002);
  // Pivot and both horizontal anchors get the same value, so the picture is held at one point 35%
  // across instead of being stretched between two anchors.
  rig.background->rectTransform->EditRect().pivot.x = 0.35f;
  rig.background->rectTransform->EditRect().anchorMin.x = 0.35f;
  rig.background->rectTransform->EditRect().anchorMax.x = 0.35f;
  rig.stage->SetElement(who, flip);
  rig.game.RunFor(1.0);
}

// One picture to take: the test supplies the rig and the waiting, the entry supplies the scene.
struct Shot {
  // Becomes the file name and the trace label with the layout added, so "afk" gives afk_phone.png
  // and afk_tablet.png; two equal names would overwrite each other.
  const char* name;
  // Called once per layout on a new rig, so it must show each screen it needs itself.
  std::function<void(ReadingRig&)> setUp;
};

const Shot kShots[] = {
    {"conversation_dialog",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       r.Show(Screens::Info);
       r.conv->DeActivateChallengeItems();
       r.conv->SetElement(2, "You came back. After everything, I honestly didn't think you would.",
                          ThreeOptions(), 1, false, -1, {}, {});
     }},
    {"conversation_timer_challenge",
     [](ReadingRig& r) {
       Stage(r, Alex(), false);
       r.Show(Screens::Conversation);
       r.conv->ActivateChallengeItems();
       auto options = ThreeOptions();
       // Drops the priced third option, leaving two. This is the one conversation in the table
       // that passes something other than -1 and two empty lists at the end.
       options.pop_back();
       r.conv->SetElement(1, "Think fast. Which door did the key come from?", options, 0, false, 6,
                          {1, 2}, {0});
     }},
    {"conversation_plain_line",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       r.conv->SetElement(2, "Come on, the last train leaves at midnight.", {}, 1, false, -1, {},
                          {});
     }},
    {"conversation_timecave",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       auto options = ThreeOptions();
       // The list still has three entries; the middle one is only marked hidden, so the layout has
       // to cope with a gap in the options.
       options[1].isHidden = true;
       r.conv->SetElement(6, "We have been here before, haven't we?", options, 1, false, -1, {},
                          {});
     }},
    {"narration",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       // Stage has already brought the figure on, so it is taken off again before the narration is
       // drawn.
       r.stage->HideCharacterImmediately();
       r.Show(Screens::Narration);
       r.narration->SetElement("Rain drums on the station roof as the clock strikes eleven.",
                               false);
     }},
    {"narration_overheard",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.stage->HideCharacterImmediately();
       r.Show(Screens::Narration);
       r.narration->SetElement("\"...she can never find out what we did.\"", true);
     }},
    {"afk",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       r.conv->SetElement(2, "Are you listening?", {}, 1, false, -1, {}, {});
       r.Show(Screens::AFK);
     }},
    {"show_item",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.stage->HideCharacterImmediately();
       r.Show(Screens::Show);
       r.reader->uistoryshow->SetElement("Grandmother's locket", r.reader->GetSprite(70002));
       r.game.RunFor(0.6);
     }},
    {"visual_choice",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.stage->HideCharacterImmediately();
       r.Show(Screens::VisualChoice);
       r.reader->uistoryvc->SetElement(
           {"The mountain", "The river", "The old house"},
           {r.reader->GetSprite(70011), r.reader->GetSprite(70012), r.reader->GetSprite(70013)});
       r.reader->uistoryvc->SelectChoice(1);
     }},
    {"sale_copy",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       r.conv->SetElement(4, "", ThreeOptions(), 1, false, -1, {}, {});
       r.Show(Screens::SaleCopy);
       r.reader->uistorysalecopy->SetElement(
           "Maya has waited all night for this. Show her how you feel and make this moment "
           "unforgettable.");
       r.reader->uistorysalecopy->PlayAnimation();
       // With the half second the test adds before rendering, the picture is taken one second
       // after PlayAnimation.
       r.game.RunFor(0.5);
     }},
    {"name_input",
     [](ReadingRig& r) {
       Stage(r, Alex(), false);
       r.Show(Screens::Input);
       r.reader->uistoryinput->SetElement("Alex");
       // The letters go in as taps on keyboard nodes found by path, so renaming those nodes breaks
       // this shot.
       r.game.Tap("Screens/Input/Reading/Keyboard/KeyA");
       r.game.Tap("Screens/Input/Reading/Keyboard/KeyL");
       r.game.Tap("Screens/Input/Reading/Keyboard/KeyI");
     }},
    {"journal",
     [](ReadingRig& r) {
       Stage(r, Alex(), false);
       r.stage->HideCharacterImmediately();
       r.Show(Screens::Journal);
       r.reader->uistoryjournal->SetElement(
           "Tonight I finally said it out loud. Tomorrow everything changes, and for once I am "
           "not afraid.");
       // By far the longest wait in the table: 5.5 simulated seconds pass before the render,
       // counting the test's own half second.
       r.game.RunFor(5);
     }},
    {"gender",
     [](ReadingRig& r) {
       Stage(r, Alex(), false);
       r.stage->HideCharacterImmediately();
       r.Show(Screens::Gender);
       r.reader->uistorylovecreator->SetChosenGender(false);
     }},
    {"points_panel",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       r.Show(Screens::Conversation);
       r.conv->SetElement(2, "So, what now?", {}, 1, false, -1, {}, {});
       r.Show(Screens::Info);
       UIStoryInfoScreen& info = *r.reader->uistoryinfoscreen;
       info.isDisplayed = true;
       info.SetElement({"Maya", "Kai", "Rowan"}, {0.62f, 0.4f, 0, 0.8f, 0.35f, 0.1f});
       info.SpriteSwap();
       info.ShowHomeButton();
     }},
    {"episode_loading",
     [](ReadingRig& r) {
       // The one shot that does not call Stage, since the loading screen is drawn without a
       // background or figure behind it.
       r.Show(Screens::EpisodeLoading);
       auto* root = r.ui().HandlerFor(Screens::EpisodeLoading);
       auto* filler = root->node().GetBehaviour<EpisodeLoadingInterface>();
       filler->velmoraDescriptions = {
           "A letter with no sender brings you back to the town you swore you'd never see "
           "again."};
       // The description and the chapter are put in place before SetEpisodeLoadingElements is
       // called; keep that order when editing.
       r.reader->currentChapterVlm = 1;
       filler->SetEpisodeLoadingElements("Episode 1");
       filler->episodeImage->sprite = r.reader->GetSprite(60002);
       filler->episodeImageBackground->sprite = r.reader->GetSprite(60002);
       // Phone and tablet have separate bars, so the progress must be set on the one that belongs
       // to the layout being drawn.
       UILoadingBar* bar = r.ui().isDeviceTablet ? r.ui().episodeLoadingBarTabletHandler
                                                 : r.ui().episodeLoadingBarPhoneHandler;
       bar->SetLoadingProgress(0.62f);
     }},
    {"dream",
     [](ReadingRig& r) {
       Stage(r, Maya(), true);
       // Shown before the conversation, as Flashback is in the next shot.
       r.Show(Screens::Dream);
       r.Show(Screens::Conversation);
       r.conv->SetElement(2, "Is this real? You feel so far away.", {}, 1, false, -1, {}, {});
     }},
    {"flashback",
     [](ReadingRig& r) {
       Stage(r, Alex(), false);
       r.Show(Screens::Flashback);
       r.Show(Screens::Conversation);
       r.conv->SetElement(1, "I was nine when I first saw the lighthouse burn.", {}, 0, false, -1,
                          {}, {});
     }},
};

// What a player would call broken: a blank frame, text past its box, a button off screen.
void CheckFrame(ReadingRig& rig, const HeadlessRenderer& out, const std::string& name) {
  std::set<uint32_t> colours;
  // Reading every 97th pixel is enough to tell a drawn frame from a flat one: a 540 by 960 picture
  // gives 5345 samples, and at least 21 different colours must turn up among them. A frame filled
  // with one colour gives 1 and fails.
  for (size_t i = 0; i < out.pixels().size(); i += 97) colours.insert(out.pixels()[i]);
  EXPECT_GT(colours.size(), 20u) << name << " looks blank";
  Scene& scene = rig.game.scene();
  const Vec2 canvas = scene.canvasSize();
  // The screen grown by one unit on every side to absorb rounding: for a canvas 1080 wide, the
  // allowed x range runs from -1 to 1081.
  const Rect screen{-1, -1, canvas.x + 2, canvas.y + 2};
  for (const Scene::DrawItem& item : scene.DrawList()) {
    Node& n = *item.node;
    // Items faded out to 1% or less cannot be seen, so their position and text are not judged.
    if (item.alpha <= 0.01f) continue;
    const Rect b = n.WorldBounds();
    // Buttons that cannot be pressed are left out, and so are those with "Stage" anywhere in their
    // path. The text checks below have no such exception.
    if (n.button() && n.button()->interactable && n.Path().find("Stage") == std::string::npos) {
      EXPECT_TRUE(b.x >= screen.x && b.y >= screen.y && b.x + b.w <= screen.x + screen.w &&
                  b.y + b.h <= screen.y + screen.h)
          << name << ": button off screen: " << n.Path();
    }
    if (Text* t = n.text(); t && !t->text.empty() && scene.textMeasurer()) {
      // Measures the height the text needs at the box's own width, then allows 2 units over: a box
      // 40 high accepts 42 but not 43. Without a text measurer this whole block is skipped.
      const float h = scene.textMeasurer()->MeasureHeight(*t, n.localRect().w);
      EXPECT_LE(h, n.localRect().h + 2)
          << name << ": text taller than its box: " << n.Path() << " \"" << t->text << "\"";
      // Tests the box, not the glyphs, and only sideways; text above or below the screen is not
      // reported here.
      EXPECT_TRUE(b.x >= screen.x && b.x + b.w <= screen.x + screen.w)
          << name << ": text off screen: " << n.Path();
    }
  }
}

TEST(ReadingScreensRender, EveryScreenInBothLayouts) {
  const std::filesystem::path dir = std::filesystem::path(INKVALE_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  for (bool tablet : {false, true}) {
    for (const Shot& shot : kShots) {
      const std::string name = std::string(shot.name) + (tablet ? "_tablet" : "_phone");
      SCOPED_TRACE(name);
      ReadingRig rig(tablet);
      rig.ui().HideScreen(Screens::Loading, 0);
      rig.game.RunFrames(2);
      shot.setUp(rig);
      rig.game.RunFor(0.5);
      const Vec2 canvas = rig.game.scene().canvasSize();
      // Half the canvas in each direction keeps the pictures small; CheckFrame still compares
      // positions in full canvas units, because it reads them from the scene.
      HeadlessRenderer out(static_cast<int>(canvas.x / 2), static_cast<int>(canvas.y / 2));
      // A failed ASSERT ends the whole test, so later shots are not drawn, while the EXPECTs in
      // CheckFrame let the loop go on.
      ASSERT_TRUE(out.ok());
      out.Render(rig.game.scene());
      ASSERT_TRUE(out.SaveFramePng((dir / (name + ".png")).string()));
      CheckFrame(rig, out, name);
    }
  }
}

// The longest captions and options of the two books, on the screens that show them: every
// glyph stays on its card or panel, in both layouts.
TEST(ReadingScreensRender, TheBooksLongestCaptionsStayOnTheirCards) {
  const std::vector<std::string> masks = {"The silver fox: clever, and everyone knows it",
                                          "The raven: black feathers, and a beak like a blade",
                                          "The moth: pale wings, drawn to every flame"};
  const std::vector<std::string> brews = {"In Hesper's seed-pod cups", "In the black iron kettle",
                                          "In zero gravity, as it was grown"};
  // Unlike Shot, a case names its screen, because the test shows it before setUp and later checks
  // only what lies under that screen's root.
  struct Case {
    const char* name;
    Screens screen;
    std::function<void(ReadingRig&)> setUp;
  };
  // Takes the sprites from the rig it is given, since each pass has its own reader. The three
  // pictures match the three captions of masks and brews.
  const auto pictures = [](ReadingRig& r) {
    return std::vector<Sprite>{r.reader->GetSprite(70011), r.reader->GetSprite(70012),
                               r.reader->GetSprite(70013)};
  };
  const Case cases[] = {
      {"velmora_masks", Screens::VisualChoice,
       [&](ReadingRig& r) {
         r.reader->uistoryvc->SetElement(masks, pictures(r));
         r.reader->uistoryvc->SelectChoice(1);
       }},
      {"overlong", Screens::VisualChoice,
       [&](ReadingRig& r) {
         // Works on a copy, so the long tail is added for this case alone and masks stays as it is
         // for the others.
         std::vector<std::string> captions = masks;
         captions[0] +=
             ", and a cloak that trails behind it through every ballroom of the city until the "
             "last lamp on the promenade goes out";
         r.reader->uistoryvc->SetElement(captions, pictures(r));
         const std::string& shown = r.reader->uistoryvc->choices[0].title->text;
         // The caption must have been cut and closed with an ellipsis, which is one character but
         // three bytes in UTF-8, hence the last three bytes are compared.
         EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6") << shown;
       }},
      {"zenquil_brews", Screens::VisualChoice,
       [&](ReadingRig& r) { r.reader->uistoryvc->SetElement(brews, pictures(r)); }},
      {"longest_options", Screens::Conversation,
       [](ReadingRig& r) {
         std::vector<Choice> options(3);
         options[0].content = "\"Or take away the right one, and it finally sees you clearly.\"";
         options[1].content = "Sail away on the ferry, and come back when the lamps call";
         options[2].content = "\"Nothing. The Ring belongs to the people who live on it.\"";
         options[2].price = 25;
         r.conv->SetElement(2, "What do you tell her?", options, 1, false, -1, {}, {});
       }},
      {"longest_shown_item", Screens::Show,
       [](ReadingRig& r) {
         r.reader->uistoryshow->SetElement(
             "An envelope sealed with black wax. Inside, one line: \"The Countess Varga requests "
             "the company of Marisol Hollis's heir.\"",
             r.reader->GetSprite(70002));
       }},
  };
  const std::filesystem::path dir = std::filesystem::path(INKVALE_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  for (bool tablet : {false, true}) {
    for (const Case& c : cases) {
      // The prefix keeps these pictures apart from those of the first test, which go into the same
      // folder.
      const std::string name = std::string("captions_") + c.name + (tablet ? "_tablet" : "_phone");
      SCOPED_TRACE(name);
      ReadingRig rig(tablet);
      rig.ui().HideScreen(Screens::Loading, 0);
      rig.game.RunFrames(2);
      Stage(rig, Maya(), true);
      // The conversation keeps its speaker on stage; the picture screens are drawn without one.
      if (c.screen != Screens::Conversation) rig.stage->HideCharacterImmediately();
      rig.Show(c.screen);
      c.setUp(rig);
      rig.game.RunFor(0.8);
      ASSERT_TRUE(rig.game.Screenshot(dir / (name + ".png")));
      const std::vector<std::string> problems = rig.game.CheckRendered(rig.Root(c.screen).Path());
      // The message is evaluated only when the expectation fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(problems.empty()) << problems.front();
      // Starts at 1 because the first problem was reported just above; with three problems this
      // adds the second and third as failures of their own.
      for (size_t k = 1; k < problems.size(); ++k) ADD_FAILURE() << problems[k];
    }
  }
}

}  // namespace
}  // namespace ink::test
