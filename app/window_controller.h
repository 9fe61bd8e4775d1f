// The main window's state without its widgets: which phase the window is in, what waits for the
// end of a run, and when the window system's events make an activation. Every change of state
// is one call here, so the rules (one run at a time, no activation under a run, a close asked
// during a run follows its end) hold in one place and are tested without a window.
//
// Phases:
//   starting    no activation has loaded the settings yet: saving them would write empty texts
//   activating  an activation runs its steps (its message boxes included)
//   idle        the settings are loaded and nothing runs
//   running     a run started by this window is in progress
//   stopping    that run was asked to stop after its current row (Cancel, or the program closes)
//   closing     the program is closing in order: no more hiding to the tray
//
// A run may start while an activation shows a message box (a timer ticks under it); its end
// returns to the phase it started in. A close or an activation asked during a run waits for
// its end: endRun() says which follows.
#pragma once

#include "history/run_record.h"

namespace velka::app {

class WindowController {
public:
    enum class Phase { starting, activating, idle, running, stopping, closing };
    // What the window does when a run ends.
    enum class AfterRun { nothing, activate, close };

    Phase phase() const { return phase_; }
    bool settingsLoaded() const { return settingsLoaded_; }
    bool runInProgress() const { return phase_ == Phase::running || phase_ == Phase::stopping; }
    // Cancel was pressed or the program is closing during the run in progress.
    bool cancelRequested() const { return phase_ == Phase::stopping; }
    // An orderly close is under way (perhaps waiting for the run in progress to stop).
    bool closing() const { return phase_ == Phase::closing || quitAfterRun_; }
    // A timer started the run in progress: its messages must not wait for a click.
    bool runIsUnattended() const { return runInProgress() && runTrigger_ == history::RunTrigger::timer; }
    history::RunKind runKind() const { return runKind_; }
    bool lastRunFailed() const { return lastRunFailed_; }

    // --- What makes an activation: the first showing, and the return from a dialog of the program.
    // True on the first showing only.
    bool shown();
    void deactivated() { active_ = false; }
    // The window became the active one: true when that is the return from a dialog of the
    // program (not from another application, not the close of the activation's own message).
    bool activated();
    // A modal window of the program was hidden.
    void dialogHidden();
    // An activation is to run from the event loop: false when one is queued already.
    bool queueActivation();
    void queuedActivationStarts() { activationQueued_ = false; }

    // --- Activation.
    // False when one runs already or the program is closing; during a run, the activation
    // follows its end instead.
    bool beginActivation();
    // The activation put the stored settings into the controls: from now on they may be saved.
    void settingsShown() { settingsLoaded_ = true; }
    void endActivation();

    // --- Runs.
    enum class RunStart { started, busy, closing };
    // busy: a run is in progress, this one is refused; closing: the program is ending and
    // starts no run. Only `started` changes the state.
    RunStart beginRun(history::RunKind kind, history::RunTrigger trigger);
    // Cancel: the run stops after its current row. Nothing outside a run.
    void requestCancel();
    // The run ended (`failed`: neither succeeded nor stopped). Returns to the phase the run
    // started in, or to closing; says what follows.
    AfterRun endRun(bool failed);

    // --- Close.
    // The window is asked to close: false during a run, whose end then closes it.
    bool mayClose();
    // The program closes in order. True when the window may close now; false when a run is in
    // progress: it is asked to stop, and its end closes the window.
    bool quit();
    // Whether closing the window may only hide it to the tray: not while the program quits.
    bool mayHideToTray() const { return !closing(); }
    // True the first time the window hides to the tray: the hint is shown once.
    bool takeTrayHint();

private:
    // An activation is under way, perhaps under a run started from its message box.
    bool activationUnderWay() const {
        return phase_ == Phase::activating || (runInProgress() && beforeRun_ == Phase::activating);
    }

    Phase phase_ = Phase::starting;
    Phase beforeRun_ = Phase::starting;  // the phase a run returns to
    AfterRun afterRun_ = AfterRun::nothing;
    bool quitAfterRun_ = false;  // an orderly close waits for the run in progress
    bool settingsLoaded_ = false;
    history::RunKind runKind_ = history::RunKind::syncDocs;
    history::RunTrigger runTrigger_ = history::RunTrigger::button;
    bool lastRunFailed_ = false;

    // The window system's side.
    bool shownOnce_ = false;
    bool active_ = false;
    bool dialogClosed_ = false;  // a dialog of the program closed since the last activation
    bool activationQueued_ = false;
    bool trayHintShown_ = false;
};

}  // namespace velka::app
