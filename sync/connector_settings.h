// The connector's own settings: "velka.ini" [General] in the program folder. The window and the
// command-line program share this one object. Every key is read with its default written back
// (so the file lists every key after the first start); only the window keys are written on close.
#pragma once

#include <QString>
#include <optional>

namespace velka::sync {

struct ConnectorSettings {
    // Window keys, in the order they are read.
    QString manufacturer_field;
    QString size_field;
    QString color_field;
    QString orders_doc;
    QString customers_id;
    QString material_field;
    QString height1_field;
    QString height2_field;
    QString docs_time;
    QString products_time;
    bool sync_images = false;
    QString minquantity;
    QString addons_munit;
    QString products_munit;
    QString ingredients_subcat;
    QString customers_prefix;
    QString products_prefix;
    QString ingredients_prefix;
    QString included_prefix;

    // POS connection keys: read only, never written on close.
    int dbport = 3050;
    QString dbserver;
    QString dbusername;
    QString dbpassword;
    QString dbdatabase;
    QString dblibrary;

    // How far back each "Sync docs" reads before its last stamp, in minutes ("sync_window_minutes";
    // read only). Rows committed late or dated by a clock behind the POS server's are taken by
    // the next run; 0 reads from the stamp itself.
    int syncWindowMinutes = 60;

    // The file these settings live in: `cur` + "velka.ini".
    static QString fileIn(const QString& cur);

    // Reads the nineteen window keys in order. Raises velka::FileError when a default cannot
    // be written back.
    void loadWindowKeys(const QString& cur);
    // Reads the six connection keys in order, then "sync_window_minutes". "dbport" must be a
    // whole number from 1 to 65535, otherwise velka::ConvertError is raised before the other
    // five are read; "sync_window_minutes" must be a whole number of 0 or more.
    void loadConnectionKeys(const QString& cur);
    // Both, window keys first.
    void load(const QString& cur) {
        loadWindowKeys(cur);
        loadConnectionKeys(cur);
    }
    // Writes the window keys in the closing order.
    void saveWindowKeys(const QString& cur) const;
};

// The interval of a sync timer for the text of its minutes field: N x 60000 ms when the text is
// a whole number N above 0, otherwise no timer. Values above the spin range (45) are honoured.
std::optional<int> timerIntervalMs(const QString& minutesText);

}  // namespace velka::sync
