// `setup`: points a data folder at its ERP and POS databases and checks the installation, as the
// desktop program's setup view does. On a terminal it asks for each value (the current one in
// brackets, Enter keeps it); with options, or without a terminal, it asks nothing. Passwords are
// read from an environment variable the caller names or from stdin (ERP first, then POS), never
// from an argument, where every user of the machine could read them. Nothing is written until
// both databases open and are the ones asked for.
#include "cli/setup_command.h"
#include "cli/commands.h"
#include "cli/trust_commands.h"
#include "sync/installation_setup.h"
#include "util/errors.h"
#include "util/system.h"
#include "util/terminal_input.h"

#include <QCoreApplication>

#include <iostream>
#include <optional>
#include <string>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void tellUser(const QString& text) {
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// One line of stdin, without its line end; echo off on a terminal for a secret.
QString readLine(bool secret) {
    std::string line;
    {
        std::optional<HiddenTyping> hidden;
        if (secret && standardInputIsTerminal()) hidden.emplace();
        std::getline(std::cin, line);
        if (hidden) std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line);
}

// Asks for one value on the terminal; Enter keeps `current`.
QString ask(const QString& question, const QString& current, bool secret = false) {
    const QString shown = secret ? (current.isEmpty() ? QString() : u"keep"_s) : current;
    std::fprintf(stderr, "%s%s: ", question.toLocal8Bit().constData(),
                 shown.isEmpty() ? "" : (u" ["_s + shown + u']').toLocal8Bit().constData());
    std::fflush(stderr);
    const QString answer = readLine(secret).trimmed();
    return answer.isEmpty() ? current : answer;
}

int askPort(const QString& question, int current) {
    for (;;) {
        bool ok = false;
        const int port = ask(question, QString::number(current)).toInt(&ok);
        if (ok && port > 0 && port <= 65535) return port;
        tellUser(u"A port is a number from 1 to 65535 (a Firebird server listens on 3050 unless told otherwise)."_s);
    }
}

void askDatabase(const QString& what, sync::DatabaseChoice& choice, bool withCharset) {
    tellUser(u"\n%1 database (a server's host name, or empty for a file on this computer):"_s.arg(what));
    choice.server = ask(u"  Server"_s, choice.server);
    if (!choice.server.isEmpty()) choice.port = askPort(u"  Port"_s, choice.port);
    choice.path = ask(choice.server.isEmpty() ? u"  Database file"_s : u"  Database path on the server"_s, choice.path);
    choice.user = ask(u"  User"_s, choice.user);
    choice.password = ask(u"  Password"_s, choice.password, true);
    if (withCharset)
        tellUser(u"  (the character set is read from the database; now %1)"_s.arg(
            choice.charset.isEmpty() ? u"ISO8859_1"_s : choice.charset));
}

// Takes the options given over what the files say.
void applyOptions(const std::map<QString, QString>& values, const QString& prefix, sync::DatabaseChoice& choice) {
    const auto take = [&](const QString& name, QString& field) {
        if (const auto it = values.find(prefix + name); it != values.end()) field = it->second;
    };
    take(u"server"_s, choice.server);
    take(u"database"_s, choice.path);
    take(u"user"_s, choice.user);
    take(u"library"_s, choice.library);
    take(u"charset"_s, choice.charset);
    if (const auto it = values.find(prefix + u"port"_s); it != values.end()) choice.port = it->second.toInt();
}

// The password from the named environment variable; an error when it is not set.
QString passwordFromEnvironment(const QString& variable, const QString& what) {
    const QByteArray name = variable.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(name.constData()))
        throw Error(u"The environment variable %1 that should hold the %2 database's password is not set."_s.arg(
            variable, what));
    return qEnvironmentVariable(name.constData());
}

bool report(const sync::ConnectionTest& test, TerminalUi& ui) {
    if (test.ok)
        tellUser(test.message);
    else
        ui.message(Ui::Icon::error, u"%1 Nothing was written."_s.arg(test.message));
    return test.ok;
}

}  // namespace

int setup(const SessionOptions& options, TerminalUi& ui, const SetupOptions& setupOptions) {
    const DataFolder dataFolder = chooseDataFolder(
        options.home, [](const char* name) { return qEnvironmentVariable(name); },
        QCoreApplication::applicationDirPath());
    prepareDataFolder(dataFolder);
    const QString folder = dataFolder.path;
    try {
        sync::DatabaseChoice erp = sync::erpChoiceIn(folder);
        sync::DatabaseChoice pos = sync::posChoiceIn(folder);
        applyOptions(setupOptions.values, u"--erp-"_s, erp);
        applyOptions(setupOptions.values, u"--pos-"_s, pos);
        // Passwords: stdin (ERP line first, then POS), then the named variables.
        if (setupOptions.passwordsFromStdin) {
            erp.password = readLine(false);
            pos.password = readLine(false);
        }
        if (!setupOptions.erpPasswordVariable.isEmpty())
            erp.password = passwordFromEnvironment(setupOptions.erpPasswordVariable, u"ERP"_s);
        if (!setupOptions.posPasswordVariable.isEmpty())
            pos.password = passwordFromEnvironment(setupOptions.posPasswordVariable, u"POS"_s);

        const bool interactive = setupOptions.values.empty() && !setupOptions.passwordsFromStdin &&
                                 setupOptions.erpPasswordVariable.isEmpty() &&
                                 setupOptions.posPasswordVariable.isEmpty() && standardInputIsTerminal();
        tellUser(u"Data folder: %1"_s.arg(folder));
        if (interactive) {
            askDatabase(u"ERP"_s, erp, true);
            askDatabase(u"POS"_s, pos, false);
            tellUser(QString());
        }

        const sync::ConnectionTest erpTest = sync::testErpDatabase(erp);
        if (!report(erpTest, ui)) return exitStatus(ExitCode::failed);
        // The connection's set is the database's own unless the caller chose one.
        if (!erpTest.charset.isEmpty() && !setupOptions.values.count(u"--erp-charset"_s)) erp.charset = erpTest.charset;
        if (!report(sync::testPosDatabase(pos), ui)) return exitStatus(ExitCode::failed);

        sync::saveErpChoice(folder, erp);
        sync::savePosChoice(folder, pos);
        tellUser(
            u"Written: %1settings.ini [DB] and %1velka.ini [General].\n\nThe installation's checks:"_s.arg(folder));
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, errorMessage(e));
        return exitStatus(ExitCode::failed);
    }
    SessionOptions checked = options;
    checked.home = folder;
    return doctor(checked, ui, false);
}

}  // namespace velka::cli
