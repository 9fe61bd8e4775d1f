// The customer half of "Sync docs": POS customers registered since the last run become ERP
// customers with the code prefix + POS ID, with their phones, tax office and region.
#include "sync/import_context.h"
#include "sync/write_transactions.h"

#include "pos/pos_statements.h"
#include "util/text.h"

#include <QSet>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// What customers read together bring besides their rows: the phones of each (by POS ID) and
// the name of each one's region, read with its row (REGION_NAME).
struct ReadTogether {
    QHash<QString, QStringList> phones;
};

// The phones of the customers `ids` (at most kCustomersPerRead), in one read.
constexpr int kCustomersPerRead = 50;
QHash<QString, QStringList> phonesOf(ImportContext& ctx, const QStringList& ids) {
    static const QString sql = pos::statements::phonesOfCustomers(kCustomersPerRead);
    db::ReadQuery& q = ctx.pos.comquery;
    QHash<QString, QStringList> phones;
    q.execute(sql, db::paddedParams(QVariantList(ids.begin(), ids.end()), kCustomersPerRead));
    for (; !q.eof(); q.next()) phones[q.fieldByName(u"customer"_s).asString()] << q.fieldByName(u"phone"_s).asString();
    return phones;
}

// Phones beginning with "6" are mobiles; the rest are fixed lines. Both lists comma-joined; a
// list longer than its ERP column keeps the phones that fit whole, and the run notes it.
void setPhones(ImportContext& ctx, const QVariant& customerId, ImportSummary& summary, const ReadTogether* together) {
    QStringList phones;
    if (together) {
        phones = together->phones.value(customerId.toString());
    } else {
        db::ReadQuery& q = ctx.pos.comquery;
        for (q.execute(pos::statements::phonesOfCustomer, {customerId}); !q.eof(); q.next())
            phones << q.fieldByName(u"phone"_s).asString();
    }
    QStringList fixed, mobile;
    for (const QString& phone : std::as_const(phones)) (phone.startsWith(u'6') ? mobile : fixed) << phone;
    for (const auto& [column, list] : {std::pair{u"Thlefvno"_s, fixed.join(u',')}, {u"Kinhto"_s, mobile.join(u',')}}) {
        bool cut = false;
        ctx.erp.customers().set(column, fitList(list, ctx.sizes.sizeOf(u"pelates"_s, column), cut));
        if (cut)
            summary.note(
                u"customer whose phones do not all fit \"pelates\".\"%1\": the phones that fit were kept"_s.arg(
                    column));
    }
}

// The POS field each checked ERP customer column is filled from.
const std::map<QString, QString>& customerPosFields() {
    static const std::map<QString, QString> fields{
        {u"Kvdikos"_s, u"ID"_s},
        {u"Onoma"_s, u"NAME"_s},
        {u"Epiueto"_s, u"NAME"_s},
        {u"Epvnymia"_s, u"BELL"_s},
        {u"Dieyuynsh"_s, u"ADDRESS, ADDRESSNUM"_s},
        {u"Tu"_s, u"FLOOR"_s},
        {u"Afm"_s, u"AFM"_s},
        {u"Tk"_s, u"POSTCODE"_s},
        {u"Perioxh"_s, u"REGION"_s},
        {u"latitude"_s, u"LAT"_s},
        {u"longitude"_s, u"LNG"_s},
    };
    return fields;
}

// Finds the tax office by its exact normalised name among the rows `doy` holds, or adds it.
// The batch has "doy" reserved, so nobody adds one meanwhile: a name missing from memory is
// looked for once more among the rows the database holds now (another connector may have
// added it) before it is added.
// A tax office added is a second write of the customer's row: `batch` then sets its savepoint.
QVariant taxOfficeFor(ImportContext& ctx, const QString& name, RowBatch& batch) {
    erp::ErpTable taxOffices = ctx.erp.taxOffices();
    if (!taxOffices.locate(u"Titlos"_s, name)) taxOffices.refresh();
    if (!taxOffices.locate(u"Titlos"_s, name)) {
        batch.protectRow();
        taxOffices.beginNew();
        taxOffices.set(u"Titlos"_s, name);
        taxOffices.set(u"modified"_s, ctx.now());
        taxOffices.post();
    }
    return taxOffices.value(u"Aa"_s);
}

QString regionName(ImportContext& ctx, const QVariant& regionId) {
    db::ReadQuery& q = ctx.pos.comquery;
    q.execute(pos::statements::regionById, {regionId});
    return q.eof() ? QString() : q.fieldByName(u"name"_s).asString();
}

// Imports the customer current in ctx.pos.customers as a row of `batch` (whose savepoint it sets
// when it writes more than the customer's row); `together`: it was read with others
// (customersByIds), which brought its phones and its region's name.
void importCustomer(ImportContext& ctx, ImportSummary& summary, RowBatch& batch,
                    const ReadTogether* together = nullptr) {
    db::ReadQuery& c = ctx.pos.customers;
    erp::ErpTable customer = ctx.erp.customers();
    const QString id = c.fieldByName(u"ID"_s).asString();
    const QDateTime now = ctx.now();
    ctx.currentRow = u"CUSTOMERS ID "_s + id;

    // Found by code, so a customer read again (the safety window, a held row) is updated, never doubled.
    const bool isNew = !ctx.erp.findByCodeOrNumberNew(customer, ctx.settings.customersPrefix + id);
    if (isNew) {
        customer.beginNew();
        customer.set(u"Hmeromhnia"_s, now.date());
        customer.set(u"Kvdikos"_s, ctx.settings.customersPrefix + id);
    } else {
        customer.beginEdit();
    }

    const QString name = c.fieldByName(u"NAME"_s).asString();
    const QChar blank = u' ';
    customer.set(u"Onoma"_s, normalizedText(wordAt(name, 2, blank) + wordAt(name, 3, blank) + wordAt(name, 4, blank) +
                                            wordAt(name, 5, blank)));
    customer.set(u"Epiueto"_s, normalizedText(wordAt(name, 1, blank)));
    customer.set(u"Epvnymia"_s, normalizedText(c.fieldByName(u"BELL"_s).asString()));
    customer.set(u"Dieyuynsh"_s, normalizedText(c.fieldByName(u"ADDRESS"_s).asString() + u' ' +
                                                c.fieldByName(u"ADDRESSNUM"_s).asString()));
    customer.set(u"Tu"_s, c.fieldByName(u"FLOOR"_s).value());
    customer.set(u"Afm"_s, c.fieldByName(u"AFM"_s).value());
    customer.set(u"Tk"_s, c.fieldByName(u"POSTCODE"_s).value());

    setPhones(ctx, c.fieldByName(u"ID"_s).value(), summary, together);

    customer.set(u"active"_s, 1);
    customer.setText(u"Eidosp"_s, ctx.settings.customersTypeId);
    if (isBlank(customer.text(u"Ypoloipo"_s))) customer.set(u"Ypoloipo"_s, 0.0);
    customer.set(u"foros"_s, ctx.vatObligation);
    customer.set(u"taxob"_s, ctx.taxObligation);
    customer.set(u"no_loyalties"_s, 0);
    customer.set(u"modified"_s, now);
    customer.set(u"latitude"_s, c.fieldByName(u"LAT"_s).asFloat());
    customer.set(u"longitude"_s, c.fieldByName(u"LNG"_s).asFloat());

    const QString region =
        together ? c.fieldByName(u"REGION_NAME"_s).asString() : regionName(ctx, c.fieldByName(u"REGION"_s).value());
    customer.set(u"Perioxh"_s, normalizedText(region));

    // Checked before anything is written: a held customer adds no tax office either.
    RowProblems problems;
    const QString taxOffice = normalizedText(c.fieldByName(u"DOY"_s).asString());
    checkFits(problems, ctx.sizes, u"doy"_s, u"Titlos"_s, u"DOY (\"doy\".\"Titlos\")"_s, taxOffice);
    checkEditedRow(problems, customer.editedColumns(), u"pelates"_s, ctx.sizes, customerPosFields());
    if (!problems.empty()) {
        customer.cancel();
        holdRow(ctx.held, summary, u"CUSTOMERS"_s, id, problems, now);
        return;
    }
    if (!isBlank(taxOffice)) customer.set(u"Doy"_s, taxOfficeFor(ctx, taxOffice, batch));
    customer.post();
    ctx.held.release(u"CUSTOMERS"_s, id);
    if (isNew)
        ++summary.created;
    else
        ++summary.updated;
    if (ctx.describeChange)
        ctx.describeChange(u"customer %1 (ERP \"%2\"): %3"_s.arg(id, ctx.settings.customersPrefix + id,
                                                                 isNew ? u"created"_s : u"updated"_s));
}

// After a batch was undone the rows being edited are dropped and the tax offices read again.
void restoreCustomerMemory(ImportContext& ctx) {
    ctx.erp.customers().dropPendingEdit();
    ctx.erp.taxOffices().dropPendingEdit();
    ctx.erp.taxOffices().refreshIfOpen();
}

// Customers held by earlier runs that this run's stamp did not bring back are read by ID.
void retryHeldCustomers(ImportContext& ctx, const QSet<QString>& seen, RowBatch& batch, ImportSummary& summary) {
    db::ReadQuery& c = ctx.pos.customers;
    for (const QString& id : ctx.held.ids(u"CUSTOMERS"_s)) {
        if (seen.contains(id)) continue;
        c.execute(pos::statements::customerById, {id});
        if (c.eof()) {
            ctx.held.release(u"CUSTOMERS"_s, id);
            summary.note(u"held customer no longer in the POS: no longer retried"_s);
            continue;
        }
        ++summary.read;
        const ImportSummary before = summary;
        batch.row(
            u"POS customer %1"_s.arg(id),
            [&] {
                summary = before;
                importCustomer(ctx, summary, batch);
            },
            RowBatch::RowSavepoint::onRequest);
    }
}

}  // namespace

void importCustomers(ImportContext& ctx, ImportSummary& summary) {
    summary.name = u"customers"_s;
    // The stamp is the POS server's date as the rows are read; the run reads back over the
    // safety window before the last one.
    const QString since = readBackFrom(ctx.posDatabase, ctx.state.lastCustomers(), ctx.windowMinutes, ctx.state,
                                       u"lastupdate_cust"_s, Dates::only);
    const QString stamp = customerStamp(posServerClock(ctx.posDatabase));

    db::ReadQuery& c = ctx.pos.customers;
    c.execute(pos::statements::customersSince, {since});
    ctx.ui.showWaitPanel(u"Please wait"_s, c.recordCount(), 0);

    // A customer and the tax office it brought commit together, a few rows per transaction; the
    // summary keeps only what committed.
    ImportSummary countedAtCommit = summary;
    RowBatch batch(ctx.erp.transactions(), {ctx.erp.taxOffices().name()}, [&] { restoreCustomerMemory(ctx); });
    batch.setWriteMode(ctx.writeMode);
    batch.setCountHooks([&] { countedAtCommit = summary; }, [&] { summary = countedAtCommit; });
    int position = 0;
    QSet<QString> seen;
    for (; !c.eof(); c.next()) {
        stopBeforeNextRow(ctx.ui, batch);
        if (!isBlank(c.fieldByName(u"ID"_s).asString())) {
            ++summary.read;
            seen.insert(c.fieldByName(u"ID"_s).asString());
            const ImportSummary before = summary;
            batch.row(
                u"POS customer %1"_s.arg(c.fieldByName(u"ID"_s).asString()),
                [&] {
                    summary = before;
                    importCustomer(ctx, summary, batch);
                },
                RowBatch::RowSavepoint::onRequest);
        }
        advanceProgress(ctx.ui, position);
    }
    retryHeldCustomers(ctx, seen, batch, summary);
    batch.finish();
    ctx.held.commitReleases();
    ctx.state.setLastCustomers(stamp);
}

QHash<QString, CustomerState> customersForOrders(ImportContext& ctx, const QStringList& posCustomerIds,
                                                 ImportSummary& summary, const std::function<void()>& beforeImport) {
    QHash<QString, CustomerState> states;
    QStringList codes;
    for (const QString& id : posCustomerIds) {
        if (states.contains(id)) continue;
        if (ctx.held.isHeld(u"CUSTOMERS"_s, id)) {
            states.insert(id, CustomerState::held);
            continue;
        }
        states.insert(id, CustomerState::notInPos);  // until found in the ERP or imported
        codes << ctx.settings.customersPrefix + id;
    }
    // The missing ones in the order asked for, so they take their record numbers as one by one.
    const QSet<QString> inErp = ctx.erp.reads().customerCodesIn(codes);
    QStringList ordered;
    for (const QString& code : std::as_const(codes)) {
        const QString id = code.mid(ctx.settings.customersPrefix.size());
        if (inErp.contains(code))
            states.insert(id, CustomerState::inErp);
        else
            ordered << id;
    }
    if (ordered.isEmpty()) return states;

    // The customers the ERP lacks are read from the POS together with their phones and regions,
    // kCustomersPerRead at a time, and go in together, each behind a savepoint of the batch.
    const QString orderRow = ctx.currentRow;
    ImportSummary countedAtCommit = summary;
    std::optional<RowBatch> batch;
    db::ReadQuery& c = ctx.pos.customers;
    static const QString byIds = pos::statements::customersByIds(kCustomersPerRead);
    for (qsizetype first = 0; first < ordered.size(); first += kCustomersPerRead) {
        const QStringList ids = ordered.mid(first, kCustomersPerRead);
        db::Params params = db::paddedParams(QVariantList(ids.begin(), ids.end()), kCustomersPerRead);
        params.append(u","_s + ids.join(u',') + u","_s);
        c.execute(byIds, params);
        if (c.eof()) continue;  // none is in the POS
        const ReadTogether together{phonesOf(ctx, ids)};
        if (!batch) {
            beforeImport();
            batch.emplace(ctx.erp.transactions(), std::vector<QString>{ctx.erp.taxOffices().name()},
                          [&] { restoreCustomerMemory(ctx); });
            batch->setWriteMode(ctx.writeMode);
            batch->setCountHooks([&] { countedAtCommit = summary; }, [&] { summary = countedAtCommit; });
        }
        for (; !c.eof(); c.next()) {
            const QString id = c.fieldByName(u"ID"_s).asString();
            ++summary.read;
            const ImportSummary before = summary;
            batch->row(
                u"POS customer %1"_s.arg(id),
                [&] {
                    summary = before;
                    importCustomer(ctx, summary, *batch, &together);
                },
                RowBatch::RowSavepoint::onRequest);
            states.insert(id, CustomerState::inErp);
        }
    }
    if (batch) batch->finish();
    ctx.held.commitReleases();
    ctx.currentRow = orderRow;
    for (const QString& id : ordered)
        if (states.value(id) == CustomerState::inErp && ctx.held.isHeld(u"CUSTOMERS"_s, id))
            states.insert(id, CustomerState::held);
    return states;
}

}  // namespace velka::sync
