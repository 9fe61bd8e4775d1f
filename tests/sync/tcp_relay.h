// A TCP relay on 127.0.0.1 in front of a local port (the shared Firebird server): stopping it
// closes every relayed connection and the listening socket, so the server is unreachable for
// the program under test while it goes on serving everyone else; starting it again on the same
// port makes the server reachable again.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace velka::test {

class TcpRelay {
  public:
    explicit TcpRelay(std::uint16_t targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    std::uint16_t port() const { return port_; }
    // Listens (on the port chosen by the first start) and relays until stop().
    void start();
    // Closes the listener and every relayed connection; returns once they are closed.
    void stop();

  private:
    void run();

    std::uint16_t targetPort_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::vector<std::pair<int, int>> pairs_;  // client socket, server socket
};

}  // namespace velka::test
