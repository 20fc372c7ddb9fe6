#pragma once
// Rewards that fly: a burst of coin, diamond or ticket icons from where the player earned or spent
// them to the counter in the top bar, and an emoji from a chosen option to the story's info
// button. Every flight is one quadratic Bezier curve whose middle point is drawn at random near
// the middle of the screen, so two icons of one burst never share a path.
//
// The icons come from Pool, which makes each kind's icons once at start-up and reuses idle ones;
// a kind whose icons are all in flight grows by one icon at a time and keeps it.
//
// Main thread only. A sender sits where the event happens and hands its points to a mover; one
// mover runs one burst at a time and drops a send while busy (the caller books its currency
// change regardless).

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace ink {

class Node;
class Random;
class Scene;
struct Animator;

// --- Curve and placement helpers, shared with the hidden-object flights.

// One world unit in canvas units: the story camera sees ten units from top to bottom.
float WorldUnit(const Scene& scene);
// The canvas point at the world origin (the middle of the canvas).
Vec2 WorldOrigin(const Scene& scene);
// Where a node's centre is on the canvas after the last layout.
Vec2 CanvasCenter(const Node& node);
// Moves a node so that its centre is at a canvas point (anchored to its parent's top-left).
void PlaceAtCanvas(Node& node, Vec2 canvasPoint);
// The quadratic Bezier point lerp(lerp(a, b, t), lerp(b, c, t), t), t clamped to 0..1.
Vec2 BezierPoint(Vec2 a, Vec2 b, Vec2 c, float t);
// A control point: (x, y) uniform in [-1, 1] world units around the world origin.
Vec2 RandomControlPoint(const Scene& scene, Random* random);

// --- Pool.

struct PooledObject {
  // Builds one icon of the kind into a fresh node (the template).
  std::function<void(Node&)> Object;
  int Amount = 0;  // icons made in advance
  std::string name = "Icon";
};

class Pool : public Behaviour {
 public:
  static Pool* Instance;
  Pool();
  ~Pool() override;

  std::vector<PooledObject> Objects;
  // Instances per kind, in creation order.
  std::vector<std::vector<Node*>> pool;

  // An idle icon of kind id at the canvas point (a new one when all are busy); null for an
  // unknown kind.
  Node* Activate(int id, Vec2 from);
  void Deactivate(Node* obj);

 protected:
  void Awake() override;

 private:
  Node& Make(int id);
};

// --- Currency bursts.

class moveSprite;

class sendToSprite : public Behaviour {
 public:
  int idPool = 0;
  int poolCount = 15;
  bool toHeader = true;
  Node* from = nullptr;
  Node* to = nullptr;
  class moveSprite* moveSprite = nullptr;  // the mover

  void SetSpriteId(int newId) { idPool = newId; }
  void SetPoolCount(int newCount) { poolCount = newCount; }
  // Starts a burst when the start point's screen is up (the object two levels above `from` is
  // active); only then is the reader's premium-transaction flag cleared.
  void Send();
};

class moveSprite : public Behaviour {
 public:
  explicit moveSprite(Random* random = nullptr) : random_(random) {}

  int idPool = 0;
  int poolCount = 15;
  Node* from = nullptr;
  Node* to = nullptr;
  bool toHeader = true;
  Node* particles = nullptr;  // optional particle effect at the target
  Node* Top = nullptr;        // optional, shown while a burst flies to the header
  bool ifPlay = false;
  float timeAnimation = 3.0f;
  Pool* pool = nullptr;  // null: Pool::Instance

  void Play();
  // Icons of the running burst still in the air.
  int inFlight() const { return static_cast<int>(flying_.size()); }

 protected:
  void OnDisable() override;

 private:
  Routine Burst(int count);
  Routine Flight(Node* icon, bool last);
  void EndBurst();
  Pool* ThePool() const;
  Random* random_;
  std::vector<Node*> flying_;
};

// --- Emoji flight.

class moveEmoji;

class sendToEmoji : public Behaviour {
 public:
  int emojiID = 0;
  Node* from = nullptr;
  Node* to = nullptr;
  class moveEmoji* moveEmoji = nullptr;  // the mover
  void Send();
};

class moveEmoji : public Behaviour {
 public:
  explicit moveEmoji(Random* random = nullptr) : random_(random) {}

  std::vector<Node*> emoji;  // one per emotion
  Node* particles = nullptr;
  Node* from = nullptr;
  Node* to = nullptr;
  Animator* informationButtonAnimator = nullptr;
  bool ifPlay = false;
  float timeAnimation = 0.6f;

  void StartMove(int i);

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  Routine Flight(Node* icon);
  void End(Node* icon);
  Random* random_;
  Node* flying_ = nullptr;
};

}  // namespace ink
