// The settings store: one value per file name, section and key, kept either in INI files under
// the program folder (file back end) or in rows of the ERP table "settings" (database back
// end), which are loaded once after the connection opens, changed in memory during the run and
// written back once at shutdown.
//
// The store reads the data module's fields through `Scope` on every call, so a change of
// `settingsInFiles` switches every following call. It owns the dataset of the table "settings";
// the connection is the data module's. Errors of the INI files (velka::FileError) and of the database
// (db::DatabaseError) reach the caller unchanged.
//
// The table needs only its five columns "pc", "initext", "root", "key" and "user": no key, no
// generator, no trigger. A row changed during the run is found again at shutdown by the values
// it was loaded with, and written through its RDB$DB_KEY inside the transaction that found it,
// so the row edited is the row updated even among rows of the same file, section and key.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/settings_access.h"
#include "util/setting_mode.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace velka::erp {

class SettingsStore : public SettingsAccess {
public:
    // Views of the data module's fields; they must outlive the store.
    struct Scope {
        const bool* settingsInFiles;    // true: file back end
        const QString* dataFolder;      // program folder, ends with "/"
        const QString* personalFolder;  // per-user folder, ends with "/"
        const qint32* erpUserNumber;    // signed-in ERP user, -1 when none
        QString userName;               // login name of the process's user
        QString profile;                // argument 7 of the command line; blank: no profile
        std::function<bool(const QString&)> createDirForEveryone;
    };

    SettingsStore(db::Connection& connection, Scope scope);

    // `restore`: the stored value or `value` (file back end: a missing or empty value is
    // written with the default); `save`: writes `value` and returns empty text.
    QString accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                          SettingMode mode) override;

    // Loads the rows of the shared "settings.ini", of this user's files and of "bridge.ini".
    // Requires: the connection is open.
    void loadRows();

    // Writes the rows changed during the run back to the table in one transaction: appended
    // rows are inserted, each edited row updates the one table row that still holds the values
    // it was loaded with. When that fails (for instance another workstation changed or removed
    // that row), folds duplicate rows with deleteDuplicateSettings and writes once more, each
    // change then landing on the one row of its file, section and key. Does nothing with the
    // file back end or when the rows were never loaded. Errors of the second attempt propagate.
    void flush();

    // Rewrites "settings" so that each file name, section and key has exactly one row: the
    // value and user of the last of its groups, groups ordered by their row count descending.
    // Runs in one transaction: a failure leaves the table as it was.
    void deleteDuplicateSettings();

    // The file the file back end uses for `file`, and the row file name of the database back
    // end (exposed for tests and for the screens that show them).
    QString iniFileFor(const QString& file);
    QString rowNameFor(const QString& file) const;

    // The rows loadRows() loaded, with those appended since.
    int rowCount() const { return rows_.recordCount(); }

private:
    QString fileSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                        SettingMode mode);
    QString rowSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                       SettingMode mode);
    // Where writeChanges puts an edited row: on the table row that still holds the loaded
    // values, or (after the fold of duplicates) on the one row of its file, section and key.
    enum class WriteTarget { loadedRow, rowOfItsKey };
    void writeChanges(WriteTarget target);
    void updateLoadedRow(int recNo, std::vector<QByteArray>& claimed);

    // What the run did to one row of the dataset (by position: rows never move in it).
    struct RowChange {
        enum class Kind { none, edited, appended };
        Kind kind = Kind::none;
        // An edited row as it was loaded: pc, root, key, initext, user.
        QVariant pc, root, key, initext, user;
    };
    RowChange& changeOf(int recNo);

    db::Connection& connection_;
    Scope scope_;
    db::Dataset rows_;  // the table "settings"
    db::Field* pcField_ = nullptr;
    db::Field* initextField_ = nullptr;
    db::Field* rootField_ = nullptr;
    db::Field* keyField_ = nullptr;
    db::Field* userField_ = nullptr;
    std::vector<RowChange> changes_;  // index: recNo - 1
    bool changed_ = false;
};

}  // namespace velka::erp
