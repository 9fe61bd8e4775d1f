// velka-createdb: creates a fresh POS or ERP database, embedded (a local path) or through a
// Firebird server, with the tables, generators and reference rows the connector relies on.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include "schema/schema.h"
#include "util/errors.h"

using namespace Qt::Literals::StringLiterals;

// Checks the command line completely before it touches a database. The exit code tells the
// outcomes apart: 0 when the database was created, 2 when the arguments are wrong, 1 when the
// creation raised an error.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velka-createdb"_s);
    QTextStream err(stderr);
    QTextStream out(stdout);

    const QCommandLineOption kindOption(u"kind"_s, u"What to create: erp or pos."_s, u"kind"_s);
    const QCommandLineOption serverOption(u"server"_s, u"Firebird server; without it the database is embedded."_s,
                                          u"host"_s);
    const QCommandLineOption portOption(u"port"_s, u"Server port (default 3050)."_s, u"port"_s, u"3050"_s);
    const QCommandLineOption userOption(u"user"_s, u"Database user (default SYSDBA)."_s, u"name"_s, u"SYSDBA"_s);
    const QCommandLineOption passwordOption(
        u"password"_s, u"Password of the user; default: the environment variable ISC_PASSWORD."_s, u"password"_s);
    const QCommandLineOption asyncOption(u"async-writes"_s,
                                         u"Switch forced writes off (faster; for sample and test databases)."_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Creates a fresh POS or ERP database for the connector."_s);
    parser.addHelpOption();
    parser.addOptions({kindOption, serverOption, portOption, userOption, passwordOption, asyncOption});
    parser.addPositionalArgument(u"database"_s,
                                 u"Path of the database file (on the server's machine with --server)."_s);
    // process() ends the program by itself for --help and for unknown options, so the code below
    // sees only options declared above.
    parser.process(app);

    const QString kind = parser.value(kindOption);
    const QStringList positional = parser.positionalArguments();
    // A missing --kind gives an empty string, which fails this test like any wrong value.
    if ((kind != u"erp"_s && kind != u"pos"_s) || positional.size() != 1) {
        err << "velka-createdb: give --kind erp or --kind pos and exactly one database path (see --help).\n";
        return 2;
    }
    bool portOk = false;
    const int port = parser.value(portOption).toInt(&portOk);
    // Text such as "abc" leaves portOk false, and numbers outside 1 to 65535 are refused. The test
    // also applies to an embedded database, where the default of 3050 passes.
    if (!portOk || port <= 0 || port > 65535) {
        err << "velka-createdb: --port needs a port number.\n";
        return 2;
    }

    velka::db::ConnectionParams params;
    params.server = parser.value(serverOption);
    params.port = port;
    params.user = parser.value(userOption);
    // Tests whether the option was given, not whether it is empty, so an explicit empty password
    // still takes precedence over the environment variable.
    params.password =
        parser.isSet(passwordOption) ? parser.value(passwordOption) : qEnvironmentVariable("ISC_PASSWORD");
    // A local path is made absolute from the current folder: erp.fdb given in /data becomes
    // /data/erp.fdb. With a server the path belongs to the server's machine, so it is passed on as
    // typed.
    params.database = params.server.isEmpty() ? QFileInfo(positional.first()).absoluteFilePath() : positional.first();
    const auto writes =
        parser.isSet(asyncOption) ? velka::schema::Writes::asynchronous : velka::schema::Writes::synchronous;

    try {
        // Only erp and pos get past the check above, so the else branch means pos.
        if (kind == u"erp"_s)
            velka::schema::createErpDatabase(params, writes);
        else
            velka::schema::createPosDatabase(params, writes);
    } catch (const velka::Error& e) {
        err << "velka-createdb: " << e.message() << '\n';
        return 1;
    }
    out << "Created the " << kind.toUpper() << " database " << params.connectString() << ".\n";
    return 0;
}
