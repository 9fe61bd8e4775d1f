// One run of the command-line program against the ERP side: the data module started as the
// desktop program starts it, and the connector activated as the window activates it.
#pragma once

#include "cli/terminal_ui.h"
#include "erp/dbs.h"
#include "sync/connector.h"

#include <QString>
#include <memory>

namespace velka::cli {

struct SessionOptions {
    QString home;            // the program folder (`cur`); empty: $VELKA_HOME or the program's folder
    QString profile;         // the settings profile (the desktop program's seventh argument)
    bool upgradeOk = false;  // the desktop program's first argument "u"
};

class Session {
public:
    // Starts the data module. Raises what the start-up raises; a fatal start-up error ends the
    // process with its exit code.
    Session(const SessionOptions& options, TerminalUi& ui);
    ~Session();  // the data module's orderly shutdown (settings rows written back)

    erp::Tdbs& dbs() { return *dbs_; }
    sync::Connector& connector() { return *connector_; }
    // The remembered ERP sign-in did not match an ERP user: the program must close.
    bool signInRefused() const { return dbs_->terminateEnabled(); }

private:
    std::unique_ptr<erp::Tdbs> dbs_;
    std::unique_ptr<sync::Connector> connector_;
};

}  // namespace velka::cli
