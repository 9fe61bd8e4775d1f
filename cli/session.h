// One run of the command-line program against the ERP side: the core created from the typed
// options, started as the desktop program starts it.
#pragma once

#include "cli/terminal_ui.h"
#include "sync/core_session.h"

#include <QString>
#include <memory>

namespace velka::cli {

struct SessionOptions {
    QString home;            // the data folder (`dataFolder`); empty: $VELKA_HOME or the rule of the data folder
    QString profile;         // the settings profile
    bool upgradeOk = false;  // --upgrade-ok: a missing table, column or generator does not stop the program
};

// The start-up options of the core for these command-line options.
erp::StartupOptions startupOptions(const SessionOptions& options, TerminalUi& ui);

class Session {
public:
    // Starts the core. Raises what the start-up raises (FatalError with its exit code included).
    Session(const SessionOptions& options, TerminalUi& ui);
    ~Session();  // the orderly shutdown (settings rows written back)

    erp::ErpSession& erp() { return core_->erp(); }
    sync::Connector& connector() { return core_->connector(); }
    // The remembered ERP sign-in did not match an ERP user: the program must close.
    bool signInRefused() const { return core_->signInRefused(); }

private:
    std::unique_ptr<sync::CoreSession> core_;
};

}  // namespace velka::cli
