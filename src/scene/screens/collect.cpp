/*
 * Paints two collection pictures from formulas and builds the screen that offers, celebrates and
 * assembles their pieces. A pixel function gives the colour at a point of a whole picture, Paint
 * runs it over one tile, and the tiles become the sprites of two templates that share the same
 * eight piece nodes. The builder hands the templates and the nodes of its three views to
 * UICollectManager, and the buttons call back into it. The assembled and collected views start
 * inactive, while the offer and its two answers are left active.
 */
#include <algorithm>
#include <cmath>

#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_collect_manager.h"

namespace ink {

using namespace style;

namespace {

// Each book's collection picture (Velmora's "The Moonlit Harbour", Zenquil's "The Ninth Leaf"),
// painted once into pixels and cut into eight pieces (two across, four down).
constexpr Color kBrassRim{198, 148, 62, 255};
// Eight tiles of 240 make a full picture of 480 x 960 pixels.
constexpr int kPieceSide = 240;
constexpr int kCols = 2;
constexpr int kRows = 4;

// Packs red into the top byte and a full alpha into the lowest, rounding to the nearest step: (1,
// 0.5, 0) gives 0xFF8000FF. Without the clamp a sum above 1 would spill into the neighbouring
// channel.
uint32_t Rgba(float r, float g, float b) {
  auto c = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | 0xFFu;
}

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

// Deterministic sparkle for the stars.
float Hash(int x, int y) {
  // Unsigned on purpose: the products overflow, which wraps for uint32_t but is undefined for int.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 16 bits give a value from 0 to 1, both included; a threshold of 0.9985 passes about
  // one in 660 of the possible values.
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Takes a pixel of the full picture, not of a tile, and returns at the first shape that covers it,
// so the order of the tests is the order of depth, nearest first. x and y each run from 0 to 1,
// with y growing downwards.
uint32_t HarbourPixel(int px, int py, int w, int h) {
  const float x = static_cast<float>(px) / static_cast<float>(w);
  const float y = static_cast<float>(py) / static_cast<float>(h);
  const float horizon = 0.58f;
  // Moon and its halo.
  const float mx = 0.68f, my = 0.16f;
  // The height ratio (2 for 480 x 960) turns dy into widths, so the moon stays round: its radius
  // of 0.085 is about 41 pixels.
  const float dx = (x - mx), dy = (y - my) * static_cast<float>(h) / static_cast<float>(w);
  const float d = std::sqrt(dx * dx + dy * dy);
  // Lighthouse on the left headland, with its beam.
  const float cliff = 0.5f + 0.06f * std::sin(x * 9.0f) - (x < 0.34f ? (0.34f - x) * 0.35f : 0);
  const bool tower = x > 0.16f && x < 0.22f && y > 0.3f && y < cliff;
  const bool lamp = x > 0.15f && x < 0.23f && y > 0.27f && y < 0.31f;
  // Vertical distance from a line that leaves the lamp at (0.19, 0.29) and slopes gently down to
  // the right.
  const float beam = std::fabs((y - 0.29f) - (x - 0.19f) * 0.18f);
  if (y < horizon) {
    const float t = y / horizon;
    float r = Mix(0.08f, 0.36f, t), g = Mix(0.1f, 0.24f, t), b = Mix(0.28f, 0.46f, t);
    if (d < 0.085f) return Rgba(0.97f, 0.93f, 0.8f);
    if (d < 0.2f) {
      // Falls from about 0.2 at the moon's edge to 0 at distance 0.2, so the halo has no visible
      // rim.
      const float k = (0.2f - d) / 0.2f * 0.35f;
      r += k;
      g += k * 0.9f;
      b += k * 0.6f;
    }
    // The beam widens as it travels: its half-height is 0.02 at the tower and 0.04 at x = 0.62.
    if (x > 0.22f && beam < 0.02f + (x - 0.22f) * 0.05f && x < 0.9f) {
      r += 0.18f;
      g += 0.16f;
      b += 0.08f;
    }
    // The limit on t keeps stars above y = 0.406; the far hills never rise higher than 0.48.
    if (Hash(px, py) > 0.9985f && t < 0.7f) return Rgba(1, 1, 0.9f);
    // Far hills and the headland.
    const float hills =
        horizon - 0.05f - 0.03f * std::sin(x * 14.0f + 1.3f) - 0.02f * std::sin(x * 31.0f);
    // Lamp and tower overlap between y 0.30 and 0.31, so the lamp has to be tested first.
    if (lamp) return Rgba(1.0f, 0.85f, 0.45f);
    // Integer division makes bands 12 rows tall: rows 300 to 311 give 25, odd and pale, and rows
    // 312 to 323 give 26, even and red.
    if (tower) return ((py / 12) % 2) ? Rgba(0.9f, 0.88f, 0.84f) : Rgba(0.8f, 0.28f, 0.32f);
    if (x < 0.42f && y > cliff) return Rgba(0.1f, 0.09f, 0.16f);
    if (y > hills) return Rgba(0.16f, 0.15f, 0.28f);
    return Rgba(r, g, b);
  }
  // The sea: darker with depth, rippled, with the moon's path on it.
  const float t = (y - horizon) / (1 - horizon);
  float r = Mix(0.16f, 0.04f, t), g = Mix(0.2f, 0.08f, t), b = Mix(0.38f, 0.18f, t);
  // Runs from 0 to 1 about every 18 pixel rows; the inner sine bends the rows into waves.
  const float ripple =
      0.5f + 0.5f * std::sin(static_cast<float>(py) * 0.35f + std::sin(x * 20.0f) * 2.0f);
  // Subtracting t * 0.12 widens the path from a half-width of 0.05 at the horizon to 0.17 at the
  // bottom, and the ripple test breaks it into glints.
  const float path = std::fabs(x - mx) - t * 0.12f;
  if (path < 0.05f && ripple > 0.55f) {
    r += 0.5f * (1 - t);
    g += 0.46f * (1 - t);
    b += 0.32f * (1 - t);
  }
  r += ripple * 0.03f;
  b += ripple * 0.05f;
  // A little boat.
  if (y > 0.7f && y < 0.73f && x > 0.44f && x < 0.56f) return Rgba(0.2f, 0.12f, 0.1f);
  if (x > 0.495f && x < 0.505f && y > 0.6f && y < 0.7f) return Rgba(0.2f, 0.12f, 0.1f);
  if (x > 0.505f && x < 0.56f && y > 0.61f && y < 0.69f && (y - 0.61f) > (x - 0.505f) * 0.9f)
    return Rgba(0.92f, 0.9f, 0.84f);
  return Rgba(r, g, b);
}

// Zenquil's collection, "The Ninth Leaf": a golden tea leaf over the Ring and the Earth.
uint32_t NinthLeafPixel(int px, int py, int w, int h) {
  // In widths, so shapes stay round on the tall picture (y runs 0 to h / w).
  const float x = static_cast<float>(px) / static_cast<float>(w);
  const float y = static_cast<float>(py) / static_cast<float>(w);
  const float tall = static_cast<float>(h) / static_cast<float>(w);
  // Back to a 0 to 1 share of the height for the gradient: row 480 of 960 has y = 1, tall = 2 and
  // t = 0.5.
  const float t = y / tall;
  float r = Mix(0.1f, 0.18f, t), g = Mix(0.08f, 0.16f, t), b = Mix(0.24f, 0.36f, t);
  if (Hash(px, py) > 0.9982f && t < 0.75f) return Rgba(1, 0.97f, 0.9f);
  // The Earth, low and huge, with its blue rim.
  const float ex = x - 0.5f, ey = y - (tall + 0.38f);
  // The centre lies 0.38 below the picture, so only a cap shows, its top at y = 1.56 of 2. The
  // leaf and its glow end above y = 1.4, so returning early here cuts nothing off them.
  const float ed = std::sqrt(ex * ex + ey * ey);
  if (ed < 0.82f) {
    const float land = std::sin(x * 13.0f + y * 5.0f) + std::sin(x * 7.0f - y * 11.0f);
    // 0 up to a distance of 0.74 and 1 at the edge, 0.82, fading land and sea alike towards pale
    // blue.
    const float rim = std::clamp((ed - 0.74f) / 0.08f, 0.0f, 1.0f);
    if (land > 0.9f)
      return Rgba(Mix(0.3f, 0.6f, rim), Mix(0.52f, 0.8f, rim), Mix(0.34f, 0.9f, rim));
    return Rgba(Mix(0.14f, 0.5f, rim), Mix(0.36f, 0.72f, rim), Mix(0.66f, 0.95f, rim));
  }
  if (ed < 0.86f) {
    r += 0.2f;
    g += 0.3f;
    b += 0.4f;
  }
  // The leaf: an ellipse turned 30 degrees, gold with a darker midrib and veins.
  const float cx = x - 0.5f, cy = y - tall * 0.42f;
  const float ca = 0.866f, sa = 0.5f;
  const float u = cx * ca + cy * sa, v = -cx * sa + cy * ca;  // u across, v along
  // Below 1 is inside the leaf, 1 is its outline, and values up to 1.6 serve the glow further
  // down.
  const float leaf = (u * u) / (0.16f * 0.16f) + (v * v) / (0.5f * 0.5f);
  // The Ring: a brass band round the leaf's middle, its far half behind the leaf.
  const float ry = (y - tall * 0.42f) / 0.16f, rx = (x - 0.5f) / 0.46f;
  const float band = rx * rx + ry * ry;
  const bool onRing = band > 0.78f && band < 1.0f;
  // The lower half of the band counts as the near one. The upper half is skipped where the leaf
  // covers it, which makes the ring seem to pass around the leaf.
  const bool ringFront = onRing && y > tall * 0.42f;
  if (onRing && !ringFront && leaf >= 1) {
    // Lights 9 columns in every 27, in a thin strip along the middle of the band.
    const bool window = (px / 9) % 3 == 0 && band > 0.85f && band < 0.93f;
    return window ? Rgba(1, 0.86f, 0.5f) : Rgba(0.62f, 0.46f, 0.22f);
  }
  if (leaf < 1) {
    if (ringFront) return Rgba(0.7f, 0.52f, 0.26f);
    const float shade = 0.75f + 0.25f * (u / 0.16f);
    float lr = 0.95f * shade, lg = 0.74f * shade, lb = 0.3f * shade;
    const bool midrib = std::fabs(u) < 0.008f;
    // Distance from the nearest vein, one every 0.12 along the leaf; the |u| term slants them into
    // a V. Adding 1 keeps the argument positive, since v goes down to -0.5 and fmod keeps the sign
    // of its argument.
    const float vein = std::fabs(std::fmod(v + std::fabs(u) * 1.2f + 1.0f, 0.12f) - 0.06f);
    if (midrib || (vein < 0.005f && std::fabs(u) < 0.13f)) {
      lr *= 0.7f;
      lg *= 0.66f;
      lb *= 0.6f;
    }
    if (leaf > 0.9f) return Rgba(0.45f, 0.3f, 0.12f);  // its edge
    return Rgba(lr, lg, lb);
  }
  if (ringFront) {
    const bool window = (px / 9) % 3 == 0 && band > 0.85f && band < 0.93f;
    return window ? Rgba(1, 0.86f, 0.5f) : Rgba(0.7f, 0.52f, 0.26f);
  }
  // A warm glow round the leaf.
  if (leaf < 1.6f) {
    const float k = (1.6f - leaf) / 0.6f * 0.25f;
    r += k;
    g += k * 0.8f;
    b += k * 0.3f;
  }
  return Rgba(r, g, b);
}

using PixelFn = uint32_t (*)(int, int, int, int);

// Paints the w x h tile whose top left corner is at (ox, oy) of the full picture. The function
// receives full-picture coordinates and size, so neighbouring tiles join without a seam.
Sprite Paint(int w, int h, int ox, int oy, int fullW, int fullH, const std::string& name,
             PixelFn pixel = HarbourPixel) {
  Sprite s = MakeSolidSprite(w, h, 0x000000FFu, name);
  if (!s) return s;
  // Made here and not shared yet, so it may still be painted.
  auto& data = const_cast<SpriteData&>(*s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      data.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          pixel(ox + x, oy + y, fullW, fullH);
  return s;
}

}  // namespace

// Collectables: the offered piece with its two answers, the collected view, and the assembled
// picture with the count that is left or the last-chance offer.
void BuildCollectScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  // The listeners below capture cm by reference; it sits on the root that also holds their
  // buttons.
  auto& cm = root.AddBehaviour<UICollectManager>(ctx.services);
  kit::Veil(root, Color{8, 10, 26, 215});
  const bool tablet = ctx.layout.tablet;
  const Vec2 cardSize = tablet ? Vec2{1100, 1500} : Vec2{960, 1520};

  // The template: eight pieces, their pictures, and the assembled picture they make.
  const int fullW = kPieceSide * kCols, fullH = kPieceSide * kRows;
  Node& combined = Fill(root, "Combined");
  auto& tmpl = combined.AddBehaviour<UICollectTemplate>();
  tmpl.TemplateID = 1;
  tmpl.book = "Velmora";
  tmpl.title = "The Moonlit Harbour";
  cm.collectibleTemplates.push_back(&tmpl);
  // Zenquil's own: the same cards and pieces, its pictures and its name.
  auto& leaf = Fill(combined, "NinthLeaf").AddBehaviour<UICollectTemplate>();
  // Both templates carry the same TemplateID, so the book name is what tells them apart.
  leaf.TemplateID = 1;
  leaf.book = "Zenquil";
  leaf.title = "The Ninth Leaf";
  cm.collectibleTemplates.push_back(&leaf);
  cm.combinedPiecesScreen = &combined;
  {
    Node& card = kit::Card(combined, "Card", {0.5f, 0.5f}, cardSize);
    Node& head = kit::At(card, "Title", {0.5f, 0.07f}, {cardSize.x - 80, 90});
    Label(head, tmpl.title, kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
    head.text()->bold = true;
    cm.titleTexts.push_back(&head);
    const float side = tablet ? 250 : 240;
    Node& frame = kit::At(card, "Frame", {0.5f, 0.45f}, {side * kCols + 24, side * kRows + 24});
    Panel(frame, kBrassRim, 18);
    // Pieces not yet collected show at half strength over the night.
    Node& backing = Fill(frame, "Backing", 12);
    Panel(backing, kNightDeep);
    for (int i = 0; i < kCols * kRows; ++i) {
      // Pieces run row by row: i = 5 is column 1, row 2, so its tile starts at pixel (240, 480)
      // and, on the phone, its node at (252, 492) in the frame.
      const int c = i % kCols, r = i / kCols;
      Node& piece = Place(frame, "Piece" + std::to_string(i), {0, 0},
                          {12 + side * static_cast<float>(c), 12 + side * static_cast<float>(r)},
                          {side - 4, side - 4});
      Image& img = piece.AddImage();
      img.sprite = Paint(kPieceSide, kPieceSide, c * kPieceSide, r * kPieceSide, fullW, fullH,
                         "harbour_piece_" + std::to_string(i));
      tmpl.piecesParents.push_back(&piece);
      tmpl.imagesParents.push_back(img.sprite);
      // The same node goes to both templates, but each has its own sprite at the same index, so
      // the two lists must grow together. The images start out with the harbour's tiles.
      leaf.piecesParents.push_back(&piece);
      leaf.imagesParents.push_back(Paint(kPieceSide, kPieceSide, c * kPieceSide, r * kPieceSide,
                                         fullW, fullH, "leaf_piece_" + std::to_string(i),
                                         NinthLeafPixel));
    }
    Node& left = kit::At(card, "PiecesLeft", {0.5f, 0.83f}, {cardSize.x - 80, 70});
    Label(left, "", kBodySize, kGold, TextAlign::Center);
    left.text()->bold = true;
    cm.piecesLeftParent = &left;
    cm.piecesLeftText = &left;

    // Sits at the same spot as PiecesLeft, so the two would overlap if shown together; the manager
    // holds both nodes.
    Node& last = kit::At(card, "LastChance", {0.5f, 0.83f}, {cardSize.x - 120, 150});
    Panel(last, Color{36, 40, 78, 255}, 30);
    Node& lastText = Place(last, "Text", {0, 0.5f}, {36, 0}, {cardSize.x - 480, 120});
    lastText.EditRect().pivot = {0, 0.5f};
    Label(lastText, "Complete the picture with every piece you passed by", kSmallSize * 0.95f,
          kPaper, TextAlign::Left);
    Node& buy = Place(last, "Buy", {1, 0.5f}, {-24, 0}, {270, 104});
    MakeButton(buy, "");
    buy.button()->AddListener([&cm] { cm.BuyAllRemainingOnes(); });
    Node& gem = kit::At(buy, "Diamond", {0.28f, 0.5f}, {60, 60});
    kit::DiamondIcon(gem);
    Node& total = Place(buy, "Total", {0.62f, 0.5f}, {0, 0}, {130, 80});
    Label(total, "0", kBodySize, kInk, TextAlign::Center);
    total.text()->bold = true;
    cm.lastChancePrice = &total;
    cm.lastChanceParent = &last;

    Node& next = kit::At(card, "Continue", {0.5f, 0.94f}, {520, 120});
    MakeButton(next, "Continue");
    next.button()->AddListener([&cm] { cm.NextElement(); });
  }
  combined.SetActive(false);

  // The offer.
  Node& offer = Fill(root, "Offer");
  cm.normalCollectibleParent = &offer;
  {
    Node& card = kit::Card(offer, "Card", {0.5f, 0.46f}, {cardSize.x, cardSize.y * 0.74f});
    Node& kicker = kit::At(card, "Kicker", {0.5f, 0.08f}, {cardSize.x - 80, 60});
    Label(kicker, "A piece of the collection", kSmallSize, kGold, TextAlign::Center);
    kicker.text()->bold = true;
    Node& title = kit::At(card, "Title", {0.5f, 0.15f}, {cardSize.x - 80, 90});
    Label(title, tmpl.title, kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
    title.text()->bold = true;
    cm.titleTexts.push_back(&title);
    Node& frame = kit::At(card, "Frame", {0.5f, 0.52f}, {560, 560});
    Panel(frame, kBrassRim, 26);
    Node& piece = Fill(frame, "Piece", 16);
    piece.AddImage();
    cm.pieceImage = &piece;
  }
  // Both answers hang from the root, not from the offer, so hiding the offer alone leaves them on
  // screen.
  Node& firstB = kit::At(root, "Take", {0.5f, 0.82f}, {cardSize.x - 160, 140});
  MakeButton(firstB, "");
  firstB.button()->AddListener([&cm] { cm.InitiateCollect(); });
  Node& firstL = Place(firstB, "Text", {0, 0.5f}, {60, 0}, {cardSize.x - 520, 110});
  firstL.EditRect().pivot = {0, 0.5f};
  Label(firstL, "", kBodySize * 0.9f, kInk, TextAlign::Left);
  firstL.text()->bold = true;
  cm.firstChoiceParent = &firstB;
  cm.firstChoiceText = &firstL;
  Node& priceArea = Place(firstB, "PriceArea", {1, 0.5f}, {-24, 0}, {200, 96});
  Panel(priceArea, kPaper, 48);
  Node& priceInner = Fill(priceArea, "Inner");
  Node& gem = kit::At(priceInner, "Diamond", {0.28f, 0.5f}, {60, 60});
  kit::DiamondIcon(gem);
  Node& amount = Place(priceInner, "Amount", {0.68f, 0.5f}, {0, 0}, {110, 80});
  Label(amount, "", kBodySize, kInk, TextAlign::Center);
  amount.text()->bold = true;
  // Kept apart from the button's text, so the price can be shown or hidden by itself.
  cm.firstChoicePremiumParent = &priceArea;
  cm.firstChoicePremiumAmount = &amount;
  Node& secondB = kit::At(root, "Leave", {0.5f, 0.91f}, {cardSize.x - 160, 120});
  MakeButton(secondB, "", ButtonStyle::Secondary);
  secondB.button()->AddListener([&cm] { cm.DenyCollecting(); });
  // Works only after MakeButton, which makes the Label child looked up here.
  secondB.Find("Label")->text()->fontSize = kBodySize * 0.85f;
  cm.secondChoiceParent = &secondB;
  cm.secondChoiceText = secondB.Find("Label");

  // The collected view: the piece pops in with a burst of light.
  Node& chosen = Fill(root, "Collected");
  cm.chosenCollectibleParent = &chosen;
  {
    // Made before the frame so that they draw beneath it; the two translucent discs add up to a
    // brighter inner ring.
    kit::Circle(chosen, "Rays", {0.5f, 0.46f}, 900, Color{232, 180, 84, 40});
    kit::Circle(chosen, "RaysInner", {0.5f, 0.46f}, 700, Color{232, 180, 84, 60});
    Node& frame = kit::At(chosen, "Frame", {0.5f, 0.46f}, {600, 600});
    Panel(frame, kBrassRim, 28);
    Node& piece = Fill(frame, "Piece", 18);
    piece.AddImage();
    cm.collectedImage = &piece;
    Node& label = kit::At(chosen, "Label", {0.5f, 0.68f}, {900, 100});
    Label(label, "Added to your collection", kHeadingSize * 0.8f, kPaper, TextAlign::Center,
          kFontDisplay);
    label.text()->bold = true;
    chosen.AddAlphaGroup();
    Animator& a = chosen.AddAnimator();
    // The state goes by this name, so a change here must be matched where it is played.
    kit::PopInState(a, "Collect_Complete_Show", 0.45f);
    cm.collectAnimator = &a;
  }
  chosen.SetActive(false);
}

}  // namespace ink
