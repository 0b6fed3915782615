#pragma once
// The few socket calls the loopback HTTP server makes, one side per system
// (loopback_socket_posix.cpp, loopback_socket_win32.cpp). A socket is an
// integer; -1 is none. Every call fails quietly: false, -1 or a count <= 0.

#include <cstdint>
#include <string_view>

namespace tavrin::test {

using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// A TCP socket bound to 127.0.0.1 on a port the system picks, which it
// writes to `port`; listening when `listen` is true.
Socket BindLoopbackSocket(int& port, bool listen);
Socket AcceptClient(Socket listener);
// Sends all of `bytes`; false when the peer went away.
bool SendAll(Socket socket, std::string_view bytes);
// Like recv(): the count received, 0 at the end, below 0 on a failure.
long Receive(Socket socket, char* buffer, std::size_t size);
// Ends both directions, which wakes a thread blocked on the socket.
void ShutdownSocket(Socket socket);
void CloseSocket(Socket socket);

}  // namespace tavrin::test
