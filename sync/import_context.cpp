#include "sync/import_context.h"

#include "util/greek_text.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

void advanceProgress(Ui& ui, int& position) {
    if (position % 1000 == 0) ui.processEvents();
    ui.advanceWaitPanel();
    ++position;
}

QString trimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

QString normalizedText(const QString& text) { return normalizeGreekUpper(trimControl(text)); }

std::optional<ErpItem> findItem(db::ReadQuery& itemQuery, const QString& code) {
    itemQuery.execute(u"select * from \"apouhkh\" where \"Kvdikos\"=?"_s, {code});
    if (itemQuery.eof()) return std::nullopt;
    ErpItem item;
    item.recordNumber = itemQuery.fieldByName(u"Aa"_s).value();
    item.unit = itemQuery.fieldByName(u"Monada"_s).value();
    item.vatRate = itemQuery.fieldByName(u"fpaT"_s).asFloat();
    item.code = itemQuery.fieldByName(u"Kvdikos"_s).asString();
    item.description = itemQuery.fieldByName(u"Perigrafh"_s).asString();
    itemQuery.close();
    return item;
}

}  // namespace velka::sync
