#pragma once
// What the player sees when a ticket is needed and none is held: why the tap did nothing, when
// the next free ticket comes (a countdown to the next UTC day, as the daily ticket goes), the
// ways the game has to get one, and the way home. Shown as a popup over whatever asked for it.
//
// Main thread only. The countdown runs only while the popup is up.

#include <functional>
#include <string>

#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

struct Text;
class Node;

class TicketWall : public Behaviour {
 public:
  // What the ticket was for; it names the refused tap in the popup's body.
  enum class Need { NextEpisode, ReplayEpisode, ReplayStory, PlayEpisode };

  explicit TicketWall(const Services& services);
  ~TicketWall() override;
  static TicketWall* Instance;

  Text* bodyText = nullptr;
  Text* countdownText = nullptr;
  Text* waysText = nullptr;
  // Leaves the story (or the popup, at home) for the home screen; the scene wires it.
  std::function<void()> onHome;

  // Fills the popup for `need` and shows it through the screen manager.
  void Open(Need need);
  void Home();
  void Close();
  bool IsOpen() const;

  // "in 5h:3m:9s" to the next UTC midnight, or that today's ticket waits at home.
  std::string CountdownLine() const;
  static std::string BodyLine(Need need);
  // Today's free ticket has not been taken and none is held: going home offers it.
  bool DailyTicketWaiting() const;

 protected:
  void OnEnable() override;

 private:
  Routine Countdown();
  void Write();
  Services services_;
  Need need_ = Need::NextEpisode;
};

}  // namespace ink
