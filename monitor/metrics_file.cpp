/*
 * Renders the state of each run kind in the Prometheus text format and saves it to a file for a
 * collector to read. metricsText builds the whole text in memory, one metric family after another,
 * and writeMetricsFile puts it in place in one step. A kind without a run still gets its lines,
 * with 0 as the value, so series do not come and go.
 */
#include "monitor/metrics_file.h"

#include <QSaveFile>

#include "util/errors.h"

namespace velka::monitor {

using namespace Qt::Literals::StringLiterals;
using history::KindState;
using history::KindStatus;
using history::RunOutcome;

namespace {

// Fifteen digits write a Unix time such as 1705323909 in full; the default of six would round it
// to 1.70532e+09. The labels go in as they are, so they must not contain unescaped quotes.
QString labelled(const QString& name, const QString& labels, double value) {
    return u"%1{%2} %3\n"_s.arg(name, labels, QString::number(value, 'g', 15));
}

// Returned without braces, so callers can append a second label after a comma.
QString kindLabel(const KindStatus& k) { return u"kind=\"%1\""_s.arg(history::nameOf(k.kind)); }

}  // namespace

QString metricsText(const std::vector<KindStatus>& kinds) {
    QString text;
    // Writes the header once and then calls `value` for each kind, since the format wants all
    // samples of a metric together. `value` appends to `text` itself, which lets one kind produce
    // several lines. Reset entries are left out.
    auto family = [&](const QString& name, const QString& help, auto value) {
        text += u"# HELP %1 %2\n# TYPE %1 gauge\n"_s.arg(name, help);
        for (const KindStatus& k : kinds)
            if (k.kind != history::RunKind::reset) value(name, k);
    };
    // Uses the start of the run, not its end, so an age computed from it includes the run's
    // duration.
    family(u"velka_last_success_timestamp_seconds"_s, u"Unix time the last successful run started (0: none)."_s,
           [&](const QString& name, const KindStatus& k) {
               text += labelled(name, kindLabel(k),
                                k.lastSuccess ? static_cast<double>(k.lastSuccess->started.toSecsSinceEpoch()) : 0.0);
           });
    family(u"velka_last_run_timestamp_seconds"_s, u"Unix time the last finished run started (0: none)."_s,
           [&](const QString& name, const KindStatus& k) {
               text += labelled(name, kindLabel(k),
                                k.lastRun ? static_cast<double>(k.lastRun->started.toSecsSinceEpoch()) : 0.0);
           });
    family(u"velka_last_run_duration_seconds"_s, u"How long the last finished run took."_s,
           [&](const QString& name, const KindStatus& k) {
               // Both times are needed for a duration, so a missing or unended run gives 0.
               // Dividing by 1000.0 keeps fractions: 90500 ms is written as 90.5.
               const bool timed = k.lastRun && k.lastRun->finished();
               text +=
                   labelled(name, kindLabel(k),
                            timed ? static_cast<double>(k.lastRun->started.msecsTo(k.lastRun->ended)) / 1000.0 : 0.0);
           });
    family(u"velka_last_run_outcome"_s, u"1 for the outcome of the last finished run, 0 for the others."_s,
           [&](const QString& name, const KindStatus& k) {
               // One line per outcome, with 1 on the matching one; after a failed run, "failed" is
               // 1 and the other three are 0. Without a last run all four are 0. A new outcome has
               // to be added to this list to show up.
               for (const RunOutcome outcome :
                    {RunOutcome::succeeded, RunOutcome::failed, RunOutcome::stopped, RunOutcome::interrupted})
                   text += labelled(name, kindLabel(k) + u",outcome=\"%1\""_s.arg(history::nameOf(outcome)),
                                    k.lastRun && k.lastRun->outcome == outcome ? 1 : 0);
           });
    family(u"velka_last_run_rows"_s, u"Rows of the last finished run by what became of them, all imports together."_s,
           [&](const QString& name, const KindStatus& k) {
               // Summed over the imports of the run: two imports that created 3 and 4 rows give 7.
               // Without a last run the sums stay 0.
               int created = 0, updated = 0, unchanged = 0, skipped = 0, held = 0;
               if (k.lastRun)
                   for (const history::ImportCounts& i : k.lastRun->imports) {
                       created += i.created;
                       updated += i.updated;
                       unchanged += i.unchanged;
                       skipped += i.skipped;
                       held += i.held;
                   }
               const std::pair<const char*, int> rows[] = {{"created", created},
                                                           {"updated", updated},
                                                           {"unchanged", unchanged},
                                                           {"skipped", skipped},
                                                           {"held", held}};
               // Each count becomes its own line, told apart by the `result` label.
               for (const auto& [result, count] : rows)
                   text += labelled(name, kindLabel(k) + u",result=\"%1\""_s.arg(QString::fromLatin1(result)), count);
           });
    // Comes from the kind's own count, unlike the "held" result above, which covers only the last
    // run.
    family(u"velka_held_rows_waiting"_s, u"POS rows held back and waiting to be imported."_s,
           [&](const QString& name, const KindStatus& k) { text += labelled(name, kindLabel(k), k.heldRows); });
    family(u"velka_runs_failed_in_a_row"_s, u"Runs that failed or never ended since the last success."_s,
           [&](const QString& name, const KindStatus& k) { text += labelled(name, kindLabel(k), k.failures); });
    family(u"velka_state"_s, u"1 for the state of the kind (ok, failing, stale, never, held), 0 for the others."_s,
           [&](const QString& name, const KindStatus& k) {
               // Works like the outcome family: a stale kind has 1 on "stale" and 0 on the other
               // four. A state missing from this list would leave all lines at 0.
               for (const KindState state :
                    {KindState::ok, KindState::failing, KindState::stale, KindState::never, KindState::held})
                   text += labelled(name, kindLabel(k) + u",state=\"%1\""_s.arg(history::nameOf(state)),
                                    k.state == state ? 1 : 0);
           });
    return text;
}

void writeMetricsFile(const QString& file, const std::vector<KindStatus>& kinds) {
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees either the
    // old text or the new one, never half of it.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(
            u"The metrics file %1 cannot be written: %2. Check metrics_file in [History] of velka.ini "
            "and that this user may write in its folder."_s.arg(file, out.errorString()));
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false.
    out.write(metricsText(kinds).toUtf8());
    // Set before the commit, so the file is readable by a collector under another user from the
    // moment it appears.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    // On failure the earlier metrics file stays as it was, and its old timestamps show that it is
    // no longer updated.
    if (!out.commit())
        throw FileError(
            u"The metrics file %1 cannot be written: %2. Check metrics_file in [History] of velka.ini "
            "and that this user may write in its folder."_s.arg(file, out.errorString()));
}

}  // namespace velka::monitor
