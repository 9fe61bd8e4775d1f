// `watch`: the two timers of velka.ini without a window, made to run for months as a service.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/graceful_stop.h"
#include "cli/service_manager.h"
#include "cli/with_session.h"
#include "util/progress_beat.h"
#include "util/text.h"

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

// While runs of a kind keep failing, ticks are left out: after n failures in a row the next try
// comes 2^(n-1) intervals later, never more than this many minutes (or one interval) later.
constexpr int longestBackOffMinutes = 15;

QString oneLine(QString text) {
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.simplified();
}

class WatchLoop {
public:
    WatchLoop(Session& session, TerminalUi& ui, int minuteMs) : session_(session), ui_(ui), minuteMs_(minuteMs) {}

    void add(history::RunKind kind, int minutes) {
        auto timer = std::make_unique<KindTimer>();
        timer->kind = kind;
        timer->minutes = minutes;
        timer->timer.setInterval(minutes * minuteMs_);
        KindTimer* t = timer.get();
        QObject::connect(&timer->timer, &QTimer::timeout, [this, t] { tick(*t); });
        timers_.push_back(std::move(timer));
    }

    // The exit code of a condition after which the core cannot go on; the loop then ends.
    std::optional<ExitCode> fatal() const { return fatal_; }

    void start(bool runAtOnce) {
        for (auto& t : timers_) t->timer.start();
        if (runAtOnce)
            QTimer::singleShot(0, [this] {
                for (auto& t : timers_) tick(*t);
            });
    }

private:
    struct KindTimer {
        history::RunKind kind = history::RunKind::syncDocs;
        int minutes = 0;
        QTimer timer;
        int failures = 0;     // failed runs in a row
        int ticksToSkip = 0;  // of the back-off
    };

    void tick(KindTimer& t) {
        if (stopRequested() || fatal_) return;
        if (t.ticksToSkip > 0) {
            --t.ticksToSkip;
            return;
        }
        const QDateTime started = QDateTime::currentDateTime();
        const sync::RunSummary summary = run(t.kind);
        // Our own run has ended: a run still in progress is the one this tick came in during.
        const bool refused = !summary.ok && session_.connector().runInProgress();
        report(t, started, summary, refused);
        if (summary.fatal) {
            fatal_ = summary.fatal;
            for (auto& timer : timers_) timer->timer.stop();
            QCoreApplication::exit(exitStatus(*fatal_));
        }
    }

    sync::RunSummary run(history::RunKind kind) {
        sync::Connector& connector = session_.connector();
        // A POS database that was away at the start or since is connected again by the next run.
        if (!connector.runInProgress() && !connector.posDatabase.isConnected() &&
            !isBlank(connector.settings.posDatabasePath)) {
            try {
                connectPosDatabase(session_);
            } catch (const FatalError& e) {
                connector.recordFailedRun(kind, history::RunTrigger::watch, e.message());
                sync::RunSummary failed;
                failed.run = sync::runTitle(kind);
                failed.error = e.message();
                failed.fatal = e.code();
                return failed;
            } catch (const velka::Error& e) {
                connector.recordFailedRun(kind, history::RunTrigger::watch, e.message());
                sync::RunSummary failed;
                failed.run = sync::runTitle(kind);
                failed.error = e.message();
                return failed;
            }
        }
        ui_.setStep(sync::runTitle(kind));
        return kind == history::RunKind::syncDocs ? connector.syncDocuments(history::RunTrigger::watch)
                                                  : connector.syncProducts(history::RunTrigger::watch);
    }

    static bool journaled() {
        const monitor::RunMonitor* monitor = monitor::activeMonitor();
        return monitor && monitor->lastRunJournaled();
    }

    void report(KindTimer& t, const QDateTime& started, const sync::RunSummary& summary, bool refused) {
        const QString when = started.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const QString title = sync::runTitle(t.kind);
        const QString took = u"in %1 s"_s.arg(static_cast<double>(summary.durationMs) / 1000.0, 0, 'f', 1);
        if (refused) {
            ui_.line(Ui::Icon::information, u"%1 %2 refused: another run is in progress"_s.arg(when, title));
            return;
        }
        if (summary.ok || summary.cancelled) {
            t.failures = 0;
            // Under the journal the run's structured entry says it all.
            if (journaled()) return;
            QStringList counts;
            for (const sync::ImportSummary& i : summary.imports)
                counts << u"%1: %2 read, %3 created, %4 updated, %5 skipped"_s.arg(i.name)
                              .arg(i.read)
                              .arg(i.created)
                              .arg(i.updated)
                              .arg(i.skipped);
            ui_.line(Ui::Icon::information,
                     u"%1 %2 %3 %4%5"_s.arg(when, title, summary.ok ? u"succeeded"_s : u"stopped on request"_s, took,
                                            counts.isEmpty() ? QString() : u"; "_s + counts.join(u"; "_s)));
            return;
        }
        ++t.failures;
        const int longest = std::max(1, longestBackOffMinutes / t.minutes);
        const int wait = std::min(1 << std::min(t.failures - 1, 16), longest);
        t.ticksToSkip = wait - 1;
        if (journaled()) {
            ui_.line(Ui::Icon::error, u"%1 failed: %2 Next try in %3 min."_s.arg(title, oneLine(summary.error),
                                                                                 QString::number(wait * t.minutes)));
            return;
        }
        // One arg() call: a "%" in the error text is never taken for a place holder.
        ui_.line(Ui::Icon::error, u"%1 error: %2 failed %3: %4 Next try in %5 min."_s.arg(
                                      when, title, took, oneLine(summary.error), QString::number(wait * t.minutes)));
    }

    Session& session_;
    TerminalUi& ui_;
    int minuteMs_;
    std::vector<std::unique_ptr<KindTimer>> timers_;
    std::optional<ExitCode> fatal_;
};

}  // namespace

int watch(const SessionOptions& options, TerminalUi& ui, const WatchOptions& watchOptions) {
    ui.setJournalPriorities(stderrIsJournal());
    ui.setProgressOnlyOnTerminal(true);
    return withSession(
        options, ui, PosConnection::later,
        [&](Session& s) -> int {
            sync::Connector& connector = s.connector();
            const auto docsInterval = sync::timerIntervalMs(connector.settings.docsTimerMinutes);
            const auto productsInterval = sync::timerIntervalMs(connector.settings.productsTimerMinutes);
            if (!docsInterval && !productsInterval) {
                ui.message(Ui::Icon::error,
                           u"Both timers are off: set \"docs_time\" or \"products_time\" (minutes) in "_s +
                               sync::ConnectorSettings::fileIn(s.erp().sessionSettings().dataFolder) + u"."_s);
                return exitStatus(ExitCode::failed);
            }
            WatchLoop loop(s, ui, watchOptions.minuteMs);
            if (docsInterval) loop.add(history::RunKind::syncDocs, *docsInterval / 60000);
            if (productsInterval) loop.add(history::RunKind::syncProducts, *productsInterval / 60000);

            setGracefulStop(true);
            QTimer stopPoll;
            stopPoll.setInterval(200);
            QObject::connect(&stopPoll, &QTimer::timeout, [&ui] {
                if (!stopRequested()) return;
                notifyServiceManager("STOPPING=1");
                ui.line(Ui::Icon::information, u"%1 stopping on request"_s.arg(
                                                   QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
                QCoreApplication::quit();
            });
            stopPoll.start();
            // A kind turns stale with time alone: its state is judged again every timer minute.
            QTimer stateCheck;
            stateCheck.setInterval(watchOptions.minuteMs);
            const QString dataFolder = s.erp().sessionSettings().dataFolder;
            QObject::connect(&stateCheck, &QTimer::timeout, [&dataFolder] {
                if (monitor::RunMonitor* monitor = monitor::activeMonitor()) monitor->check(dataFolder);
            });
            stateCheck.start();
            // The event loop's turns are signs of life for systemd's watchdog; so is every answered
            // database call during a run.
            const std::int64_t watchdogMs = watchdogPeriodMs();
            QTimer alive;
            alive.setInterval(static_cast<int>(std::max<std::int64_t>(1, watchdogMs / 4)));
            QObject::connect(&alive, &QTimer::timeout, [] { progressBeat(); });
            if (watchdogMs > 0) alive.start();
            const ServiceWatchdog watchdog(watchdogMs);
            loop.start(watchOptions.runAtOnce);

            const QString every = u"Sync docs every %1, Sync products every %2"_s
                                      .arg(docsInterval ? u"%1 min"_s.arg(*docsInterval / 60000) : u"(off)"_s)
                                      .arg(productsInterval ? u"%1 min"_s.arg(*productsInterval / 60000) : u"(off)"_s);
            ui.line(Ui::Icon::information,
                    u"%1 watching: %2%3. Ctrl+C or SIGTERM ends it after the current order."_s.arg(
                        QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), every,
                        watchOptions.runAtOnce ? u", the first runs now"_s : QString()));
            notifyServiceManager("READY=1\nSTATUS=Watching: " + every.toUtf8());
            QCoreApplication::exec();
            // Stopped on request: 0 whatever the runs did; a condition the core cannot go on after
            // ends the command with its code.
            return exitStatus(loop.fatal().value_or(ExitCode::success));
        },
        {history::RunKind::syncDocs, history::RunKind::syncProducts}, history::RunTrigger::watch);
}

}  // namespace velka::cli
