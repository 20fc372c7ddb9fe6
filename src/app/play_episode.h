#pragma once
// Playing one episode directly: from a packed bundle or from the files the story compiler
// writes, in the window or headless, optionally with the autoplay bot.

#include <memory>
#include <string>

#include "app/options.h"
#include "story/story_records.h"

namespace ink {

class GameSession;

// Reads the episode named by the options into an EpisodeInfo (files unparsed: the start-up
// parses them). Null with error when a file cannot be read or the bundle cannot be opened.
std::shared_ptr<EpisodeInfo> LoadEpisodeForOptions(const AppOptions& o, std::string& error);

// Adds the story managers the scene does not have yet, the episode object and (with
// --autoplay) the bot; runs it. Returns the exit status.
int PlayEpisodeFromOptions(GameSession& game, const AppOptions& o,
                           std::shared_ptr<EpisodeInfo> info);

// --debug: the debug episode panel on the in-game console, and with it the console's ticket
// and diamond grants. Once per session.
void AddDebugControls(GameSession& game);

}  // namespace ink
