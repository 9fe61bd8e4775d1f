// A datagram socket in a scratch folder, as systemd's notification socket, for the tests of
// `watch` as a service.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QString>
#include <cstring>

namespace velka::test {

class NotifySocket {
public:
    explicit NotifySocket(const QString& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    }
    ~NotifySocket() { ::close(fd_); }
    // Everything received so far.
    QString received() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            messages_ += QString::fromUtf8(buffer, n) + QStringLiteral("\n");
        }
        return messages_;
    }

private:
    QString path_;
    int fd_ = -1;
    QString messages_;
};

}  // namespace velka::test
