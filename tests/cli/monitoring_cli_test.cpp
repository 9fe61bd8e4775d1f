// What tells people about the runs, with the real program: a record for a run that could not
// start, the states of `status` and their exit codes, `held`, the alert channels against a
// receiver on 127.0.0.1 (once on entering a state, once on recovery, never on the second failed
// run), the pings of each run, and the metrics file checked by a parser of the text format.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include "history/run_history.h"
#include "sync/held_rows.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/cli/http_receiver.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each command runs as a separate process, so state passes from one to the next only through the
// files in the demo folder. The tests change those files between runs and read the effect back
// through the JSON output.
class MonitoringTest : public ::testing::Test {
protected:
    CliResult cli(QStringList arguments) {
        // Prepending the path first and the option second gives --home, path, command.
        arguments.prepend(demo.path());
        arguments.prepend(u"--home"_s);
        return runCli(arguments, cliEnvironment(demo.path()));
    }
    QJsonObject json(const QStringList& arguments) {
        // Drops the exit code, since status reports a bad state with a non-zero one and still
        // prints its JSON. Output that does not parse becomes an empty object, and the comparisons
        // then fail on empty values.
        return QJsonDocument::fromJson(cli(arguments).out.toUtf8()).object();
    }
    QJsonObject kindStatus(int index) {
        // Index 0 is sync-docs and 1 is sync-products. Each call runs the program again, so the
        // answer reflects the files as they are now.
        return json({u"status"_s, u"--json"_s})[u"kinds"_s].toArray()[index].toObject();
    }
    void setHistoryKey(const QString& key, const QString& value) {
        // Writes to the History section, while demo.setKey writes to General; a key in the wrong
        // section would not be the same setting.
        IniReadWrite(demo.file(u"velka.ini"_s), u"History"_s, key, value, SettingMode::save);
    }
    QString key(const QString& name) const {
        return loadIniFile(demo.file(u"velka.ini"_s)).value(u"General"_s, name).value_or(QString());
    }
    // Opens the program's own history file in the test process, to plant a run or to compare with
    // what was recorded.
    history::RunHistory runs() { return history::RunHistory(history::RunHistory::fileIn(demo.path())); }

    DemoFolder demo{20, 0};  // no empty POS values: no row is held unless a test holds one
};

TEST_F(MonitoringTest, ARunThatCannotStartIsRecordedAndStatusSaysFailingUntilASuccess) {
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    EXPECT_EQ(kindStatus(0)[u"state"_s].toString(), u"ok"_s);
    const QString database = key(u"dbdatabase"_s);
    demo.setKey(u"dbdatabase"_s, demo.file(u"moved-away.fdb"_s));

    // Two rounds, because the failure count must go from 1 to 2 while the state stays failing.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const CliResult failed = cli({u"sync-docs"_s});
        EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
        // Asks for the newest run only, which must be the one that just failed to open its
        // database.
        const QJsonObject last =
            json({u"history"_s, u"--json"_s, u"--last"_s, u"1"_s})[u"runs"_s].toArray()[0].toObject();
        EXPECT_EQ(last[u"kind"_s].toString(), u"sync-docs"_s);
        EXPECT_EQ(last[u"outcome"_s].toString(), u"failed"_s);
        EXPECT_TRUE(last[u"error"_s].toString().contains(u"moved-away.fdb"_s))
            << last[u"error"_s].toString().toStdString();
        const QJsonObject docs = kindStatus(0);
        EXPECT_EQ(docs[u"state"_s].toString(), u"failing"_s);
        EXPECT_EQ(docs[u"failures"_s].toInt(), attempt);
        EXPECT_TRUE(docs[u"last_error"_s].toString().contains(u"moved-away.fdb"_s));
        EXPECT_EQ(cli({u"status"_s}).exitCode, 1);
    }
    // After two failures this must be the start of the first, while last_run is the second. The
    // times are compared as text, which orders them because both have the same form.
    const QString since = kindStatus(0)[u"failing_since"_s].toString();
    EXPECT_LT(since, kindStatus(0)[u"last_run"_s].toObject()[u"started"_s].toString()) << "since the first failure";

    demo.setKey(u"dbdatabase"_s, database);
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    EXPECT_EQ(kindStatus(0)[u"state"_s].toString(), u"ok"_s);
    EXPECT_EQ(kindStatus(0)[u"failures"_s].toInt(), 0);
}

// Walks through the states in turn on one folder, each step building on the files the last one
// left. The exit codes separate them: 0 for ok, 1 for stale, 7 for never and held.
TEST_F(MonitoringTest, StatusSaysNeverStaleAndHeldAndExitsNonZero) {
    // The demo synced both kinds in its own process, through the core: nothing failed.
    ASSERT_EQ(cli({u"sync-products"_s}).exitCode, 0);
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    EXPECT_EQ(cli({u"status"_s}).exitCode, 0);

    // A success three hours old is stale once a threshold of two hours applies.
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(history::RunHistory::fileIn(demo.path()) + suffix);
    {
        // The files removed above are the SQLite history with its write-ahead log and shared
        // memory, which belong together. The new history gets one planted run, and the block
        // closes it before the program opens the file.
        history::RunHistory h = runs();
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
        h.finish(h.begin(history::RunKind::syncDocs, history::RunTrigger::watch, old), history::RunOutcome::succeeded,
                 old.addSecs(2), {}, {});
    }
    // The planted run is a sync-docs, so the fresh history knows nothing of sync-products.
    const QJsonObject neverRun = kindStatus(1);
    EXPECT_EQ(neverRun[u"state"_s].toString(), u"never"_s);
    EXPECT_EQ(cli({u"status"_s}).exitCode, 7) << "sync-products never ran";
    EXPECT_EQ(kindStatus(0)[u"state"_s].toString(), u"ok"_s) << "no timer, no threshold";
    setHistoryKey(u"alert_after_minutes"_s, u"120"_s);
    // The planted success is 180 minutes old, past the 120 set here and also past the 60 that the
    // timer gives below.
    const QJsonObject stale = kindStatus(0);
    EXPECT_EQ(stale[u"state"_s].toString(), u"stale"_s);
    EXPECT_EQ(stale[u"stale_after_minutes"_s].toInt(), 120);
    EXPECT_EQ(cli({u"status"_s}).exitCode, 1);
    // Without the setting, a timer of 5 minutes makes the threshold an hour.
    setHistoryKey(u"alert_after_minutes"_s, u""_s);
    demo.setKey(u"docs_time"_s, u"5"_s);
    EXPECT_EQ(kindStatus(0)[u"stale_after_minutes"_s].toInt(), 60);
    EXPECT_EQ(kindStatus(0)[u"state"_s].toString(), u"stale"_s);
    // Turns the timer off again, so its threshold plays no part in the steps that follow.
    demo.setKey(u"docs_time"_s, u"0"_s);

    // Rows held: `held` lists them, `status` says held.
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    ASSERT_EQ(cli({u"sync-products"_s}).exitCode, 0);
    {
        // Planted by hand, because the demo data here has no empty values that would cause a row
        // to be held.
        sync::HeldRows held(demo.path());
        held.hold(u"ORDERS"_s, u"7"_s,
                  {{u"COMMENTS (sxolia)"_s, u"120 characters where the ERP holds 100: shorten it"_s}},
                  // The file keeps whole seconds: a second on, the run that just ended is surely before it.
                  QDateTime::currentDateTime().addSecs(1));
    }
    const QJsonObject docs = kindStatus(0);
    EXPECT_EQ(docs[u"state"_s].toString(), u"held"_s);
    EXPECT_EQ(docs[u"held_rows"_s].toInt(), 1);
    EXPECT_EQ(kindStatus(1)[u"state"_s].toString(), u"ok"_s) << "an order is held by Sync docs only";
    EXPECT_EQ(cli({u"status"_s}).exitCode, 7);
    const CliResult list = cli({u"held"_s});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.contains(u"ORDERS 7"_s)) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(u"shorten it"_s));
    const QJsonArray rows = json({u"held"_s, u"--json"_s})[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 1);
    // Counts the runs that tried the row again; none has run since it was planted.
    EXPECT_EQ(rows[0].toObject()[u"tries"_s].toInt(), 0);
    EXPECT_EQ(rows[0].toObject()[u"kind"_s].toString(), u"sync-docs"_s);
    EXPECT_EQ(rows[0].toObject()[u"problems"_s].toArray()[0].toObject()[u"field"_s].toString(), u"COMMENTS (sxolia)"_s);

    // The next run tries it again; the order is sound in the POS, so it goes through.
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    // The successful run must have taken the row off the list, which also brings the state back
    // from held to ok.
    EXPECT_TRUE(cli({u"held"_s}).out.contains(u"No POS rows are held"_s));
    EXPECT_EQ(kindStatus(0)[u"state"_s].toString(), u"ok"_s);
    EXPECT_EQ(cli({u"status"_s}).exitCode, 0);
}

// Needs no demo data, so it does without the fixture and its two databases.
TEST(MonitoringFolderTest, AMissingFolderOrOneWithoutSettingsIsAnError) {
    ScratchDir scratch;
    const QString gone = scratch.file(u"not-here"_s);
    for (const QString& command : {u"status"_s, u"history"_s, u"held"_s}) {
        const CliResult missing = runCli({u"--home"_s, gone, command}, cliEnvironment(scratch.path()));
        EXPECT_EQ(missing.exitCode, 66) << command.toStdString();
        EXPECT_TRUE(missing.err.contains(u"does not exist"_s)) << missing.err.toStdString();
    }
    // This folder exists but has no settings; the code is the same 66, and the message must name
    // the missing file instead.
    const CliResult empty = runCli({u"--home"_s, scratch.path(), u"status"_s}, cliEnvironment(scratch.path()));
    EXPECT_EQ(empty.exitCode, 66);
    EXPECT_TRUE(empty.err.contains(u"velka.ini"_s)) << empty.err.toStdString();
    // Checked after the three commands have run on the missing path, so it speaks for each of
    // them.
    EXPECT_FALSE(QFileInfo::exists(gone)) << "status creates nothing";
}

// Waits up to 10 s for `done`.
template <typename Done>
bool eventually(Done done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once without
    // a sleep.
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList fileLines(const QString& file) {
    // Skipping empty parts keeps the final line feed from counting, so the size equals the number
    // of alerts written.
    return QString::fromUtf8(readFileBytes(file)).split(u'\n', Qt::SkipEmptyParts);
}

// Four runs go through three channels: success, failure, failure, success. The webhook and the
// command speak on the second and fourth run, where the state changes, while the ping address is
// called in each run.
TEST_F(MonitoringTest, EachChannelAlertsOnceOnEnteringFailingAndOnceOnRecovery) {
    // The first answer of the webhook is a 503: the alert is sent again.
    HttpReceiver receiver("/hook");
    const QString told = demo.file(u"told.txt"_s);
    // The token is there so that the test can check that it does not turn up in the error output.
    setHistoryKey(u"alert_url"_s, receiver.url(u"/hook?token=secret"_s));
    setHistoryKey(u"ping_url"_s, receiver.url(u"/ping/abc"_s));
    // Appends one line for each alert with the kind, new state, previous state and failure count.
    // The path stands in single quotes for the shell.
    setHistoryKey(
        u"alert_command"_s,
        u"printf '%s %s %s %s\\n' \"$VELKA_ALERT_KIND\" \"$VELKA_ALERT_STATE\" \"$VELKA_ALERT_PREVIOUS_STATE\" "
        "\"$VELKA_ALERT_FAILURES\" >> '"_s +
            told + u"'"_s);
    // Picks the webhook calls out of a fresh copy of the requests, leaving the pings aside, and
    // parses their bodies.
    auto hooks = [&] {
        std::vector<QJsonObject> bodies;
        for (const ReceivedRequest& r : receiver.requests())
            if (r.path.startsWith("/hook")) bodies.push_back(QJsonDocument::fromJson(r.body).object());
        return bodies;
    };

    const CliResult first = cli({u"sync-docs"_s});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Compares the whole list, so it proves the order of start and success and also that nothing
    // else was sent.
    EXPECT_EQ(receiver.paths(), (QList<QByteArray>{"/ping/abc/start", "/ping/abc"}))
        << receiver.url(u"/"_s).toStdString() << " " << first.err.toStdString();
    EXPECT_TRUE(hooks().empty()) << "ok from the start is no change to tell";

    const QString document = key(u"orders_doc"_s);
    // A document setting that is not valid makes the run fail while both databases stay reachable.
    demo.setKey(u"orders_doc"_s, u"x"_s);
    const CliResult failed = cli({u"sync-docs"_s});
    ASSERT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.err.contains(u"secret"_s)) << "the URL's token is never shown";
    // The receiver records a request before it chooses the status, so the refused call and its
    // repeat both count. Index 1 is the repeat.
    ASSERT_EQ(hooks().size(), 2u) << "a 503 is answered by a second try";
    EXPECT_EQ(hooks()[1][u"state"_s].toString(), u"failing"_s);
    EXPECT_EQ(hooks()[1][u"kind"_s].toString(), u"sync-docs"_s);
    EXPECT_TRUE(hooks()[1][u"reason"_s].toString().contains(u"orders_doc"_s));
    // The command's line is waited for rather than expected at once, as the file may be written a
    // moment after the program ends.
    ASSERT_TRUE(eventually([&] { return fileLines(told).size() == 1; }));
    EXPECT_EQ(fileLines(told)[0], u"sync-docs failing ok 1"_s);
    EXPECT_TRUE(receiver.paths().contains("/ping/abc/fail"));

    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 1);
    EXPECT_EQ(hooks().size(), 2u) << "the second failed run tells nothing new";
    // An absence cannot be waited for, so a command started by mistake gets 300 ms to write its
    // line before the count.
    QThread::msleep(300);
    EXPECT_EQ(fileLines(told).size(), 1);

    demo.setKey(u"orders_doc"_s, document);
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    // One more call, not two: the single 503 was used up by the first alert, so the recovery is
    // accepted at the first try.
    ASSERT_EQ(hooks().size(), 3u);
    EXPECT_EQ(hooks()[2][u"state"_s].toString(), u"ok"_s);
    EXPECT_EQ(hooks()[2][u"previous_state"_s].toString(), u"failing"_s);
    ASSERT_TRUE(eventually([&] { return fileLines(told).size() == 2; }));
    EXPECT_EQ(fileLines(told)[1], u"sync-docs ok failing 0"_s);
    // Four runs make four starts, and two of them failed. The count compares whole paths, so the
    // plain success ping does not add to either number.
    EXPECT_EQ(receiver.paths().count("/ping/abc/start"), 4);
    EXPECT_EQ(receiver.paths().count("/ping/abc/fail"), 2);
}

// A checker of the Prometheus text format: HELP and TYPE lines, then samples
// name{label="value",...} number, each family's samples after its TYPE.
struct MetricsCheck {
    // Empty when the text parsed; otherwise what was wrong, together with the line where there is
    // one.
    QString error;
    std::map<QString, double> samples;  // "name{labels}" -> value
};

// Reads line by line and remembers the family named by the last TYPE line. The first bad line ends
// the parse and is returned as the error, without samples.
MetricsCheck parseMetrics(const QString& text) {
    // Group 1 is the metric name, 2 the whole label block with its braces and 5 the number. A
    // label value may hold escaped characters, such as a quote after a backslash.
    static const QRegularExpression sample(
        uR"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*"(,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")*)?\})? ([-+]?(?:[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?|NaN|[+-]?Inf))$)"_s);
    // Accepts HELP and TYPE lines only, which is stricter than the format, where free comments are
    // allowed.
    static const QRegularExpression comment(uR"(^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$)"_s);
    MetricsCheck check;
    QString typed;
    // The format wants a line feed after the last line too, so a file cut off in its last line is
    // noticed.
    if (!text.endsWith(u'\n')) check.error = u"no newline at the end"_s;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#')) {
            const auto m = comment.match(line);
            if (!m.hasMatch()) return {u"bad comment: "_s + line, {}};
            if (m.captured(1) == u"TYPE"_s) {
                if (!QStringList{u"gauge"_s, u"counter"_s}.contains(m.captured(3))) return {u"bad type: "_s + line, {}};
                // Only TYPE opens a family; a HELP line is checked for its form but does not
                // permit samples.
                typed = m.captured(2);
            }
            continue;
        }
        const auto m = sample.match(line);
        if (!m.hasMatch()) return {u"bad sample: "_s + line, {}};
        if (m.captured(1) != typed) return {u"sample outside its family: "_s + line, {}};
        // The label block is part of the key as written, so a lookup must give the labels in the
        // order of the file, for example kind before state.
        check.samples[m.captured(1) + m.captured(2)] = m.captured(5).toDouble();
    }
    return check;
}

TEST_F(MonitoringTest, TheMetricsFileParsesAndMatchesTheHistory) {
    const QString file = demo.file(u"metrics/velka.prom"_s);
    QDir().mkpath(demo.file(u"metrics"_s));
    setHistoryKey(u"metrics_file"_s, file);
    ASSERT_EQ(cli({u"sync-products"_s}).exitCode, 0);
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 0);

    const MetricsCheck check = parseMetrics(QString::fromUtf8(readFileBytes(file)));
    ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
    // Reads the newest sync-docs run from the history itself, giving the checks below a source
    // apart from the metrics file.
    const auto last = runs().runs({.last = 1, .kind = history::RunKind::syncDocs});
    ASSERT_EQ(last.size(), 1u);
    // The metric carries the time the run started, in whole seconds, not the time it ended.
    EXPECT_EQ(check.samples.at(u"velka_last_success_timestamp_seconds{kind=\"sync-docs\"}"_s),
              static_cast<double>(last[0].started.toSecsSinceEpoch()));
    // A run consists of several imports, and the metric gives their sum: 12 rows created by one
    // and 20 by another must appear as 32.
    int created = 0;
    int unchanged = 0;
    for (const history::ImportCounts& i : last[0].imports) {
        created += i.created;
        unchanged += i.unchanged;
    }
    EXPECT_EQ(check.samples.at(u"velka_last_run_rows{kind=\"sync-docs\",result=\"created\"}"_s), created);
    EXPECT_EQ(check.samples.at(u"velka_last_run_rows{kind=\"sync-docs\",result=\"unchanged\"}"_s), unchanged);
    EXPECT_EQ(check.samples.at(u"velka_last_run_outcome{kind=\"sync-docs\",outcome=\"succeeded\"}"_s), 1);
    EXPECT_EQ(check.samples.at(u"velka_state{kind=\"sync-docs\",state=\"ok\"}"_s), 1);
    EXPECT_EQ(check.samples.at(u"velka_runs_failed_in_a_row{kind=\"sync-docs\"}"_s), 0);
    // Masks out the one bit for other users, so the rest of the mode is left open.
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther)
        << "node_exporter reads it as another user";

    // The failed run must rewrite the file as well, with the new state and count.
    demo.setKey(u"orders_doc"_s, u"x"_s);
    ASSERT_EQ(cli({u"sync-docs"_s}).exitCode, 1);
    const MetricsCheck failed = parseMetrics(QString::fromUtf8(readFileBytes(file)));
    EXPECT_EQ(failed.samples.at(u"velka_runs_failed_in_a_row{kind=\"sync-docs\"}"_s), 1);
    EXPECT_EQ(failed.samples.at(u"velka_state{kind=\"sync-docs\",state=\"failing\"}"_s), 1);
    // last was read before the failure, so this still expects the earlier success: a failed run
    // must not move that time forward.
    EXPECT_EQ(failed.samples.at(u"velka_last_success_timestamp_seconds{kind=\"sync-docs\"}"_s),
              static_cast<double>(last[0].started.toSecsSinceEpoch()));
}

}  // namespace
}  // namespace velka::test
