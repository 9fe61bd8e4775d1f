// `remember-sign-in USER`: remembers the ERP user that this login signs in as, for a login that
// has no ERP program to sign in with (the service's user). The password is read from the
// terminal without echo, or as the first line of stdin when that is no terminal; it never
// appears on the command line, where every user of the machine could read it.
#include "cli/commands.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/terminal_input.h"

#include <iostream>
#include <string>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

QString readPassword(const QString& user) {
    std::string line;
    if (!standardInputIsTerminal()) {
        std::getline(std::cin, line);
    } else {
        std::fprintf(stderr, "%s", u"ERP password of %1: "_s.arg(user).toLocal8Bit().constData());
        std::fflush(stderr);
        {
            const HiddenTyping hidden;
            std::getline(std::cin, line);
        }
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line);
}

}  // namespace

int rememberSignIn(const SessionOptions& options, TerminalUi& ui, const QString& user) {
    const QString password = readPassword(user);
    try {
        // No activation and no POS connection: only the ERP's users are needed.
        Session session(options, ui);
        erp::ErpSession& erp = session.erp();
        switch (erp.rememberSignIn(user, password)) {
        case erp::ErpSession::SignInCheck::remembered:
            printOut(u"The ERP user %1 is remembered for this login in %2; the connector signs in as it.\n"_s.arg(
                user, erp.signInFile()));
            return exitStatus(ExitCode::success);
        case erp::ErpSession::SignInCheck::noUsers:
            printOut(u"The ERP has no users: nobody needs to sign in, nothing was written.\n"_s);
            return exitStatus(ExitCode::success);
        case erp::ErpSession::SignInCheck::noMatch:
            ui.message(Ui::Icon::error,
                       u"The ERP has no user %1 with that password: give the name and password as the ERP's "
                       "users have them (the name is case-sensitive). Nothing was written."_s.arg(user));
            return exitStatus(ExitCode::failed);
        }
    } catch (const FatalError& e) {
        return exitStatus(e.code());  // the core has told the user
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, errorMessage(e));
    }
    return exitStatus(ExitCode::failed);
}

}  // namespace velka::cli
