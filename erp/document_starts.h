// What an order's document needs before it is written: whether a document of the type with its
// reference exists, the record of its customer, and for a new document the record numbers of
// the document and its lines. The order import says which documents it is about to write; the
// answers for them are then asked in one statement rather than one per document.
//
// An answer holds only under the lock of the document type it was asked under (no other writer
// of the type can add the document meanwhile): every lock forgets the answers not used yet.
// Record numbers of an answer never used are skipped, as on a rollback.
#pragma once

#include "db/connection.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace velka::erp {

// A document the order import is about to write.
struct ExpectedDocument {
    QString reference;     // "Sxetika"
    QString customerCode;  // "Kvdikos" of its customer
    int lines = 0;
};

// The answer for one document.
struct StartAnswer {
    bool exists = false;
    QVariant customer;      // "Aa" of the customer; NULL when no customer has the code
    qint64 lastHeader = 0;  // the record number of a new document (0 for one that exists)
    qint64 lastLine = 0;    // the last of its lines' record numbers (0 for one that exists)
};

class DocumentStarts {
public:
    // `headerGenerator` and `lineGenerator`: the generators the documents' and the lines' record
    // numbers come from (quoted identifiers).
    DocumentStarts(db::Connection& connection, QString headerGenerator, QString lineGenerator);

    // The documents of `documentType` about to be written, in the order they will be; replaces
    // those said before.
    void expect(int documentType, std::vector<ExpectedDocument> documents);
    // Forgets the answers not used yet (the lock they were asked under is gone or new).
    void forgetAnswers() { answers_.clear(); }
    // The answer for `document`: the one asked with it when there is one, otherwise asked now
    // together with the expected documents after it.
    StartAnswer answer(int documentType, const ExpectedDocument& document);

private:
    StartAnswer askAlone(int documentType, const ExpectedDocument& document);
    // Asks for `documents` in one statement; keeps the answers of all but the first and
    // returns the first's.
    StartAnswer askTogether(int documentType, const std::vector<ExpectedDocument>& documents);

    db::Connection& connection_;
    QString headerGenerator_;
    QString lineGenerator_;
    int expectedType_ = 0;
    std::vector<ExpectedDocument> expected_;
    size_t nextExpected_ = 0;
    // By reference; an answer counts only for the same customer code and number of lines.
    struct KeptAnswer {
        ExpectedDocument document;
        StartAnswer answer;
    };
    QHash<QString, KeptAnswer> answers_;
    QString block_;  // the statement of askTogether, made once
};

}  // namespace velka::erp
