/*
 * Hands the window's calls on to the connector and watches how the activation steps and the runs
 * end. One endingOnFatal overload catches a step's exception, the other looks into a run's
 * returned summary; both work without an end-program function, and then add nothing.
 */
#include "app/connector_link.h"

#include "sync/connector.h"

namespace velka::app {

template <typename Step>
void ConnectorLinkTo::endingOnFatal(Step step) {
    try {
        step();
    } catch (const FatalError& e) {
        // The end of the program is asked for before the error goes on, so it is already under way
        // when the window reports the failed step.
        if (endProgram_) endProgram_(e.code());
        throw;
    }
}

sync::RunSummary ConnectorLinkTo::endingOnFatal(sync::RunSummary summary) {
    if (summary.fatal && endProgram_) endProgram_(*summary.fatal);
    return summary;
}

QString ConnectorLinkTo::dataFolder() const { return connector_.environment().dataFolder; }
sync::ConnectorSettings& ConnectorLinkTo::settings() { return connector_.settings; }
void ConnectorLinkTo::loadErpDefaults() {
    endingOnFatal([this] { connector_.loadErpDefaults(); });
}
void ConnectorLinkTo::switchSqlMonitor() {
    endingOnFatal([this] { connector_.switchSqlMonitor(); });
}
void ConnectorLinkTo::connectPos() {
    endingOnFatal([this] { connector_.connectPos(); });
}
sync::RunSummary ConnectorLinkTo::syncDocuments(history::RunTrigger trigger) {
    return endingOnFatal(connector_.syncDocuments(trigger));
}
sync::RunSummary ConnectorLinkTo::syncProducts(history::RunTrigger trigger) {
    return endingOnFatal(connector_.syncProducts(trigger));
}
bool ConnectorLinkTo::runInProgress() const { return connector_.runInProgress(); }
bool ConnectorLinkTo::resetSync(history::RunTrigger trigger) { return connector_.resetSync(trigger); }
void ConnectorLinkTo::recordRefusedRun(history::RunKind kind, history::RunTrigger trigger) {
    connector_.recordRefusedRun(kind, trigger);
}

}  // namespace velka::app
