// The animation toolkit, the loading bar and the face runtime on a bare scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/curve.h"
#include "engine/scene.h"
#include "platform/random.h"
#include "ui/animation_helpers.h"
#include "ui/custom_animation.h"
#include "ui/face_rig.h"
#include "ui/skeletal_face_player.h"
#include "ui/ui_loading_bar.h"

namespace ink::test {
namespace {

// Nodes and behaviours are added before Start, which wakes the scene and also runs one frame, so
// the checks after it already see a scene that has been through a frame.
struct Bare {
  Scene scene{std::make_unique<VirtualFrameClock>(1.0 / 60.0), Vec2{1080, 1920}};
  Node& Add(const std::string& name) { return scene.root().AddChild(name); }
  void Start() {
    scene.Start();
    scene.Frame();
  }
  // Runs whole frames until scene time reaches the end, so it can overshoot by up to one step of
  // 1/60 s. A wait of 0.75 s is about 45 frames, one more if rounding leaves the sum just short.
  void RunFor(double s) {
    const double end = scene.time().time + s;
    while (scene.time().time < end) scene.Frame();
  }
};

TEST(Curve, HoldsOutsideItsKeysAndInterpolates) {
  const AnimationCurve line = AnimationCurve::Linear(0, 10, 1, 20);
  EXPECT_FLOAT_EQ(line.Evaluate(-1), 10);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 15);
  EXPECT_FLOAT_EQ(line.Evaluate(2), 20);
  // The ease starts flat, so at 0.1 it is still below the straight line, and by symmetry it meets
  // that line at the half.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

TEST(CustomAnimation, ClampsKeepsTheOtherAxisAndPlaysToTheEnd) {
  Bare b;
  Node& target = b.Add("Target");
  // The y of 77 is there to be left alone: the curve drives only x, and writing x must not reset
  // the other axis.
  target.SetAnchoredPosition({5, 77});
  target.AddAlphaGroup();
  Node& host = b.Add("Host");
  auto& anim = host.AddBehaviour<CustomAnimation>();
  anim.objects.push_back({&target,
                          {{ComponentType::anchoredPositionX, AnimationCurve::Linear(0, 0, 1, 100)},
                           {ComponentType::alpha, AnimationCurve::Linear(0, 0, 1, 1)}}});
  anim.objects.push_back({nullptr, {}});  // an entry without an element is skipped
  b.Start();
  // Progress is clamped to 0..1 before the curves are read: 1.5 counts as 1 and gives x = 100, and
  // -0.2 below counts as 0 and gives x = 0.
  anim.SetValue(1.5f);
  EXPECT_FLOAT_EQ(anim.animationProgressValue, 1);
  EXPECT_FLOAT_EQ(target.rect().anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(target.rect().anchoredPosition.y, 77);
  anim.SetValue(-0.2f);
  EXPECT_FLOAT_EQ(target.rect().anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(target.alphaGroup()->alpha, 0);

  // The stop flag holds back PlayAnimation but not SetValue, so progress still moves to 0.4 and
  // then stays there.
  anim.forceStopAnimation = true;
  anim.SetValue(0.4f);
  anim.PlayAnimation();
  EXPECT_FALSE(anim.playAnimation);
  EXPECT_FLOAT_EQ(anim.animationProgressValue, 0.4f);

  anim.forceStopAnimation = false;
  // At speed 2 a full run takes 0.5 s, so it is still going at 0.4 s and over by 0.55 s. This also
  // shows that playing begins again from 0: from the 0.4 left above it would need only 0.3 s and
  // be done by the first check.
  anim.animationSpeed = 2;
  anim.PlayAnimation();
  b.RunFor(0.4);
  EXPECT_TRUE(anim.playAnimation);
  b.RunFor(0.15);
  EXPECT_FALSE(anim.playAnimation);
  EXPECT_TRUE(anim.isAnimationOver());
  EXPECT_FLOAT_EQ(target.rect().anchoredPosition.x, 100);  // evaluated exactly at 1
}

TEST(TextTyper, TypesSkipsAndRefusesASecondStart) {
  Bare b;
  Node& n = b.Add("Typer");
  n.AddText();
  auto& typer = n.AddBehaviour<TextTyper>();
  b.Start();
  typer.QuickSkip();  // not typing: nothing changes
  EXPECT_EQ(n.text()->text, "");
  typer.UpdateText("Hello");
  // After 0.75 s three of the five letters are out, so typing is still under way and the skip
  // below has text left to complete.
  b.RunFor(0.5 + 0.25);
  EXPECT_TRUE(typer.IsTyping());
  EXPECT_EQ(n.text()->text, "Hel");
  typer.StartTyping();  // already typing: logged, nothing else
  typer.QuickSkip();
  EXPECT_FALSE(typer.IsTyping());
  EXPECT_EQ(n.text()->text, "Hello");
  // QuickApply shows the text without typing it and also replaces the stored text that GetTextRef
  // returns.
  typer.QuickApply("Bye");
  EXPECT_EQ(n.text()->text, "Bye");
  EXPECT_EQ(typer.GetTextRef(), "Bye");
}

TEST(Divide, SitsAtItsRateAlongTheParent) {
  Bare b;
  Node& parent = b.Add("Parent");
  parent.SetSize({1000, 40});
  Node& marker = parent.AddChild("Marker");
  marker.AddChild("Label").AddText();
  auto& d = marker.AddBehaviour<divide>();
  d.rate = 25;
  b.Start();
  EXPECT_FLOAT_EQ(marker.rect().anchoredPosition.x, -150);
  EXPECT_EQ(marker.Child(0)->text()->text, "25%");
}

TEST(LoadingBar, PercentFormatAndMarker) {
  struct Case {
    float progress;
    const char* text;
  };
  // Percentages round to the nearest whole number. 0.625 is exact in binary, so 62.5 is a true
  // half and must go up to 63; rounding halves to even would give 62.
  for (const Case c : {Case{0.996f, "100%"}, Case{0.994f, "99%"}, Case{0, "0%"}, Case{0.5f, "50%"},
                       Case{0.625f, "63%"}}) {
    char buf[16];
    FormatPercent(c.progress, buf);
    EXPECT_STREQ(buf, c.text) << c.progress;
  }
  Bare b;
  Node& bar = b.Add("Bar");
  Node& fill = bar.AddChild("Fill");
  fill.AddImage().fillAmount = 0;
  Node& pip = fill.AddChild("Pip");
  Node& label = bar.AddChild("Label");
  label.AddText();
  auto& lb = bar.AddBehaviour<UILoadingBar>();
  lb.image_progress_top = fill.image();
  lb.text_progress_value = label.text();
  lb.shouldUpdatePercentagePip = true;
  lb.percentagePanel = &pip;
  b.Start();
  // The marker is hidden at 0.003 and shown at 0.004, where both of its x anchors move to the fill
  // amount. The label still reads 0%, because 0.4 rounds down.
  lb.SetLoadingProgress(0.003f);
  EXPECT_FALSE(pip.activeSelf());
  lb.SetLoadingProgress(0.004f);
  EXPECT_TRUE(pip.activeSelf());
  EXPECT_FLOAT_EQ(pip.rect().anchorMin.x, 0.004f);
  EXPECT_FLOAT_EQ(pip.rect().anchorMax.x, 0.004f);
  EXPECT_EQ(label.text()->text, "0%");

  // Without label or top image the bar only keeps its value.
  lb.text_progress_value = nullptr;
  lb.image_progress_top = nullptr;
  lb.SetLoadingProgress(0.7f);
  EXPECT_EQ(label.text()->text, "0%");
  // The picture keeps the 0.004 set earlier while the bar's own value is now 0.7, which is the
  // value the growth below has to reach.
  EXPECT_FLOAT_EQ(fill.image()->fillAmount, 0.004f);

  // ScoreUpdater grows the bar to its value; with no duration it leaves it alone.
  lb.image_progress_top = fill.image();
  lb.StartRoutine(lb.ScoreUpdater(0));
  EXPECT_FLOAT_EQ(lb.progress_value, 0.7f);
  // Halfway through the 1.5 s the bar should be at half of 0.7, which is 0.35. One frame adds
  // about 0.008, so the tolerance of 0.03 allows for a few frames of offset. After 1.75 s in all
  // it has finished and holds 0.7 again.
  lb.StartRoutine(lb.ScoreUpdater(1.5f));
  b.RunFor(0.75);
  EXPECT_NEAR(lb.progress_value, 0.35f, 0.03f);
  b.RunFor(1.0);
  EXPECT_FLOAT_EQ(lb.progress_value, 0.7f);
}

// BuildFace fills the skeleton animation before the player is added, and the scene starts only
// when both are in place. The fixed seed makes the random choices repeat from run to run.
struct FaceRigFixture {
  Bare b;
  Random random{7};
  Node* face = nullptr;
  SkeletonAnimation* anim = nullptr;
  SkeletalFacePlayer* player = nullptr;
  FaceRigFixture() {
    face = &b.Add("Face");
    face->SetSize({200, 240});
    anim = &face->AddBehaviour<SkeletonAnimation>();
    BuildFace(*face, {200, 240}, *anim, FaceLook{});
    player = &face->AddBehaviour<SkeletalFacePlayer>(&random);
    b.Start();
  }
};

TEST(Face, EmotionsPickTheirAnimationsAndOthersGoIdle) {
  FaceRigFixture f;
  struct Case {
    CharacterEmotion e;
    const char* clip;
  };
  for (const Case c :
       {Case{CharacterEmotion::neutral, "blinking"}, Case{CharacterEmotion::happy, "happy"},
        Case{CharacterEmotion::angry, "angry"}, Case{CharacterEmotion::surprised, "surprised"},
        Case{CharacterEmotion::sad, "sad"}, Case{CharacterEmotion::flirty, "flirt"},
        Case{CharacterEmotion::shy, "shy"}}) {
    // The clip is read two frames after the request, so the test doesn't require the change to
    // show at once. Neutral has no clip of its own name and uses the blink.
    f.player->PlayAnimation(0, c.e);
    EXPECT_FALSE(f.player->isIdle);
    f.b.scene.Frame();
    f.b.scene.Frame();
    EXPECT_EQ(f.anim->CurrentName(), c.clip);
    EXPECT_FALSE(f.anim->loop());
  }
  f.player->PlayAnimation(0, CharacterEmotion::call);
  EXPECT_TRUE(f.player->isIdle);
}

TEST(Face, IdleCycleBlinksFirstThenFlirtsAndSleepsBetweenSteps) {
  FaceRigFixture f;
  std::vector<std::string> played;
  f.player->StartIdleAnimation();
  std::string last;
  int framesWanted = 0, frames = 0;
  // 1800 frames are 30 s of scene time, long enough for the cycle to get past its blinks to a
  // flirt.
  for (int i = 0; i < 60 * 30; ++i) {
    f.b.scene.Frame();
    ++frames;
    if (f.b.scene.WantsNextFrame()) ++framesWanted;
    const std::string& now = f.anim->CurrentName();
    // Only changes of name are recorded, so a clip repeated back to back counts once. Since last
    // starts empty, an empty name before the first clip is not recorded either.
    if (now != last) {
      played.push_back(now);
      last = now;
    }
  }
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.front(), "blinking");  // one blink after the first second
  EXPECT_NE(std::find(played.begin(), played.end(), "flirt"), played.end());
  // Between the steps the scene asks for no frame: well under half of the frames are wanted.
  EXPECT_LT(framesWanted, frames / 2);
}

TEST(Face, RuntimeSleepsAcrossFlatStretches) {
  FaceRigFixture f;
  f.anim->SetAnimation(0, "blinking", false);
  f.b.scene.Frame();
  // The blink itself moves for 0.16 s of its 1 s; after it the runtime waits on a timer.
  for (int i = 0; i < 12; ++i) f.b.scene.Frame();
  // 13 frames have passed since the clip was set, about 0.22 s: beyond the 0.16 s of movement but
  // well inside the 1 s clip, so the runtime is in the flat stretch.
  EXPECT_FALSE(f.b.scene.WantsNextFrame());
  // An unknown clip is refused with false and the current one stays in place.
  EXPECT_FALSE(f.anim->SetAnimation(0, "no_such_clip", false));
  EXPECT_EQ(f.anim->CurrentName(), "blinking");
}

}  // namespace
}  // namespace ink::test
