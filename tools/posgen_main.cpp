// velka-posgen: creates an embedded POS database at a path and fills it with sample data of
// the requested size, the same rows for the same options.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

#include "schema/schema.h"
#include "tools/pos_generator.h"
#include "util/errors.h"

namespace {

using namespace Qt::Literals::StringLiterals;
using velka::tools::PosDataOptions;

// Ties a command-line option to the PosDataOptions member it fills, so one loop can register every
// count and another can check and store it. A further int setting needs only one more row in the
// table built in main().
struct CountOption {
    QCommandLineOption option;
    int PosDataOptions::*field;
};

// Gives nothing for text that is not entirely a number ("12x", an empty text), for a number beyond
// the range of int and for a negative one; 0 passes. The caller turns nothing into a usage
// message, so no half-read number reaches the generator.
std::optional<int> toCount(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// Works in two stages: the whole command line is checked first, with exit code 2 for a mistake in
// it, and only then is the disk touched, with exit code 1 when that fails.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velka-posgen"_s);
    QTextStream err(stderr);
    QTextStream out(stdout);

    // Kept unchanged beside the options filled later: both start from the same initial values, so
    // the defaults shown in the help are the ones that apply.
    const PosDataOptions defaults;
    // The member pointer serves twice here: it reads the default for the help text and is stored
    // for writing the parsed value later.
    auto count = [&](const QString& name, const QString& what, int PosDataOptions::*field) {
        return CountOption{QCommandLineOption(name, what + u" (default %1)."_s.arg(defaults.*field), u"n"_s), field};
    };
    const std::vector<CountOption> counts = {
        count(u"customers"_s, u"Number of customers"_s, &PosDataOptions::customers),
        count(u"orders"_s, u"Number of orders"_s, &PosDataOptions::orders),
        count(u"details"_s, u"Average number of details per order"_s, &PosDataOptions::detailsPerOrder),
        count(u"products"_s, u"Number of products (KINDS)"_s, &PosDataOptions::products),
        count(u"ingredients"_s, u"Number of ingredients"_s, &PosDataOptions::ingredients),
        count(u"prefixes"_s, u"Number of included prefixes"_s, &PosDataOptions::includedPrefixes),
        count(u"categories"_s, u"Number of categories"_s, &PosDataOptions::categories),
        count(u"regions"_s, u"Number of regions"_s, &PosDataOptions::regions),
        count(u"included-percent"_s, u"Percent of details with included ingredients"_s,
              &PosDataOptions::includedPercent),
        count(u"null-percent"_s, u"Percent chance of NULL in a column that allows it"_s, &PosDataOptions::nullPercent),
        count(u"days"_s, u"Days over which the orders are spread"_s, &PosDataOptions::orderDays),
    };
    const QCommandLineOption seedOption(u"seed"_s, u"Seed of the random data (default %1)."_s.arg(defaults.seed),
                                        u"n"_s);
    const QCommandLineOption firstDateOption(
        u"first-date"_s,
        u"Date of the first order, yyyy-MM-dd (default %1)."_s.arg(defaults.firstOrderDate.toString(Qt::ISODate)),
        u"date"_s);
    const QCommandLineOption replaceOption(u"replace"_s, u"Delete the database file first when it exists."_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Creates an embedded POS database filled with sample data."_s);
    parser.addHelpOption();
    for (const CountOption& c : counts) parser.addOption(c.option);
    parser.addOption(seedOption);
    parser.addOption(firstDateOption);
    parser.addOption(replaceOption);
    parser.addPositionalArgument(u"database"_s, u"Path of the database file to create."_s);
    // Must follow every addOption(), since an option not yet registered counts as unknown. It ends
    // the process itself for --help and for unknown options, so the code below sees only a command
    // line that parsed.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << "velka-posgen: give exactly one database path (see --help).\n";
        return 2;
    }

    PosDataOptions options;
    for (const CountOption& c : counts) {
        // An option that was not given is skipped, which leaves its default in place.
        if (!parser.isSet(c.option)) continue;
        const auto value = toCount(parser.value(c.option));
        if (!value) {
            err << "velka-posgen: --" << c.option.names().first() << " needs a whole number of 0 or more.\n";
            return 2;
        }
        options.*c.field = *value;
    }
    if (parser.isSet(seedOption)) {
        bool ok = false;
        // The seed is unsigned and so does not go through toCount(): 4000000000 is a valid seed
        // but would not fit an int. toUInt() refuses a minus sign.
        options.seed = parser.value(seedOption).toUInt(&ok);
        if (!ok) {
            err << "velka-posgen: --seed needs a whole number of 0 or more.\n";
            return 2;
        }
    }
    if (parser.isSet(firstDateOption)) {
        options.firstOrderDate = QDate::fromString(parser.value(firstDateOption), Qt::ISODate);
        // A well-formed text can still name no real day: 2023-02-30 gives an invalid date and ends
        // here.
        if (!options.firstOrderDate.isValid()) {
            err << "velka-posgen: --first-date needs a date written yyyy-MM-dd.\n";
            return 2;
        }
    }

    velka::db::ConnectionParams params;
    // A relative path is resolved once, against the current directory, so the deletion, the
    // creation, the connection and the messages all mean the same file.
    params.database = QFileInfo(positional.first()).absoluteFilePath();
    // The order of the conditions matters: without --replace nothing is deleted, and a file that
    // does not exist is no failure. As all arguments were checked before, a mistyped count does
    // not cost the user the old database.
    if (parser.isSet(replaceOption) && QFile::exists(params.database) && !QFile::remove(params.database)) {
        err << "velka-posgen: cannot delete " << params.database << ".\n";
        return 1;
    }

    try {
        // Sample data can be made again: speed matters more than surviving a crash of the machine.
        velka::schema::createPosDatabase(params, velka::schema::Writes::asynchronous);
        velka::db::Connection connection(params);
        connection.open();
        const velka::tools::PosDataSummary s = velka::tools::generatePosData(connection, options);
        // Closed before the summary is printed, so an Error raised here leads to exit code 1
        // without a line that reports success.
        connection.close();
        out << params.database << ": " << s.customers << " customers, " << s.phones << " phones, " << s.regions
            << " regions, " << s.orders << " orders, " << s.orderDetails << " order details, " << s.included
            << " included rows, " << s.products << " products, " << s.ingredients << " ingredients, "
            << s.includedPrefixes << " included prefixes, " << s.categories << " categories.\n";
    } catch (const velka::Error& e) {
        err << "velka-posgen: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
