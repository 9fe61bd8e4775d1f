// The data module's answer to database trouble: the error and connection-lost events of
// EDatabase, the judgement of errors met while opening the users, and the orderly close.
#include "erp/database_errors.h"

#include "erp/dbs.h"
#include "util/ini_file.h"

namespace velka::erp {

const QStringList& lostDatabasePhrases() {
    static const QStringList phrases{
        QStringLiteral("connection lost"),
        QStringLiteral("cannot find the file"),
        QStringLiteral("error while trying to open file"),
        QStringLiteral("unable to complete network request"),
        QStringLiteral("failed to locate host machine"),
        QStringLiteral("inactive transaction"),
        QStringLiteral("error reading data"),
        QStringLiteral("operation aborted"),
        QStringLiteral("unsupported"),
        QStringLiteral("unavailable"),
        QStringLiteral("unable to"),
        QStringLiteral("lock conflict on no wait transaction"),
    };
    return phrases;
}

DatabaseTrouble classifyDatabaseError(const QString& message, bool upgradeCheckOff) {
    const QString m = message.toLower();
    for (const QString& phrase : lostDatabasePhrases())
        if (m.contains(phrase)) return DatabaseTrouble::lost;
    if (m.contains(QLatin1String("your user name and password are not defined"))) return DatabaseTrouble::account;
    if (!upgradeCheckOff && (m.contains(QLatin1String("unknown")) || m.contains(QLatin1String("not found"))))
        return DatabaseTrouble::upgrade;
    if (m.contains(QLatin1String("duplicate")) || m.contains(QLatin1String("unique"))) return DatabaseTrouble::unique;
    return DatabaseTrouble::none;
}

void Tdbs::EDatabaseError(db::Connection& /*Sender*/, const db::DatabaseError& E) {
    using namespace dialog_text;
    LogDisk.Log(user_ + QLatin1Char('|') + E.className() + QLatin1Char('|') + E.message() + QStringLiteral("|3171"));
    const QString closing = QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + E.message() +
                            QStringLiteral("\r\r") + willClose;

    switch (classifyDatabaseError(E.message(), context_.firstArgument() == QLatin1String("u"))) {
    case DatabaseTrouble::lost: {
        // After the start-up the error ends only the run that met it; the next run connects again.
        if (startupDone_) return;
        // "force" 2: end quietly and open the main database next time.
        const QString W = workstationIni();
        if (IniReadWrite(W, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("0"), grid_col::restore) ==
            QLatin1String("2")) {
            IniReadWrite(W, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("1"), grid_col::save);
            terminate(ExitCode::databaseLost);
        }
        context_.ui->message(Ui::Icon::information, lostConnection + closing);
        terminate(ExitCode::databaseLost);
    }
    case DatabaseTrouble::account:
        context_.ui->message(Ui::Icon::information, account + closing);
        terminate(ExitCode::databaseAccount);
    case DatabaseTrouble::upgrade:
        context_.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + E.message().toLower());
        terminate(ExitCode::databaseUpgrade);
    case DatabaseTrouble::unique:
        context_.ui->message(Ui::Icon::information,
                             unique + QStringLiteral("\r\r") + systemMessage + QStringLiteral(": ") + E.message());
        return;
    case DatabaseTrouble::none: return;
    }
}

db::RetryMode Tdbs::EDatabaseConnectionLost(db::Connection& /*Sender*/) {
    // A loss the layer cannot mend reaches EDatabaseError as an ordinary error.
    return db::RetryMode::reconnectExecute;
}

void Tdbs::exception_check(const QString& classname_, const QString& message_) {
    using namespace dialog_text;
    LogDisk.Log(user_ + QLatin1Char('|') + classname_ + QLatin1Char('|') + message_ + QStringLiteral("|7151"));
    const QString m = message_.toLower();
    if (m.contains(QLatin1String("not found")) || m.contains(QLatin1String("closed dataset"))) {
        context_.ui->message(Ui::Icon::warning, upgrade + QStringLiteral("\r\r") + message_);
        terminate(ExitCode::databaseUpgrade);
    }
    if (m.contains(QLatin1String("failed"))) {
        context_.ui->message(Ui::Icon::warning, lostConnection + QStringLiteral("\r\r") + systemMessage +
                                                    QStringLiteral(": ") + message_ + QStringLiteral("\r\r") +
                                                    willClose);
        terminate(ExitCode::databaseLost);
    }
    context_.ui->message(Ui::Icon::information, systemMessage + QStringLiteral(": ") + message_);
}

void Tdbs::terminate_Timer() {
    if (!context_.mainWindowVisible()) return;
    setTerminateEnabled(false);
    context_.ui->requestOrderlyClose();
}

}  // namespace velka::erp
