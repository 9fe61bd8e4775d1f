// One structured journal entry per run when the program runs under systemd: MESSAGE_ID tells
// the event (a run succeeded, failed, was stopped or refused; a kind changed state), and the
// run's record ID, kind, trigger, outcome, duration and counts are fields of their own, so
// `journalctl MESSAGE_ID=... VELKA_KIND=sync-docs` finds them and no line repeats journald's
// own timestamp. Priority by outcome: 6 succeeded, 4 stopped or refused, 3 failed.
#pragma once

#include <QByteArray>
#include <QList>

#include "sync/run_recorder.h"

namespace velka::monitor {

struct StateChange;

// The fields of the entry of `run` ("MESSAGE_ID=...", "PRIORITY=...", "MESSAGE=...", ...).
QList<QByteArray> runJournalFields(const sync::EndedRun& run);
QList<QByteArray> stateJournalFields(const StateChange& change);

// Sends `fields` as one entry to the journal; false when it could not.
bool sendToJournal(const QList<QByteArray>& fields);

}  // namespace velka::monitor
