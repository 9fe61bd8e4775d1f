/*
 * Runs one thread that waits in ppoll() on a wake pipe, the listener and both sockets of every
 * link. A new client is paired with its own connection to the target port; bytes read from either
 * side are sent on at once or queued with a due time. start() makes the sockets and the thread,
 * and stop() wakes the thread through the pipe and joins it before closing what they share. The
 * links belong to the thread alone, so they need no lock; only the frozen flag is changed from
 * outside while it runs.
 */
#include "tools/tcp_relay/tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velka::tools {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of `bytes`; false when the peer is gone.
bool writeAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (written <= 0) return false;
        bytes += written;
        length -= size_t(written);
    }
    return true;
}

// Bytes read from one side, held until they are due on the other.
struct Held {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a relayed connection.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Held> held;

    // Passes on what is due; false when the receiving side is gone.
    bool passDue(Clock::time_point now) {
        // Chunks are queued in the order they were read, each with the same delay, so the front is
        // due first and the loop can stop at the first chunk that is not.
        while (!held.empty() && held.front().due <= now) {
            if (!writeAll(to, held.front().bytes.data(), held.front().bytes.size())) return false;
            held.pop_front();
        }
        return true;
    }
};

// Owns both sockets; the two directions only borrow them, so each descriptor is closed once,
// through client and server.
struct Link {
    int client = -1;
    int server = -1;
    Direction toServer;
    Direction toClient;
};

}  // namespace

// The division is in whole microseconds: 5000 gives 2500 each way, and 1 gives 0, which means no
// delay.
TcpRelay::TcpRelay(int targetPort, std::chrono::microseconds roundTripDelay)
    : targetPort_(targetPort), oneWayDelay_(roundTripDelay / 2) {
    start();
}

TcpRelay::~TcpRelay() { stop(); }

void TcpRelay::start() {
    // An open listener means the thread is running; a second start() must not replace a thread
    // that has not been joined.
    if (listener_ >= 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a restart bind the same port while connections of the previous run still linger in the
    // system.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // port_ is 0 at the first start, which makes the system choose a free port. getsockname()
    // reads the choice back below, and later starts ask for that number again.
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
    // The byte ends the wait even when it has no time limit or the relay is frozen. The join must
    // come before the closes, or the thread could still be using these descriptors.
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    listener_ = -1;
}

void TcpRelay::serve() {
    std::vector<Link> links;
    bool running = true;
    while (running) {
        // Read once per round: the layout of fds and the later decisions must agree even if
        // freeze() is called in between.
        const bool frozen = frozen_;
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        std::optional<Clock::time_point> nextDue;
        if (!frozen)
            for (const Link& link : links) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
                for (const Direction* d : {&link.toServer, &link.toClient})
                    if (!d->held.empty() && (!nextDue || d->held.front().due < *nextDue)) nextDue = d->held.front().due;
            }
        // Frozen, it looks again every 100 ms whether it may pass bytes on; holding bytes, it
        // wakes when the first of them is due (ppoll: poll's milliseconds are too coarse).
        timespec wait{0, 100'000'000};
        // The time left is held at zero or above because ppoll() refuses a negative wait; a chunk
        // already overdue then makes it return at once. 1,500,000,000 ns splits into 1 s and
        // 500,000,000 ns.
        if (!frozen && nextDue) {
            const auto left = std::max(Clock::duration::zero(), *nextDue - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        }
        const bool waitForever = !frozen && !nextDue;
        // After a failed wait, such as one interrupted by a signal, the revents fields say
        // nothing, so the round starts again.
        if (::ppoll(fds.data(), fds.size(), waitForever ? nullptr : &wait, nullptr) < 0) continue;
        if (fds[0].revents) running = false;
        if (running && fds[1].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in target = loopback(targetPort_);
            // When the target refuses, the accepted client is closed again, so it sees a lost
            // connection rather than a silent one.
            if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
                Link link;
                link.client = client;
                link.server = server;
                link.toServer = {client, server, {}};
                link.toClient = {server, client, {}};
                links.push_back(std::move(link));
            } else {
                if (client >= 0) ::close(client);
                ::close(server);
            }
        }
        // Frozen, fds holds only the pipe and the listener. New clients are still accepted, but
        // their bytes stay unread in the system's buffers.
        if (frozen) continue;
        std::vector<Link> kept;
        for (size_t i = 0; running && i < links.size(); ++i) {
            Link& link = links[i];
            bool alive = true;
            // Link i has its client at 2 + 2i and its server at 3 + 2i, after the pipe and the
            // listener. A link accepted in this round has no entries yet: with one older link fds
            // has 4 entries, and the new link's index 4 is skipped until the next round.
            for (auto [direction, index] : {std::pair{&link.toServer, 2 + 2 * i}, {&link.toClient, 3 + 2 * i}}) {
                if (!alive || index >= fds.size() || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[16384];
                const ssize_t got = ::recv(direction->from, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // The sender is gone: what it sent before still goes on, at once.
                    direction->passDue(Clock::time_point::max());
                    alive = false;
                } else if (oneWayDelay_.count() == 0 && direction->held.empty()) {
                    // Sends directly only when nothing is queued in this direction, so new bytes
                    // cannot overtake older ones.
                    alive = writeAll(direction->to, buffer, size_t(got));
                } else {
                    direction->held.push_back({Clock::now() + oneWayDelay_, std::string(buffer, size_t(got))});
                }
            }
            const auto now = Clock::now();
            alive = alive && link.toServer.passDue(now) && link.toClient.passDue(now);
            if (alive) {
                kept.push_back(std::move(link));
            } else {
                ::close(link.client);
                ::close(link.server);
            }
        }
        // On a stop the loop above did not run and kept is empty, so links must stay as it is for
        // the closing loop below.
        if (running) links = std::move(kept);
    }
    for (const Link& link : links) {
        ::shutdown(link.client, SHUT_RDWR);
        ::close(link.client);
        ::close(link.server);
    }
}

}  // namespace velka::tools
