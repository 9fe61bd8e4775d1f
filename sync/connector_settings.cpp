/*
 * Moves the connector's settings between the ini file, ConnectorSettings and plain text, driven by
 * one constexpr table of rows. Each row ties a key name to a pointer to the member that holds its
 * value, and the type of that member picks the conversion in both directions. Loading walks the
 * rows in table order, restoring the text of a key and then assigning it; saving picks the rows
 * with a closing place and writes them in that other order. Text from a window control takes the
 * same conversion as text from the file.
 */
#include "sync/connector_settings.h"

#include "util/errors.h"
#include "util/ini_file.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

using S = ConnectorSettings;
using K = SettingKind;
using C = SettingControl;

// clang-format off
constexpr std::array keys{
    //         name                   default              kind              control              label                  close  field
    SettingKey{u"manufacturer_field", u"ΜΑΡΚΑ",            K::text,          C::itemEdit,         u"Manufacturer field",  0,    &S::manufacturerField},
    SettingKey{u"size_field",         u"ΜΕΓΕΘΟΣ",          K::text,          C::itemEdit,         u"Size field",          1,    &S::sizeField},
    SettingKey{u"color_field",        u"ΧΡΩΜΑ",            K::text,          C::itemEdit,         u"Color field",         5,    &S::colorField},
    SettingKey{u"orders_doc",         u"40",               K::text,          C::codeEdit,         u"Orders document ID",  6,    &S::ordersDocumentType},
    SettingKey{u"customers_id",       u"5",                K::text,          C::codeEdit,         u"Customers type ID",   7,    &S::customersTypeId},
    SettingKey{u"material_field",     u"ΥΛΙΚΟ",            K::text,          C::itemEdit,         u"Material field",      8,    &S::materialField},
    SettingKey{u"height1_field",      u"ΥΨΟΣ ΤΑΚΟΥΝΙΟΥ",   K::text,          C::itemEdit,         u"Height 1 field",      9,    &S::height1Field},
    SettingKey{u"height2_field",      u"ΥΨΟΣ ΦΙΑΠΑΣ",      K::text,          C::itemEdit,         u"Height 2 field",     10,    &S::height2Field},
    SettingKey{u"docs_time",          u"0",                K::minutes,       C::docsMinutes,      u"min.",               11,    &S::docsTimerMinutes},
    SettingKey{u"products_time",      u"0",                K::minutes,       C::productsMinutes,  u"min.",               12,    &S::productsTimerMinutes},
    SettingKey{u"sync_images",        u"0",                K::flag,          C::hiddenCheckBox,   u"images",             13,    &S::syncImages},
    SettingKey{u"minquantity",        u"0",                K::minutes,       C::hiddenMinutes,    u"Minimum quantity",   14,    &S::minQuantity},
    SettingKey{u"addons_munit",       u"1000",             K::text,          C::itemEdit,         u"Addon measur.unit",   2,    &S::addonsUnit},
    SettingKey{u"products_munit",     u"1",                K::text,          C::itemEdit,         u"Product measur.unit", 3,    &S::productsUnit},
    SettingKey{u"ingredients_subcat", u"99",               K::text,          C::codeEdit,         u"Ingredients subcat.", 4,    &S::ingredientsSubcategory},
    SettingKey{u"customers_prefix",   u"RC",               K::text,          C::codeEdit,         u"Customer prefix",    15,    &S::customersPrefix},
    SettingKey{u"products_prefix",    u"RP",               K::text,          C::codeEdit,         u"Products prefix",    16,    &S::productsPrefix},
    SettingKey{u"ingredients_prefix", u"RA",               K::text,          C::codeEdit,         u"Ingredients prefix", 17,    &S::ingredientsPrefix},
    SettingKey{u"included_prefix",    u"RS",               K::text,          C::codeEdit,         u"Included prefix",    18,    &S::includedPrefix},
    SettingKey{u"dbport",             u"3050",             K::port,          C::none,             u"",                   -1,    &S::posPort},
    SettingKey{u"dbserver",           u"",                 K::text,          C::none,             u"",                   -1,    &S::posServer},
    SettingKey{u"dbusername",         u"",                 K::text,          C::none,             u"",                   -1,    &S::posUser},
    SettingKey{u"dbpassword",         u"",                 K::text,          C::none,             u"",                   -1,    &S::posPassword},
    SettingKey{u"dbdatabase",         u"",                 K::text,          C::none,             u"",                   -1,    &S::posDatabasePath},
    SettingKey{u"dblibrary",          u"",                 K::text,          C::none,             u"",                   -1,    &S::posClientLibrary},
    SettingKey{u"sync_window_minutes", u"60",              K::windowMinutes, C::none,             u"",                   -1,    &S::syncWindowMinutes},
    SettingKey{u"catch_up_days",      u"7",                K::days,          C::none,             u"",                   -1,    &S::catchUpDays},
};
// clang-format on

const QString kSection = u"General"_s;

QString restore(const QString& file, const SettingKey& key) {
    return IniReadWrite(file, kSection, key.name.toString(), key.defaultValue.toString(), SettingMode::restore);
}

// The number a port, safety-window or catch-up key holds; raises ConvertError naming the key and the file.
int numberOf(const SettingKey& key, const QString& text, const QString& file) {
    bool ok = false;
    // Blanks around the number are accepted, so " 3050 " gives 3050. Empty text, letters or a
    // value too large for an int leave ok false.
    const int number = text.trimmed().toInt(&ok);
    if (key.kind == SettingKind::port) {
        // Passing both arguments to one arg call fills the places in a single pass, so a "%2"
        // inside the typed text is shown as it stands and not replaced by the file name.
        if (!ok) throw ConvertError(u"'%1' is not a valid port number: correct \"dbport\" in %2."_s.arg(text, file));
        // Text that is a number but no possible port gets its own message: "0" and "70000" both
        // parse and stop here, while 1 and 65535 pass.
        if (number < 1 || number > 65535)
            throw ConvertError(
                u"POS port %1 is outside 1-65535: correct \"dbport\" in %2."_s.arg(text.trimmed(), file));
        return number;
    }
    // ok must be tested as well as the sign, because a failed toInt returns 0, which would
    // otherwise pass as a valid setting. "0" itself is accepted and "-5" is refused.
    if (!ok || number < 0)
        throw ConvertError(u"'%1' is not a number of %2 (0 or more): correct \"%3\" in %4."_s.arg(
            text, key.kind == SettingKind::days ? u"days"_s : u"minutes"_s, key.name.toString(), file));
    return number;
}

// The type of the field decides the conversion, not key.kind. The minutes keys live in QString
// fields, so "abc" for "docs_time" is stored unchecked and only timerIntervalMs turns it into no
// timer. When numberOf throws, the field keeps its former value.
void assign(ConnectorSettings& settings, const SettingKey& key, const QString& text, const QString& file) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(settings.*member)>;
            // The branches must be if constexpr: with a plain if all of them would have to compile
            // for each field type, and a QString cannot be assigned to an int.
            if constexpr (std::is_same_v<Value, QString>)
                settings.*member = text;
            else if constexpr (std::is_same_v<Value, bool>)
                settings.*member = text == u"1"_s;
            else
                settings.*member = numberOf(key, text, file);
        },
        key.field);
}

QString textOf(const ConnectorSettings& settings, const SettingKey& key) {
    return std::visit(
        [&](auto member) -> QString {
            using Value = std::remove_cvref_t<decltype(settings.*member)>;
            // Since settings is const here, the member's type carries a const that remove_cvref_t
            // strips. Left on, a QString or bool field would match neither test and fall through
            // to QString::number.
            if constexpr (std::is_same_v<Value, QString>)
                return settings.*member;
            else if constexpr (std::is_same_v<Value, bool>)
                return settings.*member ? u"1"_s : u"0"_s;
            else
                return QString::number(settings.*member);
        },
        key.field);
}

// Values are stored one row at a time, so an exception leaves the fields of earlier rows loaded
// and those of later rows as they were.
template <typename Wanted>
void loadKeys(ConnectorSettings& settings, const QString& dataFolder, Wanted wanted) {
    const QString file = ConnectorSettings::fileIn(dataFolder);
    for (const SettingKey& key : keys)
        if (wanted(key)) assign(settings, key, restore(file, key), file);
}

}  // namespace

std::span<const SettingKey> settingKeys() { return keys; }

// The match is exact, including case. The pointer leads into the static table, so it stays valid
// for the whole program and must not be deleted.
const SettingKey* settingKeyNamed(QStringView name) {
    const auto* found =
        std::find_if(keys.begin(), keys.end(), [name](const SettingKey& key) { return key.name == name; });
    return found == keys.end() ? nullptr : &*found;
}

// The parts are simply joined, so a folder that is not empty must end with its separator.
QString ConnectorSettings::fileIn(const QString& dataFolder) { return dataFolder + u"velka.ini"_s; }

void ConnectorSettings::loadWindowKeys(const QString& dataFolder) {
    loadKeys(*this, dataFolder, [](const SettingKey& key) { return key.isWindowKey(); });
}

void ConnectorSettings::loadConnectionKeys(const QString& dataFolder) {
    loadKeys(*this, dataFolder, [](const SettingKey& key) { return !key.isWindowKey(); });
}

// Loading selects rows by control but saving selects them by closeOrder, so a new window row needs
// both. The orders differ: "color_field" is read third but written sixth, after the units and the
// subcategory.
void ConnectorSettings::saveWindowKeys(const QString& dataFolder) const {
    std::vector<const SettingKey*> written;
    for (const SettingKey& key : keys)
        if (key.closeOrder >= 0) written.push_back(&key);
    // Pointers are sorted because the table itself is constant. The closing places are distinct,
    // so the unstable sort still gives one fixed order.
    std::sort(written.begin(), written.end(),
              [](const SettingKey* a, const SettingKey* b) { return a->closeOrder < b->closeOrder; });
    const QString file = fileIn(dataFolder);
    for (const SettingKey* key : written)
        IniReadWrite(file, kSection, key->name.toString(), textOf(*this, *key), SettingMode::save);
}

QString settingText(const ConnectorSettings& settings, const SettingKey& key) { return textOf(settings, key); }

void setSettingText(ConnectorSettings& settings, const SettingKey& key, const QString& text) {
    // The file name serves only the error messages of numberOf, which a window key never reaches,
    // so an empty folder is enough.
    assign(settings, key, text, ConnectorSettings::fileIn({}));
}

std::optional<int> timerIntervalMs(const QString& minutesText) {
    bool ok = false;
    const int minutes = minutesText.toInt(&ok);
    // Above this many minutes the interval would not fit a timer's int milliseconds.
    constexpr int maxMinutes = 35791;
    // The limit is checked before multiplying: 35791 x 60000 is 2147460000 and fits an int, while
    // 35792 would overflow. "15" gives 900000.
    if (!ok || minutes <= 0 || minutes > maxMinutes) return std::nullopt;
    return minutes * 60000;
}

}  // namespace velka::sync
