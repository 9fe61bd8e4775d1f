/*
 * Sets down what callers may rely on in a database connection: when statements commit, how values
 * and text travel, which errors are raised and what happens when the link to the server breaks.
 * The cases are parameterised, so they run once for each parameter their fixture is instantiated
 * with. Most of them work on the fixture's connection and its table t, and open a second
 * connection where it matters what is really committed, since that one cannot see unfinished work.
 * Failures are looked at from two sides, as the exception the caller gets and as the onError event
 * that comes before it.
 */
#include "tests/db/connection_cases.h"

#include "db/sql_monitor.h"
#include "tests/support/scratch_dir.h"

namespace velka::db::conntest {
namespace {

TEST_P(ConnectionTest, RunsStatementsAndReadsRowsWithTheirTypes) {
    EXPECT_EQ(connection->execute(QStringLiteral("insert into t (id, name) values (?, ?)"), {1, QStringLiteral("one")}),
              1);
    // A write whose count nobody reads goes in all the same, on its own and in a transaction.
    connection->executeWithoutCount(QStringLiteral("insert into t (id, name) values (?, ?)"), {2, QVariant()});
    // The third row is written inside a transaction and rolled back, which shows that
    // executeWithoutCount joins the caller's transaction. Ids 1 and 2 remain, so the cursor ends
    // after two rows and the update further down counts 2.
    connection->startTransaction();
    connection->executeWithoutCount(QStringLiteral("insert into t (id, name) values (?, ?)"), {3, QVariant()});
    connection->rollback();
    auto cursor = connection->openCursor(QStringLiteral("select id, name from t order by id"));
    ASSERT_EQ(cursor->columns().size(), 2u);
    EXPECT_EQ(cursor->columns()[0].type, DataType::integer);
    EXPECT_FALSE(cursor->columns()[0].nullable);
    EXPECT_EQ(cursor->columns()[1].type, DataType::text);
    // The size counts characters, not bytes: a later case stores 60 two-byte Greek letters in this
    // column and fails with 61.
    EXPECT_EQ(cursor->columns()[1].size, 60);
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0), QVariant(1));
    // The column is found although the case of the name differs from the one in the statement.
    EXPECT_EQ(cursor->value(cursor->columnIndex(QStringLiteral("Name"))), QVariant(QStringLiteral("one")));
    ASSERT_TRUE(cursor->fetch());
    // A database null reads as an invalid QVariant.
    EXPECT_FALSE(cursor->value(1).isValid());
    EXPECT_FALSE(cursor->fetch());
    EXPECT_EQ(connection->execute(QStringLiteral("update t set name = ? where id > ?"), {QStringLiteral("x"), 0}), 2);
    // The cursor object is still alive here and is destroyed only after the close, so closing has
    // to cope with a cursor that was read to its end.
    connection->close();
    EXPECT_FALSE(connection->isConnected());
}

// The row is counted from a second connection, which sees committed work only. Counting on the
// first one would pass even if the insert were still pending.
TEST_P(ConnectionTest, EachStatementCommitsOnItsOwn) {
    connection->execute(QStringLiteral("insert into t (id) values (?)"), {1});
    auto other = database->connect();
    EXPECT_EQ(rows(*other), 1);
}

TEST_P(ConnectionTest, CallerTransactionCommitsOrRollsBackAsAWhole) {
    auto other = database->connect();
    {
        // The guard rolls back in its destructor unless commit was called, so leaving the block
        // early, also by an exception, leaves nothing behind.
        Transaction transaction(*connection);
        connection->execute(QStringLiteral("insert into t (id) values (?)"), {1});
        connection->execute(QStringLiteral("insert into t (id) values (?)"), {2});
        EXPECT_EQ(rows(*connection), 2);  // the transaction sees its own rows
        EXPECT_EQ(rows(*other), 0);
    }  // not committed: rolled back
    // The connection must be out of the transaction as well, or the statements that follow would
    // silently join one that is over.
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(rows(*connection), 0);
    EXPECT_EQ(rows(*other), 0);

    Transaction transaction(*connection);
    connection->execute(QStringLiteral("insert into t (id) values (?)"), {3});
    transaction.commit();
    // The second connection counted 0 before and counts 1 now: its earlier reads did not leave it
    // holding an old snapshot. The guard's destructor still runs after this and must not undo the
    // commit.
    EXPECT_EQ(rows(*other), 1);
}

TEST_P(ConnectionTest, PreparesEachTextOnceAndReusesIt) {
    const QString insert = QStringLiteral("insert into t (id, name) values (?, ?)");
    for (int id = 1; id <= 5; ++id) connection->execute(insert, {id, QStringLiteral("n%1").arg(id)});
    // Asks the server itself how many statements with this text the attachment holds. Five
    // executions have to leave one; preparing anew each time and keeping the results would show
    // five. The question has a text of its own and so does not count itself.
    const QVariant prepared = connection->queryValue(
        QStringLiteral("select count(*) from mon$statements where mon$attachment_id = current_connection "
                       "and mon$sql_text = ?"),
        {insert});
    EXPECT_EQ(prepared.toInt(), 1);
    EXPECT_EQ(rows(*connection), 5);
}

TEST_P(ConnectionTest, OneStatementTakesValuesOfChangingKindsCallAfterCall) {
    const QString insert = QStringLiteral("insert into t (id, name) values (?, ?)");
    // Fills the column to its last character. In UTF-8 these 60 letters take 120 bytes, so a
    // buffer sized by characters, or by the one-letter value of the call before, would be too
    // short.
    const QString longest(60, QChar(u'ω'));
    const struct {
        QVariant id;
        QVariant name;
        QVariant stored;  // what "name" reads back
    } calls[] = {
        {1, QStringLiteral("a"), QStringLiteral("a")},
        {2, longest, longest},
        {3, QVariant(), QVariant()},
        {4, 12, QStringLiteral("12")},
        {QStringLiteral("5"), QStringLiteral("b"), QStringLiteral("b")},
        {qint64(6), QStringLiteral("c"), QStringLiteral("c")},
    };
    // All calls share one prepared statement, so nothing about the kind or length of one call's
    // values may stick to the next. A null follows the longest text, then the number 12 goes into
    // the text column and reads back as "12", and the id arrives as int, text and 64-bit integer.
    for (const auto& call : calls) connection->execute(insert, {call.id, call.name});
    // A value the column cannot hold fails on its own; the next call is not affected.
    EXPECT_THROW(connection->execute(insert, {7, longest + QLatin1Char('x')}), DatabaseError);
    connection->execute(insert, {8, QStringLiteral("d")});

    const QString select = QStringLiteral("select name from t where id = ?");
    for (const auto& call : calls) {
        // Brings the ids back to one kind for the lookup; the text "5" was stored as the number 5.
        const int id = call.id.toInt();
        EXPECT_EQ(connection->queryValue(select, {id}), call.stored) << "id " << id;
    }
    EXPECT_EQ(connection->queryValue(select, {8}).toString(), QStringLiteral("d"));
    // Six rows from the table of calls and the one with id 8; the refused id 7 left nothing
    // behind.
    EXPECT_EQ(rows(*connection), 7);
}

TEST_P(ConnectionTest, ValuesAreStoredAsTheyAre) {
    // Quotes, a comment mark and a question mark would change the statement if values were pasted
    // into its text, and the last entry would lose its outer spaces if values were trimmed.
    const QString tricky[] = {
        QStringLiteral("O'Brien's \"quoted\" name"),
        QStringLiteral("'; delete from t; --"),
        QStringLiteral("select * from t where 1=1 or ''=''"),
        QStringLiteral("?"),
        QStringLiteral("  padded  "),
    };
    int id = 0;
    for (const QString& text : tricky)
        connection->execute(QStringLiteral("insert into t (id, name) values (?, ?)"), {++id, text});
    // The ids start again from 1 so that each text is compared with the row it was written to.
    id = 0;
    for (const QString& text : tricky)
        EXPECT_EQ(connection->queryValue(QStringLiteral("select name from t where id = ?"), {++id}).toString(), text);
}

// The same letters are different bytes on the two connections: a Greek letter takes two in UTF-8
// and one in WIN1253. Writing on one and reading on the other therefore catches a missing
// conversion, which a round trip on a single connection could hide.
TEST_P(ConnectionTest, GreekTextRoundTripsOnUtf8AndWin1253) {
    connection->execute(QStringLiteral("insert into t (id, name, notes) values (?, ?, ?)"),
                        {1, kGreek, kGreek + kGreek});
    auto win = database->connect(QStringLiteral("WIN1253"));
    EXPECT_EQ(win->queryValue(QStringLiteral("select name from t where id = 1")).toString(), kGreek);
    win->execute(QStringLiteral("insert into t (id, name, notes) values (?, ?, ?)"), {2, kGreek, kGreek});
    EXPECT_EQ(connection->queryValue(QStringLiteral("select name from t where id = 2")).toString(), kGreek);
    // The server compares in its own set: the Greek parameter finds the row on both connections.
    EXPECT_EQ(win->queryValue(QStringLiteral("select count(*) from t where name = ?"), {kGreek}).toInt(), 2);

    // A memo column gives only a reference to the BLOB; the text comes with readMemo, which has to
    // decode it by the character set of the connection that reads.
    const QVariant memo = win->queryValue(QStringLiteral("select notes from t where id = 1"));
    ASSERT_EQ(memo.typeId(), qMetaTypeId<BlobRef>());
    EXPECT_EQ(win->readMemo(memo.value<BlobRef>()), kGreek + kGreek);
    const QVariant memo2 = connection->queryValue(QStringLiteral("select notes from t where id = 2"));
    EXPECT_EQ(connection->readMemo(memo2.value<BlobRef>()), kGreek);
}

TEST_P(ConnectionTest, StatementsNamesAndServerMessagesUseTheConnectionCharacterSet) {
    for (const QString& charset : {QStringLiteral("WIN1253"), QStringLiteral("UTF8")}) {
        SCOPED_TRACE(charset.toStdString());
        auto c = database->connect(charset);
        // The character set is part of the table name, so the second round does not meet the table
        // of the first.
        const QString table = QStringLiteral("Πίνακας_") + charset;
        c->execute(QStringLiteral("create table \"%1\" (\"Όνομα\" varchar(20) primary key)").arg(table));
        c->execute(QStringLiteral("insert into \"%1\" values ('Γεια')").arg(table));
        auto cursor = c->openCursor(QStringLiteral("select * from \"%1\" where \"Όνομα\" = 'Γεια'").arg(table));
        // Column and table names come from the server's description of the statement and need the
        // same decoding as the data.
        EXPECT_EQ(cursor->columns()[0].name, QStringLiteral("Όνομα"));
        EXPECT_EQ(cursor->columns()[0].relation, table);
        ASSERT_TRUE(cursor->fetch());
        EXPECT_EQ(cursor->value(0), QVariant(QStringLiteral("Γεια")));
        cursor.reset();
        // The second insert of the same key makes the server quote the value in its message. The
        // Greek text is readable there only if messages are decoded by the connection's set too.
        const DatabaseError duplicate = errorOf(
            [&] { c->execute(QStringLiteral("insert into \"%1\" values (?)").arg(table), {QStringLiteral("Γεια")}); });
        EXPECT_TRUE(duplicate.message().contains(QStringLiteral("'Γεια'"))) << duplicate.message().toStdString();
    }
}

TEST_P(ConnectionTest, TextTheCharacterSetCannotHoldIsAClearError) {
    // WIN1253 holds Greek but no Cyrillic, so one letter of the value below has no place in it.
    // The error names both the letter and the set, which tells the user what to change.
    auto win = database->connect(QStringLiteral("WIN1253"));
    std::vector<QString> seen;
    win->onError = [&](Connection&, const DatabaseError& e) { seen.push_back(e.message()); };
    const DatabaseError error = errorOf([&] {
        win->execute(QStringLiteral("insert into t (id, name) values (?, ?)"), {1, QStringLiteral("Γεια Ж")});
    });
    EXPECT_TRUE(error.message().contains(QStringLiteral("Ж"))) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains(QStringLiteral("WIN1253"))) << error.message().toStdString();
    // One failure gives one event, even though the statement is refused over its text and not by a
    // rule of the table.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(rows(*connection), 0);
    // Also a text read from the database that the connection set cannot hold.
    connection->execute(QStringLiteral("insert into t (id, name) values (?, ?)"), {2, QStringLiteral("Ж")});
    // Reading raises an error as well, rather than handing back a text with the letter replaced or
    // dropped, which a caller could then write back as if it were the real one.
    EXPECT_THROW(win->queryValue(QStringLiteral("select name from t where id = 2")), DatabaseError);
}

TEST_P(ConnectionTest, ErrorEventSeesTheServerErrorBeforeItIsRaised) {
    std::vector<QString> events;
    // Handler and catch block write to the same list, so the list shows their order. The handler
    // gets the connection that failed, which lets one handler serve several.
    connection->onError = [&](Connection& c, const DatabaseError& e) {
        EXPECT_EQ(&c, connection.get());
        events.push_back(QStringLiteral("event ") + e.className() + QStringLiteral(" ") + e.message());
    };
    try {
        connection->execute(QStringLiteral("insert into missing_table values (1)"));
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        events.push_back(QStringLiteral("caught"));
        EXPECT_EQ(e.className(), QStringLiteral("EIBCError"));
        EXPECT_TRUE(contains(e.message(), "table unknown")) << e.message().toStdString();
        EXPECT_TRUE(contains(e.message(), "missing_table")) << e.message().toStdString();
        // The error carries the statement as it was given, so a report can show it without the
        // caller keeping a copy.
        EXPECT_EQ(e.sql(), QStringLiteral("insert into missing_table values (1)"));
        // A mistake in the SQL must not look like a broken link, which would invite a reconnect.
        EXPECT_FALSE(e.connectionLost());
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("event EIBCError"))) << events[0].toStdString();
    EXPECT_EQ(events[1], QStringLiteral("caught"));
    // A uniqueness violation keeps the server's words too (the error handling looks for them).
    connection->execute(QStringLiteral("insert into t (id) values (1)"));
    const DatabaseError duplicate =
        errorOf([&] { connection->execute(QStringLiteral("insert into t (id) values (1)")); });
    EXPECT_TRUE(contains(duplicate.message(), "violation of primary or unique key"))
        << duplicate.message().toStdString();
    // The two entries from before and one event for the duplicate key; the insert that succeeded
    // added none.
    EXPECT_EQ(events.size(), 3u);
}

TEST_P(ConnectionTest, QueryValueWantsExactlyOneRow) {
    connection->execute(QStringLiteral("insert into t (id) values (1)"));
    connection->execute(QStringLiteral("insert into t (id) values (2)"));
    // A single row holding a null is a valid answer. Only a missing row or a second one is an
    // error, so callers can tell "empty" from "not there".
    EXPECT_EQ(connection->queryValue(QStringLiteral("select name from t where id = 1")), QVariant());
    const DatabaseError none =
        errorOf([&] { connection->queryValue(QStringLiteral("select id from t where id = 9")); });
    EXPECT_TRUE(none.message().contains(QStringLiteral("select id from t where id = 9")));
    EXPECT_THROW(connection->queryValue(QStringLiteral("select id from t")), DatabaseError);
}

TEST_P(ConnectionTest, QueryRowReadsTheOneRowAndRefusesAnyOtherCount) {
    connection->execute(QStringLiteral("insert into t (id, name) values (1, ?)"), {kGreek});
    connection->execute(QStringLiteral("insert into t (id) values (2)"));
    // rdb$database holds exactly one row, so the lookup returns one row whatever the id. With id 9
    // the first value is null and the count is still 2, where a plain select on t would find no
    // row and fail.
    const QString lookup =
        QStringLiteral("select (select name from t where id = ?), (select count(*) from t) from rdb$database");
    for (const auto& [id, name] : {std::pair{1, QVariant(kGreek)}, std::pair{9, QVariant()}}) {
        const std::vector<QVariant> row = connection->queryRow(lookup, {id});
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0], name) << "id " << id;
        EXPECT_EQ(row[1].toInt(), 2);
    }
    // Inside the caller's transaction the row reads what the transaction wrote.
    connection->startTransaction();
    connection->execute(QStringLiteral("insert into t (id) values (3)"));
    // Two committed rows and the one just written make 3. Read in a transaction of its own, the
    // query would still count 2.
    EXPECT_EQ(connection->queryRow(lookup, {3})[1].toInt(), 3);
    connection->rollback();

    const std::pair<const char*, const char*> refused[] = {{"select id from t where id = 9", "returned no row"},
                                                           {"select id from t", "more than one row"}};
    for (const auto& [sql, expected] : refused) {
        // Both refusals have to say which count was wrong and repeat the statement.
        const DatabaseError error = errorOf([&] { connection->queryRow(QString::fromUtf8(sql)); });
        EXPECT_TRUE(contains(error.message(), expected)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(sql))) << error.message().toStdString();
    }
    // A statement that returns no columns is no error here; it gives an empty list. Id 3 was
    // rolled back and this removes id 2, so one row is left for the count below.
    EXPECT_TRUE(connection->queryRow(QStringLiteral("delete from t where id = 2")).empty()) << "runs and commits";
    EXPECT_EQ(rows(*connection), 1) << "the connection goes on";
}

// Kills `victim`'s attachment from a second connection, as an administrator or a network
// failure would.
void killAttachment(ScratchDatabase& database, Connection& victim) {
    // Has to be asked on the victim itself, because current_connection is the id of the connection
    // that asks.
    const QVariant id = victim.queryValue(QStringLiteral("select current_connection from rdb$database"));
    auto killer = database.connect();
    // In Firebird, deleting an attachment's row from the monitoring table ends that attachment.
    // The victim learns of it only at its next call, and that is the moment the tests below look
    // at.
    killer->execute(QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {id});
}

TEST_P(ConnectionTest, LostConnectionIsRecoveredAndTheStatementRepeatedOnce) {
    int asked = 0;
    std::vector<QString> errors;
    // The answer of this handler decides what happens after a loss; here it asks to reconnect and
    // run the statement again.
    connection->onConnectionLost = [&](Connection&) {
        ++asked;
        return RetryMode::reconnectExecute;
    };
    connection->onError = [&](Connection&, const DatabaseError& e) { errors.push_back(e.message()); };
    const QVariant before = connection->queryValue(QStringLiteral("select current_connection from rdb$database"));
    killAttachment(*database, *connection);

    // The caller sees an ordinary result. The count of 1 here and the single row below show that
    // the repeat did not store the row twice.
    EXPECT_EQ(connection->execute(QStringLiteral("insert into t (id) values (?)"), {1}), 1);
    EXPECT_EQ(asked, 1);
    // A loss that was repaired is not reported as an error.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(rows(*connection), 1);
    // Another attachment id proves that a new connection was really made.
    EXPECT_NE(connection->queryValue(QStringLiteral("select current_connection from rdb$database")), before);

    // Starting a transaction is repeated too: nothing had run in it yet.
    killAttachment(*database, *connection);
    // The loss shows up when the guard starts its transaction, before the insert. That makes it
    // the second question to the handler, and the transaction then runs on the new attachment.
    Transaction transaction(*connection);
    connection->execute(QStringLiteral("insert into t (id) values (?)"), {2});
    transaction.commit();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows(*connection), 2);
}

TEST_P(ConnectionTest, LostConnectionWithoutRetryRaisesConnectionLost) {
    std::vector<QString> errors;
    connection->onError = [&](Connection&, const DatabaseError& e) { errors.push_back(e.message()); };
    killAttachment(*database, *connection);
    const DatabaseError error = errorOf([&] { connection->execute(QStringLiteral("insert into t (id) values (1)")); });
    // With no onConnectionLost handler set, the loss goes to the caller, marked so that it can be
    // told from an SQL error.
    EXPECT_TRUE(error.connectionLost());
    EXPECT_TRUE(contains(error.message(), "connection lost")) << error.message().toStdString();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], error.message());
    EXPECT_FALSE(connection->isConnected());
    // The same object can be opened again after a loss; its owner need not build a new one. The
    // count of 0 shows that the failed insert was not carried out later.
    connection->open();
    EXPECT_EQ(rows(*connection), 0);
}

TEST_P(ConnectionTest, LostConnectionInsideACallerTransactionIsNeverRepeated) {
    // The handler would allow a repeat, so it is the open transaction alone that forbids it.
    connection->onConnectionLost = [](Connection&) { return RetryMode::reconnectExecute; };
    connection->startTransaction();
    connection->execute(QStringLiteral("insert into t (id) values (1)"));
    killAttachment(*database, *connection);
    // Repeating only this statement would commit half of the transaction.
    const DatabaseError error = errorOf([&] { connection->execute(QStringLiteral("insert into t (id) values (2)")); });
    EXPECT_TRUE(contains(error.message(), "connection lost")) << error.message().toStdString();
    // The transaction died with its attachment and the connection must not go on claiming it, or
    // statements after the reopening would count as part of it.
    EXPECT_FALSE(connection->inTransaction());
    connection->open();
    // The server rolled back the first row with the lost attachment, and the second was not
    // repeated. A repeat would have left exactly one row.
    EXPECT_EQ(rows(*connection), 0);
}

TEST_P(ConnectionTest, MonitorWritesEachStatementWithItsValues) {
    test::ScratchDir dir;
    const QString trace = dir.file(QStringLiteral("trace.log"));
    {
        TraceFileMonitor monitor(trace);
        connection->setMonitor(&monitor);
        connection->execute(QStringLiteral("insert into t (id, name) values (?, ?)"), {7, kGreek});
        // The connection was given a plain pointer, so the monitor is taken off before the block
        // ends and destroys it. The file is read only after that, when the monitor has let go of
        // it.
        connection->setMonitor(nullptr);
    }
    const QString text = QString::fromUtf8(test::readFileBytes(trace));
    // Values follow the statement in brackets, numbers bare and text in single quotes, in the
    // order of the parameters.
    EXPECT_TRUE(
        text.contains(QStringLiteral("insert into t (id, name) values (?, ?) [7, '") + kGreek + QStringLiteral("']")))
        << text.toStdString();
}

TEST_P(ConnectionTest, TableColumnsAsTheDatabaseStoresThem) {
    // Quoted names keep their case and unquoted ones are stored in capitals, so amount is expected
    // as AMOUNT while "Perigrafh" stays as written.
    connection->execute(
        QStringLiteral("create table \"Mixed\" (\"Aa\" integer not null, \"Perigrafh\" varchar(40), "
                       "amount numeric(15,2), price double precision, f float, stamp timestamp, "
                       "code char(3), flag boolean, total computed by (amount * 2))"));
    const std::vector<ColumnInfo> columns = connection->tableColumns(QStringLiteral("Mixed"));
    // Has to stop the test on a mismatch, because the loop below takes its length from columns and
    // uses it to index the nine expected entries.
    ASSERT_EQ(columns.size(), 9u);
    struct Expected {
        const char* name;
        DataType type;
        // Length in characters for the text types, 0 for all others; numeric(15,2) does not report
        // its precision here.
        int size;
        bool nullable;
    };
    const Expected expected[] = {
        {"Aa", DataType::integer, 0, false},     {"Perigrafh", DataType::text, 40, true},
        {"AMOUNT", DataType::floating, 0, true}, {"PRICE", DataType::floating, 0, true},
        {"F", DataType::floating, 0, true},      {"STAMP", DataType::dateTime, 0, true},
        {"CODE", DataType::fixedText, 3, true},  {"FLAG", DataType::boolean, 0, true},
        {"TOTAL", DataType::floating, 0, true},
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(columns[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(columns[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(columns[i].nullable, expected[i].nullable) << expected[i].name;
    }
    // TOTAL is the last column and the one with a formula. It comes in the list like the others,
    // so code that writes rows has to look at this mark to leave it out.
    EXPECT_TRUE(columns[8].computed);
    EXPECT_FALSE(columns[0].computed);
}

TEST_P(ConnectionTest, TypedValuesRoundTrip) {
    connection->execute(
        QStringLiteral("create table v (i integer, s smallint, b bigint, n numeric(15,2), d double precision, "
                       "dt date, ts timestamp, tm time, flag boolean, c char(5), f float)"));
    // The 120 milliseconds are there to catch a conversion that stops at whole seconds.
    const QDateTime stamp(QDate(2025, 3, 7), QTime(14, 5, 9, 120));
    // Two to the power of 40 is 1099511627776, far beyond 32 bits, so a value cut to int on the
    // way would show. The negative number does the same for a lost sign.
    connection->execute(QStringLiteral("insert into v values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {-5, 12, qint64(1) << 40, 12.34, 0.1, QDate(2025, 3, 7), stamp, QTime(23, 59, 58), true,
                         QStringLiteral("ab"), 3.2});
    auto cursor = connection->openCursor(QStringLiteral("select * from v"));
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0), QVariant(-5));
    EXPECT_EQ(cursor->value(1), QVariant(12));
    EXPECT_EQ(cursor->value(2), QVariant(qint64(1) << 40));
    EXPECT_DOUBLE_EQ(cursor->value(3).toDouble(), 12.34);
    EXPECT_EQ(cursor->value(4), QVariant(0.1));
    EXPECT_EQ(cursor->value(5), QVariant(QDate(2025, 3, 7)));
    EXPECT_EQ(cursor->value(6), QVariant(stamp));
    EXPECT_EQ(cursor->value(7), QVariant(QTime(23, 59, 58)));
    EXPECT_EQ(cursor->value(8), QVariant(true));
    EXPECT_EQ(cursor->value(9), QVariant(QStringLiteral("ab")));  // fixed text without its padding
    // Stored in single precision, 3.2 widens to about 3.2000000477 as a double. The exact
    // comparison therefore passes only if the value is turned back into its short decimal form.
    EXPECT_EQ(cursor->value(10), QVariant(3.2));                  // a single-precision column reads as its decimal
    EXPECT_EQ(cursor->columns()[1].type, DataType::smallint);
    EXPECT_EQ(cursor->columns()[9].type, DataType::fixedText);
    EXPECT_EQ(cursor->columns()[9].size, 5);
}

TEST_P(ConnectionTest, CursorReadsOnWhileOtherStatementsCommit) {
    for (int id = 1; id <= 3; ++id) connection->execute(QStringLiteral("insert into t (id) values (?)"), {id});
    auto cursor = connection->openCursor(QStringLiteral("select id from t order by id"));
    ASSERT_TRUE(cursor->fetch());
    // This commits on its own while the cursor is between two rows. If the cursor shared that
    // transaction, the commit could close it and the next fetch would fail.
    connection->execute(QStringLiteral("update t set name = 'x' where id = 1"));
    // The same text again while the first cursor is open: a second statement serves it.
    auto nested = connection->openCursor(QStringLiteral("select id from t order by id"));
    ASSERT_TRUE(nested->fetch());
    EXPECT_EQ(nested->value(0), QVariant(1));
    // The outer cursor goes on with its second row although the nested one has just read the
    // first: each keeps its own position.
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0), QVariant(2));
    nested.reset();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_FALSE(cursor->fetch());
    // Asking again after the end keeps answering false and raises no error.
    EXPECT_FALSE(cursor->fetch());
    EXPECT_EQ(connection->queryValue(QStringLiteral("select name from t where id = 1")), QVariant(QStringLiteral("x")));
}

TEST_P(ConnectionTest, BlobsAreReadOnDemandAfterTheirRowsWereFetched) {
    // Longer than the 65535 bytes that one BLOB segment can hold, so it has to be written and read
    // in pieces. The Greek letters at the end show whether the last piece is complete and decoded.
    const QString big = QString(70000, QLatin1Char('a')) + kGreek;
    connection->execute(QStringLiteral("insert into t (id, notes) values (?, ?)"), {1, big});
    connection->execute(QStringLiteral("insert into t (id, notes) values (?, ?)"), {2, QStringLiteral("second")});
    std::vector<BlobRef> refs;
    auto cursor = connection->openCursor(QStringLiteral("select notes from t order by id"));
    EXPECT_EQ(cursor->columns()[0].type, DataType::memo);
    while (cursor->fetch()) refs.push_back(cursor->value(0).value<BlobRef>());
    cursor.reset();
    // The cursor is gone and another statement has committed before any memo is read, so a
    // reference must not depend on either. They are then read in reverse order, so the order of
    // fetching does not matter.
    connection->execute(QStringLiteral("insert into t (id) values (3)"));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(connection->readMemo(refs[1]), QStringLiteral("second"));
    EXPECT_EQ(connection->readMemo(refs[0]), big);
    // A fetched BLOB given back as a value is copied by the server.
    connection->execute(QStringLiteral("update t set notes = ? where id = 3"), {QVariant::fromValue(refs[1])});
    EXPECT_EQ(connection->readMemo(
                  connection->queryValue(QStringLiteral("select notes from t where id = 3")).value<BlobRef>()),
              QStringLiteral("second"));

    // Inside the caller's transaction, rows and their BLOBs come from that transaction.
    Transaction transaction(*connection);
    connection->execute(QStringLiteral("insert into t (id, notes) values (?, ?)"), {4, QStringLiteral("uncommitted")});
    const QVariant ref = connection->queryValue(QStringLiteral("select notes from t where id = 4"));
    // Another transaction could not see this row yet, so the memo must be read in the one that
    // wrote it. The next line reads a reference fetched earlier, outside this transaction, which
    // has to work from within it too.
    EXPECT_EQ(connection->readMemo(ref.value<BlobRef>()), QStringLiteral("uncommitted"));
    EXPECT_EQ(connection->readMemo(refs[1]), QStringLiteral("second"));
}

TEST_P(ConnectionTest, DdlIsNotBlockedByCachedStatements) {
    connection->execute(QStringLiteral("insert into t (id) values (?)"), {1});
    // Leaves a select on t in the statement cache next to the insert. A cached statement that
    // still held the table would make the server refuse the drop as "object in use".
    connection->queryValue(QStringLiteral("select count(*) from t"));
    connection->execute(QStringLiteral("drop table t"));
    auto other = database->connect();
    // The unquoted name t is stored in capitals. Asking from another connection shows that the
    // drop was committed.
    EXPECT_EQ(
        other->queryValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'T'")).toInt(),
        0);
    EXPECT_THROW(other->queryValue(QStringLiteral("select count(*) from t")), DatabaseError);
    // This text was run before the drop, so its prepared form may still be cached; it must fail
    // like a new one and not answer from the old table.
    EXPECT_THROW(connection->queryValue(QStringLiteral("select count(*) from t")), DatabaseError);
}

TEST_P(OpenFailureTest, RaisesThroughTheErrorEvent) {
    const OpenFailure& row = GetParam();
    if (row.needsServer && !test::serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
    test::ScratchDir dir;
    ConnectionParams params = test::embeddedParams(dir.file(QStringLiteral("missing.fdb")));
    // Each row turns the valid parameters into its own kind of failure. It has to do so before the
    // connection is built from them; a row that changes nothing would still fail on the missing
    // file.
    row.setUp(params, dir.path());
    Connection connection(params);
    std::vector<QString> seen;
    connection.onError = [&](Connection&, const DatabaseError& e) { seen.push_back(e.message()); };
    const DatabaseError error = errorOf([&] { connection.open(); });
    EXPECT_TRUE(contains(error.message(), row.expected)) << error.message().toStdString();
    // A failed open is reported once, with the message the caller catches, and leaves the
    // connection closed.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], error.message());
    EXPECT_FALSE(connection.isConnected());
}

}  // namespace
}  // namespace velka::db::conntest
