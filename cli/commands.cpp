#include "cli/commands.h"

#include "cli/graceful_stop.h"

#include "sync/sync_state.h"
#include "util/errors.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int report(const sync::RunSummary& summary) {
    print(summary.toText());
    return summary.ok ? CliExit::ok : CliExit::failed;
}

// Starts the session and activates the connector; errors become a message and exit code 1.
template <typename Body>
int withSession(const SessionOptions& options, TerminalUi& ui, Body body) {
    try {
        Session session(options, ui);
        if (session.signInRefused()) {
            ui.message(Ui::Icon::error,
                       u"The ERP user remembered for this login does not match an ERP user. Sign in once in "
                       "the ERP, then run the connector again."_s);
            return CliExit::failed;
        }
        session.connector().activate();
        return body(session);
    } catch (const velka::Error& e) {
        ui.message(Ui::Icon::error, e.message());
        return CliExit::failed;
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, QString::fromUtf8(e.what()));
        return CliExit::failed;
    }
}

}  // namespace

int syncDocs(const SessionOptions& options, TerminalUi& ui) {
    return withSession(options, ui, [&](Session& s) {
        ui.setStep(u"Sync docs"_s);
        return report(s.connector().get_documents());
    });
}

int syncProducts(const SessionOptions& options, TerminalUi& ui) {
    return withSession(options, ui, [&](Session& s) {
        ui.setStep(u"Sync products"_s);
        return report(s.connector().get_products());
    });
}

int resetSync(const SessionOptions& options, TerminalUi& ui, bool assumeYes) {
    return withSession(options, ui, [&](Session& s) {
        if (!assumeYes && ui.question(u"Reset synchronization dates?"_s, Ui::Answer::no) != Ui::Answer::yes) {
            print(u"Nothing changed.\n"_s);
            return CliExit::ok;
        }
        print(s.connector().resetSync() ? u"The sync dates are reset: the next runs start from the beginning.\n"_s
                                        : u"There were no sync dates to reset.\n"_s);
        return CliExit::ok;
    });
}

int watch(const SessionOptions& options, TerminalUi& ui) {
    return withSession(options, ui, [&](Session& s) -> int {
        sync::Connector& connector = s.connector();
        const auto docsInterval = sync::timerIntervalMs(connector.settings.docs_time);
        const auto productsInterval = sync::timerIntervalMs(connector.settings.products_time);
        if (!docsInterval && !productsInterval) {
            ui.message(Ui::Icon::error, u"Both timers are off: set \"docs_time\" or \"products_time\" (minutes) in "_s +
                                            sync::ConnectorSettings::fileIn(s.dbs().cur) + u"."_s);
            return CliExit::failed;
        }
        int exitCode = CliExit::ok;
        auto run = [&](auto method, const QString& step) {
            if (connector.runInProgress()) {
                print(step + u": skipped, another run is in progress\n"_s);
                return;
            }
            ui.setStep(step);
            if (report((connector.*method)()) != CliExit::ok) exitCode = CliExit::failed;
        };
        QTimer docs, products, stopPoll;
        if (docsInterval) {
            docs.setInterval(*docsInterval);
            QObject::connect(&docs, &QTimer::timeout, [&] { run(&sync::Connector::get_documents, u"Sync docs"_s); });
            docs.start();
        }
        if (productsInterval) {
            products.setInterval(*productsInterval);
            QObject::connect(&products, &QTimer::timeout,
                             [&] { run(&sync::Connector::get_products, u"Sync products"_s); });
            products.start();
        }
        setGracefulStop(true);
        stopPoll.setInterval(200);
        QObject::connect(&stopPoll, &QTimer::timeout, [] {
            if (stopRequested()) QCoreApplication::quit();
        });
        stopPoll.start();
        print(u"Watching: Sync docs every %1, Sync products every %2. Ctrl+C ends after the current run.\n"_s
                  .arg(docsInterval ? u"%1 min"_s.arg(*docsInterval / 60000) : u"(off)"_s)
                  .arg(productsInterval ? u"%1 min"_s.arg(*productsInterval / 60000) : u"(off)"_s));
        QCoreApplication::exec();
        return exitCode;
    });
}

}  // namespace velka::cli
