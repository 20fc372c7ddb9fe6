#pragma once
// What the story tools know of each element kind, one row per kind: its name, whether it takes
// options and a per-option image, which of its assets are art, and how reading leaves it. The
// compiler, checker, decompiler, graph, statistics and the art collection read this table; a
// new kind is one row here, one statement of the compiler, one case of the checker and of the
// decompiler's writer.

#include <string_view>
#include <vector>

#include "story/story_records.h"

namespace ink::script {

// Which assets of an element are images of the book's art.
enum class ArtUse {
  none,
  firstAsset,         // assets[0] (background, show)
  everyAsset,         // one per option (visual choice)
  everyAssetOnLayer,  // one look per option on the layer in subtype (wardrobe)
  firstAssetOnLayer,  // assets[0] on the layer in subtype, when subtype is a layer (change)
};

// How reading leaves an element.
enum class KindFlow {
  goesOn,       // to its target
  stops,        // the episode ends here (next episode)
  endsChapter,  // the chapter ends here; reading goes on at its target after the reward screens
  skipped,      // the reader does not play it; the next element follows
};

struct ElementKind {
  int type;
  std::string_view name;  // in messages, graphs and statistics
  bool takesOptions;
  std::string_view optionImage;      // the option attribute of a per-option image, "" for none
  std::string_view optionImageNoun;  // "an image", "a look": what each option then needs
  ArtUse art;
  std::string_view artName;  // the image in messages ("background image")
  KindFlow flow;
};

// The row of a type; types outside the table get a row named "unknown" (options allowed, no
// art, skipped by the reader).
const ElementKind& KindOf(int type);
bool IsKnownKind(int type);
std::string_view ElementKindName(int type);

// One image an element shows.
struct ArtRef {
  int id;
  int layer;  // the character layer it dresses, 0 for a plain image
  int asset;  // its index in assets (the option, for per-option images)
};

// The images of the book's art an element refers to (the default outfit is no image).
std::vector<ArtRef> ImagesOf(const JSON_Episode_Element& e);

}  // namespace ink::script
