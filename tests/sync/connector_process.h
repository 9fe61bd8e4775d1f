// The command-line connector in processes of its own, on a program folder pointing at an ERP
// and a POS database (embedded, or through the server on 127.0.0.1), and the ERP's contents
// read back as comparable text.
#pragma once

#include "db/connection.h"
#include "tests/support/scratch_dir.h"

#include <QProcess>
#include <QStringList>
#include <map>
#include <memory>

namespace velka::test {

// Code prefixes of one POS in the shared ERP.
struct Prefixes {
    QString customers = QStringLiteral("RC"), products = QStringLiteral("RP"), ingredients = QStringLiteral("RA"),
            included = QStringLiteral("RS");
};

// Creates a generated POS database (`orderIdOffset` added to every order ID) and returns its
// parameters. `orders` orders, a fifth as many customers and products.
db::ConnectionParams makePosDatabase(const db::ConnectionParams& params, int orders, quint32 seed,
                                     int orderIdOffset = 0);
// A fresh ERP database at `params` (for the server: a file the server's user may write).
void makeErpDatabase(const db::ConnectionParams& params);

class ConnectorHome {
public:
    ConnectorHome(const db::ConnectionParams& erp, const db::ConnectionParams& pos, const Prefixes& prefixes = {});

    // Starts `velkaconnector-cli --home <folder> <command>`; output goes to log().
    std::unique_ptr<QProcess> start(const QString& command) const;
    // Runs the command to its end (at most two minutes) and returns its exit code.
    int run(const QString& command) const;
    // What the runs printed, and their error output.
    QString log() const;
    // Forgets the last-run stamps, as "Reset sync" does.
    void forgetStamps() const;

private:
    ScratchDir dir_;
};

// The ERP's imported rows as sorted text, free of row numbers and times: customers with the
// name of their tax office, tax offices, groups, items with the name of their group, and per
// document reference its customer code, totals and lines. Document numbers are left out (a
// re-import renumbers; numbersAreConsistent checks them).
struct ErpContents {
    QStringList masterRows;                    // customers, tax offices, groups, items
    std::map<QString, QStringList> documents;  // reference -> its header and lines
};
ErpContents readErpContents(db::Connection& erp);

// Numbers of the document type: none given twice in a series, and the counter one past the
// highest number given. Returns an empty text when so, else what is wrong.
QString numbersProblem(db::Connection& erp, int documentType = 40);

}  // namespace velka::test
