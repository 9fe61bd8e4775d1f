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
        makeConnector();
        throw;
    }
    makeConnector();
}

void CoreSession::makeConnector() {
    erp::ErpSession& dbs = *erp_;
    ConnectorEnvironment env{
        .cur = dbs.cur.isEmpty() ? dbs.context().programFolder : dbs.cur,
        .tempcur = dbs.tempcur,
        .erp = dbs,
        .store = dbs,
        .ui = *dbs.context().ui,
        .setSqlMonitor = [&dbs](bool on) { dbs.setSqlMonitorActive(on); },
    };
    env.log = [&dbs](const QString& entry) { dbs.diskLog.write(dbs.user_ + QLatin1Char('|') + entry); };
    connector_ = std::make_unique<Connector>(std::move(env));
}

void CoreSession::shutDown() {
    connector_.reset();
    erp_->shutDown();
}

}  // namespace velka::sync
