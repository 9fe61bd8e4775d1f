#include "monitor/alert_sender.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>

namespace velka::monitor {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int webhookAttempts = 5;
constexpr int requestTimeoutMs = 10000;
std::atomic<int> retryBaseMs{1000};

}  // namespace

QString safeUrl(const QString& url) {
    const QUrl parsed(url);
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

void AlertSender::setRetryBaseMs(int ms) { retryBaseMs = ms; }

AlertSender::AlertSender(Warn warn, QObject* parent)
    : QObject(parent), warn_(std::move(warn)), network_(new QNetworkAccessManager(this)) {}

AlertSender::~AlertSender() = default;

void AlertSender::postJson(const QString& url, const QByteArray& body) {
    send(url, body, "application/json", 1, webhookAttempts);
}

void AlertSender::ping(const QString& url, const QByteArray& body) {
    send(url, body, "text/plain; charset=utf-8", 1, 1);
}

void AlertSender::send(const QString& url, const QByteArray& body, const QByteArray& contentType, int attempt,
                       int attempts) {
    const QUrl target(url);
    if (!target.isValid() || (target.scheme() != u"http"_s && target.scheme() != u"https"_s)) {
        warn_(
            u"The alert address %1 is not an http or https URL: correct alert_url or ping_url in [History] of "
            "velka.ini."_s.arg(safeUrl(url)));
        return;
    }
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(requestTimeoutMs);
    ++pending_;
    QNetworkReply* reply = network_->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool failed = reply->error() != QNetworkReply::NoError || status >= 300;
        const bool retryable =
            (reply->error() != QNetworkReply::NoError && status == 0) || status == 429 || status >= 500;
        if (failed && retryable && attempt < attempts) {
            const int delay = retryBaseMs * (1 << (attempt - 1));
            QTimer::singleShot(delay, this, [=, this] {
                --pending_;
                send(url, body, contentType, attempt + 1, attempts);
            });
            return;
        }
        --pending_;
        if (failed)
            warn_(
                u"The alert to %1 failed after %2 attempt(s): %3. Check alert_url or ping_url in [History] of "
                "velka.ini and that the address is reachable."_s.arg(safeUrl(url))
                    .arg(attempt)
                    .arg(status ? u"HTTP %1"_s.arg(status) : reply->errorString()));
    });
}

void AlertSender::runCommand(const QString& command, const QProcessEnvironment& variables) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variables);
    process.setProcessEnvironment(environment);
    process.setProgram(u"/bin/sh"_s);
    process.setArguments({u"-c"_s, command});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        warn_(u"The alert_command of [History] in velka.ini could not be started (/bin/sh is missing?)."_s);
}

void AlertSender::flush(int ms) {
    const QDeadlineTimer deadline(ms);
    while (pending_ > 0 && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    if (pending_ > 0)
        warn_(
            u"%1 alert(s) were still being sent when the program ended; check that alert_url and ping_url "
            "answer quickly."_s.arg(pending_));
}

}  // namespace velka::monitor
