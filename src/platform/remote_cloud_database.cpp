/*
 * Reads and writes paths of the server's record store over HTTP, as blocking requests run one
 * after another on a single worker. The public calls share a result object between a job, which
 * fills it on the worker, and a completion, which hands it to the caller through the queue. Each
 * request asks the sign-in for a token, and a first 401 reports that token as refused and tries
 * again. The record versions seen in answers collect in versions_, which only the worker touches,
 * so it has no lock. Write uses them to overwrite after a conflict, while WriteOnce reports the
 * conflict to its caller.
 */
#include "platform/remote_cloud_database.h"

#include "engine/log.h"
#include "engine/worker_executor.h"
#include "platform/remote_http.h"
#include "platform/remote_sign_in.h"

namespace ink {

namespace {

// The record a path lies in: its first two segments.
std::string RecordOf(const std::string& path) {
  // "inkvale_users/42/coins" gives "inkvale_users/42"; a path of one or two segments comes back
  // whole.
  const size_t a = path.find('/');
  if (a == std::string::npos) return path;
  const size_t b = path.find('/', a + 1);
  return b == std::string::npos ? path : path.substr(0, b);
}

}  // namespace

// A single worker keeps requests in the order issued, so a read issued after a write is sent after
// it.
RemoteCloudDatabase::RemoteCloudDatabase(RemoteSignIn& signIn, MainThreadQueue& queue)
    : signIn_(signIn), worker_(std::make_unique<WorkerExecutor>(queue, 1)) {}

RemoteCloudDatabase::~RemoteCloudDatabase() {
  // The worker must end before the members go: versions_ is declared after worker_, so it would be
  // destroyed first while a job could still use it.
  Close();
}

void RemoteCloudDatabase::Close() {
  // A null worker_ marks the database as closed; the public calls test for it.
  worker_.reset();
}

void RemoteCloudDatabase::WaitIdle() {
  if (worker_) worker_->WaitIdle();
}

std::string RemoteCloudDatabase::Describe() const {
  return "server " + signIn_.backendUrl();
}

void RemoteCloudDatabase::GetValue(const std::string& path, ReadDone done) {
  // Once closed, the request is dropped and `done` is never called.
  if (!worker_) return;
  // Job and completion are separate closures, so both hold the result; the completion is its last
  // user and may move it out.
  auto result = std::make_shared<CloudReadResult>();
  worker_->Run([this, result, path] { *result = Read(path); },
               [result, done = std::move(done)] { done(std::move(*result)); });
}

void RemoteCloudDatabase::SetRawJsonValue(const std::string& path, const std::string& json,
                                          WriteDone done) {
  if (!worker_) return;
  auto result = std::make_shared<CloudWriteResult>();
  worker_->Run([this, result, path, json] { *result = Write(path, json); },
               [result, done = std::move(done)] { done(std::move(*result)); });
}

void RemoteCloudDatabase::ReadRecord(const std::string& path, ReadDone done) {
  // Read already fills in the version when the path names a whole record.
  GetValue(path, std::move(done));
}

void RemoteCloudDatabase::WriteRecord(const std::string& path, const std::string& json,
                                      const RecordWrite& how, WriteDone done) {
  if (!worker_) return;
  auto result = std::make_shared<CloudWriteResult>();
  worker_->Run([this, result, path, json, how] { *result = WriteOnce(path, json, how); },
               [result, done = std::move(done)] { done(std::move(*result)); });
}

// The condition comes from the caller's `how`, not from versions_, and a 412 ends the call instead
// of sending the body again.
CloudWriteResult RemoteCloudDatabase::WriteOnce(const std::string& path, const std::string& json,
                                                const RecordWrite& how) {
  CloudWriteResult r;
  if (!IsValidDatabasePath(path)) {
    r.error = "bad path";
    // The same path would fail on every try.
    r.retryable = false;
    return r;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string token = signIn_.Token();
    if (token.empty()) {
      r.error = "not signed in to the server";
      return r;
    }
    HttpCall call{"PUT",
                  signIn_.backendUrl() + "/v1/db/" + UrlEncoded(path),
                  json,
                  token,
                  how.conditional ? how.ifVersion : "",
                  15,
                  how.idempotencyKey};
    // A conditional write on "nothing stored" still names a version: the server's 0.
    if (how.conditional && call.ifMatch.empty()) call.ifMatch = "\"0\"";
    const HttpAnswer a = SendHttp(call);
    r.version = a.etag;
    // A 412 may carry a tag too, so a later Write to this record names the newest version seen.
    if (!a.etag.empty()) versions_[RecordOf(path)] = a.etag;
    // Only a read of the whole record tells the version of what it returns.
    if (RecordOf(path) == path) r.version = a.etag;
    if (a.status == 200) {
      r.ok = true;
      return r;
    }
    if (a.status == 401 && attempt == 0) {
      // Handing back the token that was sent lets the sign-in ignore the refusal if it already
      // holds a newer one.
      signIn_.TokenRefused(token);
      continue;
    }
    if (a.status == 412) {
      r.conflict = true;
      r.error = "the record changed on the server";
      return r;
    }
    r.error = a.status ? "the server answered HTTP " + std::to_string(a.status) : a.error;
    // These three statuses reject the request itself. Status 0, 429, server errors and a second
    // 401 stay retryable.
    r.retryable = !(a.status == 400 || a.status == 403 || a.status == 413);
    return r;
  }
  r.error = "the server refused the session";
  return r;
}

CloudReadResult RemoteCloudDatabase::Read(const std::string& path) {
  CloudReadResult r;
  if (!IsValidDatabasePath(path)) {
    r.error = "bad path";
    return r;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string token = signIn_.Token();
    if (token.empty()) {
      r.error = "not signed in to the server";
      return r;
    }
    const HttpAnswer a = SendHttp(
        {"GET", signIn_.backendUrl() + "/v1/db/" + UrlEncoded(path), "", token, "", 15, ""});
    if (a.status == 401 && attempt == 0) {
      signIn_.TokenRefused(token);
      continue;
    }
    if (!a.etag.empty()) versions_[RecordOf(path)] = a.etag;
    // Only a read of the whole record tells the version of what it returns.
    if (RecordOf(path) == path) r.version = a.etag;
    if (a.status == 200) {
      r.ok = true;
      r.rawJson = a.body;
    } else if (a.status == 404) {
      // Nothing stored at the path is a successful read with an empty rawJson.
      r.ok = true;
    } else {
      r.error = a.status ? "the server answered HTTP " + std::to_string(a.status) : a.error;
    }
    return r;
  }
  r.error = "the server refused the session";
  return r;
}

CloudWriteResult RemoteCloudDatabase::Write(const std::string& path, const std::string& json) {
  CloudWriteResult r;
  if (!IsValidDatabasePath(path)) {
    r.error = "bad path";
    r.retryable = false;
    return r;
  }
  const std::string record = RecordOf(path);
  // Kept apart from the attempt count because conflicts use the same loop: a 401 may come after a
  // 412 and still earn its one renewal.
  bool refreshed = false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string token = signIn_.Token();
    if (token.empty()) {
      r.error = "not signed in to the server";
      return r;
    }
    // A record with no known version gives an empty ifMatch, for which SendHttp adds no header, so
    // that write is unconditional.
    auto known = versions_.find(record);
    const std::string ifMatch = known == versions_.end() ? "" : known->second;
    const HttpAnswer a = SendHttp(
        {"PUT", signIn_.backendUrl() + "/v1/db/" + UrlEncoded(path), json, token, ifMatch, 15, ""});
    if (a.status == 200) {
      if (!a.etag.empty()) versions_[record] = a.etag;
      r.ok = true;
      return r;
    }
    if (a.status == 401 && !refreshed) {
      refreshed = true;
      signIn_.TokenRefused(token);
      continue;
    }
    if (a.status == 412) {
      // Another device wrote since we last read: take its version and write ours over it.
      LogWarning("Cloud database: " + record +
                 " changed on the server; writing this game's state again");
      // If "7" was sent and the 412 names "9", the next try sends "9". Without a tag the entry
      // goes, and the next try is unconditional.
      if (!a.etag.empty())
        versions_[record] = a.etag;
      else
        versions_.erase(record);
      continue;
    }
    r.error = a.status ? "the server answered HTTP " + std::to_string(a.status) : a.error;
    r.retryable = !(a.status == 400 || a.status == 403 || a.status == 413);
    return r;
  }
  // Reached after four 412 answers, or three and one renewed token.
  r.error = "the record kept changing on the server";
  return r;
}

}  // namespace ink
