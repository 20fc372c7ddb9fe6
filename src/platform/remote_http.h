#pragma once
// Blocking JSON-over-HTTP requests to the game server, for worker threads. The session token
// goes in a header and never into a URL or a log line.
//
// Threads: any thread but the main one (each call blocks until the answer or the timeout).
// Failure policy: nothing throws; a request that got no answer has status 0 and an error text.

#include <string>
#include <string_view>

namespace ink {

struct HttpAnswer {
  long status = 0;  // 0: no answer (no connection, timeout)
  std::string body;
  std::string etag;
  std::string error;
};

struct HttpCall {
  std::string method = "GET";
  std::string url;
  std::string body;  // sent as application/json when the method is not GET
  std::string bearer;
  std::string ifMatch;
  double timeoutSeconds = 15;
  std::string idempotencyKey;  // names the write, so a retried one can be told from a new one
};

HttpAnswer SendHttp(const HttpCall& call);

// Whether the game may talk to the server at `url`: https:// anywhere, http:// only to this
// machine (localhost, 127.x, ::1) unless `allowPlainHttp`. False with a reason otherwise.
bool CheckBackendUrl(std::string_view url, bool allowPlainHttp, std::string& error);

// "a b" -> "a%20b": a query value.
std::string UrlEncoded(std::string_view s);

}  // namespace ink
