// "Sync products": every POS product, ingredient and included prefix becomes the ERP item with
// the code prefix + POS ID; product categories become item groups.
#include "sync/import_context.h"
#include "sync/write_transactions.h"

#include "pos/pos_statements.h"
#include "util/text.h"

#include <QHash>
#include <QSet>
#include <map>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Pass { products, ingredients, includedPrefixes };

class ProductRun {
public:
    explicit ProductRun(ImportContext& ctx) : ctx_(ctx) { loadGroups(); }

    // An item and the group it brought commit together, a few rows per transaction that
    // reserves "omades". After an undo the rows being edited are dropped and the groups read
    // again, so memory matches the database.
    void runPass(Pass pass, db::ReadQuery& query, const QString& statement, ImportSummary& summary) {
        query.execute(statement);
        ctx_.ui.showWaitPanel(u"Please wait"_s, query.recordCount(), 0);
        // The summary keeps only what committed.
        ImportSummary countedAtCommit = summary;
        RowBatch batch(ctx_.erp.transactions(), {ctx_.erp.itemGroups().name()}, [this] { restoreAfterUndo(); });
        batch.setWriteMode(ctx_.writeMode);
        batch.setCountHooks([&] { countedAtCommit = summary; }, [&] { summary = countedAtCommit; });
        int position = 0;
        QSet<QString> seen;
        // The items the pass may update, read at once: a code not among them is most likely new,
        // and its lookup also takes its record number.
        itemsInErp_ = ctx_.erp.reads().itemCodesStartingWith(prefixOf(pass));
        for (; !query.eof(); query.next()) {
            stopBeforeNextRow(ctx_.ui, batch);
            if (!isBlank(query.fieldByName(u"ID"_s).asString())) {
                ++summary.read;
                seen.insert(query.fieldByName(u"ID"_s).asString());
                const ImportSummary before = summary;
                batch.row(
                    u"POS row %1 of %2"_s.arg(query.fieldByName(u"ID"_s).asString(), query.name()),
                    [&] {
                        summary = before;
                        importRow(pass, query, summary, batch);
                    },
                    RowBatch::RowSavepoint::onRequest);
            }
            advanceProgress(ctx_.ui, position);
        }
        batch.finish();
        // Every pass reads the whole table, so a held row it did not meet is gone from the POS.
        for (const QString& id : ctx_.held.ids(posTable(pass)))
            if (!seen.contains(id)) ctx_.held.release(posTable(pass), id);
        ctx_.held.commitReleases();
    }

private:
    void restoreAfterUndo() {
        ctx_.erp.items().dropPendingEdit();
        ctx_.erp.itemGroups().dropPendingEdit();
        ctx_.erp.itemGroups().refreshIfOpen();
        loadGroups();
    }

    // Groups are found by name among all groups of the table, not only those the group dataset
    // lists (it leaves out groups without a named category, which the import itself makes).
    void loadGroups() {
        groups_.clear();
        for (const auto& [name, record] : ctx_.erp.reads().itemGroups())
            if (!groups_.contains(name)) groups_.insert(name, record);
    }

    // The batch has "omades" reserved: a name missing from memory is looked for once more among
    // the groups the database holds now (another connector may have added it) before it is added.
    // A group added is a second write of the item's row: `batch` then sets its savepoint.
    QVariant groupFor(const QString& name, RowBatch& batch) {
        auto found = groups_.constFind(name);
        if (found != groups_.constEnd()) return found.value();
        loadGroups();
        found = groups_.constFind(name);
        if (found != groups_.constEnd()) return found.value();
        batch.protectRow();
        erp::ErpTable groups = ctx_.erp.itemGroups();
        groups.beginNew();
        groups.set(u"Omada"_s, name);
        groups.set(u"modified"_s, ctx_.now());
        groups.post();
        const QVariant groupRecord = groups.value(u"Aa"_s);
        groups_.insert(name, groupRecord);
        return groupRecord;
    }

    // The item group name of a POS category: its NAME as the ERP stores it, empty when the POS
    // has no such category. Read once per category and run: the products of a category share it.
    QString categoryName(const db::Field& category) {
        const QString key = category.isNull() ? QString() : category.asString();
        const auto known = categoryNames_.constFind(key);
        if (known != categoryNames_.constEnd()) return *known;
        db::ReadQuery& categories = ctx_.pos.categoryproducts;
        categories.execute(pos::statements::categoryById, {category.value()});
        const QString name =
            categories.eof() ? QString() : normalizedText(categories.fieldByName(u"NAME"_s).asString());
        categoryNames_.insert(key, name);
        return name;
    }

    static QString posTable(Pass pass) {
        return pass == Pass::products      ? u"KINDS"_s
               : pass == Pass::ingredients ? u"INGREDIENTS"_s
                                           : u"INCLUDEDPREFIXES"_s;
    }

    // The POS field each checked ERP item column is filled from.
    static const std::map<QString, QString>& itemPosFields() {
        static const std::map<QString, QString> fields{{u"Kvdikos"_s, u"ID"_s},
                                                       {u"Perigrafh"_s, u"NAME"_s},
                                                       {u"fpaT"_s, u"VAT"_s},
                                                       {u"Lianikh"_s, u"PRICE, VAT"_s},
                                                       {u"Timh_s"_s, u"COST, VAT"_s}};
        return fields;
    }

    QString prefixOf(Pass pass) const {
        const ConnectorSettings& s = ctx_.settings;
        return pass == Pass::products      ? s.productsPrefix
               : pass == Pass::ingredients ? s.ingredientsPrefix
                                           : s.includedPrefix;
    }

    void importRow(Pass pass, db::ReadQuery& row, ImportSummary& summary, RowBatch& batch) {
        const ConnectorSettings& s = ctx_.settings;
        erp::ErpTable item = ctx_.erp.items();
        const QString prefix = prefixOf(pass);
        const QString id = row.fieldByName(u"ID"_s).asString();
        const QString code = prefix + id;
        ctx_.currentRow = posTable(pass) + u" ID "_s + id;

        const bool isNew =
            itemsInErp_.contains(code) ? !item.findByCode(code) : !ctx_.erp.findByCodeOrNumberNew(item, code);
        if (isNew) {
            item.beginNew();
            item.set(u"Kvdikos"_s, code);
            item.set(u"Eggrafh"_s, ctx_.now().date());
        } else {
            item.beginEdit();
        }

        item.setText(u"Monada"_s, pass == Pass::products ? s.productsUnit : s.addonsUnit);
        item.set(u"fpaT"_s, pass == Pass::products ? row.fieldByName(u"VAT"_s).asFloat() / 100 : 0.0);
        item.set(u"active"_s, 1);
        item.set(u"Hmeromhnia"_s, ctx_.now().date());
        item.set(u"modified"_s, ctx_.now());
        item.set(u"internet"_s, 1);
        item.set(u"scale"_s, 1);
        if (!isBlank(ctx_.defaultItemGroup)) item.setText(u"Omada"_s, ctx_.defaultItemGroup);

        item.set(u"Perigrafh"_s, normalizedText(row.fieldByName(u"NAME"_s).asString()));
        const double rate = item.number(u"fpaT"_s);
        const double price = pass == Pass::includedPrefixes ? 0.0 : row.fieldByName(u"PRICE"_s).asFloat();
        const double cost = pass == Pass::products ? row.fieldByName(u"COST"_s).asFloat() : 0.0;
        item.set(u"Lianikh"_s, priceWithoutVat(price, rate));
        item.set(u"Timh_s"_s, priceWithoutVat(cost, rate));

        // Checked before anything is written: a held product adds no item group either.
        RowProblems problems;
        checkAmount(problems, u"PRICE"_s, price);
        checkAmount(problems, u"COST"_s, cost);
        checkAmount(problems, u"VAT"_s, rate);
        QString groupName;
        if (pass == Pass::products) {
            groupName = categoryName(row.fieldByName(u"CATEGORY"_s));
            checkFits(problems, ctx_.sizes, u"omades"_s, u"Omada"_s, u"CATEGORIES NAME (\"omades\".\"Omada\")"_s,
                      groupName);
        }
        checkEditedRow(problems, item.editedColumns(), u"apouhkh"_s, ctx_.sizes, itemPosFields());
        if (!problems.empty()) {
            item.cancel();
            holdRow(ctx_.held, summary, posTable(pass), id, problems, ctx_.now());
            return;
        }

        if (pass == Pass::products) {
            if (!isBlank(groupName)) item.set(u"Omada"_s, groupFor(groupName, batch));
        } else if (pass == Pass::includedPrefixes) {
            item.setText(u"Omada"_s, s.ingredientsSubcategory);
        }
        item.post();
        ctx_.held.release(posTable(pass), id);
        if (isNew)
            ++summary.created;
        else
            ++summary.updated;
        if (ctx_.describeChange)
            ctx_.describeChange(u"%1 ID %2 (ERP item \"%3\"): %4"_s.arg(posTable(pass), id, item.text(u"Kvdikos"_s),
                                                                        isNew ? u"created"_s : u"updated"_s));
    }

    ImportContext& ctx_;
    QHash<QString, QVariant> groups_;
    QHash<QString, QString> categoryNames_;
    // The codes of the items the ERP held at the start of the pass under way (a hint: each row is
    // still looked up in its own transaction).
    QSet<QString> itemsInErp_;
};

}  // namespace

void importProducts(ImportContext& ctx, std::vector<ImportSummary>& summaries) {
    ctx.state.lastProducts();  // read with its default written back; the run does not filter by it
    const QString stamp = orderStamp(posServerClock(ctx.posDatabase));
    ctx.ui.showWaitPanel(u"Please wait"_s, 0, 0);

    ctx.erp.openItemsForImport();

    ProductRun run(ctx);
    summaries.resize(3);
    summaries[0].name = u"products"_s;
    summaries[1].name = u"ingredients"_s;
    summaries[2].name = u"included prefixes"_s;
    run.runPass(Pass::products, ctx.pos.products, pos::statements::allKinds, summaries[0]);
    run.runPass(Pass::ingredients, ctx.pos.addons, pos::statements::allIngredients, summaries[1]);
    run.runPass(Pass::includedPrefixes, ctx.pos.addons2, pos::statements::allIncludedPrefixes, summaries[2]);

    ctx.state.setLastProducts(stamp);
    ctx.ui.hideWaitPanel();
}

}  // namespace velka::sync
