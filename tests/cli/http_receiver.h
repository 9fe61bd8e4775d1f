// A small HTTP server on 127.0.0.1 for the alert tests: it runs in its own thread (the test's
// thread waits on the program it runs), keeps every request it receives (method, path, body) and
// answers each with the next status of a list given to it (200 once the list is used up).
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <deque>
#include <vector>

namespace velka::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray body;
};

class HttpReceiver {
public:
    explicit HttpReceiver(std::deque<int> statuses = {}) : statuses_(std::move(statuses)) {
        thread_.start();
        server_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &server_,
            [this] {
                QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
                server_.listen(QHostAddress::LocalHost, 0);
                QMutexLocker lock(&mutex_);
                port_ = server_.serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~HttpReceiver() {
        QMetaObject::invokeMethod(
            &server_, [this] { server_.close(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

    std::vector<ReceivedRequest> requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    // The paths received, in order.
    QList<QByteArray> paths() const {
        QList<QByteArray> list;
        for (const ReceivedRequest& r : requests()) list << r.path;
        return list;
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                const QByteArray head = buffer->left(headerEnd);
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n'))
                    if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                if (buffer->size() < headerEnd + 4 + length) return;
                const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
                int status = 200;
                {
                    QMutexLocker lock(&mutex_);
                    requests_.push_back(
                        {requestLine.value(0), requestLine.value(1), buffer->mid(headerEnd + 4, length)});
                    if (!statuses_.empty()) {
                        status = statuses_.front();
                        statuses_.pop_front();
                    }
                }
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
                buffer->clear();
            });
        }
    }

    QThread thread_;
    QTcpServer server_;
    mutable QMutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::deque<int> statuses_;
    quint16 port_ = 0;
};

}  // namespace velka::test
