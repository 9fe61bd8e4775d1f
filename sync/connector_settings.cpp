#include "sync/connector_settings.h"

#include "util/errors.h"
#include "util/ini_file.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSection = u"General"_s;

QString restore(const QString& file, const QString& key, const QString& defaultValue) {
    return IniReadWrite(file, kSection, key, defaultValue, grid_col::restore);
}

void save(const QString& file, const QString& key, const QString& value) {
    IniReadWrite(file, kSection, key, value, grid_col::save);
}

}  // namespace

QString ConnectorSettings::fileIn(const QString& cur) { return cur + u"velka.ini"_s; }

void ConnectorSettings::loadWindowKeys(const QString& cur) {
    const QString file = fileIn(cur);
    manufacturer_field = restore(file, u"manufacturer_field"_s, u"ΜΑΡΚΑ"_s);
    size_field = restore(file, u"size_field"_s, u"ΜΕΓΕΘΟΣ"_s);
    color_field = restore(file, u"color_field"_s, u"ΧΡΩΜΑ"_s);
    orders_doc = restore(file, u"orders_doc"_s, u"40"_s);
    customers_id = restore(file, u"customers_id"_s, u"5"_s);
    material_field = restore(file, u"material_field"_s, u"ΥΛΙΚΟ"_s);
    height1_field = restore(file, u"height1_field"_s, u"ΥΨΟΣ ΤΑΚΟΥΝΙΟΥ"_s);
    height2_field = restore(file, u"height2_field"_s, u"ΥΨΟΣ ΦΙΑΠΑΣ"_s);
    docs_time = restore(file, u"docs_time"_s, u"0"_s);
    products_time = restore(file, u"products_time"_s, u"0"_s);
    sync_images = restore(file, u"sync_images"_s, u"0"_s) == u"1"_s;
    minquantity = restore(file, u"minquantity"_s, u"0"_s);
    addons_munit = restore(file, u"addons_munit"_s, u"1000"_s);
    products_munit = restore(file, u"products_munit"_s, u"1"_s);
    ingredients_subcat = restore(file, u"ingredients_subcat"_s, u"99"_s);
    customers_prefix = restore(file, u"customers_prefix"_s, u"RC"_s);
    products_prefix = restore(file, u"products_prefix"_s, u"RP"_s);
    ingredients_prefix = restore(file, u"ingredients_prefix"_s, u"RA"_s);
    included_prefix = restore(file, u"included_prefix"_s, u"RS"_s);
}

void ConnectorSettings::loadConnectionKeys(const QString& cur) {
    const QString file = fileIn(cur);
    const QString port = restore(file, u"dbport"_s, u"3050"_s);
    bool ok = false;
    const int portNumber = port.trimmed().toInt(&ok);
    if (!ok) throw ConvertError(u"'%1' is not a valid port number: correct \"dbport\" in %2."_s.arg(port, file));
    if (portNumber < 1 || portNumber > 65535)
        throw ConvertError(u"POS port %1 is outside 1-65535: correct \"dbport\" in %2."_s.arg(port.trimmed(), file));
    dbport = portNumber;
    dbserver = restore(file, u"dbserver"_s, {});
    dbusername = restore(file, u"dbusername"_s, {});
    dbpassword = restore(file, u"dbpassword"_s, {});
    dbdatabase = restore(file, u"dbdatabase"_s, {});
    dblibrary = restore(file, u"dblibrary"_s, {});

    const QString window = restore(file, u"sync_window_minutes"_s, u"60"_s);
    const int minutes = window.trimmed().toInt(&ok);
    if (!ok || minutes < 0)
        throw ConvertError(
            u"'%1' is not a number of minutes (0 or more): correct \"sync_window_minutes\" in %2."_s.arg(window, file));
    syncWindowMinutes = minutes;
}

void ConnectorSettings::saveWindowKeys(const QString& cur) const {
    const QString file = fileIn(cur);
    save(file, u"manufacturer_field"_s, manufacturer_field);
    save(file, u"size_field"_s, size_field);
    save(file, u"addons_munit"_s, addons_munit);
    save(file, u"products_munit"_s, products_munit);
    save(file, u"ingredients_subcat"_s, ingredients_subcat);
    save(file, u"color_field"_s, color_field);
    save(file, u"orders_doc"_s, orders_doc);
    save(file, u"customers_id"_s, customers_id);
    save(file, u"material_field"_s, material_field);
    save(file, u"height1_field"_s, height1_field);
    save(file, u"height2_field"_s, height2_field);
    save(file, u"docs_time"_s, docs_time);
    save(file, u"products_time"_s, products_time);
    save(file, u"sync_images"_s, sync_images ? u"1"_s : u"0"_s);
    save(file, u"minquantity"_s, minquantity);
    save(file, u"customers_prefix"_s, customers_prefix);
    save(file, u"products_prefix"_s, products_prefix);
    save(file, u"ingredients_prefix"_s, ingredients_prefix);
    save(file, u"included_prefix"_s, included_prefix);
}

std::optional<int> timerIntervalMs(const QString& minutesText) {
    bool ok = false;
    const int minutes = minutesText.toInt(&ok);
    // Above this many minutes the interval would not fit a timer's int milliseconds.
    constexpr int maxMinutes = 35791;
    if (!ok || minutes <= 0 || minutes > maxMinutes) return std::nullopt;
    return minutes * 60000;
}

}  // namespace velka::sync
