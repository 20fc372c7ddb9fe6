/*
 * Finds font files under the given folders, maps a role and style to a face, and opens faces at
 * pixel sizes to measure text. Layout parses a Text into runs, points the shared metrics at its
 * font role and scale, then lays the runs out; the metrics ask the library for a font per run.
 * Resolve caches indices into faces_, which only grows, so they stay valid when a failed open
 * rewrites the paths behind them. Open fonts belong to the library.
 */
#include "engine/fonts.h"

#include <SDL_ttf.h>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"

namespace ink {
namespace {

// Open fonts hold a file handle and a glyph cache each; beyond this the least used is closed.
constexpr size_t kMaxOpenFonts = 48;

// Changes only A to Z, so the result does not depend on the locale and UTF-8 bytes outside ASCII
// pass through.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsFontFile(const std::filesystem::path& p) {
  const std::string ext = LowerAscii(p.extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

FontFamily Family(std::vector<std::string> regular, std::vector<std::string> bold,
                  std::vector<std::string> italic, std::vector<std::string> boldItalic) {
  return {std::move(regular), std::move(bold), std::move(italic), std::move(boldItalic)};
}

}  // namespace

std::vector<std::filesystem::path> DefaultFontDirs() {
  // System folders first, so the same machine image always picks the same files.
  std::vector<std::filesystem::path> dirs{"/usr/share/fonts", "/usr/local/share/fonts"};
  // A set but empty variable counts as unset. XDG_DATA_HOME takes the place of ~/.local/share;
  // ~/.fonts is added in either case if HOME is set.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dirs.emplace_back(std::filesystem::path(xdg) / "fonts");
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
  }
  if (const char* home = std::getenv("HOME"); home && *home)
    dirs.emplace_back(std::filesystem::path(home) / ".fonts");
  return dirs;
}

FontLibrary::FontLibrary(std::vector<std::filesystem::path> dirs) : dirs_(std::move(dirs)) {
  if (TTF_Init() != 0) LogError(fmt::format("Fonts: cannot start SDL_ttf: {}", TTF_GetError()));
  for (const std::filesystem::path& dir : dirs_) {
    // Errors land in ec instead of being thrown: a missing folder is skipped, and a failure midway
    // ends that folder's scan but keeps what was found. fileEc is separate so that one unreadable
    // entry does not stop the loop.
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    auto it = std::filesystem::recursive_directory_iterator(
        dir, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code fileEc;
      if (it->is_regular_file(fileEc) && IsFontFile(it->path())) found.push_back(it->path());
    }
    // Directory iteration order is unspecified; sorting makes both the winner among equal file
    // names and anyFile_ repeatable.
    std::sort(found.begin(), found.end());
    for (const std::filesystem::path& p : found) {
      files_.emplace(LowerAscii(p.filename().string()), p.string());  // first one wins
      if (anyFile_.empty()) anyFile_ = p.string();
    }
  }
  families_[""] = Family({"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "NotoSans-Regular.ttf",
                          "FreeSans.ttf", "Arial.ttf"},
                         {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf", "NotoSans-Bold.ttf",
                          "FreeSansBold.ttf", "Arial Bold.ttf"},
                         {"DejaVuSans-Oblique.ttf", "LiberationSans-Italic.ttf",
                          "NotoSans-Italic.ttf", "FreeSansOblique.ttf"},
                         {"DejaVuSans-BoldOblique.ttf", "LiberationSans-BoldItalic.ttf",
                          "NotoSans-BoldItalic.ttf", "FreeSansBoldOblique.ttf"});
  families_["display"] = Family(
      {"DejaVuSerif.ttf", "LiberationSerif-Regular.ttf", "NotoSerif-Regular.ttf", "FreeSerif.ttf"},
      {"DejaVuSerif-Bold.ttf", "LiberationSerif-Bold.ttf", "NotoSerif-Bold.ttf",
       "FreeSerifBold.ttf"},
      {"DejaVuSerif-Italic.ttf", "LiberationSerif-Italic.ttf", "NotoSerif-Italic.ttf",
       "FreeSerifItalic.ttf"},
      {"DejaVuSerif-BoldItalic.ttf", "LiberationSerif-BoldItalic.ttf", "NotoSerif-BoldItalic.ttf",
       "FreeSerifBoldItalic.ttf"});
  families_["mono"] =
      Family({"DejaVuSansMono.ttf", "LiberationMono-Regular.ttf", "NotoSansMono-Regular.ttf",
              "FreeMono.ttf"},
             {"DejaVuSansMono-Bold.ttf", "LiberationMono-Bold.ttf", "NotoSansMono-Bold.ttf",
              "FreeMonoBold.ttf"},
             {"DejaVuSansMono-Oblique.ttf", "LiberationMono-Italic.ttf", "FreeMonoOblique.ttf"},
             {"DejaVuSansMono-BoldOblique.ttf", "LiberationMono-BoldItalic.ttf",
              "FreeMonoBoldOblique.ttf"});
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& [key, open] : open_) TTF_CloseFont(open.font);
  open_.clear();
  TTF_Quit();  // SDL_ttf counts its users; this only ends our share
}

void FontLibrary::SetFamily(const std::string& role, FontFamily family) {
  families_[role] = std::move(family);
  resolved_.clear();  // faces_ and open fonts stay valid; they are keyed by file
}

// Gives a whole number from 1 to 1000: size 13 at scale 1.5 is 19.5 and becomes 20, while NaN,
// infinite and below-1 products become 1.
int FontLibrary::PixelSize(float size, float scale) {
  const float px = size * scale;
  if (!std::isfinite(px) || px < 1) return 1;
  return static_cast<int>(std::lround(std::min(px, 1000.0f)));
}

// The order of names decides, not the order of folders; an empty result means none of them was
// found.
std::string FontLibrary::FindFile(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    auto it = files_.find(LowerAscii(name));
    if (it != files_.end()) return it->second;
  }
  return {};
}

// Returns the existing index for a known path and style, so roles that share a file also share its
// open fonts.
int FontLibrary::FaceIndex(const std::string& path, int style) {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].path == path && faces_[i].style == style) return static_cast<int>(i);
  faces_.push_back({path, style});
  return static_cast<int>(faces_.size() - 1);
}

// Results are cached per role, fallbacks included, so a missing role is reported once until
// SetFamily clears the cache. Map nodes do not move, so the returned reference survives later
// insertions but not that clearing.
const FontLibrary::Resolved& FontLibrary::Resolve(const std::string& role) {
  if (auto it = resolved_.find(role); it != resolved_.end()) return it->second;
  Resolved r;
  if (anyFile_.empty()) {
    // Nothing to fall back on: one line for the whole library, then boxes for every role.
    if (!reportedNoFonts_) {
      std::string dirs;
      for (const auto& d : dirs_) dirs += (dirs.empty() ? "" : ", ") + d.string();
      LogError(fmt::format("Fonts: no font files found in {}; text is drawn as boxes", dirs));
      reportedNoFonts_ = true;
    }
    const int boxes = FaceIndex("", 0);
    for (int& f : r.faces) f = boxes;
    return resolved_[role] = r;
  }
  auto family = families_.find(role);
  if (family == families_.end()) {
    LogError(fmt::format("Fonts: unknown font role '{}'; using the regular family", role));
    // This recursion ends because the constructor adds the "" family and nothing erases it.
    const Resolved regular = Resolve("");
    return resolved_[role] = regular;
  }
  const FontFamily& fam = family->second;
  std::string regular = FindFile(fam.regular);
  // The "" role is excluded because falling back on itself would recurse forever; it takes
  // anyFile_ below instead.
  if (regular.empty() && !role.empty()) {
    LogError(
        fmt::format("Fonts: no file for font role '{}' (looked for {}); using the regular family",
                    role, JoinNames(fam.regular)));
    const Resolved fallback = Resolve("");
    return resolved_[role] = fallback;
  }
  if (regular.empty()) {
    LogError(fmt::format("Fonts: none of {} found; using {}", JoinNames(fam.regular), anyFile_));
    regular = anyFile_;
  }
  const std::string bold = FindFile(fam.bold);
  const std::string italic = FindFile(fam.italic);
  const std::string boldItalic = FindFile(fam.boldItalic);
  r.faces[0] = FaceIndex(regular, TTF_STYLE_NORMAL);
  // A real bold file gets no style bits, as its glyphs are already bold; only the regular file
  // standing in for it is emboldened.
  r.faces[1] = bold.empty() ? FaceIndex(regular, TTF_STYLE_BOLD) : FaceIndex(bold, 0);
  r.faces[2] = italic.empty() ? FaceIndex(regular, TTF_STYLE_ITALIC) : FaceIndex(italic, 0);
  // Synthesises as little as possible: with regular and bold files but no italic ones, this slot
  // is the bold file plus TTF_STYLE_ITALIC.
  if (!boldItalic.empty()) {
    r.faces[3] = FaceIndex(boldItalic, 0);
  } else if (!bold.empty()) {
    r.faces[3] = FaceIndex(bold, TTF_STYLE_ITALIC);
  } else if (!italic.empty()) {
    r.faces[3] = FaceIndex(italic, TTF_STYLE_BOLD);
  } else {
    r.faces[3] = FaceIndex(regular, TTF_STYLE_BOLD | TTF_STYLE_ITALIC);
  }
  return resolved_[role] = r;
}

std::string FontLibrary::FilePath(const std::string& role, bool bold, bool italic) {
  const Resolved& r = Resolve(role);
  // Bold adds 1 and italic adds 2, so bold italic is slot 3, matching the order Resolve fills.
  return faces_[r.faces[(bold ? 1 : 0) + (italic ? 2 : 0)]].path;
}

// Scans the whole cache, which stays small. The closed font's pointer is dead afterwards, even if
// a caller still holds it.
void FontLibrary::CloseLeastRecent() {
  auto oldest = open_.begin();
  for (auto it = open_.begin(); it != open_.end(); ++it)
    if (it->second.lastUse < oldest->second.lastUse) oldest = it;
  if (oldest == open_.end()) return;
  TTF_CloseFont(oldest->second.font);
  open_.erase(oldest);
}

// The cache keeps ownership, and a later call may close the returned font to make room, so fetch
// it again for each use instead of storing it.
TTF_Font* FontLibrary::Get(const std::string& role, bool bold, bool italic, int pixelSize) {
  const Resolved& r = Resolve(role);
  const int faceIndex = r.faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
  // Face index in the high 32 bits, pixel size in the low ones: face 2 at 20 pixels is
  // 0x200000014.
  const uint64_t key = (static_cast<uint64_t>(faceIndex) << 32) | static_cast<uint32_t>(pixelSize);
  if (auto it = open_.find(key); it != open_.end()) {
    it->second.lastUse = ++useCounter_;
    return it->second.font;
  }
  Face& face = faces_[faceIndex];
  if (face.path.empty()) return nullptr;
  // Evicting before opening keeps the cache at or below kMaxOpenFonts.
  if (open_.size() >= kMaxOpenFonts) CloseLeastRecent();
  TTF_Font* font = TTF_OpenFont(face.path.c_str(), pixelSize);
  if (!font) {
    // A broken file: say so once, then let this face use the regular one (or boxes).
    LogError(fmt::format("Fonts: cannot open {}: {}", face.path, TTF_GetError()));
    // Resolve("") below can grow faces_ and leave face dangling, so from here on the bad path is
    // read from brokenFiles_.
    brokenFiles_.push_back(face.path);
    std::string replacement;
    const Face& regular = faces_[Resolve("").faces[0]];
    if (std::find(brokenFiles_.begin(), brokenFiles_.end(), regular.path) == brokenFiles_.end())
      replacement = regular.path;
    // Redirects every face using the bad file, whatever its style. Indices do not change, so
    // cached Resolved entries follow along without being rebuilt.
    for (Face& f : faces_)
      if (f.path == brokenFiles_.back()) f.path = replacement;
    // Retries at most once: if the regular file fails too, it is already in brokenFiles_, so
    // replacement stays empty and null is returned.
    return replacement.empty() ? nullptr : Get(role, bold, italic, pixelSize);
  }
  // The style is state of the font object. Two styles of one file are separate faces, so they
  // never share an object.
  if (face.style != TTF_STYLE_NORMAL) TTF_SetFontStyle(font, face.style);
  open_[key] = {font, ++useCounter_};
  return font;
}

TTF_Font* FontMetrics::FontFor(const RichTextRun& style) {
  return library_.Get(role_, style.bold, style.italic, PixelSizeFor(style));
}

// Without a font, each code point takes kBoxAdvance of the pixel size: 5 code points at 20 pixels
// measure 60. Text that SDL_ttf fails to measure counts as 0 wide.
float FontMetrics::Width(std::string_view utf8, const RichTextRun& style) {
  TTF_Font* font = FontFor(style);
  if (!font)
    return static_cast<float>(Utf8CodePointCount(utf8)) * kBoxAdvance * PixelSizeFor(style);
  scratch_.assign(utf8);
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

float FontMetrics::LineHeight(const RichTextRun& style) {
  TTF_Font* font = FontFor(style);
  if (!font) return kBoxLineHeight * PixelSizeFor(style);
  return static_cast<float>(TTF_FontLineSkip(font));
}

float FontMetrics::Ascent(const RichTextRun& style) {
  TTF_Font* font = FontFor(style);
  if (!font) return kBoxAscent * PixelSizeFor(style);
  return static_cast<float>(TTF_FontAscent(font));
}

// metrics_ holds a reference to fonts_, so fonts_ has to stay declared before it.
TextSystem::TextSystem(std::vector<std::filesystem::path> dirs)
    : fonts_(std::move(dirs)), metrics_(fonts_, "", 1.0f) {}

void TextSystem::Layout(const Text& text, float width, float scale, TextLayout& out) {
  const RichTextStyle base{text.color, text.bold, text.italic, text.fontSize};
  ParseRichText(text.text, base, text.richText, out.runs);
  // Reset must come before LayoutText, which measures through metrics_ in pixels. The width is
  // scaled to match: 200 units at scale 1.5 wrap at 300 pixels.
  metrics_.Reset(text.font, scale);
  LayoutText(out, {width * scale, text.wrap, text.align, text.lineSpacing}, metrics_);
}

float TextSystem::MeasureHeight(const Text& text, float width) {
  // At scale 1 pixels equal units, so the height needs no conversion. scratch_ is overwritten by
  // each call.
  Layout(text, width, 1.0f, scratch_);
  return scratch_.height;
}

}  // namespace ink
