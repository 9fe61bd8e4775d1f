// A small HTTP server on 127.0.0.1 for the alert tests: a thread of its own with plain sockets
// (the test's thread waits on the program it runs), keeping every request it receives (method,
// path, body) and answering 200, or 503 to the first request whose path starts with
// `failOnce` (when given).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace velka::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray body;
};

// The server thread appends to requests_ while the test thread reads it, both under mutex_.
// Clients are served one after another on that single thread, with one request for each
// connection.
class HttpReceiver {
public:
    explicit HttpReceiver(QByteArray failOnce = {}) : failOnce_(std::move(failOnce)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the kernel choose a free one; getsockname then reads back
        // the choice for url(). Parallel tests thus do not compete for a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started in the constructor body, once the port is known and the members are constructed.
        // thread_ is declared before mutex_ and requests_, so starting it in the initialiser list
        // would let serve() run ahead of them.
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpReceiver() {
        // The order matters: the flag ends the loop, join waits for it, and only then may the
        // listener be closed, since the thread still polls it until then.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    HttpReceiver(const HttpReceiver&) = delete;
    HttpReceiver& operator=(const HttpReceiver&) = delete;

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

    std::vector<ReceivedRequest> requests() const {
        // Hands out a copy, so the caller can walk through it without the lock while more requests
        // arrive.
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // The paths received, in order.
    QList<QByteArray> paths() const {
        QList<QByteArray> list;
        for (const ReceivedRequest& r : requests()) list << r.path;
        return list;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd listening{listener_, POLLIN, 0};
            // The 50 ms limit is what lets an idle thread notice stop_; accept alone would block
            // until a client came.
            if (::poll(&listening, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) answer(client);
        }
    }

    void answer(int client) {
        QByteArray buffer;
        qsizetype headerEnd = -1;
        qsizetype length = 0;
        // TCP may deliver a request in pieces, so the loop collects until the header and the
        // announced body are there. With a header of 100 bytes and a length of 20 it stops at 124
        // bytes. Silence for 5 seconds or a closed connection ends it early.
        for (;;) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 5000) <= 0) break;
            char chunk[4096];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            buffer.append(chunk, got);
            headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) continue;
            // The name has 15 characters with its colon. Trimming also removes the carriage return
            // that splitting at the line feed leaves; without this header the length stays 0.
            for (const QByteArray& line : buffer.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() >= headerEnd + 4 + length) break;
        }
        if (headerEnd >= 0) {
            const QByteArray head = buffer.left(headerEnd);
            const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
            int status = 200;
            {
                const std::lock_guard lock(mutex_);
                // Recorded before the reply is sent, so a program that has its answer is already
                // in the list. value() yields an empty array where a malformed request line lacks
                // a part.
                requests_.push_back({requestLine.value(0), requestLine.value(1), buffer.mid(headerEnd + 4, length)});
                // The check for empty comes first because each path starts with an empty prefix.
                // Clearing the prefix makes the 503 a single event.
                if (!failOnce_.isEmpty() && requestLine.value(1).startsWith(failOnce_)) {
                    status = 503;
                    failOnce_.clear();
                }
            }
            // The length 2 matches the body ok. MSG_NOSIGNAL keeps a client that has already gone
            // from ending the test program with SIGPIPE.
            const QByteArray reply =
                "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            ::send(client, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
        }
        ::close(client);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    QByteArray failOnce_;
};

}  // namespace velka::test
