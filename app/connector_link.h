// What the main window needs from the connector: its settings object, the steps of an
// activation, the two runs and the reset. The program links the window to its one
// sync::Connector (ConnectorLinkTo); tests link it to a recorder of calls. The link does not
// own the connector. Each activation step raises what the connector raises; the runs never
// raise (their summary says how they ended).
#pragma once

#include "history/run_record.h"
#include "sync/connector_settings.h"
#include "sync/run_summary.h"
#include "util/fatal_error.h"

#include <QString>
#include <functional>

namespace velka::sync {
class Connector;
}

namespace velka::app {

class ConnectorLink {
public:
    virtual ~ConnectorLink() = default;

    // The program folder (with trailing "/") holding "velka.ini" and "velka_sync.ini".
    virtual QString dataFolder() const = 0;
    virtual sync::ConnectorSettings& settings() = 0;

    virtual void loadErpDefaults() = 0;
    virtual void switchSqlMonitor() = 0;
    virtual void connectPos() = 0;

    // The runs and the reset, recorded with what started them (a button or a timer).
    virtual sync::RunSummary syncDocuments(history::RunTrigger trigger) = 0;
    virtual sync::RunSummary syncProducts(history::RunTrigger trigger) = 0;
    virtual bool runInProgress() const = 0;

    // Deletes "velka_sync.ini"; false when there was none.
    virtual bool resetSync(history::RunTrigger trigger) = 0;
    // Records a run the window refused because another run was in progress.
    virtual void recordRefusedRun(history::RunKind kind, history::RunTrigger trigger) {
        (void)kind;
        (void)trigger;
    }
};

// The link to a real connector, which must outlive it. A condition the core cannot go on after
// (a FatalError of an activation step, a run whose summary is fatal) calls the end-program
// function with its exit code; the activation step's error then still reaches the window.
class ConnectorLinkTo : public ConnectorLink {
public:
    explicit ConnectorLinkTo(sync::Connector& connector) : connector_(connector) {}
    void setEndProgram(std::function<void(ExitCode)> endProgram) { endProgram_ = std::move(endProgram); }

    QString dataFolder() const override;
    sync::ConnectorSettings& settings() override;
    void loadErpDefaults() override;
    void switchSqlMonitor() override;
    void connectPos() override;
    sync::RunSummary syncDocuments(history::RunTrigger trigger) override;
    sync::RunSummary syncProducts(history::RunTrigger trigger) override;
    bool runInProgress() const override;
    bool resetSync(history::RunTrigger trigger) override;
    void recordRefusedRun(history::RunKind kind, history::RunTrigger trigger) override;

private:
    template <typename Step>
    void endingOnFatal(Step step);
    sync::RunSummary endingOnFatal(sync::RunSummary summary);

    sync::Connector& connector_;
    std::function<void(ExitCode)> endProgram_;
};

}  // namespace velka::app
