// The main window's phases and what moves it from one to the next, without a window: each case
// is a sequence of events and the state it must leave.
#include "app/window_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velka::test {
namespace {

using app::WindowController;
using Phase = WindowController::Phase;
using AfterRun = WindowController::AfterRun;
using RunStart = WindowController::RunStart;
using history::RunKind;
using history::RunTrigger;

// Drives the controller with plain calls in place of window events and compares the state or the
// answer that comes back. Two table tests give every row a fresh controller: one checks the state
// after a sequence of events, the other what a run hands back at its end when something had to
// wait for it. The remaining tests cover attended and timed runs, and the rules for when showing
// or activating the window starts an activation. The two helpers give the usual beginnings, a
// completed activation and a started run.
void activateOnce(WindowController& c) {
    ASSERT_TRUE(c.beginActivation());
    c.settingsShown();
    c.endActivation();
}

RunStart startRun(WindowController& c, RunTrigger trigger = RunTrigger::button) {
    return c.beginRun(RunKind::syncDocs, trigger);
}

// Filled by position in the table, and the three flags are all bool, so swapping two of them would
// compile: {stopping, false, true, true} means settings not loaded, closing, cancel requested.
struct Expected {
    Phase phase;
    bool settingsLoaded;
    bool closing;
    bool cancelRequested;
};

struct Case {
    const char* name;
    std::function<void(WindowController&)> events;
    Expected expected;
};

TEST(WindowControllerTest, EachSequenceOfEventsLeavesItsPhase) {
    const std::vector<Case> cases{
        {"new", [](WindowController&) {}, {Phase::starting, false, false, false}},
        {"an activation that loaded the settings", activateOnce, {Phase::idle, true, false, false}},
        {"an activation that failed before the settings",
         [](WindowController& c) {
             ASSERT_TRUE(c.beginActivation());
             // Without settingsShown() in between, the phase falls back to starting and not to
             // idle, so the controller still counts as not set up.
             c.endActivation();
         },
         {Phase::starting, false, false, false}},
        {"during an activation",
         [](WindowController& c) {
             activateOnce(c);
             ASSERT_TRUE(c.beginActivation());
         },
         {Phase::activating, true, false, false}},
        {"a run",
         [](WindowController& c) { ASSERT_EQ(startRun(c), RunStart::started); },
         {Phase::running, false, false, false}},
        {"a run and Cancel",
         [](WindowController& c) {
             activateOnce(c);
             startRun(c);
             c.requestCancel();
         },
         {Phase::stopping, true, false, true}},
        {"Cancel outside a run",
         [](WindowController& c) { c.requestCancel(); },
         {Phase::starting, false, false, false}},
        {"a run that ended",
         [](WindowController& c) {
             activateOnce(c);
             startRun(c);
             c.requestCancel();
             // The end of the run also clears the cancel request; the next run must not begin
             // already cancelled.
             EXPECT_EQ(c.endRun(false), AfterRun::nothing);
         },
         {Phase::idle, true, false, false}},
        {"a run started under the activation's message box returns to the activation",
         [](WindowController& c) {
             ASSERT_TRUE(c.beginActivation());
             startRun(c, RunTrigger::timer);
             // Refused because an activation is still open beneath the run. Unlike a refusal
             // during an ordinary run it leaves nothing waiting, so endRun() answers nothing.
             EXPECT_FALSE(c.beginActivation()) << "no second activation inside the first";
             EXPECT_EQ(c.endRun(false), AfterRun::nothing);
         },
         {Phase::activating, false, false, false}},
        {"a quit without a run",
         [](WindowController& c) {
             activateOnce(c);
             EXPECT_TRUE(c.quit());
         },
         {Phase::closing, true, true, false}},
        {"a quit during a run stops it and waits for its end",
         [](WindowController& c) {
             startRun(c);
             // False means not yet: the quit has asked the run to stop, and the caller may close
             // only when endRun() answers close.
             EXPECT_FALSE(c.quit());
         },
         {Phase::stopping, false, true, true}},
        {"the end of a run under a quit closes",
         [](WindowController& c) {
             startRun(c);
             c.quit();
             EXPECT_EQ(c.endRun(false), AfterRun::close);
         },
         {Phase::closing, false, true, false}},
        {"a quit during an activation is not undone by its end",
         [](WindowController& c) {
             ASSERT_TRUE(c.beginActivation());
             c.quit();
             c.endActivation();
             EXPECT_FALSE(c.beginActivation());
             EXPECT_EQ(startRun(c), RunStart::closing);
         },
         {Phase::closing, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowController controller;
        // An ASSERT that fails inside the events leaves only that function, so the checks below
        // still run and the trace names the row.
        c.events(controller);
        EXPECT_EQ(controller.phase(), c.expected.phase);
        EXPECT_EQ(controller.settingsLoaded(), c.expected.settingsLoaded);
        EXPECT_EQ(controller.closing(), c.expected.closing);
        EXPECT_EQ(controller.cancelRequested(), c.expected.cancelRequested);
        EXPECT_EQ(controller.mayHideToTray(), !c.expected.closing);
    }
}

TEST(WindowControllerTest, WhatARunLeavesForItsEnd) {
    struct RunCase {
        const char* name;
        std::function<void(WindowController&)> duringRun;
        AfterRun after;
    };
    const std::vector<RunCase> cases{
        {"nothing", [](WindowController&) {}, AfterRun::nothing},
        {"a second run is refused and leaves nothing",
         [](WindowController& c) { EXPECT_EQ(startRun(c), RunStart::busy); }, AfterRun::nothing},
        {"an activation waits", [](WindowController& c) { EXPECT_FALSE(c.beginActivation()); }, AfterRun::activate},
        {"a close waits", [](WindowController& c) { EXPECT_FALSE(c.mayClose()); }, AfterRun::close},
        {"a close wins over an activation",
         [](WindowController& c) {
             // The close comes first here, so a rule that let the latest request win would answer
             // activate and fail.
             c.mayClose();
             c.beginActivation();
         },
         AfterRun::close},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowController controller;
        activateOnce(controller);
        ASSERT_EQ(startRun(controller), RunStart::started);
        c.duringRun(controller);
        // The run ends as failed, which must not swallow what was waiting.
        EXPECT_EQ(controller.endRun(true), c.after);
        // Idle even where a close waited: unlike quit(), mayClose() alone does not move the
        // controller to closing.
        EXPECT_EQ(controller.phase(), Phase::idle);
        EXPECT_TRUE(controller.lastRunFailed());
        EXPECT_EQ(controller.endRun(false), AfterRun::nothing) << "what waited is done once";
        EXPECT_TRUE(controller.mayClose());
    }
}

TEST(WindowControllerTest, ATimedRunIsUnattendedAndAButtonRunIsNot) {
    for (const auto& [trigger, unattended] :
         {std::pair{RunTrigger::timer, true}, std::pair{RunTrigger::button, false}}) {
        WindowController controller;
        startRun(controller, trigger);
        EXPECT_EQ(controller.runIsUnattended(), unattended);
        controller.endRun(false);
        // The trigger of the last run must not linger, or later events would be treated as
        // unattended.
        EXPECT_FALSE(controller.runIsUnattended()) << "no run, nothing unattended";
    }
}

TEST(WindowControllerTest, OnlyTheFirstShowingAndTheReturnFromADialogActivate) {
    // One controller goes through the whole test, so each step depends on those before it and
    // cannot be moved or dropped alone.
    WindowController c;
    EXPECT_TRUE(c.shown());
    EXPECT_FALSE(c.shown());
    EXPECT_TRUE(c.queueActivation());
    EXPECT_FALSE(c.queueActivation()) << "one queued activation at a time";
    c.queuedActivationStarts();
    activateOnce(c);

    c.deactivated();
    EXPECT_FALSE(c.activated()) << "back from another application";
    // The hidden dialog is remembered although the window never lost the focus: the next return,
    // after deactivated(), is the one that activates, and it uses the mark up.
    c.dialogHidden();
    EXPECT_FALSE(c.activated()) << "still active: no activation";
    c.deactivated();
    EXPECT_TRUE(c.activated()) << "back from a dialog of the program";
    c.deactivated();
    EXPECT_FALSE(c.activated()) << "that dialog counted once";

    // The activation's own message box closing is no return from a dialog.
    ASSERT_TRUE(c.beginActivation());
    c.dialogHidden();
    c.endActivation();
    c.deactivated();
    EXPECT_FALSE(c.activated());

    EXPECT_TRUE(c.takeTrayHint());
    EXPECT_FALSE(c.takeTrayHint());
}

}  // namespace
}  // namespace velka::test
