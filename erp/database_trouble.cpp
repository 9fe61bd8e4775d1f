// The session's answer to database trouble: the error and connection-lost events of the ERP
// connection, the judgement of errors met while opening the users, and the orderly close.
#include "erp/database_trouble.h"

#include "erp/database_errors.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/ini_file.h"

#include <QCoreApplication>

namespace velka::erp {

DatabaseTroubleHandler::DatabaseTroubleHandler(StartupState state) : state_(state) {
    closeTimer_.setInterval(10);
    QObject::connect(&closeTimer_, &QTimer::timeout, [this] { closeOnceWindowShown(); });
}

DatabaseTroubleHandler::~DatabaseTroubleHandler() { closeTimer_.stop(); }

void DatabaseTroubleHandler::setClosePending(bool on) {
    closePending_ = on;
    // The timer ticks only under an event loop; without one (tests) the flag alone tells.
    if (!QCoreApplication::instance()) return;
    if (on)
        closeTimer_.start();
    else
        closeTimer_.stop();
}

void DatabaseTroubleHandler::handleDatabaseError(db::Connection& /*sender*/, const db::DatabaseError& error) {
    using namespace dialog_text;
    const QString& message = error.message();
    state_.diskLog.write(state_.settings.rememberedUser + QLatin1Char('|') + error.className() + QLatin1Char('|') +
                             message + QStringLiteral("|3171"),
                         LogLevel::error);
    const QString closing =
        QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + message + QStringLiteral("\r\r") + willClose;

    switch (classifyDatabaseError(error.kind(), state_.context.upgradeCheck)) {
    case DatabaseTrouble::lost: {
        // After the start-up the error ends only the run that met it; the next run connects again.
        if (startupDone_) return;
        // "force" 2: end quietly and open the main database next time.
        const QString workstation = state_.workstationIni();
        if (IniReadWrite(workstation, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("0"),
                         SettingMode::restore) == QLatin1String("2")) {
            IniReadWrite(workstation, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("1"),
                         SettingMode::save);
            throw FatalError(ExitCode::databaseLost, message);
        }
        state_.context.ui->message(Ui::Icon::information, lostConnection + closing);
        throw FatalError(ExitCode::databaseLost, message);
    }
    case DatabaseTrouble::account:
        state_.context.ui->message(Ui::Icon::information, account + closing);
        throw FatalError(ExitCode::databaseAccount, message);
    case DatabaseTrouble::upgrade:
        state_.context.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + message.toLower());
        throw FatalError(ExitCode::databaseUpgrade, message);
    case DatabaseTrouble::unique:
        state_.context.ui->message(Ui::Icon::information,
                                   unique + QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + message);
        return;
    case DatabaseTrouble::none: return;
    }
}

db::RetryMode DatabaseTroubleHandler::handleConnectionLost(db::Connection& /*sender*/) {
    // A loss the layer cannot mend reaches EDatabaseError as an ordinary error.
    return db::RetryMode::reconnectExecute;
}

void DatabaseTroubleHandler::judgeUserTableError(const std::exception& error) {
    using namespace dialog_text;
    const QString message = errorMessage(error);
    state_.diskLog.write(state_.settings.rememberedUser + QLatin1Char('|') + errorClassName(error) + QLatin1Char('|') +
                             message + QStringLiteral("|7151"),
                         LogLevel::error);
    const auto* databaseError = dynamic_cast<const db::DatabaseError*>(&error);
    const db::ErrorKind kind = databaseError ? databaseError->kind() : db::ErrorKind::other;
    if (kind == db::ErrorKind::missingObject || kind == db::ErrorKind::notOpen) {
        state_.context.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + message);
        throw FatalError(ExitCode::databaseUpgrade, message);
    }
    if (kind == db::ErrorKind::connectionLost) {
        state_.context.ui->message(Ui::Icon::warning, lostConnection + QStringLiteral("\r\r") + systemMessage +
                                                          QStringLiteral(": ") + message + QStringLiteral("\r\r") +
                                                          willClose);
        throw FatalError(ExitCode::databaseLost, message);
    }
    state_.context.ui->message(Ui::Icon::information, systemMessage + QStringLiteral(": ") + message);
}

void DatabaseTroubleHandler::closeOnceWindowShown() {
    if (!state_.context.mainWindowVisible()) return;
    setClosePending(false);
    state_.context.ui->requestOrderlyClose();
}

}  // namespace velka::erp
