#pragma once
// Pieces the story's device, puzzle and reward screens share on top of the style kit: the
// phone body, chat bubbles, currency icons, popup cards, and the holders of behaviours that
// serve more than one screen root (the phone serves the call and the chat, the computer both of
// its layouts) and must keep running while their screens come and go.

#include <string>
#include <string_view>

#include "engine/node.h"
#include "engine/sprite.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_story_phone.h"

namespace ink::kit {

// A node under Managers/StoryScreens named `name`, made on first use. The story screens'
// behaviours live there, not on the screen roots, so their routines outlive a hidden screen.
Node& Holder(const ScreenContext& ctx, std::string_view name);

// Phones and computers are held over the dream and flashback overlays, like the dialogue.
inline constexpr int kDeviceLayer = 16;
// A child filling the screen root on that layer; the screen is built under it.
Node& DeviceLayer(Node& root);

// A node placed by the centre, anchor as a fraction of the parent.
Node& At(Node& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset = {});
// A circle of the given diameter centred at the anchor.
Node& Circle(Node& parent, std::string name, Vec2 anchor, float diameter, Color color);
// A rectangle centred at the anchor, turned by `degrees`.
Node& Bar(Node& parent, std::string name, Vec2 anchor, Vec2 size, Color color, float radius = 0,
          float degrees = 0);

// A dark veil over whatever is behind the screen.
Node& Veil(Node& root, Color color = Color{8, 10, 26, 190});
// A rounded card with a soft rim, centred.
Node& Card(Node& parent, std::string name, Vec2 anchor, Vec2 size, Color fill = style::kNight);
// "Tap to continue" in the muted colour.
Node& TapHint(Node& parent, Vec2 anchor, std::string_view text = "Tap to continue");

// The continue hint of a whole-screen continue button: it shows and hides with the button, above
// the device. `y` is in canvas units from the top.
Node& ContinueHint(Node& overall, const LayoutMetrics& layout, float y);
// The size of the phone body on this layout.
Vec2 PhoneBodySize(const LayoutMetrics& layout);

// A phone body centred on the root; returns its screen area.
Node& PhoneBody(Node& root, const LayoutMetrics& layout, Node** bodyOut = nullptr);
// A head-and-shoulders silhouette in a circle.
Node& Avatar(Node& parent, std::string name, Vec2 anchor, float diameter, Color ring);

// One chat bubble slot: sender label above a bubble with a typed text. `mine` puts it on the
// right in gold.
SmsMessage ChatSlot(Node& list, std::string name, bool mine, float width, float height,
                    float fontSize);

// Reply buttons stacked in `group`; returns their labels in order.
std::vector<Node*> ReplyButtons(Node& group, int count, float height, float gap,
                                std::function<void(int)> onTap);

// Currency icons drawn in a square node (any size).
void CoinIcon(Node& n);
void DiamondIcon(Node& n);
void TicketIcon(Node& n);
// An information "i" in a circle.
void InfoIcon(Node& n);

// The same icons as pictures (for images that take a sprite), antialiased, side `side`.
Sprite CoinSprite(int side = 128);
Sprite DiamondSprite(int side = 128);
Sprite TicketSprite(int side = 128);
Sprite InfoSprite(int side = 128);

// The fly-to pool (coin 0, diamond 1, ticket 2), made once under Managers.
void EnsurePool(const ScreenContext& ctx);

// A transition from any state to `to` when `trigger` fires.
void OnTrigger(Animator& a, const std::string& to, const std::string& trigger);

// A clip that pops a node in: alpha and scale from small to full.
void PopInState(Animator& a, const std::string& state, float duration = 0.35f);

}  // namespace ink::kit

namespace ink {
class EpisodeReader;
// Hands a reader made after the scene the device, puzzle, collectable, reward and notification
// screens the scene built.
void WireSceneScreens(EpisodeReader& reader);
}  // namespace ink
