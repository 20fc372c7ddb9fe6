// The first sign-in screen: play at once as a guest, or go on to sign in with an account.

#include "core/game_manager.h"
#include "scene/screens/screen_builders.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {
// Looks the manager up at the moment of a press instead of keeping a pointer from build time.
// Gives null when there is no game manager or it has no UI manager yet, so callers must test the
// result.
UIManager* Ui() {
  GameManager* gm = GameManager::Instance;
  return gm ? gm->userInterfaceManager : nullptr;
}
}  // namespace

void BuildLogin1Screen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  // The design width: both buttons take 120 less, 780 on a tablet and 740 on a phone.
  const float w = ctx.layout.tablet ? 900 : 860;
  Node& title = Place(root, "Title", {0.5f, 0.3f}, {0, 0}, {1000, 200});
  title.EditRect().pivot = {0.5f, 0.5f};
  Label(title, "Inkvale", kTitleSize * 1.2f, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& tagline = Place(root, "Tagline", {0.5f, 0.3f}, {0, 140}, {w, 80});
  tagline.EditRect().pivot = {0.5f, 0.5f};
  Label(tagline, "Stories you steer", kBodySize, kMuted, TextAlign::Center);
  tagline.text()->italic = true;
  Node& note = Place(root, "Note", {0.5f, 0.62f}, {0, 0}, {w, 140});
  note.EditRect().pivot = {0.5f, 0.5f};
  Label(note, "Sign in to keep your progress on every device.", kSmallSize, kMuted,
        TextAlign::Center);

  Node& play = Place(root, "Play", {0.5f, 0.72f}, {0, 0}, {w - 120, 130});
  play.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(play, "Play");
  // The listener captures nothing, so it cannot dangle; a press with no manager present does
  // nothing.
  play.button()->AddListener([] {
    if (UIManager* ui = Ui()) ui->Login1_Play();
  });
  // Shares Play's anchor, 170 lower. Both are 130 tall and centred on their pivots, which leaves a
  // gap of 40.
  Node& signIn = Place(root, "SignIn", {0.5f, 0.72f}, {0, 170}, {w - 120, 130});
  signIn.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(signIn, "Sign in", ButtonStyle::Secondary);
  signIn.button()->AddListener([] {
    if (UIManager* ui = Ui()) ui->Login1_SignIn();
  });
}

}  // namespace ink
