#pragma once
// The embedded ad service's video screen: full screen above every screen of the game, with the
// countdown and a bar; hidden until a video runs.

namespace ink {

class Node;
class UIRewardedVideo;

// Builds it under `root` (inactive) and its player under `managers`.
UIRewardedVideo& BuildRewardedVideoOverlay(Node& root, Node& managers);

}  // namespace ink
