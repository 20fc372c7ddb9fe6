#pragma once
// The episode script compiler: one script file plus the book give the episode file.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/book.h"
#include "authoring/diagnostics.h"
#include "story/story_records.h"

namespace ink::script {

// Where an element came from, for diagnostics and graphs.
struct ElementSource {
  SourceLoc loc;                            // the element's line
  std::vector<SourceLoc> options;           // one per option line
  std::map<std::string, SourceLoc> fields;  // where a field was written explicitly
  std::vector<SourceLoc> conditionLocs;     // per condition: the 'if' or '@if' that gave it
  std::vector<std::string> labels;          // labels that name this element
  bool targetGiven = false;                 // the author wrote the target
  bool generated = false;                   // a jump step added for an option's "-> label"
};

struct CompiledEpisode {
  std::string file;
  int episodeNumber = 0;  // from "episode N" or the file name; 0 when unknown
  JSON_Episode episode;
  std::vector<ElementSource> sources;  // parallel to episode.elements
  std::map<std::string, int> labels;   // label to element index
};

// Compiles a script. Returns false when there are errors (out then holds what compiled).
bool CompileEpisode(std::string_view text, std::string_view file, const Book& book,
                    CompiledEpisode& out, Diagnostics& diags);

// The episode number a file name suggests ("episode3.story" gives 3); 0 when none.
int EpisodeNumberFromFileName(std::string_view file);

}  // namespace ink::script
