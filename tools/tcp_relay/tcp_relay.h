// A TCP relay on 127.0.0.1 in front of another local port. The tests cut a client off its
// server with it for real: stop() closes the listener and every relayed connection (the client
// sees its server gone, and a reconnection is refused); start() serves the same port again;
// freeze(true) keeps every connection open but passes nothing on, as a server that hangs.
// The benchmark makes a slow link of it: with a round-trip delay, every chunk of bytes is held
// for half of it in each direction, so each request and its answer take that much longer.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace velka::tools {

class TcpRelay {
public:
    explicit TcpRelay(int targetPort, std::chrono::microseconds roundTripDelay = {});
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // The port clients connect to (chosen at the first start).
    int port() const { return port_; }
    void start();
    void stop();
    void freeze(bool frozen) { frozen_ = frozen; }

private:
    void serve();

    int targetPort_;
    std::chrono::microseconds oneWayDelay_;
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> frozen_{false};
    std::thread thread_;
};

}  // namespace velka::tools
