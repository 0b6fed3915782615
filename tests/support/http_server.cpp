/*
 * Runs the test HTTP server: one thread accepts loopback connections and starts a worker for each,
 * and each worker reads the request path, counts it, looks up its Route and answers in that
 * route's way. routes_, requests_, clients_ and workers_ are shared under mutex_, and stopping_
 * tells the threads that the destructor has begun.
 */
#include "tests/support/http_server.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "tests/support/loopback_socket.h"

namespace tavrin::test {
namespace {

// The request's path, or empty when the request is not readable.
std::string ReadRequestPath(Socket fd) {
  std::string request;
  char buffer[4096];
  // Reads until the blank line that ends the headers, or stops after 64 KiB without it; a closed
  // or failed read gives an empty path, which is still counted and gets a 404.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const long got = Receive(fd, buffer, sizeof buffer);
    if (got <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(got));
  }
  // The path lies between the first two spaces, so "GET /a HTTP/1.1" gives "/a".
  const std::size_t start = request.find(' ');
  const std::size_t end = request.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return {};
  return request.substr(start + 1, end - start - 1);
}

std::string Head(int status, std::string_view extra) {
  return "HTTP/1.1 " + std::to_string(status) + " Test\r\nConnection: close\r\n" +
         std::string(extra) + "\r\n";
}

}  // namespace

TestHttpServer::TestHttpServer() {
  // BindLoopbackSocket writes the chosen port into port_, and the acceptor starts only after the
  // socket listens.
  listen_fd_ = BindLoopbackSocket(port_, /*listen=*/true);
  if (listen_fd_ == kNoSocket) throw std::runtime_error("cannot listen on 127.0.0.1");
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  // stopping_ is set first so a failed accept ends the loop. The acceptor is joined before the
  // workers, so no new worker appears while they are woken and joined. The sockets close only
  // after every worker has finished.
  stopping_ = true;
  ShutdownSocket(listen_fd_);  // wakes accept() on Linux
  CloseSocket(listen_fd_);     // and on Windows
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (const Socket client : clients_) ShutdownSocket(client);  // wakes a stalled worker
  }
  for (auto& worker : workers_) worker.join();
  for (const Socket client : clients_) CloseSocket(client);
}

void TestHttpServer::Add(std::string path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(route);
}

std::string TestHttpServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestHttpServer::Url(std::string_view path) const {
  return "http://" + Host() + std::string(path);
}

int TestHttpServer::Requests(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

void TestHttpServer::AcceptLoop() {
  while (!stopping_) {
    const Socket client = AcceptClient(listen_fd_);
    if (client == kNoSocket) {
      if (stopping_) return;
      continue;
    }
    // The socket is registered and its worker started under the lock, so the destructor sees every
    // client.
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

void TestHttpServer::Serve(Socket client) {
  const std::string path = ReadRequestPath(client);
  Route route = Route::Status(404);
  {
    std::lock_guard lock(mutex_);
    ++requests_[path];
    // The route is copied under the lock, so a later Add does not change a response already under
    // way.
    if (const auto found = routes_.find(path); found != routes_.end()) route = found->second;
  }
  switch (route.kind) {
    case Route::Kind::kServe:
      SendAll(client, Head(200, "Content-Length: " + std::to_string(route.text.size()) + "\r\n" +
                                    route.headers) +
                          route.text);
      break;
    case Route::Kind::kTrickle: {
      if (!SendAll(client,
                   Head(200, "Content-Length: " + std::to_string(route.text.size()) + "\r\n")))
        break;
      for (const char c : route.text) {
        // stopping_ is checked for each byte, so the destructor need not wait out a body that
        // takes about size times trickle_ms.
        if (stopping_ || !SendAll(client, std::string_view(&c, 1))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(route.trickle_ms));
      }
      break;
    }
    case Route::Kind::kStatus:
      SendAll(client, Head(route.status, "Content-Length: 9\r\n") + "not found");
      break;
    case Route::Kind::kRedirect:
      SendAll(client, Head(route.status, "Location: " + route.text + "\r\nContent-Length: 0\r\n"));
      break;
    case Route::Kind::kStall: {
      // Holds the connection open, answering nothing, until the client
      // closes it (or the server stops).
      char buffer[256];
      while (Receive(client, buffer, sizeof buffer) > 0) {
      }
      break;
    }
    // There is no Content-Length, so the shutdown below marks the body's end; 150000 bytes go as
    // 65536, 65536 and 18928.
    case Route::Kind::kStream: {
      if (!SendAll(client, Head(200, ""))) break;
      const std::string chunk(64 * 1024, 'x');
      std::uint64_t left = route.stream_bytes;
      while (left > 0) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        if (!SendAll(client, std::string_view(chunk).substr(0, size))) break;
        left -= size;
      }
      break;
    }
  }
  // The socket stays in clients_ until the destructor closes it.
  ShutdownSocket(client);
}

int ClosedLoopbackPort() {
  int port = 0;
  const Socket socket = BindLoopbackSocket(port, /*listen=*/false);
  if (socket == kNoSocket) throw std::runtime_error("cannot bind on 127.0.0.1");
  CloseSocket(socket);
  return port;
}

}  // namespace tavrin::test
