#include "authoring/commands.h"

#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "authoring/book.h"
#include "authoring/checker.h"
#include "authoring/compiler.h"
#include "authoring/decompiler.h"
#include "authoring/graph.h"
#include "authoring/stats.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace ink::script {

namespace fs = std::filesystem;

namespace {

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
  file:line:col: error|warning: message
Exit status 1 when there is an error. Flags that one episode tests and another sets count as
set; give all the book's episodes to check them together.
)";

const char* const kGraphHelp =
    R"(usage: inkvale-story graph [--book FILE] [--art DIR] SCRIPT [-o FILE.dot|FILE.svg]

Draws the episode's branch graph: one box per straight run of elements (with its label), one
edge per option (with its text and price), conditional runs dashed with their test. Writes DOT
to standard output, to FILE.dot, or renders FILE.svg with Graphviz's 'dot' when installed.
)";

const char* const kDecompileHelp =
    R"(usage: inkvale-story decompile --episode FILE --characters FILE [--book FILE]
                               [-o SCRIPT] [--book-out FILE] [--episode-number N]

Turns an episode file and its character file back into a script. With --book the script uses
the book's character, emoji and flag names; without, a book with the file's characters and
placeholder constants is made (written with --book-out). Compiling the script with that book
gives the same episode file.
)";

const char* const kStatsHelp = R"(usage: inkvale-story stats [--book FILE] [--art DIR] SCRIPT...
       inkvale-story stats --episode FILE...

Prints per episode and in total: elements per kind, words, options, and a reading time
estimated at 200 words a minute plus 4 seconds per choice.
)";

struct Args {
  std::map<std::string, std::string> values;
  std::vector<std::string> positional;
  std::vector<std::string> episodes;  // repeated --episode for stats
  bool help = false;
  std::string problem;
};

Args ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
               const std::set<std::string>& flags) {
  Args a;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string s = args[i];
    if (s == "--help" || s == "-h") {
      a.help = true;
      continue;
    }
    if (s == "-o") s = "--out";
    if (s.size() > 2 && s.substr(0, 2) == "--") {
      std::string name = s.substr(2), value;
      const size_t eq = name.find('=');
      const bool inline_value = eq != std::string::npos;
      if (inline_value) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      if (flags.count(name)) {
        a.values[name] = "1";
        continue;
      }
      if (!valued.count(name)) {
        a.problem = "unknown option --" + name;
        return a;
      }
      if (!inline_value) {
        if (i + 1 >= args.size()) {
          a.problem = "--" + name + " needs a value";
          return a;
        }
        value = args[++i];
      }
      if (name == "episode") a.episodes.push_back(value);
      a.values[name] = value;
      continue;
    }
    a.positional.push_back(s);
  }
  return a;
}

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

void Print(const Diagnostics& diags, std::ostream& err) {
  Diagnostics sorted = diags;
  for (const auto& d : sorted.Items()) err << FormatDiagnostic(d) << "\n";
}

void Summary(const Diagnostics& diags, std::ostream& err) {
  if (diags.Items().empty()) return;
  err << diags.ErrorCount() << (diags.ErrorCount() == 1 ? " error, " : " errors, ")
      << diags.WarningCount() << (diags.WarningCount() == 1 ? " warning" : " warnings") << "\n";
}

std::optional<std::string> FindBook(const Args& a, std::ostream& err) {
  auto it = a.values.find("book");
  if (it != a.values.end()) return it->second;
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
bool LoadBook(const Args& a, Book& book, Diagnostics& diags, std::ostream& err) {
  auto path = FindBook(a, err);
  if (!path) return false;
  std::string text;
  if (!ReadFile(*path, text, err)) return false;
  ParseBook(text, *path, book, diags);
  auto art = a.values.find("art");
  if (art != a.values.end()) {
    std::string why;
    if (!AddArtFolder(book, art->second, &why)) {
      err << "inkvale-story: " << why << "\n";
      return false;
    }
  }
  CheckBook(book, diags);
  return true;
}

struct Loaded {
  Book book;
  std::vector<CompiledEpisode> episodes;
  Diagnostics diags;
};

// Book and scripts, compiled and checked. Returns 2 when a file cannot be read, else 0.
int LoadAll(const Args& a, Loaded& l, std::ostream& err) {
  if (!LoadBook(a, l.book, l.diags, err)) return 2;
  for (const std::string& path : a.positional) {
    std::string text;
    if (!ReadFile(path, text, err)) return 2;
    l.episodes.emplace_back();
    CompileEpisode(text, path, l.book, l.episodes.back(), l.diags);
  }
  std::set<int> flags;
  for (const auto& ep : l.episodes) {
    auto f = FlagsSetBy(ep.episode);
    flags.insert(f.begin(), f.end());
  }
  for (const auto& ep : l.episodes) CheckEpisode(ep, l.book, flags, l.diags);
  l.diags.Sort();
  return 0;
}

int Compile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a =
      ParseArgs(args, {"book", "art", "out", "episode-out", "characters-out", "constants-out"}, {});
  if (a.help) return out << kCompileHelp, 0;
  if (!a.problem.empty() || a.positional.empty()) {
    err << "inkvale-story compile: " << (a.problem.empty() ? "give at least one script" : a.problem)
        << "\n"
        << kCompileHelp;
    return 2;
  }
  const bool explicitOut = a.values.count("episode-out") > 0;
  if (!explicitOut && !a.values.count("out")) {
    err << "inkvale-story compile: say where to write (-o DIR or --episode-out FILE)\n";
    return 2;
  }
  if (explicitOut && a.positional.size() != 1) {
    err << "inkvale-story compile: --episode-out takes exactly one script\n";
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err);
  Summary(l.diags, err);
  if (l.diags.HasErrors()) return 1;
  const std::string characters = CharactersToJsonText(l.book.CharacterFile());
  const std::string constants = BookConstantsToJsonText(l.book.constants);
  bool ok = true;
  if (explicitOut) {
    ok = WriteFile(a.values["episode-out"], EpisodeToJsonText(l.episodes[0].episode), err);
    if (a.values.count("characters-out"))
      ok = ok && WriteFile(a.values["characters-out"], characters, err);
    if (a.values.count("constants-out"))
      ok = ok && WriteFile(a.values["constants-out"], constants, err);
    return ok ? 0 : 2;
  }
  const fs::path dir(a.values["out"]);
  for (size_t i = 0; i < l.episodes.size(); ++i) {
    const std::string stem = fs::path(a.positional[i]).stem().string();
    ok = ok && WriteFile((dir / (stem + ".episode.json")).string(),
                         EpisodeToJsonText(l.episodes[i].episode), err);
  }
  ok = ok && WriteFile((dir / "characters.json").string(), characters, err);
  ok = ok && WriteFile((dir / "constants.json").string(), constants, err);
  return ok ? 0 : 2;
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = ParseArgs(args, {"book", "art"}, {});
  if (a.help) return out << kCheckHelp, 0;
  if (!a.problem.empty()) {
    err << "inkvale-story check: " << a.problem << "\n" << kCheckHelp;
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err);
  Summary(l.diags, err);
  if (l.diags.Items().empty()) out << "no problems found\n";
  return l.diags.HasErrors() ? 1 : 0;
}

// Renders the DOT file to SVG with Graphviz. Returns "" on success, else why not.
std::string RunDot(const std::string& dotFile, const std::string& svg) {
  const ProgramRun run = RunProgram({"dot", "-Tsvg", "-o", svg, dotFile});
  if (run.Succeeded()) return {};
  if (run.state == ProgramRun::State::notFound) {
    return "Graphviz's 'dot' is not installed; write a .dot file instead";
  }
  return "'dot' failed to render the graph: " + run.error;
}

int Graph(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = ParseArgs(args, {"book", "art", "out"}, {});
  if (a.help) return out << kGraphHelp, 0;
  if (!a.problem.empty() || a.positional.size() != 1) {
    err << "inkvale-story graph: " << (a.problem.empty() ? "give one script" : a.problem) << "\n"
        << kGraphHelp;
    return 2;
  }
  Loaded l;
  if (int s = LoadAll(a, l, err)) return s;
  Print(l.diags, err);
  if (l.diags.HasErrors()) {
    Summary(l.diags, err);
    return 1;
  }
  const std::string title = fs::path(a.positional[0]).stem().string();
  const std::string dot = EpisodeGraphDot(l.episodes[0], l.book, title);
  auto o = a.values.find("out");
  if (o == a.values.end()) {
    out << dot;
    return 0;
  }
  const std::string target = o->second;
  if (fs::path(target).extension() != ".svg") return WriteFile(target, dot, err) ? 0 : 2;
  const std::string tmp = target + ".dot.tmp";
  if (!WriteFile(tmp, dot, err)) return 2;
  const std::string why = RunDot(tmp, target);
  std::error_code ec;
  fs::remove(tmp, ec);
  if (!why.empty()) {
    err << "inkvale-story graph: " << why << "\n";
    return 2;
  }
  return 0;
}

void CollectArt(const JSON_Episode& episode, const JSON_Characters& characters, std::set<int>& art,
                int& emojiCount) {
  const auto add = [&](int layer, int id) {
    if (id == 0 || id == kDefaultOutfitValue) return;
    art.insert(id);
    if (id < INT_MIN + kImagePairOffset || id > INT_MAX - kImagePairOffset) return;
    if (layer == Layer::fronthair || layer == Layer::face) art.insert(id + kImagePairOffset);
    if (layer == Layer::backhair || layer == Layer::body) art.insert(id - kImagePairOffset);
  };
  for (const auto& c : characters.characters) {
    for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer)
      add(layer, *CharacterLayerField(c, layer));
  }
  for (const auto& e : episode.elements) {
    for (int id : e.emojis) emojiCount = std::max(emojiCount, id + 1);
    switch (e.type) {
      case ToInt(ElementType::bckg):
      case ToInt(ElementType::show):
        if (!e.assets.empty()) art.insert(e.assets[0]);
        break;
      case ToInt(ElementType::visualchoice):
        art.insert(e.assets.begin(), e.assets.end());
        break;
      case ToInt(ElementType::closet):
        for (int id : e.assets) add(e.subtype, id);
        break;
      case ToInt(ElementType::change):
        if (e.subtype >= Layer::kFirst && !e.assets.empty()) add(e.subtype, e.assets[0]);
        break;
      default:
        break;
    }
  }
}

int Decompile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a =
      ParseArgs(args, {"book", "episode", "characters", "out", "book-out", "episode-number"}, {});
  if (a.help) return out << kDecompileHelp, 0;
  if (!a.problem.empty() || !a.values.count("episode") || !a.values.count("characters") ||
      !a.positional.empty()) {
    err << "inkvale-story decompile: "
        << (a.problem.empty() ? "give --episode FILE and --characters FILE" : a.problem) << "\n"
        << kDecompileHelp;
    return 2;
  }
  std::string episodeText, charactersText, why;
  if (!ReadFile(a.values["episode"], episodeText, err)) return 2;
  if (!ReadFile(a.values["characters"], charactersText, err)) return 2;
  JSON_Episode episode;
  JSON_Characters characters;
  if (!FromJsonText(episodeText, episode, &why)) {
    err << a.values["episode"] << ": error: not an episode file: " << why << "\n";
    return 1;
  }
  if (!FromJsonText(charactersText, characters, &why)) {
    err << a.values["characters"] << ": error: not a character file: " << why << "\n";
    return 1;
  }
  int number = 0;
  if (a.values.count("episode-number")) {
    try {
      number = std::stoi(a.values["episode-number"]);
    } catch (...) {
      err << "inkvale-story decompile: --episode-number needs a number\n";
      return 2;
    }
  }
  Book book;
  Diagnostics diags;
  std::string bookText;
  if (a.values.count("book")) {
    if (!ReadFile(a.values["book"], bookText, err)) return 2;
    ParseBook(bookText, a.values["book"], book, diags);
    if (diags.HasErrors()) {
      Print(diags, err);
      return 1;
    }
    if (book.CharacterFile() != characters) {
      err << a.values["characters"]
          << ": warning: the character file differs from the book's characters; the script uses "
             "the book's\n";
    }
  } else {
    std::set<int> art;
    int emojiCount = 0;
    CollectArt(episode, characters, art, emojiCount);
    bookText = BookTextFromCharacters(characters, art, emojiCount);
    ParseBook(bookText, "<book>", book, diags);
    if (a.values.count("book-out") && !WriteFile(a.values["book-out"], bookText, err)) return 2;
  }
  const std::string script = DecompileEpisode(episode, book, number);
  auto o = a.values.find("out");
  if (o == a.values.end()) {
    out << script;
    return 0;
  }
  return WriteFile(o->second, script, err) ? 0 : 2;
}

int Stats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = ParseArgs(args, {"book", "art", "episode"}, {});
  if (a.help) return out << kStatsHelp, 0;
  if (!a.problem.empty() || (a.positional.empty() && a.episodes.empty())) {
    err << "inkvale-story stats: "
        << (a.problem.empty() ? "give scripts or --episode files" : a.problem) << "\n"
        << kStatsHelp;
    return 2;
  }
  EpisodeStats total;
  int count = 0;
  for (const std::string& path : a.episodes) {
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
    if (int s = LoadAll(a, l, err)) return s;
    if (l.diags.HasErrors()) {
      Print(l.diags, err);
      Summary(l.diags, err);
      return 1;
    }
    for (size_t i = 0; i < l.episodes.size(); ++i) {
      EpisodeStats s = ComputeStats(l.episodes[i].episode);
      out << FormatStats(s, a.positional[i]);
      AddStats(total, s);
      ++count;
    }
  }
  if (count > 1) out << FormatStats(total, "total");
  return 0;
}

}  // namespace

bool IsStoryCommand(std::string_view name) {
  return name == "compile" || name == "check" || name == "graph" || name == "decompile" ||
         name == "stats";
}

std::string StoryToolUsage() {
  return R"(usage: inkvale-story COMMAND [OPTIONS]

The authoring tool for Inkvale's story scripts.

commands:
  compile     script + book file -> episode file, character file and book constants
  check       every diagnostic, as file:line:col: error|warning: message
  graph       the episode's branch graph as DOT, or SVG through Graphviz
  decompile   episode file + character file -> script
  stats       elements per kind, words, options, estimated reading time
  pack        compiled episodes, constants and images -> content bundles

Run 'inkvale-story COMMAND --help' for the options of a command. The language is described
in docs/story-language.md.
)";
}

int RunStoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << StoryToolUsage();
    return 2;
  }
  try {
    const std::string& c = args[0];
    if (c == "compile") return Compile(args, out, err);
    if (c == "check") return Check(args, out, err);
    if (c == "graph") return Graph(args, out, err);
    if (c == "decompile") return Decompile(args, out, err);
    if (c == "stats") return Stats(args, out, err);
  } catch (const std::exception& e) {
    err << "inkvale-story: " << e.what() << "\n";
    return 2;
  }
  err << "inkvale-story: unknown command '" << args[0] << "'\n" << StoryToolUsage();
  return 2;
}

}  // namespace ink::script
