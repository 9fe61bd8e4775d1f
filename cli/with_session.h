// The frame of every command that works on the databases: the session started, the connector
// activated, and every error turned into a message and exit code 1.
#pragma once

#include <exception>

#include "cli/commands.h"
#include "util/errors.h"
#include "util/fatal_error.h"

namespace velka::cli {

// Starts the session and activates the connector; errors become a message and exit code 1.
template <typename Body>
int withSession(const SessionOptions& options, TerminalUi& ui, PosConnection pos, Body body) {
    using namespace Qt::Literals::StringLiterals;
    try {
        Session session(options, ui);
        if (session.signInRefused()) {
            ui.message(Ui::Icon::error,
                       u"The ERP user remembered for this login does not match an ERP user. Sign in once in "
                       "the ERP, or run velkaconnector-cli remember-sign-in USER, then run the connector again."_s);
            return exitStatus(ExitCode::failed);
        }
        activateConnector(session, pos);
        return body(session);
    } catch (const FatalError& e) {
        // The core has told the user already.
        return exitStatus(e.code());
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, errorMessage(e));
        return exitStatus(ExitCode::failed);
    }
}

}  // namespace velka::cli
