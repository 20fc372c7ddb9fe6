#pragma once
// The UI is a tree of nodes. A node owns its children, its widgets and its behaviours.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/widgets.h"

namespace ink {

class Behaviour;
class Scene;

// Anchors and pivot are fractions of the parent's and own rectangle, (0,0) top-left.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  float rotation = 0;  // degrees, clockwise
  Vec2 scale{1, 1};
};

class Node {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* Child(int index) const;
  int SiblingIndex() const;

  Node& AddChild(std::string name);
  // Destroys a child and its subtree: it is switched off (OnDisable) and taken out of the tree at
  // once; OnDestroy and freeing follow when the scene is outside every callback (at once when
  // called from outside a frame, else at the end of the current step). Safe from the child's
  // own behaviours, listeners and routines.
  void DestroyChild(Node& child);
  // Moves this node to the end of its parent's children (drawn on top).
  void SetAsLastSibling();

  // "A/B/C" relative to this node; "" is the node itself. Null when absent.
  Node* Find(std::string_view path);
  std::string Path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  const RectTransform& rect() const { return rect_; }
  // Mutable access marks the layout dirty.
  RectTransform& EditRect();
  void SetAnchoredPosition(Vec2 p) { EditRect().anchoredPosition = p; }
  void SetSize(Vec2 s) { EditRect().sizeDelta = s; }
  // Anchors and size in one go: fills the parent with the given insets.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

  // Results of the last layout pass.
  const Rect& localRect() const { return localRect_; }  // in parent-space units, unrotated
  const Affine& worldTransform() const { return world_; }
  // Axis-aligned bounds on the canvas.
  Rect WorldBounds() const;
  // Canvas point to local rect coordinates; false when the transform is degenerate.
  bool CanvasToLocal(Vec2 canvas, Vec2& local) const;

  // Widgets: Add* creates (or returns the existing one); the getter returns null when absent.
  Image& AddImage();
  Text& AddText();
  Button& AddButton();
  InputField& AddInputField();
  AlphaGroup& AddAlphaGroup();
  VerticalLayout& AddVerticalLayout();
  LayoutElement& AddLayoutElement();
  Animator& AddAnimator();
  ParticleEffect& AddParticleEffect();
  DrawLayer& AddDrawLayer();
  Camera& AddCamera();
  Mask& AddMask();
  ScrollRect& AddScrollRect();
  void AddInputBlocker() { inputBlocker_ = true; }
  Image* image() const { return image_.get(); }
  Text* text() const { return text_.get(); }
  Button* button() const { return button_.get(); }
  InputField* inputField() const { return input_.get(); }
  AlphaGroup* alphaGroup() const { return alphaGroup_.get(); }
  VerticalLayout* verticalLayout() const { return layout_.get(); }
  LayoutElement* layoutElement() const { return layoutElement_.get(); }
  Animator* animator() const { return animator_.get(); }
  ParticleEffect* particles() const { return particles_.get(); }
  DrawLayer* drawLayer() const { return drawLayer_.get(); }
  Camera* camera() const { return camera_.get(); }
  Mask* mask() const { return mask_.get(); }
  ScrollRect* scrollRect() const { return scroll_.get(); }
  bool inputBlocker() const { return inputBlocker_; }

  // Behaviours are created in place and owned by the node.
  template <typename T, typename... Args>
  T& AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AttachBehaviour(std::move(owned));
    return ref;
  }
  template <typename T>
  T* GetBehaviour() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetBehaviourInChildren() {
    if (auto* t = GetBehaviour<T>()) return t;
    for (auto& c : children_)
      if (auto* t = c->template GetBehaviourInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // Immediate layout of this subtree (the vertical layout's "rebuild now").
  void RebuildLayoutNow();
  void MarkLayoutDirty();
  bool layoutDirty() const { return layoutDirty_; }

  // Alpha of all alpha groups from the root down to this node.
  float EffectiveAlpha() const;

 private:
  friend class Scene;
  Node(Scene* scene, Node* parent, std::string name);
  void AttachBehaviour(std::unique_ptr<Behaviour> behaviour);
  void UpdateActiveInHierarchy(bool parentActive);
  void SetActiveInHierarchy(bool active);

  Scene* scene_;
  Node* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool layoutDirty_ = true;
  bool destroying_ = false;
  uint32_t childrenVersion_ = 0;  // changes whenever children are added, removed or reordered
  RectTransform rect_;
  Rect localRect_;
  Affine world_;
  std::unique_ptr<Image> image_;
  std::unique_ptr<Text> text_;
  std::unique_ptr<Button> button_;
  std::unique_ptr<InputField> input_;
  std::unique_ptr<AlphaGroup> alphaGroup_;
  std::unique_ptr<VerticalLayout> layout_;
  std::unique_ptr<LayoutElement> layoutElement_;
  std::unique_ptr<Animator> animator_;
  std::unique_ptr<ParticleEffect> particles_;
  std::unique_ptr<DrawLayer> drawLayer_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<Mask> mask_;
  std::unique_ptr<ScrollRect> scroll_;
  bool inputBlocker_ = false;
};

}  // namespace ink
