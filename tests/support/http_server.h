#pragma once
// A small HTTP/1.1 server on 127.0.0.1, port chosen by the system, for the
// download tests. Each path answers in one fixed way; unknown paths get 404.
// One thread accepts and one thread serves each connection; the destructor
// wakes and joins them all.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace tavrin::test {

struct Route {
  enum class Kind { kServe, kStatus, kRedirect, kStall, kStream, kTrickle };
  Kind kind = Kind::kServe;
  int status = 200;
  std::string text;                // kServe: the body; kRedirect: the Location
  std::uint64_t stream_bytes = 0;  // kStream: bytes sent with no Content-Length
  std::string headers;             // kServe: extra header lines, each ended by CR LF
  int trickle_ms = 0;              // kTrickle: the pause after each byte of the body

  static Route Serve(std::string body) { return {Kind::kServe, 200, std::move(body), 0, {}, 0}; }
  static Route Status(int code) { return {Kind::kStatus, code, {}, 0, {}, 0}; }
  static Route Redirect(std::string location) {
    return {Kind::kRedirect, 302, std::move(location), 0, {}, 0};
  }
  // Reads the request, then sends nothing until the client gives up.
  static Route Stall() { return {Kind::kStall, 0, {}, 0, {}, 0}; }
  static Route Stream(std::uint64_t bytes) { return {Kind::kStream, 200, {}, bytes, {}, 0}; }
  static Route ServeWithHeaders(std::string body, std::string headers) {
    return {Kind::kServe, 200, std::move(body), 0, std::move(headers), 0};
  }
  // Announces the body's length, then sends it one byte at a time with a
  // pause after each: always moving, never done soon.
  static Route Trickle(std::string body, int pause_ms) {
    return {Kind::kTrickle, 200, std::move(body), 0, {}, pause_ms};
  }
};

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Add(std::string path, Route route);
  std::string Host() const;                      // "127.0.0.1:<port>"
  std::string Url(std::string_view path) const;  // "http://127.0.0.1:<port>" + path
  int Requests(std::string_view path) const;     // requests received for path

 private:
  void AcceptLoop();
  void Serve(Socket client);

  Socket listen_fd_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route, std::less<>> routes_;
  std::map<std::string, int, std::less<>> requests_;
  std::vector<Socket> clients_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A loopback port where nothing listens: bound, read back and closed again.
int ClosedLoopbackPort();

}  // namespace tavrin::test
