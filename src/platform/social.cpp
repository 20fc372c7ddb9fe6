/*
 * Appends each share to a local file as a line of JSON and hands the outcome to the main-thread
 * queue, so a caller's completion does not run inside the call that started it. Initialisation
 * answers by the same route.
 */
#include "platform/social.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/clock.h"

namespace ink {

EmbeddedSocial::EmbeddedSocial(std::filesystem::path file, MainThreadQueue& queue,
                               const Clock& clock)
    : file_(std::move(file)), queue_(queue), clock_(clock) {}

void EmbeddedSocial::Init(InitDone done) {
  initialized_ = true;
  queue_.Post([done = std::move(done)] {
    if (done) done(true);
  });
}

void EmbeddedSocial::ShareLink(const std::string& link, const std::string& title,
                               const std::string& description, ShareDone done) {
  nlohmann::ordered_json line;
  line["link"] = link;
  line["title"] = title;
  line["description"] = description;
  line["time"] = clock_.NowMilliseconds();
  bool ok = false;
  std::string error;
  {
    // Append mode keeps the earlier shares. The inner scope closes the file before the outcome is
    // logged and posted.
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) {
      // An indent of -1 makes dump write no line breaks, which keeps a record on one line. The
      // replace handler substitutes U+FFFD for invalid UTF-8, where the default handler would
      // throw.
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
      // Pushes the buffered bytes out now, so a write that fails at this point still shows in the
      // stream state read next.
      out.flush();
      ok = static_cast<bool>(out);
    }
    if (!ok) error = "cannot write " + file_.string();
  }
  if (!ok) LogError("Social: the share was not recorded: " + error);
  queue_.Post([done = std::move(done), ok, error] {
    if (done) done(ok, error);
  });
}

}  // namespace ink
