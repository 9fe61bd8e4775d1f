/*
 * Runs the sync and reset commands inside a session, and holds the output and start-up helpers
 * that other commands share. A sync command asks withSession for a POS connection, names its step
 * on the ui, runs the connector and passes the RunSummary to reportRun, whose result becomes the
 * exit code. Results go to stdout through printOut, while questions and failure messages go
 * through the ui. Start-up errors are rethrown with the failed step or the settings to check added
 * to their text.
 */
#include "cli/commands.h"

#include "cli/with_session.h"

#include "sync/sync_state.h"
#include "util/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The length is that of the encoded bytes, since a non-ASCII character takes more than one.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Without the flush a piped stdout keeps the text in its buffer, and it could appear after
    // later messages on stderr.
    std::fflush(stdout);
}

QJsonObject summaryJson(const sync::RunSummary& summary) {
    // A run without reasons gives an empty object, so the key is present for every import.
    const auto counts = [](const std::map<QString, int>& reasons) {
        QJsonObject object;
        for (const auto& [reason, count] : reasons) object.insert(reason, count);
        return object;
    };
    QJsonArray imports;
    for (const sync::ImportSummary& import : summary.imports) {
        QJsonArray held;
        for (const sync::HeldRowReport& row : import.held)
            held.append(QJsonObject{
                {u"table"_s, row.table}, {u"id"_s, row.id}, {u"field"_s, row.field}, {u"reason"_s, row.reason}});
        imports.append(QJsonObject{{u"name"_s, import.name},
                                   {u"read"_s, import.read},
                                   {u"created"_s, import.created},
                                   {u"updated"_s, import.updated},
                                   {u"skipped"_s, import.skipped},
                                   {u"unchanged"_s, import.unchanged},
                                   {u"skip_reasons"_s, counts(import.skipReasons)},
                                   {u"notes"_s, counts(import.notes)},
                                   {u"held"_s, held}});
    }
    const QString lost = summary.lostDatabase == sync::LostDatabase::erp   ? u"erp"_s
                         : summary.lostDatabase == sync::LostDatabase::pos ? u"pos"_s
                                                                           : QString();
    // `ok` is tested before `cancelled`; a run that is not ok counts as "stopped" when it was
    // cancelled and as "failed" otherwise.
    QJsonObject object{{u"run"_s, summary.run},
                       {u"outcome"_s, summary.ok          ? u"succeeded"_s
                                      : summary.cancelled ? u"stopped"_s
                                                          : u"failed"_s},
                       {u"duration_ms"_s, summary.durationMs},
                       {u"imports"_s, imports}};
    // Readers must treat "error" and "lost_database" as optional: a stopped run has an "error"
    // too, a good one has none.
    if (!summary.ok) object.insert(u"error"_s, summary.error);
    if (!lost.isEmpty()) object.insert(u"lost_database"_s, lost);
    return object;
}

int reportRun(const sync::RunSummary& summary, TerminalUi& ui) {
    // JSON is tested before quiet, so a quiet good run still prints its JSON object and only the
    // text form is dropped.
    if (ui.jsonSummary())
        printOut(QString::fromUtf8(QJsonDocument(summaryJson(summary)).toJson(QJsonDocument::Indented)));
    else if (!ui.quiet() || !summary.ok)
        printOut(summary.toText());
    // The order of the tests sets the exit code: a fatal condition wins over a lost ERP database
    // and returns without a second message. A lost POS database and a stopped run both end as
    // ExitCode::failed.
    if (summary.ok) return exitStatus(ExitCode::success);
    // The core has told the user why it cannot go on.
    if (summary.fatal) return exitStatus(*summary.fatal);
    ui.message(summary.cancelled ? Ui::Icon::warning : Ui::Icon::error,
               u"%1 %2: %3"_s.arg(summary.run, summary.cancelled ? u"stopped"_s : u"failed"_s, summary.error));
    // A lost ERP database ends a one-shot command with its own code; `watch` tries again instead.
    if (summary.lostDatabase == sync::LostDatabase::erp) return exitStatus(ExitCode::databaseLost);
    return exitStatus(ExitCode::failed);
}

int syncDocs(const SessionOptions& options, TerminalUi& ui) {
    return withSession(options, ui, PosConnection::connect,
                       [&](Session& s) {
                           ui.setStep(u"Sync docs"_s);
                           return reportRun(s.connector().syncDocuments(), ui);
                       },
                       {history::RunKind::syncDocs});
}

// demo() goes on to syncDocs only when this returns the success code.
int syncProducts(const SessionOptions& options, TerminalUi& ui) {
    return withSession(options, ui, PosConnection::connect,
                       [&](Session& s) {
                           ui.setStep(u"Sync products"_s);
                           return reportRun(s.connector().syncProducts(), ui);
                       },
                       {history::RunKind::syncProducts});
}

int resetSync(const SessionOptions& options, TerminalUi& ui, bool assumeYes) {
    return withSession(options, ui, PosConnection::later, [&](Session& s) {
        // With `assumeYes` the question is never asked. Any answer but yes leaves the dates alone
        // and still returns success, so the exit code does not tell a refusal from a reset.
        if (!assumeYes && ui.question(u"Reset synchronization dates?"_s, Ui::Answer::no) != Ui::Answer::yes) {
            printOut(u"Nothing changed.\n"_s);
            return exitStatus(ExitCode::success);
        }
        printOut(s.connector().resetSync() ? u"The sync dates are reset: the next runs start from the beginning.\n"_s
                                           : u"There were no sync dates to reset.\n"_s);
        return exitStatus(ExitCode::success);
    });
}

void activateConnector(Session& session, PosConnection pos) {
    sync::Connector& connector = session.connector();
    const QString dataFolder = session.erp().sessionSettings().dataFolder;
    // Puts the step's name before the error text and keeps the class name: "no such table" becomes
    // "Reading the ERP defaults failed:\nno such table". FatalError has to be caught first, or the
    // second handler would turn it into a plain Error and its type would be lost.
    auto step = [](const QString& failure, auto body) {
        try {
            body();
        } catch (const FatalError&) {
            throw;
        } catch (const velka::Error& e) {
            throw Error(e.className(), failure + u":\n"_s + e.message());
        }
    };
    step(u"Reading the ERP defaults failed"_s, [&] { connector.loadErpDefaults(); });
    step(u"Reading the settings of "_s + sync::ConnectorSettings::fileIn(dataFolder) + u" failed"_s,
         [&] { connector.settings.loadWindowKeys(dataFolder); });
    step(u"Switching the SQL monitor failed"_s, [&] { connector.switchSqlMonitor(); });
    // Has to come before the POS connection, which uses these keys; they are read for
    // PosConnection::later as well.
    step(u"Reading the POS connection settings failed"_s, [&] { connector.settings.loadConnectionKeys(dataFolder); });
    // Not wrapped in step(), because connectPosDatabase words its own error.
    if (pos == PosConnection::connect) connectPosDatabase(session);
}

void connectPosDatabase(Session& session) {
    sync::Connector& connector = session.connector();
    try {
        connector.connectPos();
    } catch (const FatalError&) {
        throw;
    } catch (const velka::Error& e) {
        // Both values go into one arg() call, so a "%2" inside the folder's path is not taken for
        // a placeholder.
        throw Error(e.className(),
                    u"The POS database cannot be opened: check \"dbserver\", \"dbport\", \"dbdatabase\", "
                    "\"dbusername\" and \"dbpassword\" in %1.\n%2"_s.arg(
                        sync::ConnectorSettings::fileIn(session.erp().sessionSettings().dataFolder), e.message()));
    }
}

}  // namespace velka::cli
