/*
 * Accepts clients on a loopback port and copies bytes both ways between each client and its own
 * connection to the target port. One thread runs the loop and alone holds the list of links, so
 * the list needs no lock; the other threads reach it through the atomic frozen flag and a byte on
 * the wake pipe. The port number outlives a stop, so a later start listens where clients already
 * look.
 */
#include "tests/sync/tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <tuple>
#include <utility>

namespace velka::test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of `bytes`; false when the peer is gone.
bool writeAll(int fd, const char* bytes, ssize_t length) {
    while (length > 0) {
        // send() may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL a closed
        // peer would raise SIGPIPE and end the test process.
        const ssize_t written = ::send(fd, bytes, size_t(length), MSG_NOSIGNAL);
        if (written <= 0) return false;
        bytes += written;
        length -= written;
    }
    return true;
}

}  // namespace

TcpRelay::TcpRelay(int targetPort) : targetPort_(targetPort) { start(); }

TcpRelay::~TcpRelay() { stop(); }

void TcpRelay::start() {
    if (listener_ >= 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // port_ is 0 on the first start, which lets the system pick a free port; the number is read
    // back below and bound again by later starts.
    sockaddr_in address = loopback(port_);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("the relay cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe(wake_) != 0) throw std::runtime_error("the relay cannot make a pipe");
    thread_ = std::thread([this] { serve(); });
}

void TcpRelay::stop() {
    if (listener_ < 0) return;
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    // serve() uses the listener and the pipe until it returns, so they are closed only after the
    // join.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    listener_ = -1;
}

void TcpRelay::serve() {
    std::vector<std::pair<int, int>> links;  // client, server
    bool running = true;
    while (running) {
        const bool frozen = frozen_;
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (!frozen)
            for (const auto& [client, server] : links) {
                // The pairs follow the two fixed entries: link 0 takes slots 2 and 3, link 1 slots
                // 4 and 5.
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
        // Frozen, it looks again every 100 ms whether it may pass bytes on.
        if (::poll(fds.data(), fds.size(), frozen ? 100 : -1) < 0) continue;
        if (fds[0].revents) running = false;
        if (running && fds[1].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in target = loopback(targetPort_);
            if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
                links.emplace_back(client, server);
            } else {
                if (client >= 0) ::close(client);
                ::close(server);
            }
        }
        if (frozen) continue;
        std::vector<std::pair<int, int>> kept;
        for (size_t i = 0; running && i < links.size(); ++i) {
            const auto [client, server] = links[i];
            bool alive = true;
            for (const auto& [from, to, index] : {std::tuple{client, server, 2 + 2 * i}, {server, client, 3 + 2 * i}}) {
                if (!alive || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[16384];
                const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
                // recv gives 0 when the sender has closed and -1 on an error; either one, or a
                // failed write, ends both directions.
                alive = got > 0 && writeAll(to, buffer, got);
            }
            if (alive) {
                kept.push_back(links[i]);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        // When stopping, the loop above is skipped and kept is empty, so links keeps its entries
        // for the closing below.
        if (running) links = std::move(kept);
    }
    for (const auto& [client, server] : links) {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        ::close(server);
    }
}

}  // namespace velka::test
