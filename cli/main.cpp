// velkaconnector-cli: the connector without a window.
#include "cli/commands.h"
#include "cli/graceful_stop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[]) {
    velka::cli::answerStopSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velkaconnector-cli"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Copies customers, orders and the catalogue of a restaurant POS database into the ERP.\n\n"
        "Commands:\n"
        "  sync-docs       import new POS customers and orders (\"Sync docs\")\n"
        "  sync-products   import the POS catalogue (\"Sync products\")\n"
        "  reset-sync      forget the last-run dates (asks first unless --yes)\n"
        "  watch           run both syncs on the timers of velka.ini until Ctrl+C\n"
        "  demo [FOLDER]   create demo databases in FOLDER (default ./demo) and sync them"_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"command"_s, u"sync-docs, sync-products, reset-sync, watch or demo"_s);
    const QCommandLineOption home(u"home"_s, u"The ERP program folder (settings.ini, velka.ini)."_s, u"DIR"_s);
    const QCommandLineOption profile(u"profile"_s, u"The settings profile."_s, u"NAME"_s);
    const QCommandLineOption upgradeOk(u"upgrade-ok"_s, u"Go on when the ERP database lacks a table or column."_s);
    const QCommandLineOption yes(u"yes"_s, u"Answer yes to the reset question."_s);
    parser.addOptions({home, profile, upgradeOk, yes});
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return velka::cli::CliExit::usage;
    }
    velka::cli::SessionOptions options{parser.value(home), parser.value(profile), parser.isSet(upgradeOk)};
    velka::cli::TerminalUi ui;
    const QString command = args.first();
    if (command == u"sync-docs"_s) return velka::cli::syncDocs(options, ui);
    if (command == u"sync-products"_s) return velka::cli::syncProducts(options, ui);
    if (command == u"reset-sync"_s) return velka::cli::resetSync(options, ui, parser.isSet(yes));
    if (command == u"watch"_s) return velka::cli::watch(options, ui);
    if (command == u"demo"_s) return velka::cli::demo(args.value(1, u"demo"_s), ui);
    std::fprintf(stderr, "Unknown command '%s'. Run with --help to see the commands.\n", qPrintable(command));
    return velka::cli::CliExit::usage;
}
