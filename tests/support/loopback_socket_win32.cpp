#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "tests/support/loopback_socket.h"

namespace tavrin::test {
namespace {

// Winsock is started once for the life of the process.
bool WinsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

SOCKET AsSocket(Socket socket) { return static_cast<SOCKET>(socket); }

}  // namespace

Socket BindLoopbackSocket(int& port, bool listen) {
  if (!WinsockReady()) return kNoSocket;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      (listen && ::listen(s, 16) != 0)) {
    ::closesocket(s);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return static_cast<Socket>(s);
}

Socket AcceptClient(Socket listener) {
  const SOCKET client = ::accept(AsSocket(listener), nullptr, nullptr);
  return client == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(client);
}

bool SendAll(Socket socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int piece = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int sent = ::send(AsSocket(socket), bytes.data(), piece, 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

long Receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(AsSocket(socket), buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)),
                0);
}

void ShutdownSocket(Socket socket) { ::shutdown(AsSocket(socket), SD_BOTH); }

void CloseSocket(Socket socket) { ::closesocket(AsSocket(socket)); }

}  // namespace tavrin::test
