#pragma once
// A client on a plain socket, to send requests in pieces or back to back (or never finish them)
// and read the bytes the server answers with.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace ink::server::test {

// A client on a plain socket, to send requests in pieces or back to back and read the bytes
// the server answers with.
class RawClient {
 public:
  // `from`: the local address to connect from (127.0.0.2 is another client on loopback).
  explicit RawClient(int port, const char* from = nullptr, int waitSeconds = 5) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from, &local.sin_addr);
      bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{waitSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::string& s) {
    ASSERT_EQ(send(fd_, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
  }
  // Sends what it can; false once the server no longer takes it.
  bool TrySend(const std::string& s) {
    return send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
  }
  // Reads until `count` answers (head and Content-Length body) have come, or the server closes
  // or stays silent for 5 seconds; the bytes read.
  std::string Answers(int count) {
    for (;;) {
      size_t at = 0;
      int whole = 0;
      for (size_t end; whole < count && (end = in_.find("\r\n\r\n", at)) != std::string::npos;) {
        const std::string head = in_.substr(at, end - at);
        const size_t cl = head.find("Content-Length: ");
        const size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
        if (in_.size() < end + 4 + length) break;
        at = end + 4 + length;
        ++whole;
      }
      if (whole == count) return in_;
      char buf[4096];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return in_;
      in_.append(buf, static_cast<size_t>(n));
    }
  }
  // Whether the server closed the connection (a read answers nothing within 5 seconds).
  bool Closed() {
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string in_;
};

inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

}  // namespace ink::server::test
