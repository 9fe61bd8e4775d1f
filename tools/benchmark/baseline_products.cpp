// "Sync products" on the bare client API: every POS product, ingredient and included prefix
// is looked up in the ERP items by code, then inserted (with a record number from the
// generator) or updated; a product's category is read and becomes an item group when new.
#include "tools/benchmark/baseline_work.h"

#include <ctime>
#include <map>

namespace velka::bench {

namespace {

// Built once per run and reused for every row with fresh values. The update takes its first eleven
// values in the same column order as the insert, so one vector can serve both; reordering the
// columns of one statement means reordering the other and the vector in baselineProducts.
struct ProductStatements {
    PlainStatement item, itemId, insertItem, updateItem, category, groupId, insertGroup;
    explicit ProductStatements(PlainDatabase& erp, PlainDatabase& pos)
        : item(erp, "select * from \"apouhkh\" where \"Kvdikos\" = ?"),
          itemId(erp, "select gen_id(\"gen_apouhkh_id\", 1) from RDB$DATABASE"),
          insertItem(erp,
                     "insert into \"apouhkh\" (\"Monada\",\"fpaT\",\"active\",\"Hmeromhnia\",\"modified\","
                     "\"internet\",\"scale\",\"Perigrafh\",\"Lianikh\",\"Timh_s\",\"Omada\",\"Aa\",\"Kvdikos\","
                     "\"Eggrafh\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          updateItem(
              erp,
              "update \"apouhkh\" set \"Monada\"=?,\"fpaT\"=?,\"active\"=?,\"Hmeromhnia\"=?,\"modified\"=?,"
              "\"internet\"=?,\"scale\"=?,\"Perigrafh\"=?,\"Lianikh\"=?,\"Timh_s\"=?,\"Omada\"=? where \"Aa\"=?"),
          category(pos, "select * from CATEGORIES where ID=?"),
          groupId(erp, "select gen_id(\"gen_omades_id\", 1) from RDB$DATABASE"),
          insertGroup(erp, "insert into \"omades\" (\"Aa\",\"Omada\",\"modified\") values (?,?,?)") {}
};

// Reads the single row that RDB$DATABASE yields, then calls next() once more to step past it
// before the statement is opened again. A generator number is used up even when no row gets
// written with it.
std::string nextValue(PlainStatement& generator) {
    generator.open();
    generator.next();
    std::string value = generator.text(0);
    generator.next();
    return value;
}

enum class Pass { products, ingredients, prefixes };

}  // namespace

BaselineCounts baselineProducts(PlainDatabase& erp, PlainDatabase& pos) {
    ProductStatements s(erp, pos);
    std::map<std::string, std::string> groups;
    {
        // With two groups of the same name the lowest "Aa" wins, because the rows arrive in that
        // order and emplace keeps the entry already there.
        PlainStatement all(erp, "select \"Aa\", \"Omada\" from \"omades\" order by \"Aa\"");
        all.open();
        while (all.next()) groups.emplace(all.text(1), all.text(0));
    }
    BaselineCounts counts;
    const std::string now = nowText();
    const std::string today = now.substr(0, 10);

    auto runPass = [&](Pass pass, const char* sql, const char* prefix) {
        PlainStatement rows(pos, sql);
        rows.open();
        const unsigned id = rows.column("ID"), name = rows.column("NAME");
        const bool priced = pass != Pass::prefixes;
        const unsigned price = priced ? rows.column("PRICE") : 0;
        while (rows.next()) {
            ++counts.rows;
            const std::string code = prefixed(prefix, rows.text(id));
            // The division turns a VAT read as 1300 into 13 percent. The other passes use 0, which
            // leaves their prices unchanged in the formula below.
            const double vat = pass == Pass::products ? rows.number(rows.column("VAT")) / 100 : 0.0;
            const double cost = pass == Pass::products ? rows.number(rows.column("COST")) : 0.0;
            const double retail = priced ? rows.number(price) : 0.0;
            Param group;
            if (pass == Pass::products) {
                s.category.open({rows.text(rows.column("CATEGORY"))});
                if (s.category.next()) {
                    const std::string groupName = s.category.text(s.category.column("NAME"));
                    auto found = groups.find(groupName);
                    if (found == groups.end()) {
                        // The new group goes into the map as well as the table, so later products
                        // of the same category reuse its number instead of inserting it again.
                        const std::string aa = nextValue(s.groupId);
                        s.insertGroup.execute({aa, groupName, now});
                        found = groups.emplace(groupName, aa).first;
                    }
                    group = found->second;
                    while (s.category.next()) {
                    }
                }
            } else if (pass == Pass::prefixes) {
                group = "99";
            }
            // Prices are stored without VAT: a retail price of 11.30 at 13 percent gives 11.30 *
            // 100 / 113 = 10.00.
            std::vector<Param> values{pass == Pass::products ? "1" : "1000",
                                      num(vat),
                                      "1",
                                      today,
                                      now,
                                      "1",
                                      "1",
                                      rows.text(name),
                                      num(retail * 100 / (vat + 100)),
                                      num(cost * 100 / (vat + 100)),
                                      group};
            s.item.open({code});
            if (s.item.next()) {
                // The record number comes last because it fills the WHERE of the update. If
                // several items share the code, the first one returned is updated.
                values.push_back(s.item.text(s.item.column("Aa")));
                while (s.item.next()) {
                }
                s.updateItem.execute(values);
            } else {
                // The insert needs three more values, in the order "Aa", "Kvdikos", "Eggrafh".
                values.push_back(nextValue(s.itemId));
                values.push_back(code);
                values.push_back(today);
                s.insertItem.execute(values);
            }
        }
    };
    // The prefixes keep equal ids of the three tables apart: id 7 becomes RP7, RA7 and RS7.
    runPass(Pass::products, " select * from kinds", "RP");
    runPass(Pass::ingredients, " select * from ingredients", "RA");
    runPass(Pass::prefixes, " select * from INCLUDEDPREFIXES", "RS");
    return counts;
}

}  // namespace velka::bench
