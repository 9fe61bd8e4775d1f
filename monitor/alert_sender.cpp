/*
 * Posts alerts over HTTP from a worker thread, starts shell commands, and brings failures back to
 * the caller's thread. A request is counted in pending_, queued to the worker, and counted off
 * once it succeeds or is given up. Failure messages wait in warnings_ under the mutex until the
 * next call or flush() hands them to warn_. Call flush() before destruction, or requests still
 * under way are dropped.
 */
#include "monitor/alert_sender.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace velka::monitor {

using namespace Qt::Literals::StringLiterals;

namespace {

// The first try plus four retries. The pauses alone add up to 15 s, so a shorter flush() can end
// before the last try.
constexpr int webhookAttempts = 5;
constexpr int firstRetryMs = 1000;
constexpr int requestTimeoutMs = 10000;

}  // namespace

// The network side, on the sender's own thread.
class AlertWorker : public QObject {
public:
    explicit AlertWorker(AlertSender& sender) : sender_(sender) {}

    void send(const QString& url, const QByteArray& body, const QByteArray& contentType, int attempt, int attempts) {
        // Created on the first send, hence on the worker's thread, where it has to be used.
        if (!network_) network_ = new QNetworkAccessManager(this);
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setTransferTimeout(requestTimeoutMs);
        QNetworkReply* reply = network_->post(request, body);
        // Captures copies, because the arguments are gone by the time the answer arrives. With
        // `this` as context, the handler runs on the worker's thread.
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            reply->deleteLater();
            // Without an HTTP answer the attribute is missing and the status is 0, which tells a
            // network failure from a refusal.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool failed = reply->error() != QNetworkReply::NoError || status >= 300;
            // A 404 is reported at once, since repeating it would not help; 429, 503 or a lost
            // connection is tried again.
            const bool retryable =
                (reply->error() != QNetworkReply::NoError && status == 0) || status == 429 || status >= 500;
            if (failed && retryable && attempt < attempts) {
                // The pause doubles each time: after attempt 3 it is 1000 * 4 ms. The early return
                // leaves the request counted as pending.
                QTimer::singleShot(firstRetryMs * (1 << (attempt - 1)), this,
                                   [=, this] { send(url, body, contentType, attempt + 1, attempts); });
                return;
            }
            // With a status only its number is shown, because Qt's own text for an HTTP error
            // contains the full URL.
            if (failed)
                sender_.failed(
                    u"The alert to %1 failed after %2 attempt(s): %3. Check alert_url or ping_url in [History] of "
                    "velka.ini and that the address is reachable."_s.arg(safeUrl(url))
                        .arg(attempt)
                        .arg(status ? u"HTTP %1"_s.arg(status) : reply->errorString()));
            // Comes after failed(), so once flush() sees zero, the last message is already waiting
            // to be delivered.
            --sender_.pending();
        });
    }

private:
    AlertSender& sender_;
    QNetworkAccessManager* network_ = nullptr;
};

QString safeUrl(const QString& url) {
    const QUrl parsed(url);
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

AlertSender::AlertSender(Warn warn) : warn_(std::move(warn)), worker_(new AlertWorker(*this)) {
    thread_.setObjectName(u"velka alerts"_s);
    // Works only because the worker has no parent. It is deleted through the thread's finished
    // signal, not by this class directly.
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

// The wait is needed because the worker holds a reference to this object and must not outlive it.
AlertSender::~AlertSender() {
    thread_.quit();
    thread_.wait();
}

void AlertSender::postJson(const QString& url, const QByteArray& body) {
    send(url, body, "application/json", webhookAttempts);
}

void AlertSender::ping(const QString& url, const QByteArray& body) { send(url, body, "text/plain; charset=utf-8", 1); }

void AlertSender::send(const QString& url, const QByteArray& body, const QByteArray& contentType, int attempts) {
    deliverWarnings();
    const QUrl target(url);
    if (!target.isValid() || (target.scheme() != u"http"_s && target.scheme() != u"https"_s)) {
        warn_(
            u"The alert address %1 is not an http or https URL: correct alert_url or ping_url in [History] of "
            "velka.ini."_s.arg(safeUrl(url)));
        return;
    }
    // Counted before queueing; otherwise the worker could finish first and flush() would miss the
    // request.
    ++pending_;
    QMetaObject::invokeMethod(
        worker_, [=, this] { worker_->send(url, body, contentType, 1, attempts); }, Qt::QueuedConnection);
}

void AlertSender::runCommand(const QString& command, const QProcessEnvironment& variables) {
    deliverWarnings();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A variable given here replaces one of the same name inherited from this process.
    environment.insert(variables);
    process.setProcessEnvironment(environment);
    process.setProgram(u"/bin/sh"_s);
    process.setArguments({u"-c"_s, command});
    // A command that reads its input gets end of file at once instead of waiting on the program's
    // terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    // Success means only that the shell started; the command's own exit status is not seen.
    if (!process.startDetached())
        warn_(u"The alert_command of [History] in velka.ini could not be started (is /bin/sh there?)."_s);
}

void AlertSender::failed(const QString& message) {
    const std::lock_guard lock(mutex_);
    warnings_ << message;
}

void AlertSender::deliverWarnings() {
    QStringList waiting;
    {
        const std::lock_guard lock(mutex_);
        // Takes the messages out under the lock and calls warn_ after releasing it, so a slow
        // callback does not block the worker and one that calls back into the sender does not
        // deadlock.
        waiting.swap(warnings_);
    }
    for (const QString& message : waiting) warn_(message);
}

void AlertSender::flush(int ms) {
    // Blocking here is harmless to the requests, as the worker's thread has its own event loop.
    // With 0 it only delivers what is waiting.
    const QDeadlineTimer deadline(ms);
    while (pending_ > 0 && !deadline.hasExpired()) QThread::msleep(20);
    deliverWarnings();
    if (pending_ > 0)
        warn_(
            u"%1 alert(s) were still being sent when the program ended; check that alert_url and ping_url "
            "answer quickly."_s.arg(pending_.load()));
}

}  // namespace velka::monitor
