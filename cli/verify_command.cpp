// `verify`: the POS orders of a range of days against their ERP documents; reads only.
#include "cli/trust_commands.h"
#include "cli/with_session.h"
#include "sync/verification.h"

#include <QJsonDocument>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// What the body of the session returns when it found differences, told apart from the
// session's own failure (exitStatus(ExitCode::failed)).
constexpr int kFoundDifferences = 100;

}  // namespace

int verify(const SessionOptions& options, TerminalUi& ui, const VerifyOptions& verifyOptions) {
    const int code = withSession(options, ui, PosConnection::connect, [&](Session& s) {
        ui.setStep(u"Verify"_s);
        const sync::Reconciliation report = sync::reconcileOrders(s.connector(), verifyOptions.from, verifyOptions.to);
        printOut(verifyOptions.json ? QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented))
                                    : report.toText());
        return report.matches() ? int(VerifyExit::matches) : kFoundDifferences;
    });
    if (code == kFoundDifferences) return VerifyExit::differs;
    return code == exitStatus(ExitCode::failed) ? int(VerifyExit::notVerified) : code;
}

}  // namespace velka::cli
