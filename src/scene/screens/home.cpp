// The home screen: the featured book (its cover, the episode line, the description and the
// play button), the second book's tile and the "coming soon" row of the library.

#include "scene/screens/home_look.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {

// Lays out the home screen from top to bottom and hands its changeable parts to a UISerieLibrary
// on the root. The featured card, the second book's tile and the row of coming episodes each get a
// behaviour holding pointers to their images and labels, so the texts set here are starting
// values. Vertical positions are chained: each block starts where the one above ends, and the last
// row takes the height that remains. The featured buttons act through the UI manager, while the
// second book's buttons call the StoryTemplateHandler on its own tile.
void BuildHomeScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const Vec2 canvas = ctx.layout.canvas;
  UIManager* ui = ctx.refs.uiManager;
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNightDeep);
  const float margin = tablet ? 80 : 50;
  const float w = canvas.x - 2 * margin;
  auto& library = root.AddBehaviour<UISerieLibrary>();
  // The manager may be null. The screen is still built then, but the library is not registered and
  // the featured buttons get no listeners.
  if (ui) ui->menuSeriesLibraryHandler = &library;

  // Featured book: the cover fills the card; the texts sit on a shade at its foot.
  const float top = tablet ? 230 : 220;
  const float fh = tablet ? 980 : 860;
  Node& featured = Place(root, "Featured", {0.5f, 0}, {0, top}, {w, fh});
  featured.EditRect().pivot = {0.5f, 0};
  auto& feat = featured.AddBehaviour<UISerieFeatured>();
  library.featuredSerie = &feat;
  Node& cover = Fill(featured, "Cover");
  feat.backgroundImage = &homelook::Cover(cover, "", homelook::kVelmoraTint);
  const float footH = tablet ? 460.0f : 450.0f;
  Node& foot = Place(featured, "Foot", {0.5f, 1}, {0, 0}, {w, footH});
  foot.EditRect().pivot = {0.5f, 1};
  Panel(foot, Color{10, 12, 30, 215}, 28);
  Node& book = Place(foot, "Book", {0, 0}, {40, 24}, {w - 80, 70});
  book.EditRect().pivot = {0, 0};
  Label(book, "Velmora", kHeadingSize, kGold, TextAlign::Left, kFontDisplay);
  book.text()->bold = true;
  Node& chapter = Place(foot, "ChapterTitle", {0, 0}, {40, 100}, {w - 80, 56});
  chapter.EditRect().pivot = {0, 0};
  Label(chapter, "Episode 1/15", kBodySize, kPaper, TextAlign::Left);
  feat.chapterTitle = chapter.text();
  // The description has the room between the episode line and the buttons, no more: a long one
  // wraps, then shrinks a little, and only then ends in an ellipsis.
  const float buttonH = 100, buttonGap = 28;
  // On the phone this leaves 450 - 160 - 100 - 28 - 16 = 146 units. The text ends at 306 and the
  // buttons start at 322, which keeps the gap of 16.
  const Vec2 subBox{w - 80, footH - 160 - buttonH - buttonGap - 16};
  Node& sub = Place(foot, "ChapterSubTitle", {0, 0}, {40, 160}, subBox);
  sub.EditRect().pivot = {0, 0};
  Label(sub, "A lake city of lanterns keeps its secrets.", kSmallSize, kMuted, TextAlign::TopLeft);
  sub.text()->wrap = true;
  feat.chapterSubTitle = sub.text();
  // The fitting gets the same box and starting size as the label, so a change to either has to be
  // made in both places. Three quarters of that size is the lower limit.
  feat.subTitleFit = {subBox, kSmallSize, kSmallSize * 0.75f};
  // Copies the text just set on the label, so it has to come after the Label call.
  feat.serie_desc = sub.text()->text;
  // Two buttons of (w - 120) / 2 with 40 at both outer edges leave 40 between them.
  Node& details = Place(foot, "Details", {0, 1}, {40, -buttonGap}, {(w - 120) / 2, buttonH});
  details.EditRect().pivot = {0, 1};
  MakeButton(details, "Details", ButtonStyle::Secondary);
  Node& play = Place(foot, "Play", {1, 1}, {-40, -buttonGap}, {(w - 120) / 2, buttonH});
  play.EditRect().pivot = {1, 1};
  MakeButton(play, "Play");
  // MakeButton creates the "Label" child, so the lookup must follow it.
  feat.chapterPlayButtonLabel = play.Find("Label")->text();
  feat.playButton = &play;
  if (ui) {
    details.button()->AddListener([ui] { ui->Home_OpenOverview(); });
    play.button()->AddListener([ui] { ui->Home_PlayFeatured(); });
  }

  // The second book.
  const float y2 = top + fh + 40;
  // y2 is 220 + 860 + 40 = 1120 on the phone and 230 + 980 + 40 = 1250 on the tablet.
  homelook::Heading(root, "MoreTitle", "More stories", {margin, y2}, w);
  const float th = tablet ? 300 : 280;
  Node& tile = Place(root, "ZenquilTile", {0.5f, 0}, {0, y2 + 80}, {w, th});
  tile.EditRect().pivot = {0.5f, 0};
  Panel(tile, kNight, 28);
  // Two behaviours share the tile: this one opens or starts the story, and UISerieTile holds what
  // the tile displays.
  auto& zenquil = tile.AddBehaviour<StoryTemplateHandler>(ctx.services);
  auto& zTile = tile.AddBehaviour<UISerieTile>();
  library.secondBookTile = &zTile;
  zTile.serie_title = "Zenquil";
  Node& zCover = Place(tile, "Cover", {0, 0.5f}, {20, 0}, {th * 0.75f - 30, th - 40});
  zCover.EditRect().pivot = {0, 0.5f};
  zTile.image_serie_cover = &homelook::Cover(zCover, "Z", homelook::kZenquilTint);
  // The text column starts 30 past the cover. With th at 280 the cover spans 20 to 200 and tx is
  // 230.
  const float tx = th * 0.75f + 20;
  Node& zTitle = Place(tile, "Title", {0, 0}, {tx, 30}, {w - tx - 40, 64});
  zTitle.EditRect().pivot = {0, 0};
  Label(zTitle, "Zenquil", kHeadingSize * 0.8f, kPaper, TextAlign::Left, kFontDisplay);
  zTile.text_serie_title = zTitle.text();
  Node& zDesc = Place(tile, "Desc", {0, 0}, {tx, 100}, {w - tx - 40, 60});
  zDesc.EditRect().pivot = {0, 0};
  Label(zDesc, "A mystery beyond the stars", kSmallSize, kMuted, TextAlign::Left);
  // The 60 is the right margin of 40 plus a gap of 20 between the two buttons.
  const float bw = (w - tx - 60) / 2;
  Node& zOpen = Place(tile, "Details", {0, 1}, {tx, -30}, {bw, 90});
  zOpen.EditRect().pivot = {0, 1};
  MakeButton(zOpen, "Details", ButtonStyle::Secondary);
  // Holding the handler by reference works because it sits on the tile that is the button's
  // parent.
  zOpen.button()->AddListener([&zenquil] { zenquil.OpenOverview(); });
  Node& zPlay = Place(tile, "Play", {1, 1}, {-40, -30}, {bw, 90});
  zPlay.EditRect().pivot = {1, 1};
  MakeButton(zPlay, "Play");
  zPlay.button()->AddListener([&zenquil] { zenquil.StartStory(); });

  // The library rows: one is shown, and the catalogue titles it.
  const float y3 = y2 + 80 + th + 40;
  // The row gets what is left above a bottom reserve. On the phone y3 is 1520, so a canvas 1920
  // high gives 1920 - 1520 - 210 = 190, and the tiles below are 80 less, 110. A much shorter
  // canvas would turn these heights negative.
  const float rowH = canvas.y - y3 - (tablet ? 200 : 210);
  Node& row = Place(root, "Category0", {0.5f, 0}, {0, y3}, {w, rowH});
  row.EditRect().pivot = {0.5f, 0};
  auto& category = row.AddBehaviour<UISerieCategorie>();
  category.category_title = "COMING SOON";
  Node& rowTitle = Place(row, "Title", {0, 0}, {0, 0}, {w, 60});
  rowTitle.EditRect().pivot = {0, 0};
  Label(rowTitle, "COMING SOON", kSmallSize, kGold, TextAlign::Left);
  rowTitle.text()->bold = true;
  category.text_category_title = rowTitle.text();
  // The names and tints are matched by index, and the loop bound and the tile width both assume
  // two entries.
  const char* soon[] = {"Velmora", "Zenquil"};
  const Color tints[] = {homelook::kVelmoraTint, homelook::kZenquilTint};
  const float cw = (w - 30) / 2, ch = rowH - 80;
  for (int i = 0; i < 2; ++i) {
    // The second tile starts at cw + 30 and ends at 2 * cw + 30, which is exactly w.
    Node& t = Place(row, "Tile" + std::to_string(i), {0, 0}, {i * (cw + 30), 70}, {cw, ch});
    t.EditRect().pivot = {0, 0};
    Panel(t, kDusk, 24);
    auto& st = t.AddBehaviour<UISerieTile>();
    st.serie_title = std::string(soon[i]) + " \xC2\xB7 Episode 6";
    Node& c = Place(t, "Cover", {0, 0.5f}, {14, 0}, {ch * 0.7f, ch - 28});
    c.EditRect().pivot = {0, 0.5f};
    st.image_serie_cover = &homelook::Cover(c, "", tints[i]);
    // The text starts 16 past the cover, which ends at 14 + 0.7 * ch, and its width stops 14 short
    // of the tile's right edge.
    Node& name = Place(t, "Title", {0, 0.5f}, {ch * 0.7f + 30, -20}, {cw - ch * 0.7f - 44, 100});
    name.EditRect().pivot = {0, 0.5f};
    Label(name, st.serie_title, kSmallSize, kPaper, TextAlign::Left);
    st.text_serie_title = name.text();
    Node& badge = Place(t, "FullStory", {0, 0.5f}, {ch * 0.7f + 30, 50}, {200, 50});
    badge.EditRect().pivot = {0, 0.5f};
    Badge(badge, "Full story", kMint);
    st.go_is_full_story = &badge;
    // The list stores pointers to behaviours on the tiles, in display order from left to right.
    category.series.push_back(&st);
  }
  // The second book's tile is kept apart in secondBookTile; this list receives the one row built
  // here.
  library.categories.push_back(&category);
}

}  // namespace ink
