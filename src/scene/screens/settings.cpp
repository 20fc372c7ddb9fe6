// Settings: sound and mature content switches, clearing the cache, and the privacy-policy and
// terms links.

#include "scene/screens/home_look.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

using namespace style;

// A row with a label and a switch on the right; returns the switch's track.
Node& SwitchRow(Node& parent, std::string name, std::string_view label, std::string_view note,
                float y, float w, ToggleAnimationHandler*& handler, Image*& knob) {
  // The row hangs from its top edge, so `y` is where it starts and the caller's next `y` must
  // leave room for its 170.
  Node& row = Place(parent, std::move(name), {0.5f, 0}, {0, y}, {w, 170});
  row.EditRect().pivot = {0.5f, 0};
  Panel(row, kDusk, 28);
  Node& text = Place(row, "Label", {0, 0}, {40, 26}, {w - 320, 64});
  text.EditRect().pivot = {0, 0};
  Label(text, label, kBodySize, kPaper, TextAlign::Left);
  Node& sub = Place(row, "Note", {0, 0}, {40, 96}, {w - 320, 50});
  sub.EditRect().pivot = {0, 0};
  Label(sub, note, kSmallSize * 0.85f, kMuted, TextAlign::Left);
  constexpr float kTrackW = 200, kTrackH = 90, kKnob = 70, kInset = 10;
  Node& track = Place(row, "Switch", {1, 0.5f}, {-40, 0}, {kTrackW, kTrackH});
  track.EditRect().pivot = {1, 0.5f};
  Panel(track, Color{0x4A, 0x4E, 0x78, 255}, kTrackH / 2);
  // The image handed out through `knob` belongs to the track, not to the sliding thumb, so
  // whatever the panel does with it changes the background of the switch.
  knob = track.image();
  track.AddButton();
  // The knob sits left for "off" and slides right for "on".
  Node& thumb = Place(track, "Knob", {0, 0.5f}, {kInset, 0}, {kKnob, kKnob});
  thumb.EditRect().pivot = {0, 0.5f};
  Panel(thumb, kPaper, kKnob / 2);
  // The travel is 200 - 70 - 2 * 10 = 110: the thumb's left edge goes from 10 to 120 and its right
  // edge stops at 190, the same inset of 10 on both sides. Derive it from the constants so both
  // ends stay even.
  BuildToggleClips(thumb.AddAnimator(), kTrackW - kKnob - 2 * kInset);
  // The right edge sits at -40 - 200 - 16 = -256 from the row's right, 16 clear of the track.
  Node& state = Place(row, "State", {1, 0.5f}, {-40 - kTrackW - 16, 0}, {90, 60});
  state.EditRect().pivot = {1, 0.5f};
  Label(state, "on", kSmallSize, kPaper, TextAlign::Right);
  state.text()->bold = true;
  // `handler` is a reference to the caller's pointer, so this fills the panel's field directly.
  // The handler gets the state text and the thumb's animator, which must both have been made
  // above.
  handler = &track.AddBehaviour<ToggleAnimationHandler>();
  handler->stateText = state.text();
  handler->animatorReference = thumb.animator();
  // The button is on the track, so the caller adds its listener there; a tap on the label or the
  // rest of the row does not switch.
  return track;
}

// "About your progress": a header that opens a short explanation under it and folds it away.
void InfoSection(Node& parent, float y, float w) {
  // The header takes `y` to `y + 110`. The explanation is its sibling, not its child, so folding
  // it leaves the header as it is.
  Node& header = Place(parent, "Info", {0.5f, 0}, {0, y}, {w, 110});
  header.EditRect().pivot = {0.5f, 0};
  Panel(header, kDusk, 28);
  header.AddButton();
  Node& title = Place(header, "Label", {0, 0.5f}, {40, 0}, {w - 200, 64});
  title.EditRect().pivot = {0, 0.5f};
  Label(title, "About your progress", kBodySize, kPaper, TextAlign::Left);
  Node& mark = Place(header, "Mark", {1, 0.5f}, {-40, 0}, {64, 64});
  mark.EditRect().pivot = {1, 0.5f};
  Panel(mark, kGold, 32);
  Node& i = Fill(mark, "Letter");
  Label(i, "i", kSmallSize, kInk, TextAlign::Center, kFontDisplay);
  i.text()->bold = true;

  // It starts 10 below the header and has its pivot on the top edge, so a growing vertical scale
  // opens it downwards instead of from its middle.
  Node& section = Place(parent, "InfoSection", {0.5f, 0}, {0, y + 120}, {w, 230});
  section.EditRect().pivot = {0.5f, 0};
  Panel(section, Color{0x25, 0x29, 0x4E, 255}, 28);
  Node& body = Fill(section, "Text", 30);
  Label(body,
        "Your reading, choices and currencies are saved on this device after every choice and "
        "copied to the cloud under your player key. Sign in from the profile to take them to "
        "another device. Clearing the cache starts the game afresh.",
        kSmallSize * 0.85f, kMuted, TextAlign::TopLeft);
  // Folded until asked for.
  section.EditRect().scale = {1, 0};
  // The folded state is both a vertical scale of 0 and an alpha of 0. The section is not made
  // inactive, so its animator stays on an active node.
  section.AddAlphaGroup().alpha = 0;
  Animator& anim = section.AddAnimator();
  BuildInfoSectionClips(anim);
  auto& handler = header.AddBehaviour<InfoSectionHandler>();
  handler.animatorReference = &anim;
  // The handler and the button share the header node; the handler reaches the section through its
  // animator.
  header.button()->AddListener([&handler] { handler.OnInfoSectionClicked(); });
}

// The row itself becomes the button and is returned bare, because the listeners depend on a
// UIManager that may be missing.
Node& LinkRow(Node& parent, std::string name, std::string_view label, float y, float w) {
  Node& row = Place(parent, std::move(name), {0.5f, 0}, {0, y}, {w, 130});
  row.EditRect().pivot = {0.5f, 0};
  MakeButton(row, label, ButtonStyle::Secondary);
  return row;
}

}  // namespace

// `y` runs down the screen and is advanced by hand after each block. On a phone the heading is at
// 220, Sound at 320, Mature at 520, Clear cache at 760, Privacy at 1000, Terms at 1160 and the
// info header at 1330; a tablet starts 10 lower. Changing a row's height means changing the step
// after it, or the blocks below overlap.
void BuildSettingsScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float margin = tablet ? 80 : 50, w = ctx.layout.canvas.x - 2 * margin;
  UIManager* ui = ctx.refs.uiManager;
  // Between the bars, which stay usable above and below.
  Node& bg = Fill(root, "Backdrop");
  bg.Stretch(0, homelook::TopBarHeight(tablet), 0, homelook::BottomBarHeight(tablet));
  Panel(bg, kNightDeep);
  // The blocker covers the backdrop, which stops at the two bars, so taps on the bars are not
  // caught by it.
  bg.AddInputBlocker();
  float y = tablet ? 230.0f : 220.0f;
  homelook::Heading(root, "Title", "Settings", {margin, y}, w);
  y += 100;
  auto& panel = root.AddBehaviour<UISettingsPanel>(ctx.services);
  // The call writes the panel's toggle and image pointers through its last two arguments, so the
  // panel must be added before its rows.
  Node& sound = SwitchRow(root, "Sound", "Sound", "Music and effects", y, w, panel.soundToggle,
                          panel.soundKnob);
  sound.button()->AddListener([&panel] { panel.ToggleSound(); });
  y += 200;
  Node& mature = SwitchRow(root, "Mature", "Mature content", "Scenes for readers over 17", y, w,
                           panel.matureToggle, panel.matureKnob);
  mature.button()->AddListener([&panel] { panel.ToggleMature(); });
  y += 240;
  Node& clear = LinkRow(root, "ClearCache", "Clear cache", y, w);
  Node& clearNote = Place(root, "ClearNote", {0.5f, 0}, {0, y + 140}, {w, 50});
  clearNote.EditRect().pivot = {0.5f, 0};
  Label(clearNote, "Removes downloaded episodes; your progress stays", kSmallSize * 0.85f, kMuted,
        TextAlign::Center);
  // The row is 130 high and its note runs from 140 to 190, so a step of 240 leaves 50 before the
  // next row.
  y += 240;
  Node& privacy = LinkRow(root, "Privacy", "Privacy policy", y, w);
  y += 160;
  Node& terms = LinkRow(root, "Terms", "Terms of service", y, w);
  y += 170;
  InfoSection(root, y, w);
  // The music the sound switch starts and stops listens on the screen manager's events; it
  // lives with the managers so it hears them whichever screen is up.
  if (ctx.refs.managers && !ctx.refs.managers->GetBehaviour<UIMusicPlayer>())
    ctx.refs.managers->AddBehaviour<UIMusicPlayer>(ctx.services).ui = ui;
  // Without a UIManager the three link rows are drawn but do nothing. The two switches still work
  // on the panel, which needs no UIManager here.
  if (ui) {
    // This relies on the button's text being in a child named "Label". If it is not found, the
    // listener below is still added.
    if (Node* label = clear.Find("Label")) ui->clearCacheLabel = label->text();
    clear.button()->AddListener([ui] { ui->Settings_ClearCache(); });
    privacy.button()->AddListener([ui] { ui->Settings_Privacy(); });
    terms.button()->AddListener([ui] { ui->Settings_Terms(); });
  }
}

}  // namespace ink
