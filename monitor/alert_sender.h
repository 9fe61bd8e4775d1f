// The channels that reach a person or a watcher: a JSON POST to a webhook (retried with
// back-off), a shell command with the alert in environment variables, and a ping in the style of
// dead-man's-switch services. Requests go out in the background (the event loop of the program
// carries them); flush() waits for the ones still going before a short-lived program ends.
//
// URLs and commands may hold secrets (a token in a URL, a password in a command): a failure is
// reported with the URL's host alone and never with the command.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

class QNetworkAccessManager;

namespace velka::monitor {

class AlertSender : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(const QString& message)>;

    explicit AlertSender(Warn warn, QObject* parent = nullptr);
    ~AlertSender() override;

    // POSTs `body` (application/json) to `url`; a network error, 429 or a 5xx answer is tried
    // again after 1, 2, 4 and 8 s, then reported.
    void postJson(const QString& url, const QByteArray& body);
    // POSTs `body` as text to `url` once, as a ping (a lost ping is reported, not repeated).
    void ping(const QString& url, const QByteArray& body);
    // Runs `command` through /bin/sh with `variables` added to this process's environment,
    // detached: it may outlive the program.
    void runCommand(const QString& command, const QProcessEnvironment& variables);

    // Waits up to `ms` for the requests still going (their retries included).
    void flush(int ms);
    int pending() const { return pending_; }

    // The retry delays in ms; tests make them short.
    static void setRetryBaseMs(int ms);

private:
    void send(const QString& url, const QByteArray& body, const QByteArray& contentType, int attempt, int attempts);

    Warn warn_;
    QNetworkAccessManager* network_;
    int pending_ = 0;
};

// The URL without what may be secret: scheme, host and port.
QString safeUrl(const QString& url);

}  // namespace velka::monitor
