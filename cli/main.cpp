// velkaconnector-cli: the connector without a window.
#include <QCoreApplication>
#include <cstdio>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/graceful_stop.h"
#include "cli/setup_command.h"
#include "cli/trust_commands.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes UTF-8 whatever the locale is, by length and not up to a zero byte, and flushes so that
// the text is out before the program goes on.
void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Milliseconds of a timer minute for watch: VELKA_WATCH_MINUTE_MS (tests), else 60000.
int watchMinuteMs() {
    // `ok` is false for an unset variable and for text that is not a number. So "50" gives 50 ms,
    // while "abc", "0" and "-5" all give 60000.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELKA_WATCH_MINUTE_MS", &ok);
    return ok && ms > 0 ? ms : 60000;
}

}  // namespace

int main(int argc, char* argv[]) {
    velka::cli::answerStopSignals();
#ifdef Q_OS_WIN
    // Without a console window of its own (a pipe, the Task Scheduler, a service wrapper) Qt
    // sends warnings to the debugger; they say why the program ends, so they go to stderr.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velkaconnector-cli"_s);

    using velka::cli::CommandLine;
    // The application object has to exist before its arguments are read; mid(1) drops the program
    // name.
    const CommandLine line = velka::cli::parseCommandLine(QCoreApplication::arguments().mid(1));
    // Help, version and usage errors return from here, before a TerminalUi is created or a session
    // started, so they work without a data folder. Only `run` goes on to the commands.
    switch (line.action) {
    case CommandLine::Action::help:
        write(stdout, velka::cli::helpText(line.command));
        return velka::exitStatus(velka::ExitCode::success);
    case CommandLine::Action::version:
        write(stdout, velka::cli::versionText() + u"\n"_s);
        return velka::exitStatus(velka::ExitCode::success);
    case CommandLine::Action::usageError:
        write(stderr,
              u"velkaconnector-cli: error: %1.\nRun 'velkaconnector-cli --help' for the commands and "
              "options.\n"_s.arg(line.error));
        return velka::exitStatus(velka::ExitCode::usage);
    case CommandLine::Action::run: break;
    }

    velka::cli::TerminalUi ui;
    ui.setQuiet(line.quiet);
    // Set for the two sync commands alone, and before their dry-run branches, so it covers those
    // too. The other commands that know JSON get `line.json` as an argument.
    ui.setJsonSummary(line.json && (line.command == u"sync-docs"_s || line.command == u"sync-products"_s));
    const velka::cli::SessionOptions& options = line.session;
    const QString& command = line.command;
    using velka::cli::DryRunKind;
    // The dry-run tests have to come before the plain ones: after them, `sync-docs --dry-run`
    // would start a real sync.
    if (command == u"sync-docs"_s && line.dryRun)
        return velka::cli::dryRun(options, ui, DryRunKind::docs, line.verbose);
    if (command == u"sync-products"_s && line.dryRun)
        return velka::cli::dryRun(options, ui, DryRunKind::products, line.verbose);
    if (command == u"sync-docs"_s) return velka::cli::syncDocs(options, ui);
    if (command == u"sync-products"_s) return velka::cli::syncProducts(options, ui);
    if (command == u"reset-sync"_s) return velka::cli::resetSync(options, ui, line.yes);
    if (command == u"watch"_s) return velka::cli::watch(options, ui, {line.now, watchMinuteMs()});
    if (command == u"history"_s) return velka::cli::showHistory(options, ui, {line.last, line.failedOnly, line.json});
    if (command == u"status"_s) return velka::cli::showStatus(options, ui, line.json);
    if (command == u"held"_s) return velka::cli::showHeld(options, ui, line.json);
    if (command == u"doctor"_s) return velka::cli::doctor(options, ui, line.json);
    if (command == u"remember-sign-in"_s) return velka::cli::rememberSignIn(options, ui, line.erpUser);
    if (command == u"setup"_s) return velka::cli::setup(options, ui, line.setup);
    if (command == u"verify"_s) return velka::cli::verify(options, ui, {line.from, line.to, line.json});
    // Any command not matched above ends here, so a new one that the parser accepts needs its own
    // branch before this line, or it would run the demo.
    return velka::cli::demo(line.folder, ui);
}
