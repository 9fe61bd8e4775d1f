/*
 * Turns the program's arguments into one CommandLine value and supplies the help and version
 * texts. Parsing has two passes: the first walks the arguments, stores option values and flags and
 * collects the option names and the positional words; the second takes the command from those
 * words and checks the rest against that command's rule. The first mistake found ends the parse
 * with a usageError value that carries its message. The help for a single command is cut out of
 * the full text by its indentation, so that text's layout matters to the code.
 */
#include "cli/command_line.h"

#include <QSet>
#include <map>

#ifndef VELKA_VERSION
// Used when the build defines no version. It has to be a quoted literal, because versionText()
// passes it to QStringLiteral.
#define VELKA_VERSION "0"
#endif

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

// What the second pass of the parser allows one command. There is only an upper limit for
// arguments; a command that requires one checks that itself after the lookup.
struct CommandRule {
    int maxArguments;
    QSet<QString> options;  // the command's own options (the common ones are always allowed)
};

// setup's options with a value, each stored by its name.
const QSet<QString>& setupValueOptions() {
    // These sets are built inside functions at their first use, so one may be built from another
    // without depending on the order in which globals are initialised.
    static const QSet<QString> names{
        u"--erp-server"_s,  u"--erp-port"_s,         u"--erp-database"_s,    u"--erp-user"_s,     u"--erp-charset"_s,
        u"--erp-library"_s, u"--pos-server"_s,       u"--pos-port"_s,        u"--pos-database"_s, u"--pos-user"_s,
        u"--pos-library"_s, u"--erp-password-env"_s, u"--pos-password-env"_s};
    return names;
}

// Works on a copy, so that the flag without a value does not enter the set of options that take
// one.
QSet<QString> setupOptionNames() { return QSet<QString>(setupValueOptions()) << u"--passwords-stdin"_s; }

// An option must be listed here for its command and also in optionsWithValue() or flags(). Without
// the second entry the parser calls it unknown; without the first it says that the command does
// not take it. The help text is written by hand and has to be changed along with this table.
const std::map<QString, CommandRule>& commands() {
    static const std::map<QString, CommandRule> rules{
        {u"sync-docs"_s, {0, {u"--dry-run"_s, u"--verbose"_s, u"--json"_s}}},
        {u"sync-products"_s, {0, {u"--dry-run"_s, u"--verbose"_s, u"--json"_s}}},
        {u"reset-sync"_s, {0, {u"--yes"_s}}},
        {u"watch"_s, {0, {u"--now"_s}}},
        {u"demo"_s, {1, {}}},
        {u"history"_s, {0, {u"--last"_s, u"--failed"_s, u"--json"_s}}},
        {u"status"_s, {0, {u"--json"_s}}},
        {u"held"_s, {0, {u"--json"_s}}},
        {u"verify"_s, {0, {u"--from"_s, u"--to"_s, u"--json"_s}}},
        {u"doctor"_s, {0, {u"--json"_s}}},
        {u"remember-sign-in"_s, {1, {}}},
        {u"setup"_s, {0, setupOptionNames()}},
    };
    return rules;
}

// An option found here consumes the next argument unless its value came after an equals sign, so
// membership also decides how the arguments after it are read.
const QSet<QString>& optionsWithValue() {
    static const QSet<QString> names =
        QSet<QString>{u"--home"_s, u"--profile"_s, u"--last"_s, u"--from"_s, u"--to"_s} + setupValueOptions();
    return names;
}

const QSet<QString>& flags() {
    static const QSet<QString> names{
        u"--upgrade-ok"_s, u"--yes"_s,     u"--now"_s,     u"--failed"_s,          u"--json"_s,  u"--help"_s, u"-h"_s,
        u"--version"_s,    u"--dry-run"_s, u"--verbose"_s, u"--passwords-stdin"_s, u"--quiet"_s, u"-q"_s};
    return names;
}

// Starts from a fresh CommandLine, so nothing parsed before the mistake reaches the caller.
CommandLine usageError(const QString& text) {
    CommandLine line;
    line.action = CommandLine::Action::usageError;
    line.error = text;
    return line;
}

}  // namespace

// Options may stand before or after the command, since the command is looked up only once all
// arguments are read. When an option with a value is repeated, the last value wins. Neither the
// rules of the command nor the presence of one is checked for --version.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList positional;
    QStringList options;  // as given, to check them against the command
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        // A lone "-" counts as a positional word, and so does everything after "--", even when it
        // begins with a dash.
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            positional << arg;
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnd = true;
            continue;
        }
        QString value;
        // Kept apart from the text because an empty value is a value: "--erp-server=" gives the
        // empty server name and must not consume the next argument.
        bool hasValue = false;
        // Only long options are split, at the first equals sign: "--home=a=b" becomes "--home"
        // with the value "a=b", while "-q=1" stays whole and is refused as unknown.
        if (const qsizetype eq = arg.indexOf(u'='); arg.startsWith(u"--"_s) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        if (optionsWithValue().contains(arg)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) return usageError(u"the option %1 needs a value"_s.arg(arg));
                // The next argument is taken whatever it looks like: in "--from --to" the word
                // "--to" is the value, which then fails as a date. Advancing i keeps the loop from
                // reading it again.
                value = arguments[++i];
            }
            if (arg == u"--home"_s) line.session.home = value;
            if (arg == u"--profile"_s) line.session.profile = value;
            if (arg == u"--last"_s) {
                bool ok = false;
                // toInt() also reports failure for a number too large for an int, so that is
                // refused like "0" or "ten".
                line.last = value.toInt(&ok);
                if (!ok || line.last < 1)
                    return usageError(u"--last needs a whole number of 1 or more, not '%1'"_s.arg(value));
            }
            if (arg == u"--erp-password-env"_s) line.setup.erpPasswordVariable = value;
            if (arg == u"--pos-password-env"_s) line.setup.posPasswordVariable = value;
            // The two options that name an environment variable are left out of `values`; they
            // have their own fields, set just above.
            if (setupValueOptions().contains(arg) && !arg.endsWith(u"-password-env"_s)) {
                bool ok = true;
                if (arg.endsWith(u"-port"_s)) {
                    const int port = value.toInt(&ok);
                    // Ports 1 and 65535 pass, 0 and 65536 do not. The number serves only for this
                    // check; the text is stored as it was typed.
                    ok = ok && port > 0 && port <= 65535;
                }
                if (!ok) return usageError(u"%1 needs a port number from 1 to 65535, not '%2'"_s.arg(arg, value));
                line.setup.values[arg] = value;
            }
            if (arg == u"--from"_s || arg == u"--to"_s) {
                const QDate date = QDate::fromString(value, Qt::ISODate);
                if (!date.isValid()) return usageError(u"%1 needs a date as YYYY-MM-DD, not '%2'"_s.arg(arg, value));
                (arg == u"--from"_s ? line.from : line.to) = date;
            }
        } else if (flags().contains(arg)) {
            // Otherwise "--json=false" would switch JSON on.
            if (hasValue) return usageError(u"the option %1 takes no value"_s.arg(arg));
            if (arg == u"--help"_s || arg == u"-h"_s) line.action = CommandLine::Action::help;
            // Help wins over version in either order: a later --help overwrites the action, and a
            // later --version leaves it alone.
            if (arg == u"--version"_s && line.action != CommandLine::Action::help)
                line.action = CommandLine::Action::version;
            // Or-ed in, because these lines run for every flag: a plain assignment would clear
            // what an earlier flag had set.
            line.session.upgradeOk |= arg == u"--upgrade-ok"_s;
            line.yes |= arg == u"--yes"_s;
            line.now |= arg == u"--now"_s;
            line.failedOnly |= arg == u"--failed"_s;
            line.json |= arg == u"--json"_s;
            line.dryRun |= arg == u"--dry-run"_s;
            line.verbose |= arg == u"--verbose"_s;
            line.setup.passwordsFromStdin |= arg == u"--passwords-stdin"_s;
            line.quiet |= arg == u"--quiet"_s || arg == u"-q"_s;
        } else if (arg.startsWith(u"--"_s) && arg.contains(u"password"_s)) {
            // Comes after the known options, two of which contain the word "password" themselves,
            // and before the general refusal, which repeats the argument as typed: for
            // "--erp-password=abc" that would print the password.
            return usageError(
                u"passwords are never given as arguments (others can read them): use "
                "--passwords-stdin or --erp-password-env/--pos-password-env"_s);
        } else {
            // Shows the original argument, since `arg` may have lost its value by now.
            return usageError(u"unknown option '%1'"_s.arg(arguments[i]));
        }
        // The bare name without its value, in the form in which the command rules list it.
        options << arg;
    }
    if (line.action == CommandLine::Action::help && !positional.isEmpty()) {
        // COMMAND --help: that command's part of the reference.
        if (commands().count(positional.first()) == 0)
            return usageError(u"unknown command '%1'"_s.arg(positional.first()));
        // "sync-docs --help" and "--help sync-docs" both arrive here. Without a command word the
        // field stays as it was, and helpText() gives the full text for an empty name.
        line.command = positional.first();
    }
    // Help and version leave before the command rules are applied, which is why their options are
    // missing from the common ones below.
    if (line.action != CommandLine::Action::run) return line;

    if (positional.isEmpty()) return usageError(u"no command given"_s);
    line.command = positional.takeFirst();
    const auto rule = commands().find(line.command);
    if (rule == commands().end()) return usageError(u"unknown command '%1'"_s.arg(line.command));
    // The command itself has been taken off the list, so the entry at index maxArguments is the
    // first one too many: for "demo a b" the limit is 1 and the message names "b".
    if (positional.size() > rule->second.maxArguments)
        return usageError(u"%1 takes %2, but '%3' was given"_s.arg(
            line.command, rule->second.maxArguments == 0 ? u"no argument"_s : u"at most one argument"_s,
            positional.value(rule->second.maxArguments)));
    // Checked only now because an option may come before the command it belongs to.
    for (const QString& option : options) {
        const bool common = option == u"--home"_s || option == u"--profile"_s || option == u"--upgrade-ok"_s ||
                            option == u"--quiet"_s || option == u"-q"_s;
        if (!common && !rule->second.options.contains(option))
            return usageError(u"%1 does not take the option %2"_s.arg(line.command, option));
    }
    if (line.command == u"demo"_s) line.folder = positional.value(0, u"demo"_s);
    if (line.command == u"remember-sign-in"_s) {
        // The rule table sets only the upper limit of one argument; this is the lower one.
        if (positional.isEmpty()) return usageError(u"remember-sign-in needs the ERP user's name"_s);
        line.erpUser = positional.first();
    }
    // Only the two sync commands accept these options, so by now neither check can concern another
    // command.
    if (line.verbose && !line.dryRun) return usageError(u"--verbose goes with --dry-run"_s);
    if (line.json && line.dryRun) return usageError(u"--json goes with a real run, not with --dry-run"_s);
    if (line.command == u"verify"_s) {
        // The last day is settled first because the default first day is counted from it: --to
        // alone compares that day and the one before. With --from alone the range ends today, so a
        // first day in the future is refused below.
        if (!line.to.isValid()) line.to = QDate::currentDate();
        if (!line.from.isValid()) line.from = line.to.addDays(-1);
        if (line.from > line.to)
            return usageError(u"--from %1 is after the last day %2"_s.arg(line.from.toString(Qt::ISODate),
                                                                          line.to.toString(Qt::ISODate)));
    }
    return line;
}

QString versionText() { return u"velkaconnector-cli "_s + QStringLiteral(VELKA_VERSION); }

namespace {

// helpText() reads this layout. An entry begins with exactly two spaces and a letter, its further
// lines are indented deeper, and at least two spaces part the names from the description. A
// description line indented by only two spaces would be taken for a new entry.
QString fullHelpText() {
    return uR"(Usage: velkaconnector-cli [--home DIR] [--profile NAME] [--upgrade-ok] [--quiet] COMMAND [OPTIONS]
       velkaconnector-cli COMMAND --help

Copies customers, orders and the catalogue of a restaurant POS database into the ERP.

Commands:
  sync-docs        import new POS customers and orders ("Sync docs")
  sync-products    import the POS catalogue ("Sync products")
  reset-sync       forget the last-run dates (asks first)
      --yes          answer yes for you
  watch            run both syncs on the timers of velka.ini ("docs_time", "products_time",
                   minutes) until Ctrl+C or SIGTERM, which end it after the current order;
                   a failed run is recorded and tried again later, the program goes on
      --now          run the first syncs at once instead of one interval after the start
  history          list the recorded runs, newest first
      --last N       at most N runs (default 20)
      --failed       only runs that failed or never ended
      --json         as JSON
  status           per kind of run its state (ok, failing, stale, never, held) with the
                   reason, the last run, the last successful run, the next timer run; exit
                   code 1 when a kind is failing or stale, 7 when rows are held or a kind
                   never ran, 66 when the data folder or its velka.ini is missing
      --json         as JSON
  held             the POS rows held back: table, ID, field, reason, since when, tries
      --json         as JSON
  demo [FOLDER]    create demo databases in FOLDER (default ./demo) and sync them
  remember-sign-in USER
                   remember the ERP user USER as the one this login signs in as (needed when
                   the ERP has users and this login has no ERP program, as the service's user);
                   asks for the password (or reads it as one line from stdin) and checks both
                   against the ERP's users
  verify           compare every POS order of a range of days with its ERP document (customer,
                   date, lines, totals) as Sync docs would write it now, and list ERP documents
                   whose POS order is gone; reads only; exit code 1 when something differs
      --from DATE    the first day, YYYY-MM-DD (default yesterday)
      --to DATE      the last day (default today)
      --json         as JSON
  doctor           check the installation: the Firebird client, both connections and character
                   sets, the ERP tables, columns, generators, indexes and rows the syncs need,
                   the POS server's clock, the data folder and its files, the last runs; each
                   check OK, WARN or FAIL with a fix; exit code 1 when a check failed
      --json         as JSON
  setup            point the data folder at the ERP and POS databases, test both, write
                   settings.ini and velka.ini, then run the installation's checks (doctor); on a
                   terminal it asks for each value, with options or without a terminal it asks
                   nothing and keeps what the files say for values not given
      --erp-server HOST, --pos-server HOST
                     the database's Firebird server; "" for a local file (embedded engine)
      --erp-port N, --pos-port N
                     the server's port (default 3050)
      --erp-database PATH, --pos-database PATH
                     the database file (on a server: its path there)
      --erp-user USER, --pos-user USER
                     the Firebird user (default SYSDBA)
      --erp-charset SET
                     the ERP connection's character set (default: the database's own)
      --erp-library FILE, --pos-library FILE
                     the Firebird client library (default: the system's)
      --passwords-stdin
                     read the ERP password from the first line of stdin, the POS password
                     from the second
      --erp-password-env VAR, --pos-password-env VAR
                     read that password from the environment variable VAR
                   (passwords are never taken as arguments: others could read them)
  sync-docs, sync-products:
                   each run ends with its summary; progress is drawn only on a terminal (a
                   pipe or the journal gets a start and an end line per step)
      --dry-run      run as it would run now and roll everything back: the summary of what it
                     would create, update and skip; nothing stays written to either database,
                     the stamps, the held rows or the run history (values of the ERP's
                     generators that the run drew may advance: Firebird cannot take them back)
      --verbose      with --dry-run: one line per customer, order or item that would change
      --json         the run's summary as JSON on stdout (not with --dry-run)

Options:
  --home DIR       the data folder (settings.ini, velka.ini, the run history); default:
                   $VELKA_HOME, the service's state folder, the program's folder when it holds
                   settings.ini, else ~/.local/share/velkaconnector
  --profile NAME   the settings profile
  --upgrade-ok     go on when the ERP database lacks a table or column
  -q, --quiet      no progress and no notes; a run's summary only when it failed (errors and
                   warnings still go to stderr)
  -h, --help       show this text
  --version        show the version

Exit codes:
  0   the command succeeded (status: nothing needs attention)
  1   a run or the start-up failed (status: a kind needs attention; verify: something
      differs; doctor: a check failed); the message says why
  2   no usable Firebird client
  3   the ERP database is lost or cannot be opened
  4   the ERP database user name or password is missing or wrong
  5   the ERP database lacks a table, column or generator (--upgrade-ok goes on)
  6   verify: the comparison could not be made (a database could not be read, a bad
      setting); the message says why
  64  the command line is wrong
  74  the run history cannot be read (history, status)
)"_s;
}

}  // namespace

// An unknown name gives an empty entry between the usage line and the common part;
// parseCommandLine() has refused such names before.
QString helpText(const QString& command) {
    const QString full = fullHelpText();
    if (command.isEmpty()) return full;
    // The command's entry runs from its line to the next entry (two spaces and a letter); the
    // common options and the exit codes follow as they are.
    const QStringList lines = full.split(u'\n');
    QStringList entry;
    bool inEntry = false;
    for (const QString& text : lines) {
        // The size test guards at(2). Option lines have a dash or a space in third place and exit
        // codes a digit, so neither begins an entry.
        const bool entryStart = text.size() > 2 && text.startsWith(u"  "_s) && text.at(2).isLetter();
        if (entryStart) {
            inEntry = false;
            // The part before the first double space holds the names: "demo [FOLDER]" yields
            // "demo", and "sync-docs, sync-products:" yields both names once the colon is removed.
            // An entry can thus serve several commands, and one command can collect several
            // entries: sync-docs gets its own and the shared one.
            for (const QString& name : text.trimmed().section(u"  "_s, 0, 0).split(u", "_s))
                inEntry |= name.section(u' ', 0, 0).remove(u':') == command;
        } else if (!text.startsWith(u"  "_s)) {
            // A blank line or a heading ends the entry, which keeps the common options from being
            // added twice.
            inEntry = false;
        }
        if (inEntry) entry << text;
    }
    // The newline in the search text ties the match to the start of a line. It is also part of
    // what mid() returns and helps to set the heading apart from the entry.
    const qsizetype options = full.indexOf(u"\nOptions:"_s);
    return u"Usage: velkaconnector-cli [--home DIR] [--profile NAME] [--upgrade-ok] [--quiet] %1 [OPTIONS]\n\n"_s.arg(
               command) +
           entry.join(u'\n') + u'\n' + full.mid(options);
}

}  // namespace velka::cli
