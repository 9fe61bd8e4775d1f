// The data module's answer to database trouble: the error and connection-lost events of
// erpDatabase, the judgement of errors met while opening the users, and the orderly close.
#include "erp/database_errors.h"

#include "erp/erp_session.h"
#include "util/fatal_error.h"
#include "util/ini_file.h"

namespace velka::erp {

DatabaseTrouble classifyDatabaseError(db::ErrorKind kind, UpgradeCheck upgradeCheck) {
    using db::ErrorKind;
    switch (kind) {
    case ErrorKind::connectionLost:
    case ErrorKind::lockConflict: return DatabaseTrouble::lost;
    case ErrorKind::loginRefused: return DatabaseTrouble::account;
    case ErrorKind::missingObject:
        return upgradeCheck == UpgradeCheck::on ? DatabaseTrouble::upgrade : DatabaseTrouble::none;
    case ErrorKind::uniqueViolation: return DatabaseTrouble::unique;
    case ErrorKind::updateConflict:
    case ErrorKind::deadlock:
    case ErrorKind::lockTimeout:
    case ErrorKind::foreignKeyViolation:
    case ErrorKind::conversion:
    case ErrorKind::notOpen:
    case ErrorKind::other: return DatabaseTrouble::none;
    }
    return DatabaseTrouble::none;
}

void ErpSession::handleDatabaseError(db::Connection& /*sender*/, const db::DatabaseError& error) {
    using namespace dialog_text;
    const QString& message = error.message();
    diskLog.write(sessionSettings_.rememberedUser + QLatin1Char('|') + error.className() + QLatin1Char('|') + message +
                      QStringLiteral("|3171"),
                  LogLevel::error);
    const QString closing =
        QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + message + QStringLiteral("\r\r") + willClose;

    switch (classifyDatabaseError(error.kind(), context_.upgradeCheck)) {
    case DatabaseTrouble::lost: {
        // After the start-up the error ends only the run that met it; the next run connects again.
        if (startupDone_) return;
        // "force" 2: end quietly and open the main database next time.
        const QString workstation = workstationIni();
        if (IniReadWrite(workstation, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("0"),
                         SettingMode::restore) == QLatin1String("2")) {
            IniReadWrite(workstation, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("1"),
                         SettingMode::save);
            throw FatalError(ExitCode::databaseLost, message);
        }
        context_.ui->message(Ui::Icon::information, lostConnection + closing);
        throw FatalError(ExitCode::databaseLost, message);
    }
    case DatabaseTrouble::account:
        context_.ui->message(Ui::Icon::information, account + closing);
        throw FatalError(ExitCode::databaseAccount, message);
    case DatabaseTrouble::upgrade:
        context_.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + message.toLower());
        throw FatalError(ExitCode::databaseUpgrade, message);
    case DatabaseTrouble::unique:
        context_.ui->message(Ui::Icon::information,
                             unique + QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + message);
        return;
    case DatabaseTrouble::none: return;
    }
}

db::RetryMode ErpSession::handleConnectionLost(db::Connection& /*sender*/) {
    // A loss the layer cannot mend reaches EDatabaseError as an ordinary error.
    return db::RetryMode::reconnectExecute;
}

void ErpSession::judgeUserTableError(const std::exception& error) {
    using namespace dialog_text;
    const QString message = errorMessage(error);
    diskLog.write(sessionSettings_.rememberedUser + QLatin1Char('|') + errorClassName(error) + QLatin1Char('|') +
                      message + QStringLiteral("|7151"),
                  LogLevel::error);
    const auto* databaseError = dynamic_cast<const db::DatabaseError*>(&error);
    const db::ErrorKind kind = databaseError ? databaseError->kind() : db::ErrorKind::other;
    if (kind == db::ErrorKind::missingObject || kind == db::ErrorKind::notOpen) {
        context_.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + message);
        throw FatalError(ExitCode::databaseUpgrade, message);
    }
    if (kind == db::ErrorKind::connectionLost) {
        context_.ui->message(Ui::Icon::warning, lostConnection + QStringLiteral("\r\r") + systemMessage +
                                                    QStringLiteral(": ") + message + QStringLiteral("\r\r") +
                                                    willClose);
        throw FatalError(ExitCode::databaseLost, message);
    }
    context_.ui->message(Ui::Icon::information, systemMessage + QStringLiteral(": ") + message);
}

void ErpSession::closeOnceWindowShown() {
    if (!context_.mainWindowVisible()) return;
    setClosePending(false);
    context_.ui->requestOrderlyClose();
}

}  // namespace velka::erp
