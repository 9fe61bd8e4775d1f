/*
 * Small helpers for passes over POS rows: they pace the wait panel, stop between rows on request
 * and normalise texts.
 */
#include "sync/import_context.h"

#include "util/greek_text.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

void advanceProgress(Ui& ui, int& position) {
    if (position % 1000 == 0) ui.processEvents();
    ui.advanceWaitPanel();
    ++position;
}

void stopBeforeNextRow(const Ui& ui, RowBatch& batch) {
    if (!ui.cancelRequested()) return;
    batch.finish();
    throw RunCancelled();
}

QString trimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    // For a text of three blanks begin and end both reach 3, so the result is empty.
    return text.mid(begin, end - begin);
}

QString normalizedText(const QString& text) { return normalizeGreekUpper(trimControl(text)); }

}  // namespace velka::sync
