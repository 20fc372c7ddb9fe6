#include "authoring/commands.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "authoring/arguments.h"
#include "authoring/book.h"
#include "authoring/checker.h"
#include "authoring/compiler.h"
#include "authoring/consequences.h"
#include "authoring/decompiler.h"
#include "authoring/element_kinds.h"
#include "authoring/graph.h"
#include "authoring/pack_command.h"
#include "authoring/stats.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace ink::script {

namespace fs = std::filesystem;

namespace {

// The cap that ReadFile passes on for each book, script, episode and character file: 64 MiB, or
// 67108864 bytes.
constexpr std::uintmax_t kMaxInputBytes = 64u * 1024u * 1024u;

const char* const kCompileHelp =
    R"(usage: inkvale-story compile [--book FILE] [--art DIR] -o DIR SCRIPT...
       inkvale-story compile [--book FILE] [--art DIR] SCRIPT --episode-out FILE
                             [--characters-out FILE] [--constants-out FILE]

Compiles episode scripts with their book into the files an episode bundle carries:
  DIR/<script name>.episode.json   the episode file
  DIR/characters.json              the character file (the book's characters)
  DIR/constants.json               the book constants (input of 'inkvale-story pack episode')
Every check runs first; nothing is written when there are errors (exit status 1).

  --book FILE   the book file; by default the one *.book file next to the first script
  --art DIR     also count the images "<id>.png" and "<id>.svg" in DIR as the book's art
)";

const char* const kCheckHelp = R"(usage: inkvale-story check [--book FILE] [--art DIR] [SCRIPT...]

Checks the book and the scripts and prints every diagnostic as
  file:line:col: error[IVSnnnn]: message      (or warning; the line and a caret below)
Exit status 1 when there is an error. Flags that one episode tests and another sets count as
set; give all the book's episodes to check them together.
)";

const char* const kGraphHelp =
    R"(usage: inkvale-story graph [--book FILE] [--art DIR] SCRIPT [-o FILE.dot|FILE.svg|FILE.png]

Draws the episode's branch graph: one box per straight run of elements (with its label), one
edge per option (with its text and price), conditional runs dashed with their test. Writes DOT
to standard output or to FILE.dot, or renders FILE.svg or FILE.png with Graphviz's 'dot' when
installed; other file names are refused.
)";

const char* const kDecompileHelp =
    R"(usage: inkvale-story decompile --episode FILE --characters FILE [--book FILE]
                               [-o SCRIPT] [--book-out FILE] [--episode-number N]

Turns an episode file and its character file back into a script. With --book the script uses
the book's character, emoji and flag names; without, a book is made (written with --book-out)
from the file's characters and what the episode shows: the story id the character keys share,
the love interests it meets, the one whose gender the player picks (who speaks under the
male_li/female_li tests, else the first one met after the episode asks for the love interest)
and the pronoun pairs its placeholders use; the other constants are placeholders. Labels are
named after the option that jumps there, the element's words or the words read next. Compiling the script with that book gives the same episode file. The episode
number comes from --episode-number or from the file name ("episode3.episode.json").
)";

const char* const kStatsHelp = R"(usage: inkvale-story stats [--book FILE] [--art DIR] SCRIPT...
       inkvale-story stats --episode FILE...
       inkvale-story stats --consequences BOOK [SCRIPT...]

Prints per episode and in total: elements per kind, words, options, and a reading time
estimated at 200 words a minute plus 4 seconds per choice.

With --consequences BOOK (a book folder, or its .book file) it prints instead, for each option
of each episode, what it changes: the flag it sets and where that flag is tested next (the
option's own jump aside), the meters it moves, its price and the elements it plays before the
options meet again; options that change nothing later are marked. Without scripts it takes the
book folder's episode*.story files in episode order.
)";

// A false result has already been reported on err, so callers just return their exit status. The
// same holds for WriteFile below.
bool ReadFile(const std::string& path, std::string& text, std::ostream& err) {
  std::string why;
  if (ReadWholeFile(path, text, &why, kMaxInputBytes)) return true;
  err << "inkvale-story: cannot read " << why << "\n";
  return false;
}

bool WriteFile(const std::string& path, const std::string& text, std::ostream& err) {
  std::string why;
  if (WriteFileAtomically(path, text, &why)) return true;
  err << "inkvale-story: " << why << "\n";
  return false;
}

// The texts the diagnostics point into, by file name, for the line under each diagnostic.
using Sources = std::map<std::string, std::string, std::less<>>;

// Where each line of a text starts, found once: a file with a diagnostic on every line costs
// one pass over it, not one per diagnostic.
class LineStarts {
 public:
  // Keeps a view and not a copy, so the text must outlive this object and stay unchanged. For
  // "a\nb" the starts are 0 and 2. A text that ends in a newline gets one more start, equal to its
  // size, which Line gives back as an empty line.
  explicit LineStarts(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t p = text.find('\n'); p != std::string_view::npos; p = text.find('\n', p + 1))
      starts_.push_back(p + 1);
  }

  // The line at a line number (from 1), without its end of line; "" when out of range.
  std::string_view Line(int line) const {
    if (line < 1 || static_cast<size_t>(line) > starts_.size()) return {};
    const size_t pos = starts_[static_cast<size_t>(line) - 1];
    // On a last line without a newline, find returns npos and the count becomes huge; substr cuts
    // it down to what is left. pos is never past the end of the text, so substr does not throw.
    std::string_view out = text_.substr(pos, text_.find('\n', pos) - pos);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    // A UTF-8 byte order mark would otherwise print as part of the first line and count as a
    // character in Excerpt, which moves the caret one place to the right.
    if (line == 1 && out.substr(0, 3) == "\xEF\xBB\xBF") out.remove_prefix(3);
    return out;
  }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
};

// "  the line\n  ^" with the caret under the column; tabs are kept so that it lines up.
std::string Excerpt(std::string_view line, int col) {
  constexpr size_t kLongest = 200;
  if (line.empty() || col < 1 || line.size() > kLongest) return {};
  std::string caret;
  int c = 1;
  for (size_t i = 0; i < line.size() && c < col; ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    // Columns count UTF-8 characters, not bytes: continuation bytes (binary 10xxxxxx) add neither
    // padding nor a column. For "é x" and column 3, the first byte of é gives one space, its
    // second byte is skipped, the blank gives another space, and the caret lands under the x.
    if ((b & 0xC0) == 0x80) continue;
    caret += line[i] == '\t' ? '\t' : ' ';
    ++c;
  }
  return "  " + std::string(line) + "\n  " + caret + "^\n";
}

// Prints each diagnostic once, with its source line when the text is at hand; a file stops
// after kMaxErrorsPerFile errors with a count of the rest.
constexpr int kMaxErrorsPerFile = 100;

// Without sources, only the diagnostics and their notes are printed, with no excerpts. The views
// and line tables built here point into *sources, which must not change during the call.
void Print(const Diagnostics& diags, std::ostream& err, const Sources* sources = nullptr) {
  std::set<std::string> printed;
  std::map<std::string, int> errors, hidden;
  std::map<std::string_view, LineStarts> indexed;
  for (const auto& d : diags.Items()) {
    std::string line = FormatDiagnostic(d);
    // Two diagnostics are the same when their formatted lines are equal. The test comes before the
    // error count, so a repeat uses up none of its file's 100 errors.
    if (!printed.insert(line).second) continue;
    // Only errors count towards the limit: the 101st distinct error of a file is hidden and
    // counted, while warnings are still printed. Each file has its own count, so one bad script
    // does not hide the errors of another.
    if (d.severity == Severity::error && ++errors[d.file] > kMaxErrorsPerFile) {
      ++hidden[d.file];
      continue;
    }
    err << line << "\n";
    const LineStarts* text = nullptr;
    if (sources) {
      if (auto it = sources->find(d.file); it != sources->end())
        text = &indexed.try_emplace(it->first, it->second).first->second;
    }
    if (text) err << Excerpt(text->Line(d.loc.line), d.loc.col);
    if (const std::string note = FormatNote(d); !note.empty()) {
      err << note << "\n";
      // The note's excerpt comes from the same text as the diagnostic's, so noteLoc is read as a
      // position in d.file.
      if (text) err << Excerpt(text->Line(d.noteLoc.line), d.noteLoc.col);
    }
  }
  for (const auto& [file, n] : hidden) {
    err << file << ": " << n << " more " << (n == 1 ? "error" : "errors") << "\n";
  }
}

void Summary(const Diagnostics& diags, std::ostream& err) {
  if (diags.Items().empty()) return;
  err << diags.ErrorCount() << (diags.ErrorCount() == 1 ? " error, " : " errors, ")
      << diags.WarningCount() << (diags.WarningCount() == 1 ? " warning" : " warnings") << "\n";
}

// Without --book, the folder of the first script decides, even when other scripts lie elsewhere. A
// bare "ep1.story" has an empty parent path, which stands for the current folder. Exactly one
// .book file must be there; with none or several the user is asked to choose. A folder that cannot
// be opened gives an empty loop through ec, and so the same message as no book.
std::optional<std::string> FindBook(const Arguments& a, std::ostream& err) {
  if (a.Has("book")) return a.Get("book");
  const fs::path dir =
      a.positional.empty() ? fs::path(".") : fs::path(a.positional[0]).parent_path();
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    if (entry.path().extension() == ".book") found.push_back(entry.path());
  }
  if (found.size() == 1) return found[0].string();
  err << "inkvale-story: say which book file to use (--book FILE)"
      << (found.size() > 1 ? "; there are several *.book files next to the script" : "") << "\n";
  return std::nullopt;
}

// Loads and checks the book; false when it cannot be read (diagnostics tell about its content).
bool LoadBook(const Arguments& a, Book& book, Diagnostics& diags, std::ostream& err,
              Sources* sources = nullptr) {
  auto path = FindBook(a, err);
  if (!path) return false;
  std::string text;
  if (!ReadFile(*path, text, err)) return false;
  ParseBook(text, *path, book, diags);
  // The text is moved only after ParseBook has read it. The key is the same path that ParseBook
  // got, which lets Print look the text up by the file name of a diagnostic.
  if (sources) (*sources)[*path] = std::move(text);
  if (a.Has("art")) {
    std::string why;
    if (!AddArtFolder(book, a.Get("art"), &why)) {
      err << "inkvale-story: " << why << "\n";
      return false;
    }
  }
  // Runs after the art folder is added, so the check sees the book together with those images.
  CheckBook(book, diags);
  return true;
}

// The result of one LoadAll call. episodes[i] belongs to the i-th positional argument; Compile and
// Stats rely on this to name their output.
struct Loaded {
  Book book;
  std::vector<CompiledEpisode> episodes;
  Diagnostics diags;
  Sources sources;
};

// Book and scripts, compiled and checked. Returns 2 when a file cannot be read, else 0.
int LoadAll(const Arguments& a, Loaded& l, std::ostream& err) {
  if (!LoadBook(a, l.book, l.diags, err, &l.sources)) return 2;
  std::vector<bool> withErrors;
  for (const std::string& path : a.positional) {
    std::string text;
    if (!ReadFile(path, text, err)) return 2;
    // The entry is added before compiling, and stays when the script has errors. Episodes,
    // withErrors and the positional arguments therefore keep the same indices.
    l.episodes.emplace_back();
    withErrors.push_back(!CompileEpisode(text, path, l.book, l.episodes.back(), l.diags));
    l.sources[path] = std::move(text);
  }
  // Checking waits until all scripts are compiled, because an episode may test a flag that a
  // script later in the list grants. A check inside the loop above would warn about such a flag.
  const std::set<int> flags = FlagsSetByEpisodes(l.episodes, withErrors);
  for (const auto& ep : l.episodes) CheckEpisode(ep, l.book, flags, l.diags);
  l.diags.Sort();
  return 0;
}

// LoadAll, with the diagnostics printed when there are errors: 0 to go on, else the exit status.
int LoadChecked(const Arguments& a, Loaded& l, std::ostream& err) {
  if (int s = LoadAll(a, l, err)) return s;
  if (!l.diags.HasErrors()) return 0;
  Print(l.diags, err, &l.sources);
  Summary(l.diags, err);
  return 1;
}

int Compile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = ParseArguments(
      args, 1,
      {.valued = {"book", "art", "out", "episode-out", "characters-out", "constants-out"}});
  // The comma operator writes the help first and then returns 0. Help is tested before a.problem,
  // so asking for it works even when the other arguments are wrong.
  if (a.help) return out << kCompileHelp, 0;
  if (!a.problem.empty() || a.positional.empty()) {
    err << "inkvale-story compile: " << (a.problem.empty() ? "give at least one script" : a.problem)
        << "\n"
        << kCompileHelp;
    return 2;
  }
  const bool explicitOut = a.Has("episode-out");
  if (!explicitOut && !a.Has("out")) {
    err << "inkvale-story compile: say where to write (-o DIR or --episode-out FILE)\n";
    return 2;
  }
  if (explicitOut && a.positional.size() != 1) {
    err << "inkvale-story compile: --episode-out takes exactly one script\n";
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err, &l.sources);
  Summary(l.diags, err);
  if (l.diags.HasErrors()) return 1;
  const std::string characters = CharactersToJsonText(l.book.CharacterFile());
  const std::string constants = BookConstantsToJsonText(l.book.constants);
  bool ok = true;
  if (explicitOut) {
    ok = WriteFile(a.Get("episode-out"), EpisodeToJsonText(l.episodes[0].episode), err);
    // The && skips the remaining writes after the first failure, and the status is then 2. Files
    // written before that stay in place, because each write stands on its own. The same goes for
    // the folder output below.
    if (a.Has("characters-out")) ok = ok && WriteFile(a.Get("characters-out"), characters, err);
    if (a.Has("constants-out")) ok = ok && WriteFile(a.Get("constants-out"), constants, err);
    return ok ? 0 : 2;
  }
  const fs::path dir(a.Get("out"));
  for (size_t i = 0; i < l.episodes.size(); ++i) {
    // With -o out, "scripts/ep1.story" has the stem "ep1" and becomes out/ep1.episode.json; the
    // script's own folder plays no part in the result.
    const std::string stem = fs::path(a.positional[i]).stem().string();
    ok = ok && WriteFile((dir / (stem + ".episode.json")).string(),
                         EpisodeToJsonText(l.episodes[i].episode), err);
  }
  ok = ok && WriteFile((dir / "characters.json").string(), characters, err);
  ok = ok && WriteFile((dir / "constants.json").string(), constants, err);
  return ok ? 0 : 2;
}

// Warnings alone still give exit status 0. The "no problems found" line goes to out and needs an
// empty diagnostics list, so it does not appear when there are warnings.
int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = ParseArguments(args, 1, {.valued = {"book", "art"}});
  if (a.help) return out << kCheckHelp, 0;
  if (!a.problem.empty()) {
    err << "inkvale-story check: " << a.problem << "\n" << kCheckHelp;
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err, &l.sources);
  Summary(l.diags, err);
  if (l.diags.Items().empty()) out << "no problems found\n";
  return l.diags.HasErrors() ? 1 : 0;
}

// Renders the DOT file with Graphviz (format "svg" or "png"). Returns "" on success, else why.
std::string RunDot(const std::string& dotFile, const std::string& out, const std::string& format) {
  const ProgramRun run = RunProgram({"dot", "-T" + format, "-o", out, dotFile});
  if (run.Succeeded()) return {};
  if (run.state == ProgramRun::State::notFound) {
    return "Graphviz's 'dot' is not installed; write a .dot file instead";
  }
  return "'dot' failed to render the graph: " + run.error;
}

int Graph(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = ParseArguments(args, 1, {.valued = {"book", "art", "out"}});
  if (a.help) return out << kGraphHelp, 0;
  if (!a.problem.empty() || a.positional.size() != 1) {
    err << "inkvale-story graph: " << (a.problem.empty() ? "give one script" : a.problem) << "\n"
        << kGraphHelp;
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err, &l.sources);
  if (l.diags.HasErrors()) {
    Summary(l.diags, err);
    return 1;
  }
  const std::string title = fs::path(a.positional[0]).stem().string();
  const std::string dot = EpisodeGraphDot(l.episodes[0], l.book, title);
  if (!a.Has("out")) {
    out << dot;
    return 0;
  }
  const std::string& target = a.Get("out");
  const std::string ext = fs::path(target).extension().string();
  // A target without an extension also gets DOT text. Any other ending except .svg and .png is
  // refused before a file is written.
  if (ext.empty() || ext == ".dot" || ext == ".gv") return WriteFile(target, dot, err) ? 0 : 2;
  if (ext != ".svg" && ext != ".png") {
    err << "inkvale-story graph: write the graph as FILE.dot, FILE.svg or FILE.png, not " << ext
        << "\n";
    return 2;
  }
  // Rendered next to the target and moved over it, so a failed render leaves nothing behind.
  const std::string dotFile = target + ".dot.tmp";
  const std::string rendered = target + ".tmp";
  if (!WriteFile(dotFile, dot, err)) return 2;
  std::string why = RunDot(dotFile, rendered, ext.substr(1));
  std::error_code ec;
  // The DOT file goes away whether or not dot succeeded. Errors in this clean-up are left in ec
  // and do not change the exit status.
  fs::remove(dotFile, ec);
  if (why.empty()) {
    // Both names are in the same folder, so this is a plain rename that replaces an existing
    // target. Until then an earlier picture stays untouched.
    fs::rename(rendered, target, ec);
    if (ec) why = "cannot write " + target + ": " + ec.message();
  }
  // After a successful rename there is nothing left under this name and the call does nothing;
  // after a failure it removes a partly written picture.
  fs::remove(rendered, ec);
  if (!why.empty()) {
    err << "inkvale-story graph: " << why << "\n";
    return 2;
  }
  return 0;
}

// Gathers the image ids and the emoji count from which BookTextFromCharacters makes a book. It
// adds to what the caller passes in, so the set must start empty and the count at 0.
void CollectArt(const JSON_Episode& episode, const JSON_Characters& characters, std::set<int>& art,
                int& emojiCount) {
  const auto add = [&](int layer, int id) {
    if (id == 0 || id == kDefaultOutfitValue) return;
    art.insert(id);
    // Some layers come in pairs whose ids lie kImagePairOffset apart: the front hair or face has
    // the lower id, the back hair or body the higher. Whichever half is named, the other is added
    // as well. An id too close to the limits of int is kept without its partner, since the sum or
    // difference could overflow.
    if (id < INT_MIN + kImagePairOffset || id > INT_MAX - kImagePairOffset) return;
    if (layer == Layer::fronthair || layer == Layer::face) art.insert(id + kImagePairOffset);
    if (layer == Layer::backhair || layer == Layer::body) art.insert(id - kImagePairOffset);
  };
  for (const auto& c : characters.characters) {
    for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer)
      add(layer, *CharacterLayerField(c, layer));
  }
  for (const auto& e : episode.elements) {
    // Only the ids a book written here names count; the rest stay numbers.
    for (int id : e.emojis) {
      // The count is the highest id plus one, not the number of different emojis: ids 0 and 4 give
      // 5. The upper bound keeps one huge id from asking for a huge list.
      if (id >= 0 && id < kMaxGeneratedEmojis) emojiCount = std::max(emojiCount, id + 1);
    }
    for (const ArtRef& r : ImagesOf(e)) {
      // A layer of zero marks an image outside the character layers; its id goes in as it is,
      // without a partner.
      if (r.layer)
        add(r.layer, r.id);
      else
        art.insert(r.id);
    }
  }
}

int Decompile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = ParseArguments(
      args, 1, {.valued = {"book", "episode", "characters", "out", "book-out", "episode-number"}});
  if (a.help) return out << kDecompileHelp, 0;
  if (!a.problem.empty() || !a.Has("episode") || !a.Has("characters") || !a.positional.empty()) {
    err << "inkvale-story decompile: "
        << (a.problem.empty() ? "give --episode FILE and --characters FILE" : a.problem) << "\n"
        << kDecompileHelp;
    return 2;
  }
  std::string episodeText, charactersText, why;
  if (!ReadFile(a.Get("episode"), episodeText, err)) return 2;
  if (!ReadFile(a.Get("characters"), charactersText, err)) return 2;
  JSON_Episode episode;
  JSON_Characters characters;
  if (!FromJsonText(episodeText, episode, &why)) {
    err << a.Get("episode") << ": error: not an episode file: " << why << "\n";
    return 1;
  }
  if (!FromJsonText(charactersText, characters, &why)) {
    err << a.Get("characters") << ": error: not a character file: " << why << "\n";
    return 1;
  }
  // The episode keeps its number: given, or from the file name ("episode3.episode.json").
  int number = EpisodeNumberFromFileName(a.Get("episode"));
  if (a.Has("episode-number")) {
    try {
      number = std::stoi(a.Get("episode-number"));
    } catch (...) {
      // std::stoi throws both for text without a number and for one too large for int; each ends
      // here as a usage error with status 2.
      err << "inkvale-story decompile: --episode-number needs a number\n";
      return 2;
    }
  }
  Book book;
  Diagnostics diags;
  std::string bookText;
  if (a.Has("book")) {
    if (!ReadFile(a.Get("book"), bookText, err)) return 2;
    ParseBook(bookText, a.Get("book"), book, diags);
    if (diags.HasErrors()) {
      Print(diags, err);
      return 1;
    }
    // Only a warning: the script is still written, with the names from the book.
    if (book.CharacterFile() != characters) {
      err << a.Get("characters")
          << ": warning: the character file differs from the book's characters; the script uses "
             "the book's\n";
    }
  } else {
    std::set<int> art;
    int emojiCount = 0;
    CollectArt(episode, characters, art, emojiCount);
    bookText = BookTextFromCharacters(characters, art, emojiCount, &episode);
    ParseBook(bookText, "<book>", book, diags);
    if (a.Has("book-out") && !WriteFile(a.Get("book-out"), bookText, err)) return 2;
  }
  const std::string script = DecompileEpisode(episode, book, number);
  if (!a.Has("out")) {
    out << script;
    return 0;
  }
  return WriteFile(a.Get("out"), script, err) ? 0 : 2;
}

// The book file and its scripts from a book folder or a .book file.
bool BookAndScripts(const std::string& given, Arguments& a, std::ostream& err) {
  std::error_code ec;
  fs::path book = given;
  const fs::path dir = fs::is_directory(book, ec) ? book : book.parent_path();
  if (fs::is_directory(book, ec)) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() == ".book") found.push_back(entry.path());
    }
    if (found.size() != 1) {
      err << "inkvale-story stats: " << given
          << (found.empty() ? " holds no .book file" : " holds several .book files") << "\n";
      return false;
    }
    book = found[0];
  }
  a.values["book"] = {book.string()};
  if (!a.positional.empty()) return true;
  std::vector<std::pair<int, std::string>> scripts;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".story") {
      scripts.emplace_back(EpisodeNumberFromFileName(name), entry.path().string());
    }
  }
  // Pairs sort by episode number first and by path when the numbers are equal. This puts
  // episode2.story before episode10.story, which a plain sort by name would turn round.
  std::sort(scripts.begin(), scripts.end());
  for (auto& [number, path] : scripts) a.positional.push_back(path);
  if (a.positional.empty()) {
    err << "inkvale-story stats: no .story files next to " << book.string() << "\n";
    return false;
  }
  return true;
}

// Takes its own copy of the arguments because BookAndScripts changes them.
int Consequences(Arguments a, std::ostream& out, std::ostream& err) {
  if (a.Has("book") || !a.All("episode").empty()) {
    err << "inkvale-story stats: --consequences takes the book itself, not --book or --episode\n";
    return 2;
  }
  const std::string given = a.Get("consequences");
  if (!BookAndScripts(given, a, err)) return 2;
  Loaded l;
  if (int s = LoadChecked(a, l, err)) return s;
  std::string title = l.book.file;
  out << FormatConsequences(ComputeConsequences(l.episodes), l.book, title);
  return 0;
}

int Stats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = ParseArguments(
      args, 1, {.valued = {"book", "art", "consequences"}, .repeatable = {"episode"}});
  if (a.help) return out << kStatsHelp, 0;
  // Comes before the test for missing input, since --consequences may be given without any script.
  if (a.problem.empty() && a.Has("consequences")) return Consequences(a, out, err);
  if (!a.problem.empty() || (a.positional.empty() && a.All("episode").empty())) {
    err << "inkvale-story stats: "
        << (a.problem.empty() ? "give scripts or --episode files" : a.problem) << "\n"
        << kStatsHelp;
    return 2;
  }
  EpisodeStats total;
  int count = 0;
  // Episode files are counted as they are, with no book and no checks. Each result is printed at
  // once, so a bad file later in the list stops the run after the earlier ones have been shown.
  for (const std::string& path : a.All("episode")) {
    std::string text, why;
    if (!ReadFile(path, text, err)) return 2;
    JSON_Episode episode;
    if (!FromJsonText(text, episode, &why)) {
      err << path << ": error: not an episode file: " << why << "\n";
      return 1;
    }
    EpisodeStats s = ComputeStats(episode);
    out << FormatStats(s, path);
    AddStats(total, s);
    ++count;
  }
  if (!a.positional.empty()) {
    Loaded l;
    if (int s = LoadChecked(a, l, err)) return s;
    for (size_t i = 0; i < l.episodes.size(); ++i) {
      EpisodeStats s = ComputeStats(l.episodes[i].episode);
      out << FormatStats(s, a.positional[i]);
      AddStats(total, s);
      ++count;
    }
  }
  // With a single episode the total would only repeat its numbers.
  if (count > 1) out << FormatStats(total, "total");
  return 0;
}

using CommandFn = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

// One row of kCommands. The lookup, IsStoryCommand and the usage text all read that table, so a
// new command needs only its handler and a row there.
struct Command {
  std::string_view name;
  std::string_view summary;
  CommandFn run;
};

// Every command of the tool, in the order the overview lists them.
constexpr Command kCommands[] = {
    {"compile", "script + book file -> episode file, character file and book constants", Compile},
    {"check", "every diagnostic, as file:line:col: error[CODE]: message", Check},
    {"graph", "the episode's branch graph as DOT, or SVG through Graphviz", Graph},
    {"decompile", "episode file + character file -> script", Decompile},
    {"stats", "elements per kind, words, options, estimated reading time", Stats},
    {"pack", "compiled episodes, constants and images -> content bundles", PackCommand},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace

bool IsStoryCommand(std::string_view name) {
  return FindCommand(name) != nullptr;
}

std::string StoryToolUsage() {
  std::string s =
      "usage: inkvale-story COMMAND [OPTIONS]\n\nThe authoring tool for Inkvale's story "
      "scripts.\n\ncommands:\n";
  for (const Command& c : kCommands) {
    // Pads the name to 12 columns: "compile" has 7 letters and gets 5 spaces. A name longer than
    // 12 would make the unsigned subtraction wrap round to a huge count, so command names must
    // stay within that length.
    s += "  " + std::string(c.name) + std::string(12 - c.name.size(), ' ') +
         std::string(c.summary) + "\n";
  }
  s += "\nRun 'inkvale-story COMMAND --help' for the options of a command. The language is "
       "described\nin docs/story-language.md.\n";
  return s;
}

// args starts with the command name, not the program name, and is handed whole to the handler.
// Usage that was asked for goes to out with status 0; after a missing or unknown command it goes
// to err with status 2.
int RunStoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << StoryToolUsage();
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << StoryToolUsage();
    return 0;
  }
  const Command* command = FindCommand(args[0]);
  if (!command) {
    err << "inkvale-story: unknown command '" << args[0] << "'\n" << StoryToolUsage();
    return 2;
  }
  // Standard exceptions that a handler lets through, such as a filesystem error, end as one
  // message and status 2 instead of stopping the program.
  try {
    return command->run(args, out, err);
  } catch (const std::exception& e) {
    err << "inkvale-story: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace ink::script
