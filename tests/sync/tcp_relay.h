// A TCP relay on 127.0.0.1 in front of another local port, for cutting a client off its
// server for real: stop() closes the listener and every relayed connection (the client sees
// its server gone, and a reconnection is refused); start() serves the same port again.
// freeze(true) keeps every connection open but passes nothing on, as a server that hangs.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace velka::test {

class TcpRelay {
public:
    explicit TcpRelay(int targetPort);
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
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> frozen_{false};
    std::thread thread_;
};

}  // namespace velka::test
