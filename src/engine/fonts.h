#pragma once
// Fonts found on the system at run time, opened through SDL_ttf and cached by (file, pixel size).
// A role names a family ("" regular, "display", "mono"); faces that have no file of their own are
// synthesised from the family's regular face. When no file at all can be found, text is measured
// with fixed metrics and drawn as boxes, so a bare machine still shows where text would be.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/rich_text.h"
#include "engine/scene.h"

typedef struct _TTF_Font TTF_Font;

namespace ink {

// File names (no folders) to look for, best first, per face.
struct FontFamily {
  std::vector<std::string> regular;
  std::vector<std::string> bold;
  std::vector<std::string> italic;
  std::vector<std::string> boldItalic;
};

// Where fonts are looked for: the user's font folders, then the system's.
std::vector<std::filesystem::path> DefaultFontDirs();

class FontLibrary {
 public:
  explicit FontLibrary(std::vector<std::filesystem::path> dirs = DefaultFontDirs());
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Replaces or adds a role. "" (regular), "display" and "mono" exist from the start.
  void SetFamily(const std::string& role, FontFamily family);

  // The font for a style at a pixel size; null when there is no usable file (draw boxes).
  TTF_Font* Get(const std::string& role, bool bold, bool italic, int pixelSize);
  // The file a style resolves to ("" for boxes), for diagnostics and tests.
  std::string FilePath(const std::string& role, bool bold, bool italic);
  bool HasAnyFont() const { return !files_.empty(); }
  int OpenFontCount() const { return static_cast<int>(open_.size()); }

  static int PixelSize(float size, float scale);

 private:
  struct Face {
    std::string path;  // "" means boxes
    int style = 0;     // TTF_STYLE_* bits added on top of the file
  };
  struct Resolved {
    int faces[4] = {-1, -1, -1, -1};  // regular, bold, italic, bold italic -> faces_
  };
  struct OpenFont {
    TTF_Font* font = nullptr;
    uint64_t lastUse = 0;
  };

  const Resolved& Resolve(const std::string& role);
  int FaceIndex(const std::string& path, int style);
  std::string FindFile(const std::vector<std::string>& names) const;
  void CloseLeastRecent();

  std::vector<std::filesystem::path> dirs_;
  std::map<std::string, std::string, std::less<>> files_;  // lower-case file name -> path
  std::string anyFile_;                                    // first font found, the last resort
  std::map<std::string, FontFamily, std::less<>> families_;
  std::map<std::string, Resolved, std::less<>> resolved_;
  std::vector<Face> faces_;
  std::unordered_map<uint64_t, OpenFont> open_;  // (face, pixel size) -> font
  std::vector<std::string> brokenFiles_;
  uint64_t useCounter_ = 0;
  bool reportedNoFonts_ = false;
};

// Measures runs with a library's fonts at `scale` pixels per unit; results are in pixels.
class FontMetrics final : public TextMetrics {
 public:
  FontMetrics(FontLibrary& library, std::string role, float scale)
      : library_(library), role_(std::move(role)), scale_(scale) {}
  void Reset(std::string_view role, float scale) {
    role_.assign(role);
    scale_ = scale;
  }
  float Width(std::string_view utf8, const RichTextRun& style) override;
  float LineHeight(const RichTextRun& style) override;
  float Ascent(const RichTextRun& style) override;

  TTF_Font* FontFor(const RichTextRun& style);
  int PixelSizeFor(const RichTextRun& style) const {
    return FontLibrary::PixelSize(style.size, scale_);
  }

 private:
  FontLibrary& library_;
  std::string role_;
  float scale_;
  std::string scratch_;  // SDL_ttf wants NUL-terminated strings
};

// Box metrics used when no font is available, as fractions of the pixel size.
inline constexpr float kBoxAdvance = 0.6f;
inline constexpr float kBoxLineHeight = 1.2f;
inline constexpr float kBoxAscent = 0.9f;

// Parses and lays out Text widgets with the library's fonts; also the scene's text measurer.
class TextSystem final : public TextMeasurer {
 public:
  explicit TextSystem(std::vector<std::filesystem::path> dirs = DefaultFontDirs());
  FontLibrary& fonts() { return fonts_; }

  // Lays `text` out for a box `width` units wide, drawn at `scale` pixels per unit; the result
  // is in pixels. `rich` false takes the text literally (input fields).
  void Layout(const Text& text, float width, float scale, TextLayout& out);
  float MeasureHeight(const Text& text, float width) override;

 private:
  FontLibrary fonts_;
  FontMetrics metrics_;
  TextLayout scratch_;
};

}  // namespace ink
