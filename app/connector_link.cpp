#include "app/connector_link.h"

#include "sync/connector.h"

namespace velka::app {

QString ConnectorLinkTo::cur() const { return connector_.environment().cur; }
sync::ConnectorSettings& ConnectorLinkTo::settings() { return connector_.settings; }
void ConnectorLinkTo::loadErpDefaults() { connector_.loadErpDefaults(); }
void ConnectorLinkTo::switchSqlMonitor() { connector_.switchSqlMonitor(); }
void ConnectorLinkTo::connectPos() { connector_.connectPos(); }
sync::RunSummary ConnectorLinkTo::get_documents() { return connector_.get_documents(); }
sync::RunSummary ConnectorLinkTo::get_products() { return connector_.get_products(); }
bool ConnectorLinkTo::runInProgress() const { return connector_.runInProgress(); }
bool ConnectorLinkTo::resetSync() { return connector_.resetSync(); }

}  // namespace velka::app
