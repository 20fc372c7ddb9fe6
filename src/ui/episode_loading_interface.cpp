/*
 * Fills the episode loading screen with the cover, blurred backdrop, chapter description and label
 * of the book being read. The reader's story id picks the book, and that choice decides the
 * sprites, the description list and the title passed to the text formatter.
 */
#include "ui/episode_loading_interface.h"

#include "core/books.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "story/episode_reader.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

// Chapter k's text; "" (and a log line) for a chapter the list does not have.
std::string Description(const std::vector<std::string>* list, int chapter) {
  // Chapters count from 1, the list from 0: chapter 3 reads index 2, and chapter 0 falls through
  // to the warning.
  if (list && chapter >= 1 && chapter <= static_cast<int>(list->size()))
    return (*list)[static_cast<size_t>(chapter - 1)];
  LogWarning("Episode loading: no description for chapter " + std::to_string(chapter));
  return {};
}

}  // namespace

void EpisodeLoadingInterface::SetEpisodeLoadingElements(const std::string& label) {
  chapterTitle = label;
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  GameManager* gm = gameManager ? gameManager : GameManager::Instance;
  // Without a reader or a story id the second book's branch is taken.
  const bool firstBook = reader && reader->CurrentStoryId && *reader->CurrentStoryId == "Velmora";
  std::string description;
  if (firstBook) {
    if (gm && episodeImage) episodeImage->sprite = gm->vlmCover;
    if (gm && episodeImageBackground) episodeImageBackground->sprite = gm->vlmCoverBlur;
    description = Description(&velmoraDescriptions, reader->currentChapterVlm);
  } else {
    if (gm && episodeImage) episodeImage->sprite = gm->zqlCover;
    if (gm && episodeImageBackground) episodeImageBackground->sprite = gm->zqlCoverBlur;
    // A list set on this object wins; the overview screen's list is only the fallback.
    const std::vector<std::string>* list = zenquilDescriptions;
    UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
    if (!list && ui && ui->serieOverviewHandler)
      list = &ui->serieOverviewHandler->zenquilDescriptions;
    // No reader gives chapter 0, hence an empty description.
    description = Description(list, reader ? reader->currentChapterZql : 0);
  }
  SetFittedText(chapterDescriptionText,
                FormatBookText(description, firstBook ? kFirstBookTitle : kSecondBookTitle, reader),
                descriptionFit, *this);
  if (chapterText) chapterText->text = label;
}

}  // namespace ink
