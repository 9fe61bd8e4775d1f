// `verify`: the POS orders of a range of days against their ERP documents; reads only.
#include "cli/commands.h"
#include "cli/trust_commands.h"
#include "cli/with_session.h"
#include "sync/verification.h"

#include <QJsonDocument>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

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
        return report.matches() ? exitStatus(ExitCode::success) : kFoundDifferences;
    });
    if (code == kFoundDifferences) return exitStatus(ExitCode::failed);
    return code == exitStatus(ExitCode::failed) ? exitStatus(ExitCode::notCompared) : code;
}

}  // namespace velka::cli
