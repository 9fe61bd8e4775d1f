// The core as a front end sees it: the ERP session and the connector, created in one place from
// the typed start-up options. Both programs create the core only through this class.
//
// The constructor builds and wires; start() runs the ERP start-up and makes the connector; the
// destructor ends nothing on its own account beyond freeing (call shutDown() for the orderly end).
#pragma once

#include "erp/erp_session.h"
#include "erp/startup_context.h"
#include "sync/connector.h"

#include <memory>

namespace velka::sync {

class CoreSession {
public:
    // Requires: options.ui set. Reads the process's environment (data folder, user); opens nothing.
    explicit CoreSession(const erp::StartupOptions& options);
    // For tests: a context with pinned probes.
    explicit CoreSession(erp::StartupContext context);
    ~CoreSession();
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;

    // The ERP start-up, then the connector. Raises FatalError (the user has been told; the front
    // end ends with its code) and what a start-up step raises; after any error but a fatal one
    // the connector is made all the same, so a window can go on with what was set up.
    void start();
    // The remembered ERP sign-in did not match an ERP user: the program must close.
    bool signInRefused() const { return erp_->closePending(); }
    // Connector gone, settings rows written back, connection closed. Raises what writing raises.
    void shutDown();

    erp::ErpSession& erp() { return *erp_; }
    // Requires: start() was called.
    Connector& connector() { return *connector_; }

private:
    void makeConnector();

    std::unique_ptr<erp::ErpSession> erp_;
    std::unique_ptr<Connector> connector_;
};

}  // namespace velka::sync
