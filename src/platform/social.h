#pragma once
// The social service: initialisation, the "app activated" report and link shares. The embedded
// form records every share as one JSON line (link, title, description, time) in a file of the
// data folder and reports success; a provider SDK can take its place behind the same interface.
//
// Threads: main thread only; completions run on the main thread in a later frame.
// Failure policy: a share that cannot be recorded completes with ok = false and the reason.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ink {

class MainThreadQueue;
class Clock;

class SocialService {
 public:
  using InitDone = std::function<void(bool ok)>;
  using ShareDone = std::function<void(bool ok, const std::string& error)>;

  virtual ~SocialService() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(InitDone done) = 0;
  virtual void ActivateApp() = 0;
  virtual void ShareLink(const std::string& link, const std::string& title,
                         const std::string& description, ShareDone done) = 0;
};

class EmbeddedSocial final : public SocialService {
 public:
  static constexpr const char* kFileName = "shares.jsonl";

  // `queue` and `clock` must outlive the service.
  EmbeddedSocial(std::filesystem::path file, MainThreadQueue& queue, const Clock& clock);

  bool IsInitialized() const override { return initialized_; }
  void Init(InitDone done) override;
  void ActivateApp() override { ++activations_; }
  void ShareLink(const std::string& link, const std::string& title, const std::string& description,
                 ShareDone done) override;

  int activations() const { return activations_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  MainThreadQueue& queue_;
  const Clock& clock_;
  bool initialized_ = false;
  int activations_ = 0;
};

}  // namespace ink
