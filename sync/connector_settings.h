// The connector's own settings: "velka.ini" [General] in the program folder. The window and the
// command-line program share this one object. Every key is read with its default written back
// (so the file lists every key after the first start); only the window keys are written on close.
//
// settingKeys below is the one list of the keys: reading, writing, the defaults and the window's
// controls all walk it. A new key is one new row there (and its field in ConnectorSettings).
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <span>
#include <variant>

namespace velka::sync {

struct ConnectorSettings {
    // Window keys.
    QString manufacturerField;
    QString sizeField;
    QString colorField;
    QString ordersDocumentType;
    QString customersTypeId;
    QString materialField;
    QString height1Field;
    QString height2Field;
    QString docsTimerMinutes;
    QString productsTimerMinutes;
    bool syncImages = false;
    QString minQuantity;
    QString addonsUnit;
    QString productsUnit;
    QString ingredientsSubcategory;
    QString customersPrefix;
    QString productsPrefix;
    QString ingredientsPrefix;
    QString includedPrefix;

    // POS connection keys: read only, never written on close.
    int posPort = 3050;
    QString posServer;
    QString posUser;
    QString posPassword;
    QString posDatabasePath;
    QString posClientLibrary;

    // How far back each "Sync docs" reads before its last stamp, in minutes ("sync_window_minutes";
    // read only). Rows committed late or dated by a clock behind the POS server's are taken by
    // the next run; 0 reads from the stamp itself.
    int syncWindowMinutes = 60;
    // How many days back each "Sync docs" reconciles the POS orders with the ERP whatever their
    // stamps ("catch_up_days"; read only): an order committed long after its date, or changed
    // after the safety window, still goes in. 0 turns the catch-up off.
    int catchUpDays = 7;

    // The file these settings live in: `dataFolder` + "velka.ini".
    static QString fileIn(const QString& dataFolder);

    // Reads the nineteen window keys in order. Raises velka::FileError when a default cannot
    // be written back.
    void loadWindowKeys(const QString& dataFolder);
    // Reads the six connection keys in order, then "sync_window_minutes" and "catch_up_days".
    // "dbport" must be a whole number from 1 to 65535, otherwise velka::ConvertError is raised
    // before the other five are read; the last two must be whole numbers of 0 or more.
    void loadConnectionKeys(const QString& dataFolder);
    // Both, window keys first.
    void load(const QString& dataFolder) {
        loadWindowKeys(dataFolder);
        loadConnectionKeys(dataFolder);
    }
    // Writes the window keys in the closing order.
    void saveWindowKeys(const QString& dataFolder) const;
};

// How the text of a key becomes its value.
enum class SettingKind {
    text,           // used exactly as written (no trimming)
    minutes,        // a timer's minutes, kept as text: see timerIntervalMs
    flag,           // on exactly when the text is "1"; written as "1" or "0"
    port,           // a whole number 1..65535
    windowMinutes,  // a whole number of minutes, 0 or more
    days,           // a whole number of days, 0 or more
};

// The control of the main window that shows a key.
enum class SettingControl {
    itemEdit,         // a line edit in the group of item fields and units
    codeEdit,         // a line edit in the group of documents and codes
    docsMinutes,      // the minutes field beside "Sync docs"
    productsMinutes,  // the minutes field beside "Sync products"
    hiddenCheckBox,   // loaded and saved, never shown
    hiddenMinutes,    // loaded and saved, never shown
    none,             // not in the window: read only
};

// Where a key's value lives in ConnectorSettings.
using SettingField = std::variant<QString ConnectorSettings::*, bool ConnectorSettings::*, int ConnectorSettings::*>;

struct SettingKey {
    QStringView name;
    QStringView defaultValue;  // taken (and written back) when the key is missing or empty
    SettingKind kind;
    SettingControl control;
    QStringView label;  // the caption beside the control; empty for keys not in the window
    int closeOrder;     // its place among the keys written on close; -1: never written
    SettingField field;

    bool isWindowKey() const { return control != SettingControl::none; }
};

// Every key of "velka.ini" [General] that the connector reads, in the order of reading: the
// window keys, then the POS connection keys and the safety window.
std::span<const SettingKey> settingKeys();
// The row of `name`; null when there is none.
const SettingKey* settingKeyNamed(QStringView name);

// The text of a key as the file holds it ("1" or "0" for a flag).
QString settingText(const ConnectorSettings& settings, const SettingKey& key);
// Sets a window key from the text of its control. Requires: key.isWindowKey() (never a number).
void setSettingText(ConnectorSettings& settings, const SettingKey& key, const QString& text);

// The interval of a sync timer for the text of its minutes field: N x 60000 ms when the text is
// a whole number N above 0, otherwise no timer. Values above the spin range (45) are honoured.
std::optional<int> timerIntervalMs(const QString& minutesText);

}  // namespace velka::sync
