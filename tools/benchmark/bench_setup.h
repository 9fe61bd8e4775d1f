// The databases and program folders of one benchmark case (one size on one engine): a POS
// database with generated data, shared by the connector and the baseline (it is only read),
// and for each of them a fresh ERP database. The connector's program folder carries the
// settings that point at these databases, as the demo lays one out.
#pragma once

#include "db/connection.h"
#include "tools/pos_generator.h"

#include <QString>

namespace velka::bench {

// The server case reaches the server straight; the relay case reaches the same server through
// the delaying relay (the connector and the baseline both, for the POS and the ERP database).
enum class Engine { embedded, server, relay };
QString engineName(Engine engine);

struct ServerAccess {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3050;
    QString password;                                         // SYSDBA's
    QString folder = QStringLiteral("/tmp/velka-server-db");  // the server's user can write here
    int relayPort = 0;                                        // the delaying relay, when one runs
};

// The generated POS data for `orders` orders: three details each on average, a customer for
// every three orders, a catalogue of `products` products with a fifth as many ingredients.
tools::PosDataOptions posDataFor(int orders, int products);

struct BenchCase {
    int orders = 0;
    int products = 0;
    Engine engine = Engine::embedded;
    QString folder;  // local working folder of the case (ends with "/")
    db::ConnectionParams pos;
    db::ConnectionParams connectorErp;
    db::ConnectionParams baselineErp;
    QString home;       // the connector's program folder (ends with "/")
    int relayPort = 0;  // the relay case: the port the measured programs attach through

    // The params the measured programs use: through the relay in the relay case. The
    // benchmark itself prepares and drops the databases straight on the server.
    db::ConnectionParams measured(const db::ConnectionParams& params) const;
};

// Names the databases and folders of a case under `workRoot`; creates nothing.
BenchCase describeCase(int orders, int products, Engine engine, const QString& workRoot, const ServerAccess& server);

// Drops what an earlier run left, then creates the POS database with its data. Raises
// velka::Error or db::DatabaseError.
tools::PosDataSummary prepareCase(const BenchCase& c);
// Replaces both ERP databases with fresh ones and lays out the connector's program folder anew,
// before each repetition. Raises velka::Error or db::DatabaseError.
void prepareErp(const BenchCase& c);

// Drops the case's databases and removes its folder; errors are ignored.
void cleanCase(const BenchCase& c);

// The string a Firebird client attaches to: "host/port:path", or the path when embedded.
QString attachString(const db::ConnectionParams& params);

}  // namespace velka::bench
