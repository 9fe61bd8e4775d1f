// "Sync docs" on the bare client API. Customers: each POS customer is looked up by code, its
// phones and region read, its tax office found among those read at the start (or added), and
// the ERP customer inserted or updated. Orders: each order's document is looked up by type
// and reference, the customer by code and the document type's next number read; the document
// is written, the number advanced, old lines deleted, a line written per detail and per
// included ingredient (each item looked up by code), then the totals written to the document.
#include "tools/benchmark/baseline_work.h"

#include <ctime>
#include <map>

namespace velka::bench {

namespace {

// Kept as text because it is passed as a statement parameter. It selects the documents looked up,
// the number series and the type written to each document.
constexpr const char* kDocumentType = "40";

// Draws a new key from one of the gen_id queries. Fetching the row is what steps the generator,
// and Firebird does not take that back on a rollback, so an unused key leaves a gap.
std::string nextValue(PlainStatement& generator) {
    generator.open();
    generator.next();
    // The text is copied before the second next(), which moves past the only row and so reads the
    // cursor to its end.
    std::string value = generator.text(0);
    generator.next();
    return value;
}

// Reads the rest of a cursor, as a dataset that loads its rows does.
void drain(PlainStatement& s) {
    while (s.next()) {
    }
}

// One statement per query, kept for the whole run and reopened with new parameters in the loops.
// Parameters go by position, so a change to a column list must be matched where the values are
// built. The insert and the update of a customer share their first twenty columns in the same
// order, which lets customers() build one list and add a different tail for each.
struct DocStatements {
    PlainStatement customer, customerId, insertCustomer, updateCustomer, phones, region, doyId, insertDoy;
    PlainStatement document, documentType, documentId, insertDocument, advanceNumber, deleteLines, details, included,
        item, lineId, insertLine, totals;

    // Phones, region, details and included read the POS database; the others work on the ERP
    // database. Mixed-case ERP names stand in quotes because SQL would otherwise fold them to
    // upper case.
    DocStatements(PlainDatabase& erp, PlainDatabase& pos)
        : customer(erp, "select * from \"pelates\" where \"Kvdikos\" = ?"),
          customerId(erp, "select gen_id(\"gen_pelates_id\", 1) from RDB$DATABASE"),
          insertCustomer(erp,
                         "insert into \"pelates\" (\"Onoma\",\"Epiueto\",\"Epvnymia\",\"Dieyuynsh\",\"Tu\",\"Afm\","
                         "\"Tk\",\"Thlefvno\",\"Kinhto\",\"active\",\"Eidosp\",\"Ypoloipo\",\"foros\",\"taxob\","
                         "\"no_loyalties\",\"modified\",\"latitude\",\"longitude\",\"Doy\",\"Perioxh\",\"Aa\","
                         "\"Kvdikos\",\"Hmeromhnia\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          updateCustomer(erp,
                         "update \"pelates\" set \"Onoma\"=?,\"Epiueto\"=?,\"Epvnymia\"=?,\"Dieyuynsh\"=?,\"Tu\"=?,"
                         "\"Afm\"=?,\"Tk\"=?,\"Thlefvno\"=?,\"Kinhto\"=?,\"active\"=?,\"Eidosp\"=?,\"Ypoloipo\"=?,"
                         "\"foros\"=?,\"taxob\"=?,\"no_loyalties\"=?,\"modified\"=?,\"latitude\"=?,\"longitude\"=?,"
                         "\"Doy\"=?,\"Perioxh\"=? where \"Aa\"=?"),
          phones(pos, "select * from phones where customer=?"),
          region(pos, "select * from regions where regions.id=?"),
          doyId(erp, "select gen_id(\"gen_doy_id\", 1) from RDB$DATABASE"),
          insertDoy(erp, "insert into \"doy\" (\"Aa\",\"Titlos\",\"modified\") values (?,?,?)"),
          document(erp, "select * from \"pvlhseis\" where \"Parastatiko\"=? and \"Sxetika\" =?"),
          documentType(erp, "select \"Ariumos\", \"Seira\" from \"eidhpar\" where \"Aa\"=?"),
          documentId(erp, "select gen_id(\"gen_pvlhseis_id\", 1) from RDB$DATABASE"),
          insertDocument(erp,
                         "insert into \"pvlhseis\" (\"Aa\",\"Sxetika\",\"Kvdikospelath\",\"Hmeromhnia\","
                         "\"Parastatiko\",\"Sxolio\",\"Ariumospar\",\"Seira\") values (?,?,?,?,?,?,?,?)"),
          advanceNumber(erp, "update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+1 where \"Aa\"=?"),
          deleteLines(erp, "delete from \"grammes\" where \"Aapar\"=?"),
          details(pos, "select * from ORDERDETAILS where ORDERID= ?"),
          included(pos, "select * from included where orderdetail=?"),
          item(erp, "select * from \"apouhkh\" where \"Kvdikos\"=?"),
          lineId(erp, "select gen_id(\"gen_grammes_id\", 1) from RDB$DATABASE"),
          insertLine(erp,
                     "insert into \"grammes\" (\"Aa\",\"Aapar\",\"Eidos\",\"Monada\",\"fpa_\",\"KvdikosEidoys\","
                     "\"PerigrafhEidoys\",\"Posothta\",\"Timh\",\"Ekptvsh\",\"order\") values (?,?,?,?,?,?,?,?,?,?,?)"),
          totals(erp,
                 "update \"pvlhseis\" set \"synolofpa_\"=?,\"synolo_\"=?,\"synoloposothtas_\"=?,"
                 "\"Parastatiko\"=? where \"Aa\"=?") {}
};

// Carries what both passes share: the statements, one time stamp and the tax offices known so far.
// customers() has to run before orders(), which finds its customers by the codes written there.
class DocsRun {
public:
    // The time is taken once, so the rows stamped during a run bear the same one.
    DocsRun(PlainDatabase& erp, PlainDatabase& pos) : s_(erp, pos), now_(nowText()) {
        // Loads the tax offices by title, so that customers() needs no query per customer to find
        // one. If a title occurs twice, emplace keeps the first row's Aa.
        PlainStatement all(erp, "select \"Aa\", \"Titlos\" from \"doy\"");
        all.open();
        while (all.next()) taxOffices_.emplace(all.text(1), all.text(0));
    }

    void customers(PlainDatabase& pos, BaselineCounts& counts) {
        // The cast gives the parameter a text type, and the server converts the text to compare it
        // with the date column.
        PlainStatement c(pos, " select * from CUSTOMERS where ID>-1 and REGISTERDATE >= cast(? as varchar(40))");
        c.open({"1/1/2013"});
        // Column positions are looked up once after opening, not again for each row.
        const unsigned id = c.column("ID"), name = c.column("NAME"), bell = c.column("BELL"),
                       address = c.column("ADDRESS"), number = c.column("ADDRESSNUM"), floor = c.column("FLOOR"),
                       afm = c.column("AFM"), postcode = c.column("POSTCODE"), lat = c.column("LAT"),
                       lng = c.column("LNG"), doy = c.column("DOY"), region = c.column("REGION");
        while (c.next()) {
            ++counts.rows;
            std::string fixed, mobile;
            s_.phones.open({c.text(id)});
            const unsigned phone = s_.phones.column("PHONE");
            while (s_.phones.next()) {
                const std::string p = s_.phones.text(phone);
                // A number that starts with 6 goes to the mobile list, any other to the fixed one.
                // Phones 2101, 6902 and 2103 give "2101,2103" and "6902".
                std::string& list = !p.empty() && p[0] == '6' ? mobile : fixed;
                list += (list.empty() ? "" : ",") + p;
            }
            Param taxOffice;
            const std::string office = c.text(doy);
            if (!office.empty()) {
                // Matches the exact title. A new office is inserted and also put in the map, so
                // the next customer with that title reuses its key instead of adding a second row.
                auto found = taxOffices_.find(office);
                if (found == taxOffices_.end()) {
                    const std::string aa = nextValue(s_.doyId);
                    s_.insertDoy.execute({aa, office, now_});
                    found = taxOffices_.emplace(office, aa).first;
                }
                taxOffice = found->second;
            }
            s_.region.open({c.text(region)});
            std::string regionName;
            // A customer without a matching region keeps an empty name here.
            if (s_.region.next()) regionName = s_.region.text(s_.region.column("NAME"));
            drain(s_.region);

            const std::string fullName = c.text(name);
            const size_t blank = fullName.find(' ');
            // The name is split at its first blank: "A B C" puts "B C" in Onoma and "A" in
            // Epiueto. Without a blank, Onoma is empty and the whole name goes to Epiueto, since
            // substr(0, npos) takes everything. The order of this list is that of the twenty
            // shared columns.
            std::vector<Param> values{blank == std::string::npos ? std::string() : fullName.substr(blank + 1),
                                      fullName.substr(0, blank),
                                      c.text(bell),
                                      c.text(address) + " " + c.text(number),
                                      c.text(floor),
                                      c.text(afm),
                                      c.text(postcode),
                                      fixed,
                                      mobile,
                                      "1",
                                      "5",
                                      "0",
                                      "0",
                                      "1",
                                      "0",
                                      now_,
                                      num(c.number(lat)),
                                      num(c.number(lng)),
                                      taxOffice,
                                      regionName};
            // orders() builds the same code from the order's customer id, so the prefix must stay
            // equal in both places.
            const std::string code = prefixed("RC", c.text(id));
            s_.customer.open({code});
            if (s_.customer.next()) {
                // The key is read before drain() moves the cursor off the row. It comes last
                // because the update's where clause holds the last parameter.
                values.push_back(s_.customer.text(s_.customer.column("Aa")));
                drain(s_.customer);
                s_.updateCustomer.execute(values);
            } else {
                // The insert's tail has three values, in the order Aa, Kvdikos, Hmeromhnia. An
                // update leaves the last two as they are.
                values.push_back(nextValue(s_.customerId));
                values.push_back(code);
                values.push_back(now_.substr(0, 10));
                s_.insertCustomer.execute(values);
            }
        }
    }

    void orders(PlainDatabase& pos, BaselineCounts& counts) {
        PlainStatement o(pos, " select * from orders where orderdate >= cast(? as varchar(40))");
        o.open({"1/1/201"});
        const unsigned id = o.column("ID"), customer = o.column("CUSTOMER"), date = o.column("ORDERDATE"),
                       comments = o.column("COMMENTS");
        while (o.next()) {
            ++counts.rows;
            // This reference is stored in Sxetika, and together with the document type it is what
            // finds the order's document.
            const std::string reference = prefixed("^", o.text(id));
            s_.document.open({kDocumentType, reference});
            std::string existing;
            if (s_.document.next()) existing = s_.document.text(s_.document.column("Aa"));
            drain(s_.document);
            s_.customer.open({prefixed("RC", o.text(customer))});
            if (!s_.customer.next()) continue;  // the generated orders all have their customers
            const std::string customerAa = s_.customer.text(s_.customer.column("Aa"));
            drain(s_.customer);

            s_.documentType.open({kDocumentType});
            s_.documentType.next();
            // Read by position, in the order the query names the two columns. The number is used
            // as it stands and advanced after the insert: with 17 stored, this document gets 17,
            // the table then holds 18, and the next order reads 18.
            const std::string number = s_.documentType.text(0), series = s_.documentType.text(1);
            drain(s_.documentType);
            // A fresh database: every document is new.
            const std::string document = existing.empty() ? nextValue(s_.documentId) : existing;
            s_.insertDocument.execute(
                {document, reference, customerAa, o.text(date), kDocumentType, o.text(comments), number, series});
            s_.advanceNumber.execute({kDocumentType});
            // Lines are deleted by document key before new ones are written. For a key just drawn
            // from the generator there is nothing to delete.
            s_.deleteLines.execute({document});

            double total = 0, vatTotal = 0, quantity = 0;
            // Line positions go 10, 20, 30 through the whole document, so the ingredients of a
            // detail come right after it and before the next detail.
            int position = 10;
            // Writes one line and adds it to the document's sums, which it holds by reference. An
            // unknown item code returns early, so it takes no position and changes neither the
            // sums nor the line count.
            auto line = [&](const std::string& code, double vat, double qty, double price) {
                s_.item.open({code});
                if (!s_.item.next()) return;
                const std::string eidos = s_.item.text(s_.item.column("Aa"));
                const std::string monada = s_.item.text(s_.item.column("Monada"));
                const std::string description = s_.item.text(s_.item.column("Perigrafh"));
                drain(s_.item);
                // The price includes VAT and vat is a percentage. At 24 percent a price of 12.40
                // gives 12.40 * 100 / 124 = 10.00 net. For a quantity of 2, total grows by 24.80
                // and vatTotal by 4.80, while the line itself stores the net unit price.
                const double net = price * 100 / (vat + 100);
                s_.insertLine.execute({nextValue(s_.lineId), document, eidos, monada, num(vat), code, description,
                                       num(qty), num(net), "0", std::to_string(position)});
                position += 10;
                total += qty * price;
                vatTotal += qty * (price - net);
                quantity += qty;
                ++counts.lines;
            };
            s_.details.open({o.text(id)});
            const unsigned detailId = s_.details.column("ID"), kind = s_.details.column("KIND"),
                           vat = s_.details.column("VAT"), qty = s_.details.column("QTY"),
                           price = s_.details.column("PRICE");
            std::vector<std::vector<std::string>> rows;  // the details cursor is read to its end first
            while (s_.details.next())
                rows.push_back({s_.details.text(detailId), s_.details.text(kind), s_.details.text(vat),
                                s_.details.text(qty), s_.details.text(price)});
            for (const auto& d : rows) {
                // The values follow the order in which rows was filled: id, kind, VAT, quantity,
                // price. VAT comes in hundredths of a percent, so 2400 becomes 24. atof gives 0
                // for a text that is no number.
                line(prefixed("RP", d[1]), std::atof(d[2].c_str()) / 100, std::atof(d[3].c_str()),
                     std::atof(d[4].c_str()));
                s_.included.open({d[0]});
                const unsigned ingredient = s_.included.column("INGREDIENT"), iqty = s_.included.column("QTY"),
                               iprice = s_.included.column("PRICE");
                // Codes and figures are collected in two lists of equal length, with the same
                // index for the same ingredient, and the cursor is read to its end before line()
                // runs other statements.
                std::vector<std::vector<double>> parts;
                std::vector<std::string> codes;
                while (s_.included.next()) {
                    codes.push_back(prefixed("RA", s_.included.text(ingredient)));
                    parts.push_back({s_.included.number(iqty), s_.included.number(iprice)});
                }
                // With a VAT of 0 the net price equals the price, so ingredients add to the total
                // and the quantity but nothing to the VAT sum.
                for (size_t i = 0; i < codes.size(); ++i) line(codes[i], 0, parts[i][0], parts[i][1]);
            }
            // The sums are known only after the last line, hence this second write to the
            // document. An order without lines gets zeros.
            s_.totals.execute({num(vatTotal), num(total), num(quantity), kDocumentType, document});
        }
    }

private:
    DocStatements s_;
    std::string now_;
    // Maps a tax office's title to its Aa, both as text. Filled by the constructor and extended by
    // customers() with each office it inserts.
    std::map<std::string, std::string> taxOffices_;
};

}  // namespace

// Customers go first, because an order whose customer is not yet in the ERP database is skipped.
// Both passes add to the same counts: rows covers POS customers and orders together, lines just
// the document lines written. The run's statements are built on both databases, which must stay
// open until it ends.
BaselineCounts baselineDocs(PlainDatabase& erp, PlainDatabase& pos) {
    BaselineCounts counts;
    DocsRun run(erp, pos);
    run.customers(pos, counts);
    run.orders(pos, counts);
    return counts;
}

}  // namespace velka::bench
