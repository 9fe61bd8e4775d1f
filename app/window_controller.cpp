#include "app/window_controller.h"

#include <algorithm>
#include <utility>

namespace velka::app {

bool WindowController::shown() {
    if (shownOnce_) return false;
    shownOnce_ = true;
    return true;
}

bool WindowController::activated() {
    const bool wasActive = active_;
    active_ = true;
    if (wasActive || activationUnderWay() || !dialogClosed_) return false;
    dialogClosed_ = false;
    return true;
}

void WindowController::dialogHidden() {
    // The activation's own message box closing is no return from a dialog: a lasting error
    // would show its message again and again.
    if (!activationUnderWay()) dialogClosed_ = true;
}

bool WindowController::queueActivation() {
    if (activationQueued_) return false;
    activationQueued_ = true;
    return true;
}

bool WindowController::beginActivation() {
    if (activationUnderWay() || closing()) return false;
    // Reloading the settings and the ERP defaults under a running import would change what it
    // reads: the activation waits for the end of the run.
    if (runInProgress()) {
        afterRun_ = std::max(afterRun_, AfterRun::activate);
        return false;
    }
    phase_ = Phase::activating;
    active_ = true;
    dialogClosed_ = false;
    return true;
}

void WindowController::endActivation() {
    // A close asked during the activation keeps its phase.
    if (phase_ == Phase::activating) phase_ = settingsLoaded_ ? Phase::idle : Phase::starting;
}

WindowController::RunStart WindowController::beginRun(history::RunKind kind, history::RunTrigger trigger) {
    if (runInProgress()) return RunStart::busy;
    if (closing()) return RunStart::closing;
    beforeRun_ = phase_;
    phase_ = Phase::running;
    runKind_ = kind;
    runTrigger_ = trigger;
    return RunStart::started;
}

void WindowController::requestCancel() {
    if (phase_ == Phase::running) phase_ = Phase::stopping;
}

WindowController::AfterRun WindowController::endRun(bool failed) {
    if (!runInProgress()) return AfterRun::nothing;
    lastRunFailed_ = failed;
    phase_ = quitAfterRun_ ? Phase::closing : beforeRun_;
    quitAfterRun_ = false;
    return std::exchange(afterRun_, AfterRun::nothing);
}

bool WindowController::mayClose() {
    if (!runInProgress()) return true;
    afterRun_ = AfterRun::close;
    return false;
}

bool WindowController::quit() {
    if (!runInProgress()) {
        phase_ = Phase::closing;
        return true;
    }
    // The run stops after its current order or row and writes no stamp; its end closes.
    phase_ = Phase::stopping;
    quitAfterRun_ = true;
    afterRun_ = AfterRun::close;
    return false;
}

bool WindowController::takeTrayHint() { return !std::exchange(trayHintShown_, true); }

}  // namespace velka::app
