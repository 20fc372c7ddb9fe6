/*
 * Runs the collectible offer of a story element, from showing the piece and its price to taking,
 * declining or buying up the rest. SetCollectElements must come first: it sets the price, piece
 * and template that the later steps read. Taking a piece charges diamonds, stores the owned
 * indexes in the settings and, after a delay, shows the combined picture; NextElement then resumes
 * the reader. Declining resumes it at once and remembers the price, and those remembered prices
 * add up to the cost of buying everything at the end.
 */
#include "story_screens/ui_collect_manager.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "story_screens/story_screen_util.h"
#include "ui/not_enough_diamonds.h"

namespace ink {

using namespace screens;

namespace {
constexpr const char* kPurchase = "Premium Purchase";
// The content holds one collection, template 1, of eight pieces; buying the rest fills it.
constexpr const char* kWholeCollection = "0,1,2,3,4,5,6,7";
}  // namespace

// An index out of range yields a null sprite, which callers may assign as it is.
Sprite UICollectTemplate::Picture(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= imagesParents.size()) return nullptr;
  return imagesParents[static_cast<size_t>(index)];
}

// All pieces are dimmed to half alpha first and only the owned ones raised to full, so nothing
// stays lit from an earlier call. Stored indexes beyond this template's pieces are ignored.
void UICollectTemplate::PrepareHighlightedPieces(const std::vector<int>& collected) {
  for (Node* p : piecesParents)
    if (p && p->image()) p->image()->color.a = 128;
  for (int i : collected) {
    if (i < 0 || static_cast<size_t>(i) >= piecesParents.size()) continue;
    if (Node* p = piecesParents[static_cast<size_t>(i)]; p && p->image()) p->image()->color.a = 255;
  }
}

UICollectManager* UICollectManager::Instance = nullptr;

UICollectManager::UICollectManager(const Services& services) : services_(services) {
  Instance = this;
}

UICollectManager::~UICollectManager() {
  // A newer manager may have taken over Instance; only the current holder clears it.
  if (Instance == this) Instance = nullptr;
}

// Reads the comma-separated list that JoinIndexes writes. "0, 3,x,,5" gives {0, 3, 5}: leading
// spaces and empty parts are passed over silently, "x" is logged and skipped. Duplicates are kept.
std::vector<int> UICollectManager::ParseIndexes(const std::string& stored) {
  std::vector<int> out;
  size_t start = 0;
  // The <= lets the part after the last comma be read; start then becomes size + 1 and the loop
  // ends.
  while (start <= stored.size()) {
    size_t end = stored.find(',', start);
    if (end == std::string::npos) end = stored.size();
    const char* b = stored.data() + start;
    const char* e = stored.data() + end;
    while (b < e && *b == ' ') ++b;
    int v = 0;
    if (b < e) {
      auto [p, ec] = std::from_chars(b, e, v);
      if (ec == std::errc() && p == e)
        out.push_back(v);
      else
        LogError("Collect: stored piece '" + std::string(b, e) + "' is not a number; skipped");
    }
    start = end + 1;
  }
  return out;
}

std::string UICollectManager::JoinIndexes(const std::vector<int>& indexes) {
  std::string s;
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(indexes[i]);
  }
  return s;
}

// The key depends on the selected template, so select it before reading or writing the store. With
// no template the id is 1, and with no reader the book is the first one.
std::string UICollectManager::StoreKey() const {
  // Each book has its own collection: Zenquil's pieces never count in Velmora's, nor the reverse.
  EpisodeReader* r = ReaderOr(episodeReader);
  const std::string_view book = r && !r->IsFirstBook() ? "Zenquil" : "Velmora";
  return keys::CollectableKey(
      book, currentlySelectedTemplate ? currentlySelectedTemplate->TemplateID : 1);
}

// Returns true only when the transaction went through, and callers change nothing before that. The
// wired currency manager is preferred, then the game manager's, then the global instance.
bool UICollectManager::Charge(int amount, std::string_view what) {
  CurrencyManagement* cm = currency ? currency
                           : GameManager::Instance && GameManager::Instance->currencyManager
                               ? GameManager::Instance->currencyManager
                               : CurrencyManagement::Instance;
  if (!cm) {
    LogError("Collect: no currency manager; the purchase is refused");
    return false;
  }
  // One charge per element and kind of purchase: a restart that shows the offer again does not
  // take the diamonds twice.
  EpisodeReader* r = ReaderOr(episodeReader);
  // Spending is a negative amount. A free piece also passes through here with amount 0, so it
  // needs a currency manager too.
  if (cm->CompleteTransaction(Currency::diamond, -amount, kPurchase,
                              r ? r->StoryTransactionId(what) : std::string()))
    return true;
  // A refused charge of 0 opens no popup, since no diamonds were asked for.
  if (amount > 0 && NotEnoughDiamonds::Instance) NotEnoughDiamonds::Instance->Open(amount);
  return false;
}

// Prefers the exact id within the current book, then that book's first template, then the first of
// the whole list. The result can be null, so callers must check it.
UICollectTemplate* UICollectManager::TemplateFor(int templateId) {
  EpisodeReader* r = ReaderOr(episodeReader);
  const std::string_view book = r && !r->IsFirstBook() ? "Zenquil" : "Velmora";
  UICollectTemplate* fallback = nullptr;
  for (UICollectTemplate* t : collectibleTemplates) {
    if (!t || t->book != book) continue;
    if (t->TemplateID == templateId) return t;
    if (!fallback) fallback = t;
  }
  if (!fallback && !collectibleTemplates.empty()) fallback = collectibleTemplates[0];
  if (fallback && fallback->TemplateID != templateId)
    LogWarning("Collect: " + std::string(book) + " has no collection " +
               std::to_string(templateId) + "; its first one stands in");
  return fallback;
}

void UICollectManager::SetCollectElements(int templateId, const std::string& firstChoice,
                                          const std::string& secondChoice, int pieceIndex,
                                          const JSON_Episode_Element& episodeElement) {
  SetActive(normalCollectibleParent, true);
  SetActive(firstChoiceParent, true);
  SetActive(secondChoiceParent, true);
  SetActive(chosenCollectibleParent, false);
  SetActive(combinedPiecesScreen, false);
  SetActive(piecesLeftParent, false);
  SetActive(lastChanceParent, false);
  // -1 marks a free piece; the users of currentPrice turn it into 0.
  currentPrice = -1;
  currentlySelectedIndex = pieceIndex;

  const bool paid = !episodeElement.prices.empty() && episodeElement.prices[0] > 0;
  // Without a wired price area, the amount label's grandparent is taken for it, so the whole price
  // block is shown or hidden and not just the number.
  Node* priceArea = firstChoicePremiumParent;
  if (!priceArea && firstChoicePremiumAmount && firstChoicePremiumAmount->parent())
    priceArea = firstChoicePremiumAmount->parent()->parent();
  SetActive(priceArea, paid);
  SetActive(firstChoicePremiumAmount, paid);
  if (paid) {
    currentPrice = episodeElement.prices[0];
    SetText(firstChoicePremiumAmount, std::to_string(currentPrice));
  }

  currentlySelectedTemplate = TemplateFor(templateId);
  if (currentlySelectedTemplate) {
    // The cards show this book's collection: its name and its pictures on the shared pieces.
    for (Node* t : titleTexts) SetText(t, currentlySelectedTemplate->title);
    const auto& pieces = currentlySelectedTemplate->piecesParents;
    for (size_t i = 0; i < pieces.size(); ++i) {
      // The piece nodes are shared between collections, so their pictures are set anew for each
      // offer.
      if (pieces[i] && pieces[i]->image())
        pieces[i]->image()->sprite = currentlySelectedTemplate->Picture(static_cast<int>(i));
    }
  }
  SetText(firstChoiceText, firstChoice);
  SetText(secondChoiceText, secondChoice);
  if (pieceImage && pieceImage->image()) {
    Sprite s = currentlySelectedTemplate ? currentlySelectedTemplate->Picture(pieceIndex) : nullptr;
    if (!s) LogError("Collect: no picture for piece " + std::to_string(pieceIndex));
    pieceImage->image()->sprite = s;
  }
}

void UICollectManager::InitiateCollect() {
  // The charge comes first: if it is refused, the offer stays on screen unchanged and the player
  // can still decline.
  if (!Charge(currentPrice < 0 ? 0 : currentPrice, "collect")) return;
  SetActive(normalCollectibleParent, false);
  // The owned pieces are read back from the settings each time, so the list written below adds to
  // what is stored instead of replacing it.
  collectedIndexes = services_.settings
                         ? ParseIndexes(services_.settings->GetString(StoreKey(), ""))
                         : std::vector<int>{};
  SetActive(chosenCollectibleParent, true);
  if (collectAnimator) collectAnimator->Play("Collect_Complete_Show");
  SetActive(firstChoiceParent, false);
  SetActive(secondChoiceParent, false);
  if (collectedImage && collectedImage->image())
    collectedImage->image()->sprite =
        currentlySelectedTemplate ? currentlySelectedTemplate->Picture(currentlySelectedIndex)
                                  : nullptr;

  // A piece taken again on a replay is not counted twice.
  if (std::find(collectedIndexes.begin(), collectedIndexes.end(), currentlySelectedIndex) ==
      collectedIndexes.end())
    collectedIndexes.push_back(currentlySelectedIndex);
  if (services_.settings) {
    services_.settings->SetString(StoreKey(), JoinIndexes(collectedIndexes));
    services_.settings->Save();
  }
  const int pieces = currentlySelectedTemplate ? currentlySelectedTemplate->pieceCount() : 0;
  // The last piece is told by its position, not by how many are owned: with 8 pieces it is index
  // 7. It brings up the offer to buy the rest.
  if (currentlySelectedIndex == pieces - 1) {
    SetActive(piecesLeftParent, false);
    SetActive(lastChanceParent, true);
    // The sum of the prices declined so far; declining at 10, at no cost and at 15 makes 25.
    const int total = std::accumulate(collectedPrices.begin(), collectedPrices.end(), 0);
    SetText(lastChancePrice, std::to_string(total));
  } else {
    SetActive(piecesLeftParent, true);
    // The new piece is already in the list: 8 pieces with 3 owned reads "5 left to go".
    SetText(piecesLeftText,
            std::to_string(pieces - static_cast<int>(collectedIndexes.size())) + " left to go");
    SetActive(lastChanceParent, false);
  }
  StartRoutine(ShowCombinedParentDelay());
}

// Leaves the chosen piece on screen for kCombinedDelay real seconds before the combined picture
// replaces it. The indexes are read after the wait, so the picture shows what is owned at that
// moment.
Routine UICollectManager::ShowCombinedParentDelay() {
  co_await WaitRealSeconds(kCombinedDelay);
  SetActive(chosenCollectibleParent, false);
  if (currentlySelectedTemplate)
    currentlySelectedTemplate->PrepareHighlightedPieces(collectedIndexes);
  SetActive(combinedPiecesScreen, true);
}

// Hides the screen and hands the reader 0, the answer for a taken piece; DenyCollecting hands it
// 1.
void UICollectManager::NextElement() {
  if (UIManager* ui = UiOr(uiManager)) ui->HideScreen(Screens::Collect, 0);
  if (EpisodeReader* r = ReaderOr(episodeReader)) r->StartReturnValue(0, false);
}

void UICollectManager::DenyCollecting() {
  // A free piece is recorded as 0, so the -1 marker never lowers the total.
  collectedPrices.push_back(currentPrice < 0 ? 0 : currentPrice);
  if (UIManager* ui = UiOr(uiManager)) ui->HideScreen(Screens::Collect, 0);
  if (EpisodeReader* r = ReaderOr(episodeReader)) r->StartReturnValue(1, false);
}

void UICollectManager::BuyAllRemainingOnes() {
  const int total = std::accumulate(collectedPrices.begin(), collectedPrices.end(), 0);
  // The separate kind "collect-all" keeps this charge apart from the single piece bought at the
  // same element. If it is refused, the offer and the remembered prices stay as they were.
  if (!Charge(total, "collect-all")) return;
  SetActive(lastChanceParent, false);
  if (services_.settings) {
    services_.settings->SetString(StoreKey(), kWholeCollection);
    services_.settings->Save();
  }
  // What was paid for is owned: the picture shows it, and it is never charged again.
  collectedIndexes = ParseIndexes(kWholeCollection);
  // Empties the declined prices so that a later total starts from zero.
  collectedPrices.clear();
  StartRoutine(ShowCombinedParentDelay());
}

}  // namespace ink
