/*
 * Finds out, for each order document, whether it is already stored, which record its customer has
 * and which record numbers it and its lines take. expect() sets the list of coming documents and
 * answer() walks along it, serving a kept answer where one fits. Otherwise it asks for the
 * document together with those following it, through askTogether(), which keeps the extra answers
 * for later calls. A lone document, or a group the database refused, goes through askAlone().
 */
#include "erp/document_starts.h"

#include "db/database_error.h"

#include <QStringList>

namespace velka::erp {

namespace {

// Documents asked for in one statement: a fixed number of slots (those unused are NULL), so the
// statement is prepared once.
constexpr int kDocumentsPerAsk = 20;

StartAnswer answerOf(const QVariant& found, const QVariant& customer, const QVariant& header, const QVariant& line) {
    return {found.toLongLong() > 0, customer, header.toLongLong(), line.toLongLong()};
}

}  // namespace

DocumentStarts::DocumentStarts(db::Connection& connection, QString headerGenerator, QString lineGenerator)
    : connection_(connection), headerGenerator_(std::move(headerGenerator)), lineGenerator_(std::move(lineGenerator)) {}

// Answers are kept by reference without their type, so those of the earlier list must go when a
// new list or type comes in.
void DocumentStarts::expect(int documentType, std::vector<ExpectedDocument> documents) {
    expectedType_ = documentType;
    expected_ = std::move(documents);
    nextExpected_ = 0;
    answers_.clear();
}

StartAnswer DocumentStarts::answer(int documentType, const ExpectedDocument& document) {
    // The expected documents up to this one are past: none of them is asked for any more.
    std::vector<ExpectedDocument> together;
    if (documentType == expectedType_) {
        // The search starts at the current position and a document not on the list leaves it
        // unchanged. With A, B, C expected, asking for B moves the position to 2, leaving only C
        // to be asked along.
        for (size_t i = nextExpected_; i < expected_.size(); ++i) {
            if (expected_[i].reference != document.reference) continue;
            nextExpected_ = i + 1;
            break;
        }
    }
    if (answers_.contains(document.reference)) {
        // Taking the answer out hands its record numbers out once only. An answer that does not
        // fit is dropped too, and the document is asked again below.
        const KeptAnswer found = answers_.take(document.reference);
        // The customer code decided the customer record and the line count decided how far the
        // line generator moved, so a change in either makes the answer useless.
        if (found.document.customerCode == document.customerCode && found.document.lines == document.lines)
            return found.answer;
    }
    if (documentType == expectedType_) {
        together.push_back(document);
        // Documents with a kept answer are left out, as asking again would take numbers twice.
        // With 45 expected in order, the 1st call asks for 1 to 20, the 21st for 21 to 40 and the
        // 41st for the last 5.
        for (size_t i = nextExpected_; i < expected_.size() && together.size() < size_t(kDocumentsPerAsk); ++i)
            if (!answers_.contains(expected_[i].reference) && expected_[i].reference != document.reference)
                together.push_back(expected_[i]);
    }
    if (together.size() < 2) return askAlone(documentType, document);
    try {
        return askTogether(documentType, together);
    } catch (const db::DatabaseError& e) {
        if (e.connectionLost()) throw;
        // One document's values refused (a code longer than its column, say): each document is
        // asked alone from now on, so a refusal is that document's own.
        expected_.clear();
        // Answers already kept stay usable. Numbers the refused statement took are skipped, since
        // generators do not roll back.
        nextExpected_ = 0;
        return askAlone(documentType, document);
    }
}

// The count gives exactly one row even when no document matches, so the row can be read unchecked.
// With the line generator at 100, a new document of 3 lines gets 103 and its lines own 101 to 103.
StartAnswer DocumentStarts::askAlone(int documentType, const ExpectedDocument& document) {
    // A generator stepped by 0 answers without moving: an existing document takes no number.
    const std::vector<QVariant> row = connection_.queryRow(
        QStringLiteral("select d.found, (select first 1 \"Aa\" from \"pelates\" where \"Kvdikos\" = ?), gen_id(") +
            headerGenerator_ + QStringLiteral(", iif(d.found = 0, 1, 0)), gen_id(") + lineGenerator_ +
            QStringLiteral(", iif(d.found = 0, cast(? as bigint), 0)) from (select count(*) as found from \"pvlhseis\" "
                           "where \"Parastatiko\" = ? and \"Sxetika\" = ?) d"),
        {document.customerCode, document.lines, documentType, document.reference});
    return answerOf(row[0], row[1], row[2], row[3]);
}

// Requires 1 to kDocumentsPerAsk documents: the first answer is returned, and any beyond the slots
// would not be sent.
StartAnswer DocumentStarts::askTogether(int documentType, const std::vector<ExpectedDocument>& documents) {
    // The block answers each document in turn, as askAlone would: its record numbers are taken in
    // the same order as one statement per document takes them.
    if (block_.isEmpty())
        block_ = [this] {
            // The inputs are declared in the order the values are bound below: the type, then
            // reference, customer code and line count for each slot.
            QStringList inputs{QStringLiteral("t type of column \"pvlhseis\".\"Parastatiko\" = ?")};
            QString body;
            for (int i = 1; i <= kDocumentsPerAsk; ++i) {
                inputs << QStringLiteral("r%1 type of column \"pvlhseis\".\"Sxetika\" = ?").arg(i)
                       << QStringLiteral("c%1 type of column \"pelates\".\"Kvdikos\" = ?").arg(i)
                       << QStringLiteral("n%1 bigint = ?").arg(i);
                // A slot gives its row at "suspend", and one with a NULL reference gives none, so
                // rows come back in the order of the documents.
                body += QStringLiteral(
                            "if (r%1 is not null) then begin\n"
                            "select count(*) from \"pvlhseis\" where \"Parastatiko\" = :t and \"Sxetika\" = :r%1 into "
                            "found;\n"
                            "customer = (select first 1 \"Aa\" from \"pelates\" where \"Kvdikos\" = :c%1);\n"
                            "header = gen_id(%2, iif(found = 0, 1, 0));\n"
                            "line = gen_id(%3, iif(found = 0, :n%1, 0));\n"
                            "suspend;\nend\n")
                            .arg(i)
                            .arg(headerGenerator_, lineGenerator_);
            }
            return QStringLiteral("execute block (") + inputs.join(QLatin1Char(',')) +
                   QStringLiteral(
                       ") returns (found bigint, customer type of column \"pelates\".\"Aa\", header bigint, "
                       "line bigint) as begin\n") +
                   body + QStringLiteral("end");
        }();
    db::Params params{documentType};
    // Every slot must be bound: 3 documents fill the first 3 and the other 17 get NULLs.
    for (int i = 0; i < kDocumentsPerAsk; ++i) {
        if (size_t(i) < documents.size())
            params << documents[size_t(i)].reference << documents[size_t(i)].customerCode << documents[size_t(i)].lines;
        else
            params << QVariant() << QVariant() << QVariant();
    }
    std::unique_ptr<db::Cursor> rows = connection_.openCursor(block_, params);
    std::vector<StartAnswer> answers;
    while (rows->fetch()) answers.push_back(answerOf(rows->value(0), rows->value(1), rows->value(2), rows->value(3)));
    // Rows are matched to documents by position alone. A missing row would hand one document
    // another's numbers, so the count is checked before anything is kept.
    if (answers.size() != documents.size())
        throw db::DatabaseError::layer(
            QStringLiteral("The statement answered %1 of %2 documents").arg(answers.size()).arg(documents.size()));
    // Starts at 1 because the first answer goes straight to the caller; keeping it as well would
    // offer its numbers twice.
    for (size_t i = 1; i < documents.size(); ++i) answers_.insert(documents[i].reference, {documents[i], answers[i]});
    return answers.front();
}

}  // namespace velka::erp
