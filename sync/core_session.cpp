/*
 * Ties the life of one Connector to an ERP session: the session starts first, the connector is
 * built on its datasets and settings, and shutdown runs in reverse.
 */
#include "sync/core_session.h"

#include "util/fatal_error.h"

namespace velka::sync {

CoreSession::CoreSession(const erp::StartupOptions& options) : CoreSession(erp::StartupContext::system(options)) {}

CoreSession::CoreSession(erp::StartupContext context) : erp_(std::make_unique<erp::ErpSession>(std::move(context))) {}

CoreSession::~CoreSession() = default;

void CoreSession::start() {
    try {
        erp_->start();
    } catch (const FatalError&) {
        throw;
    } catch (...) {
        // After an ordinary start error the connector is still built before the error goes on; a
        // FatalError leaves none.
        makeConnector();
        throw;
    }
    makeConnector();
}

void CoreSession::makeConnector() {
    erp::ErpSession& erp = *erp_;
    ConnectorEnvironment env{
        .dataFolder = erp.sessionSettings().dataFolder,
        .personalFolder = erp.sessionSettings().personalFolder,
        .erp = erp.datasets(),
        .store = erp.settings(),
        .ui = *erp.context().ui,
        .setSqlMonitor = [&erp](bool on) { erp.setSqlMonitorActive(on); },
    };
    env.log = [&erp](const QString& entry) {
        // The user is read at each write, so a later change shows in the next entry.
        erp.diskLog.write(erp.sessionSettings().rememberedUser + QLatin1Char('|') + entry);
    };
    connector_ = std::make_unique<Connector>(std::move(env));
}

void CoreSession::shutDown() {
    // The connector holds references into the session, so it goes first.
    connector_.reset();
    erp_->shutDown();
}

}  // namespace velka::sync
