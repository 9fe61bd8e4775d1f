// The words of a run as `history`, `status --json` and the window's run history print them,
// pinned to the byte: scripts and people read them.
#include "history/run_description.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

// 09:00 on the clock of this machine, whatever its time zone.
const QDateTime started = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime).toUTC();

// Builds a record without imports, with the start, process and host fixed so that the texts below
// can be pinned exactly. A negative `milliseconds` means the run never ended.
RunRecord run(qint64 id, RunKind kind, RunTrigger trigger, RunOutcome outcome, qint64 milliseconds, QString error) {
    RunRecord r;
    r.id = id;
    r.kind = kind;
    r.trigger = trigger;
    r.outcome = outcome;
    r.started = started;
    // 0 still sets an end, equal to the start, and prints as "0.0 s"; -1 leaves `ended` null,
    // which prints as "-" and becomes null in the JSON.
    if (milliseconds >= 0) r.ended = started.addMSecs(milliseconds);
    r.error = std::move(error);
    r.pid = 42;
    r.host = u"h"_s;
    return r;
}

// Pins both texts for four outcomes. In the listing, outcome and duration together fill 21
// characters, so the "#" of the id stays in one column: "succeeded" with "2.5 s" and "interrupted"
// with "-" end at the same place.
TEST(RunDescriptionTest, TheListingAndTheDetailOfEachOutcome) {
    RunRecord imported = run(7, RunKind::syncDocs, RunTrigger::timer, RunOutcome::succeeded, 2500, {});
    // The skipped count is 0 while a skip reason is counted once, so the expected texts show that
    // the reason lines come from the reasons themselves and not from the count.
    imported.imports.push_back({u"orders"_s, 5, 4, 1, 0, {{u"no lines"_s, 1}}, {}, 0, 0, 0, {}});
    struct Case {
        RunRecord run;
        QString listing;
        QString detail;
    };
    // A refused run explains itself under "why", a failed one under "error". The last case mixes
    // "\r\n" and "\r": the listing keeps them as they are, the detail turns each into "\n".
    const Case cases[] = {
        {imported,
         u"2026-03-02 09:00:00  sync-docs      timer    succeeded       2.5 s  #7\n"
         "    orders: 5 read, 4 created, 1 updated, 0 unchanged, 0 skipped, 0 incomplete, 0 held\n"
         "      skipped 1: no lines\n"_s,
         u"Sync docs (sync-docs), started by timer at 2026-03-02 09:00:00: succeeded, 2.5 s\n"
         "orders: 5 read, 4 created, 1 updated, 0 unchanged, 0 skipped, 0 incomplete, 0 held\n"
         "    skipped 1: no lines\n"_s},
        {run(8, RunKind::syncProducts, RunTrigger::watch, RunOutcome::refused, 0, u"another run"_s),
         u"2026-03-02 09:00:00  sync-products  watch    refused         0.0 s  #8\n"
         "    why: another run\n"_s,
         u"Sync docs (sync-products), started by watch at 2026-03-02 09:00:00: refused, 0.0 s\n"
         "Why: another run\n"_s},
        {run(9, RunKind::reset, RunTrigger::button, RunOutcome::interrupted, -1, {}),
         u"2026-03-02 09:00:00  reset          button   interrupted         -  #9\n"
         "    never ended: the program was stopped or crashed during the run (process 42 on h)\n"_s,
         u"Sync docs (reset), started by button at 2026-03-02 09:00:00: interrupted, -\n"
         "It never ended: the program was stopped or crashed during the run (process 42 on h).\n"_s},
        {run(10, RunKind::syncDocs, RunTrigger::command, RunOutcome::failed, 61000, u"first\r\nsecond\rthird"_s),
         u"2026-03-02 09:00:00  sync-docs      command  failed         61.0 s  #10\n"
         "    error: first\r\nsecond\rthird\n"_s,
         u"Sync docs (sync-docs), started by command at 2026-03-02 09:00:00: failed, 61.0 s\n"
         "Error: first\nsecond\nthird\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.id);
        // The title is the caller's, so the detail begins with "Sync docs" for a reset too; the
        // kind's own word follows in brackets.
        EXPECT_EQ(runListingText(c.run), c.listing);
        EXPECT_EQ(runDetailText(c.run, u"Sync docs"_s), c.detail);
    }
}

// Compares the whole JSON as compact bytes, so a renamed key, a missing null or a number turned
// into text fails here.
TEST(RunDescriptionTest, TheJsonOfARunAndOfOneThatNeverEnded) {
    RunRecord imported = run(7, RunKind::syncDocs, RunTrigger::timer, RunOutcome::succeeded, 2500, {});
    // The three numbers after the two reason lists are unchanged 1, incomplete 2 and held 1,
    // followed by the held rows and the replaced edits. They differ from their neighbours so that
    // swapped fields show up in the JSON.
    imported.imports.push_back({u"orders"_s,
                                5,
                                4,
                                0,
                                0,
                                {},
                                {{u"no customer"_s, 2}},
                                1,
                                2,
                                1,
                                {{u"ORDERS"_s, u"12"_s, u"ODATE"_s, u"no date"_s}},
                                {u"^17"_s}});
    struct Case {
        RunRecord run;
        QByteArray json;
    };
    // QJsonObject keeps its keys sorted, hence the alphabetical order. "%1" takes the UTC date,
    // hour and minute; the seconds are written out, 02.500 being the start plus 2500 ms.
    const Case cases[] = {
        {imported,
         R"({"duration_ms":2500,"ended":"%1:02.500Z","error":null,"host":"h","id":7,)"
         R"("imports":[{"created":4,"edits_replaced":["^17"],"held":1,"held_rows":[{"field":"ODATE","id":"12",)"
         R"("reason":"no date","table":"ORDERS"}],"incomplete":2,"incomplete_reasons":{"no customer":2},)"
         R"("name":"orders","read":5,"skipped":0,"skipped_reasons":{},"unchanged":1,"updated":0}],)"
         R"("kind":"sync-docs","outcome":"succeeded","pid":42,"started":"%1:00.000Z","trigger":"timer"})"},
        {run(9, RunKind::reset, RunTrigger::button, RunOutcome::interrupted, -1, u"lost"_s),
         R"({"duration_ms":null,"ended":null,"error":"lost","host":"h","id":9,"imports":[],"kind":"reset",)"
         R"("outcome":"interrupted","pid":42,"started":"%1:00.000Z","trigger":"button"})"},
    };
    // `started` is 09:00 local time, so its UTC hour depends on the machine: two hours east of UTC
    // it is 07:00.
    const QByteArray utcMinute = started.toString(u"yyyy-MM-dd'T'HH:mm"_s).toUtf8();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.id);
        QByteArray expected = c.json;
        // Replaces both places, `ended` and `started`, in the first case and the only one in the
        // second.
        expected.replace("%1", utcMinute);
        EXPECT_EQ(QJsonDocument(runJson(c.run)).toJson(QJsonDocument::Compact), expected);
    }
}

// Durations stay in seconds with one decimal, however long: 1049 ms rounds down to 1.0 and 123456
// ms up to 123.5. A null time is "-" in text and null in JSON, and milliseconds are padded to
// three digits, 42 giving ".042".
TEST(RunDescriptionTest, DurationsAndTimes) {
    EXPECT_EQ(durationText(0), u"0.0 s"_s);
    EXPECT_EQ(durationText(1049), u"1.0 s"_s);
    EXPECT_EQ(durationText(123456), u"123.5 s"_s);
    EXPECT_EQ(localTimeText({}), u"-"_s);
    EXPECT_EQ(localTimeText(started), u"2026-03-02 09:00:00"_s);
    EXPECT_TRUE(timeJson({}).isNull());
    EXPECT_EQ(timeJson(QDateTime(QDate(2026, 1, 15), QTime(13, 5, 9, 42), Qt::UTC)).toString(),
              u"2026-01-15T13:05:09.042Z"_s);
}

}  // namespace
}  // namespace velka::test
