/*
 * Fills the tables of a POS database with pseudo-random rows in a single transaction. The options
 * are checked first; then one writer object goes through the tables, setting columns by name and
 * numbering the rows from 1. Prices, VAT and categories of the products, and the prices of the
 * ingredients, stay in memory so that the order rows written last can copy them. One random
 * source, seeded from the options, feeds every step, so adding, removing or moving a draw changes
 * the rows that follow for the same seed.
 */
#include "tools/pos_generator.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

#include "tools/pos_sample_texts.h"
#include "tools/seeded_random.h"
#include "tools/table_writer.h"
#include "util/errors.h"

namespace velka::tools {

namespace {

using namespace Qt::Literals::StringLiterals;

// What an order detail copies from its product.
struct Product {
    // An ID in CATEGORIES, counted from 1.
    int category = 0;
    QVariant vat;
    QVariant price;
};

void check(bool ok, const QString& message) {
    if (!ok) throw Error(message);
}

// Runs before anything is written and throws at the first rule that fails. The rules on dependent
// counts matter because IDs are later drawn from 1 to the count, which needs a count above 0.
void validate(const PosDataOptions& o) {
    check(o.customers >= 0 && o.orders >= 0 && o.detailsPerOrder >= 0 && o.products >= 0 && o.ingredients >= 0 &&
              o.includedPrefixes >= 0 && o.categories >= 0 && o.regions >= 0 && o.orderDays >= 1,
          u"Counts of POS sample data cannot be negative, and the orders need at least one day."_s);
    check(o.includedPercent >= 0 && o.includedPercent <= 100 && o.nullPercent >= 0 && o.nullPercent <= 100,
          u"Percentages of POS sample data must lie between 0 and 100."_s);
    check(o.orders == 0 || o.customers > 0, u"Orders of POS sample data need customers."_s);
    check(o.products == 0 || o.categories > 0, u"Products of POS sample data need categories."_s);
    // Orders without products are accepted when no details are asked for, since an order row
    // itself names no product.
    check(o.orders == 0 || o.detailsPerOrder == 0 || o.products > 0,
          u"Order details of POS sample data need products."_s);
    check(o.firstOrderDate.isValid(), u"The first order date of POS sample data is not a date."_s);
}

// The n-th name of a list, numbered once the list is used up, so names repeat only in form.
QString nth(const QStringList& list, int n) {
    // n counts from 0 and the list must not be empty. With the 15 region names, n = 14 gives the
    // last name as it stands, and n = 15 gives the first name followed by " 2".
    const QString& name = list[n % list.size()];
    const int round = n / list.size();
    return round == 0 ? name : name + u' ' + QString::number(round + 1);
}

// Surname first, then one to three first names; sometimes the surname alone, two blanks
// between the words (an empty word), or the whole name in capitals.
QString customerName(SeededRandom& random) {
    QString name = random.pick(samples::surnames());
    // One roll decides the form, so the special cases exclude each other: 0 to 7 leaves the
    // surname alone, 8 to 11 doubles a blank, and 95 to 99 turns the name into capitals.
    const int roll = random.below(100);
    if (roll >= 8) {
        // Integer division turns each draw into 0 or 1: the first adds a name for 70 to 99, the
        // second for 90 to 99. Draws of 75 and 40 give 1 + 1 + 0 = 2 first names.
        const int firstNames = 1 + random.below(100) / 70 + random.below(100) / 90;
        for (int i = 0; i < firstNames; ++i) name += u' ' + random.pick(samples::firstNames());
    }
    // Doubles the first blank, the one after the surname, because the surnames hold no blank
    // themselves. The lower bound of 8 ensures that a first name, and so a blank, is present.
    if (roll >= 8 && roll < 12) name.replace(name.indexOf(u' '), 1, u"  "_s);
    if (roll >= 95) name = name.toUpper();
    return name;
}

// Fixed lines in Athens or Thessaloniki, mobiles beginning with 69; now and then a mobile
// written with the country code or after a blank, which the import files as a fixed line.
QString phoneNumber(SeededRandom& random) {
    // Builds the text digit by digit, so leading zeros survive and the length is exact.
    auto digits = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i) text += QChar(u'0' + random.below(10));
        return text;
    };
    // The thresholds give 35 percent 210 numbers, 10 percent 2310 numbers, 49 percent plain
    // mobiles, and 3 percent each for the last two forms. Apart from the country code and the
    // blank, each number has ten digits.
    const int roll = random.below(100);
    if (roll < 35) return u"210"_s + digits(7);
    if (roll < 45) return u"2310"_s + digits(6);
    if (roll < 94) return u"69"_s + digits(8);
    if (roll < 97) return u"+3069"_s + digits(8);
    return u" 69"_s + digits(8);
}

QDateTime orderTime(const PosDataOptions& o, SeededRandom& random, int order) {
    // Spreads the orders evenly, with order counted from 0: for 300 orders over 30 days, order 299
    // falls on day 8970 / 300 = 29, the last one. The product is computed in 64 bits because large
    // counts could overflow an int.
    const qint64 day = static_cast<qint64>(order) * o.orderDays / qMax(1, o.orders);
    // Hours run from 11 to 22. The time is drawn per order, so orders of the same day do not
    // follow each other in time.
    const QTime time(11 + random.below(12), random.below(60), random.below(60));
    return QDateTime(o.firstOrderDate.addDays(day), time);
}

// Made for one run() per object: products_ and ingredientPrices_ grow as rows are written and are
// read back by ID minus 1.
class PosDataWriter {
public:
    PosDataWriter(db::Connection& connection, const PosDataOptions& options)
        : connection_(connection), o_(options), random_(options.seed) {}

    // The order of the steps counts: writeOrders reads the vectors that writeProducts and
    // writeIngredients fill, so it has to come after both.
    PosDataSummary run() {
        PosDataSummary summary;
        summary.regions = writeRegions();
        writeCustomers(summary);
        summary.categories = writeCategories();
        summary.products = writeProducts();
        summary.ingredients = writeIngredients();
        summary.includedPrefixes = writeIncludedPrefixes();
        writeOrders(summary);
        return summary;
    }

private:
    TableWriter writer(const QString& table) { return TableWriter(connection_, table, random_, o_.nullPercent); }
    // Noon of the first order day, used for the tables whose rows have no date of their own.
    QDateTime start() const { return QDateTime(o_.firstOrderDate, QTime(12, 0)); }

    int writeRegions() {
        TableWriter regions = writer(u"REGIONS"_s);
        for (int id = 1; id <= o_.regions; ++id) {
            regions.begin(start());
            regions.set(u"ID"_s, id);
            regions.set(u"NAME"_s, nth(samples::regionNames(), id - 1));
            regions.insert();
        }
        return regions.rows();
    }

    void writeCustomers(PosDataSummary& summary) {
        TableWriter customers = writer(u"CUSTOMERS"_s);
        TableWriter phones = writer(u"PHONES"_s);
        const int span = 2 * o_.orderDays;
        for (int id = 1; id <= o_.customers; ++id) {
            // Spreads registrations from orderDays before the first order date to just under
            // orderDays after it. With 100 customers and 30 days, customer 1 gets 0 - 30 = -30 and
            // customer 100 gets 59 - 30 = 29. An order may therefore belong to a customer
            // registered later.
            const qint64 day = static_cast<qint64>(id - 1) * span / qMax(1, o_.customers) - o_.orderDays;
            const QDateTime registered(o_.firstOrderDate.addDays(day), QTime(10, 0));
            customers.begin(registered);
            customers.set(u"ID"_s, id);
            customers.set(u"NAME"_s, customerName(random_));
            customers.set(u"FIRSTNAME"_s, random_.pick(samples::firstNames()));
            customers.set(u"ADDRESS"_s, random_.pick(samples::streets()));
            customers.set(u"ADDRESSNUM"_s, random_.pick(samples::streetNumbers()));
            // Four in five postcodes lie between 10431 and 18430, the others between 54621 and
            // 55420.
            customers.set(u"POSTCODE"_s, QString::number(random_.chance(80) ? 10431 + random_.below(8000)
                                                                            : 54621 + random_.below(800)));
            // A few customers name a region that does not exist.
            customers.set(u"REGION"_s, random_.chance(95) && o_.regions > 0 ? 1 + random_.below(o_.regions)
                                                                            : o_.regions + 1 + random_.below(50));
            customers.set(u"FLOOR"_s, random_.pick(samples::floors()));
            customers.set(u"BELL"_s, random_.pick(samples::bells()));
            customers.set(u"MAIL"_s, u"pelatis%1@example.gr"_s.arg(id));
            // The range ends at 999999998, so the number has nine digits and no leading zero.
            customers.set(u"AFM"_s, QString::number(100000000 + random_.below(899999999)));
            customers.set(u"DOY"_s, random_.pick(samples::taxOffices()));
            customers.set(u"REGISTERDATE"_s, registered.date());
            customers.set(u"COMMENTS"_s, random_.pick(samples::customerComments()));
            customers.set(u"LAT"_s, 37.9 + random_.below(200000) / 1000000.0);
            customers.set(u"LNG"_s, 23.6 + random_.below(300000) / 1000000.0);
            customers.insert();

            // 15 percent of the customers have no phone; the others have one to three.
            const int count = random_.chance(15) ? 0 : 1 + random_.below(3);
            for (int i = 0; i < count; ++i) {
                phones.begin(registered);
                // The phones writer spans all customers, so its row count plus one is the next
                // free ID across the whole table.
                phones.set(u"ID"_s, phones.rows() + 1);
                phones.set(u"CUSTOMER"_s, id);
                phones.set(u"PHONE"_s, phoneNumber(random_));
                phones.insert();
            }
        }
        summary.customers = customers.rows();
        summary.phones = phones.rows();
    }

    int writeCategories() {
        TableWriter categories = writer(u"CATEGORIES"_s);
        for (int id = 1; id <= o_.categories; ++id) {
            categories.begin(start());
            categories.set(u"ID"_s, id);
            categories.set(u"NAME"_s, nth(samples::categoryNames(), id - 1));
            categories.insert();
        }
        return categories.rows();
    }

    int writeProducts() {
        // Repeated entries weight the pick: 2400 and 1300 each come up twice as often as 600 or 0.
        static const int vatRates[] = {2400, 2400, 1300, 1300, 600, 0};
        TableWriter kinds = writer(u"KINDS"_s);
        for (int id = 1; id <= o_.products; ++id) {
            Product product;
            product.category = 1 + random_.below(o_.categories);
            product.vat = random_.pick(vatRates);
            product.price = random_.amount(1.5, 15);
            kinds.begin(start());
            kinds.set(u"ID"_s, id);
            kinds.set(u"CATEGORY"_s, product.category);
            // Pads to at least four digits: 7 becomes K0007, while 12345 stays K12345.
            kinds.set(u"CODE"_s, u"K%1"_s.arg(id, 4, 10, QChar(u'0')));
            kinds.set(u"NAME"_s, nth(samples::productNames(), id - 1));
            kinds.set(u"VAT"_s, product.vat);
            kinds.set(u"PRICE"_s, product.price);
            // The cost is 30 to 54 percent of the price, rounded to two decimals: a price of 10
            // with a draw of 10 gives qRound(10 * 40) / 100.0 = 4.0.
            kinds.set(u"COST"_s, qRound(product.price.toDouble() * (30 + random_.below(25))) / 100.0);
            kinds.insert();
            // Appended once per ID without gaps, so product ID n sits at index n - 1, where
            // writeOrders looks it up.
            products_.push_back(product);
        }
        return kinds.rows();
    }

    int writeIngredients() {
        TableWriter ingredients = writer(u"INGREDIENTS"_s);
        for (int id = 1; id <= o_.ingredients; ++id) {
            // Three in ten ingredients cost nothing. The price is stored for writeIncluded as well
            // as written to the row.
            const double price = random_.chance(30) ? 0.0 : random_.amount(0.2, 1.5);
            ingredients.begin(start());
            ingredients.set(u"ID"_s, id);
            ingredients.set(u"NAME"_s, nth(samples::ingredientNames(), id - 1));
            ingredients.set(u"CODE"_s, u"Y%1"_s.arg(id, 4, 10, QChar(u'0')));
            ingredients.set(u"PRICE"_s, price);
            ingredients.insert();
            ingredientPrices_.push_back(price);
        }
        return ingredients.rows();
    }

    int writeIncludedPrefixes() {
        TableWriter prefixes = writer(u"INCLUDEDPREFIXES"_s);
        for (int id = 1; id <= o_.includedPrefixes; ++id) {
            prefixes.begin(start());
            prefixes.set(u"ID"_s, id);
            prefixes.set(u"NAME"_s, nth(samples::prefixNames(), id - 1));
            prefixes.insert();
        }
        return prefixes.rows();
    }

    void writeOrders(PosDataSummary& summary) {
        TableWriter orders = writer(u"ORDERS"_s);
        TableWriter details = writer(u"ORDERDETAILS"_s);
        TableWriter included = writer(u"INCLUDED"_s);
        for (int id = 1; id <= o_.orders; ++id) {
            const QDateTime placed = orderTime(o_, random_, id - 1);
            orders.begin(placed);
            orders.set(u"ID"_s, id);
            orders.set(u"CUSTOMER"_s, 1 + random_.below(o_.customers));
            orders.set(u"ORDERDATE"_s, placed);
            orders.set(u"COMMENTS"_s, random_.pick(samples::orderComments()));
            orders.set(u"SHIFTDATE"_s, placed.date());
            // With order hours of 11 to 22, shift 1 covers 11 to 16 and shift 2 covers 17 to 22.
            orders.set(u"SHIFT"_s, placed.time().hour() < 17 ? u"1"_s : u"2"_s);
            orders.insert();

            // Draws from 0 to twice the average: an average of 3 gives 0 to 6. Without products
            // the count is 0, so the draw of a product ID below is not reached.
            const int count = o_.products > 0 ? random_.below(2 * o_.detailsPerOrder + 1) : 0;
            for (int i = 0; i < count; ++i) {
                const int kind = 1 + random_.below(o_.products);
                const Product& product = products_[kind - 1];
                // Taken before the insert, while the row count still lacks this row, and kept
                // because the included rows must refer to the same ID.
                const int detail = details.rows() + 1;
                details.begin(placed);
                details.set(u"ID"_s, detail);
                details.set(u"ORDERID"_s, id);
                details.set(u"KIND"_s, kind);
                details.set(u"CATEGORY"_s, product.category);
                // One detail in ten has a quantity of 0.5, 1, 1.5 or 2; the others have 1, 2 or 3.
                details.set(u"QTY"_s, random_.chance(10) ? 0.5 * (1 + random_.below(4)) : 1.0 + random_.below(3));
                details.set(u"KINDPRICE"_s, product.price);
                details.set(u"PRICE"_s, product.price);
                details.set(u"VAT"_s, product.vat);
                details.set(u"ORDERDATE"_s, placed);
                details.set(u"COMMENTS"_s, random_.pick(samples::orderComments()));
                details.insert();
                // Follows the insert of the detail, so the row that the included rows refer to
                // already exists.
                writeIncluded(included, detail, placed);
            }
        }
        summary.orders = orders.rows();
        summary.orderDetails = details.rows();
        summary.included = included.rows();
    }

    void writeIncluded(TableWriter& included, int detail, const QDateTime& placed) {
        // Without ingredients the function returns before drawing a chance, so no random number is
        // used up.
        if (o_.ingredients == 0 || !random_.chance(o_.includedPercent)) return;
        // One to three rows: the first division adds one for draws of 60 to 99, the second for 85
        // to 99.
        const int count = 1 + random_.below(100) / 60 + random_.below(100) / 85;
        for (int i = 0; i < count; ++i) {
            const int ingredient = 1 + random_.below(o_.ingredients);
            const QString details = random_.pick(samples::includedDetails());
            // Blanks around the word and its case are ignored, but accents must match. An
            // ingredient that is left out is priced 0 below; any other wording keeps the price
            // stored for the ingredient.
            const bool without = details.trimmed().compare(u"χωρίς"_s, Qt::CaseInsensitive) == 0;
            included.begin(placed);
            included.set(u"ID"_s, included.rows() + 1);
            included.set(u"ORDERDETAIL"_s, detail);
            included.set(u"INGREDIENT"_s, ingredient);
            included.set(u"DETAILS"_s, details);
            // The division is done on integers, so the quantity is 2 for draws of 90 to 99 and 1
            // otherwise.
            included.set(u"QTY"_s, 1.0 + random_.below(100) / 90);
            included.set(u"PRICE"_s, without ? 0.0 : ingredientPrices_[ingredient - 1]);
            included.insert();
        }
    }

    db::Connection& connection_;
    // A reference, so the caller's options must outlive the writer.
    const PosDataOptions& o_;
    SeededRandom random_;
    std::vector<Product> products_;
    std::vector<double> ingredientPrices_;
};

}  // namespace

PosDataSummary generatePosData(db::Connection& connection, const PosDataOptions& options) {
    // Stands before the transaction, so options that fail leave the database untouched.
    validate(options);
    db::Transaction transaction(connection);
    const PosDataSummary summary = PosDataWriter(connection, options).run();
    // Reached when all the tables are written; an exception from run() passes it by.
    transaction.commit();
    return summary;
}

PosDataSummary generatePosData(const db::ConnectionParams& params, const PosDataOptions& options) {
    // The connection is local to this overload, and the inner call has finished its transaction
    // before the connection goes out of scope.
    db::Connection connection(params);
    connection.open();
    return generatePosData(connection, options);
}

}  // namespace velka::tools
