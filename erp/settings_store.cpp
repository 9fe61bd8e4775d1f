#include "erp/settings_store.h"

#include "db/database_error.h"
#include "util/ini_file.h"
#include "util/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velka::erp {
namespace {

const QString kSep = QStringLiteral("/");
const QString kEscapedBreak = QStringLiteral("\\+");

QString lastElement(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The path without its last element and without a trailing separator.
QString folderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Line breaks cannot stand in an INI value: CR LF and then a lone CR become "\+".
QString escapeBreaks(QString value) {
    value.replace(QStringLiteral("\r\n"), kEscapedBreak);
    value.replace(QLatin1Char('\r'), kEscapedBreak);
    return value;
}

QString unescapeBreaks(QString value) { return value.replace(kEscapedBreak, QStringLiteral("\r")); }

// A column read as text: NULL reads as empty text.
QString asText(const QVariant& value) {
    const QString text = value.isValid() ? value.toString() : QString();
    return text.isNull() ? QStringLiteral("") : text;
}

void replaceFirst(QString& text, const QString& what, const QString& with) {
    const qsizetype at = text.indexOf(what);
    if (at >= 0) text.replace(at, what.size(), with);
}

}  // namespace

SettingsStore::SettingsStore(db::Connection& connection, Scope scope)
    : connection_(connection), scope_(std::move(scope)), rows_(&connection, QStringLiteral("settings")) {
    rows_.setSql(QStringLiteral("select * from \"settings\""));
    rows_.setUpdateTable(QStringLiteral("settings"));
    rows_.setCachedUpdates(true);
    pcField_ = &rows_.addField(QStringLiteral("pc"), db::DataType::text, 1000);
    initextField_ = &rows_.addField(QStringLiteral("initext"), db::DataType::memo);
    rootField_ = &rows_.addField(QStringLiteral("root"), db::DataType::text, 1000);
    keyField_ = &rows_.addField(QStringLiteral("key"), db::DataType::text, 1000);
    userField_ = &rows_.addField(QStringLiteral("user"), db::DataType::integer);
}

QString SettingsStore::accessSetting(const QString& file, const QString& section, const QString& key,
                                     const QString& value, SettingMode mode) {
    return *scope_.settingsInFiles ? fileSetting(file, section, key, value, mode)
                                   : rowSetting(file, section, key, value, mode);
}

QString SettingsStore::iniFileFor(const QString& fileName) {
    QString file = fileName == QLatin1String("#") ? *scope_.personalFolder + QStringLiteral("settings.ini") : fileName;
    const QString& profile = scope_.profile;
    if (profile == QLatin1String("_nw")) return file + profile;
    if (isBlank(profile)) return file;

    // A named profile keeps its files in a folder of its own under "personal/".
    const QString userFolder = kSep + scope_.userName + kSep;
    if (file.contains(userFolder)) {
        replaceFirst(file, userFolder, kSep + profile + kSep);
    } else {
        const QString profileFolder = profile.endsWith(kSep) ? profile : profile + kSep;
        file = folderPart(file) + kSep + profileFolder + profile + lastElement(file);
    }
    if (!file.contains(QStringLiteral("/personal/")))
        replaceFirst(file, kSep + profile + kSep, QStringLiteral("/personal/") + profile + kSep);

    const QString folder = folderPart(file);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        // A failure shows up as the error of the INI file's write.
        if (!scope_.createDirForEveryone(folder)) QDir().mkdir(folder);
    }
    return file;
}

QString SettingsStore::fileSetting(const QString& file, const QString& section, const QString& key,
                                   const QString& value, SettingMode mode) {
    return unescapeBreaks(IniReadWrite(iniFileFor(file), section, key, escapeBreaks(value), mode));
}

QString SettingsStore::rowNameFor(const QString& file) const {
    QString name;
    if (file == QLatin1String("#"))
        name = scope_.userName + QLatin1Char('.');
    else if (file.contains(QLatin1String("personal")))
        name = scope_.userName + QLatin1Char('.') + lastElement(file);
    else
        name = lastElement(file);
    if (!isBlank(scope_.profile)) name += scope_.profile;
    return name;
}

QString SettingsStore::rowSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                                  SettingMode mode) {
    // Compared and stored in lower case.
    const QString name = rowNameFor(file).toLower();
    const QString lowerSection = section.toLower();
    const QString lowerKey = key.toLower();
    if (!rows_.isActive()) rows_.open();

    // The first row the dataset holds for this file, section and key is the one that counts.
    bool found = false;
    for (rows_.first(); !rows_.eof(); rows_.next()) {
        if (pcField_->asString().toLower() == name && rootField_->asString().toLower() == lowerSection &&
            keyField_->asString().toLower() == lowerKey) {
            found = true;
            break;
        }
    }

    if (mode == SettingMode::restore) return found ? initextField_->asString() : value;

    if (found) {
        RowChange& change = changeOf(rows_.recNo());
        if (change.kind == RowChange::Kind::none) {
            // The row as loaded is what finds it again in the table at shutdown.
            change.kind = RowChange::Kind::edited;
            change.pc = pcField_->value();
            change.root = rootField_->value();
            change.key = keyField_->value();
            change.initext = initextField_->asString();
            change.user = userField_->value();
        }
        rows_.edit();
        initextField_->setValue(value);
        rows_.post();
    } else {
        rows_.append();
        initextField_->setValue(value);
        pcField_->setValue(name);
        rootField_->setValue(lowerSection);
        keyField_->setValue(lowerKey);
        if (*scope_.erpUserNumber >= 0) userField_->setValue(*scope_.erpUserNumber);
        rows_.post();
        changeOf(rows_.recNo()).kind = RowChange::Kind::appended;
    }
    changed_ = true;
    return {};
}

SettingsStore::RowChange& SettingsStore::changeOf(int recNo) {
    if (recNo < 1) throw db::DatabaseError::layer(QStringLiteral("settings: the changed row has no position"));
    if (changes_.size() < size_t(recNo)) changes_.resize(size_t(recNo));
    return changes_[size_t(recNo - 1)];
}

void SettingsStore::loadRows() {
    // The user name travels as a parameter: a name with an apostrophe loads like any other.
    rows_.close();
    rows_.setSql(QStringLiteral("select * from \"settings\"\n"
                                "where lower(\"settings\".\"pc\") like 'settings.ini%'\n"
                                "or (\"settings\".\"pc\") like ?\n"
                                "or  lower(\"settings\".\"pc\") like 'bridge.ini%'"),
                 {scope_.userName.toLower() + QStringLiteral(".%")});
    rows_.open();
    changes_.clear();
    changed_ = false;
}

void SettingsStore::flush() {
    if (*scope_.settingsInFiles || !rows_.isActive()) return;
    if (!changed_) return;
    try {
        writeChanges(WriteTarget::loadedRow);
    } catch (const std::exception&) {
        // Duplicate rows (two workstations appending the same key) are folded once; the
        // changes then go to the one row of each key.
        deleteDuplicateSettings();
        writeChanges(WriteTarget::rowOfItsKey);
    }
    // The table holds the changes now. The dataset keeps its rows as they are (its own cached
    // copy of the changes is never applied: the store writes them itself).
    changes_.clear();
    changed_ = false;
}

void SettingsStore::writeChanges(WriteTarget target) {
    db::Transaction transaction(connection_);
    std::vector<QByteArray> claimed;  // table rows already taken by an edited row of this run
    const int rows = rows_.recordCount();
    for (int recNo = 1; recNo <= rows && size_t(recNo) <= changes_.size(); ++recNo) {
        const RowChange::Kind kind = changes_[size_t(recNo - 1)].kind;
        if (kind == RowChange::Kind::none) continue;
        rows_.moveTo(recNo);
        const QVariant user = userField_->value();
        const QString value = initextField_->asString();
        if (target == WriteTarget::rowOfItsKey) {
            // After the fold each file, section and key has at most one row.
            const int written =
                connection_.execute(QStringLiteral("update \"settings\" set \"initext\" = ? "
                                                   "where \"pc\" = ? and \"root\" = ? and \"key\" = ?"),
                                    {value, pcField_->asString(), rootField_->asString(), keyField_->asString()});
            if (written == 0)
                connection_.execute(
                    QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", \"user\") "
                                   "values (?, ?, ?, ?, ?)"),
                    {pcField_->asString(), rootField_->asString(), keyField_->asString(), value, user});
        } else if (kind == RowChange::Kind::appended) {
            connection_.execute(
                QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", \"user\") "
                               "values (?, ?, ?, ?, ?)"),
                {pcField_->asString(), rootField_->asString(), keyField_->asString(), value, user});
        } else {
            updateLoadedRow(recNo, claimed);
        }
    }
    transaction.commit();
}

void SettingsStore::updateLoadedRow(int recNo, std::vector<QByteArray>& claimed) {
    const RowChange& loaded = changes_[size_t(recNo - 1)];
    // The table has no key: the row is the first one, not yet taken in this transaction, that
    // still holds every value the run loaded. Its RDB$DB_KEY names it until the transaction ends.
    QByteArray dbKey;
    {
        auto cursor = connection_.openCursor(
            QStringLiteral("select rdb$db_key, \"initext\", \"user\" from \"settings\" "
                           "where \"pc\" is not distinct from ? and \"root\" is not distinct from ? "
                           "and \"key\" is not distinct from ?"),
            {loaded.pc, loaded.root, loaded.key});
        while (cursor->fetch()) {
            const QByteArray candidate = cursor->value(0).toByteArray();
            if (std::find(claimed.begin(), claimed.end(), candidate) != claimed.end()) continue;
            QVariant initext = cursor->value(1);
            if (initext.userType() == qMetaTypeId<db::BlobRef>())
                initext = connection_.readMemo(initext.value<db::BlobRef>());
            const QVariant user = cursor->value(2);
            const bool sameUser = user.isValid() == loaded.user.isValid() &&
                                  (!user.isValid() || user.toLongLong() == loaded.user.toLongLong());
            if (asText(initext) == loaded.initext.toString() && sameUser) {
                dbKey = candidate;
                break;
            }
        }
    }
    if (dbKey.isEmpty())
        throw db::DatabaseError::layer(
            QStringLiteral("The settings row %1 / %2 / %3 no longer holds the value this run loaded; it cannot be "
                           "updated.")
                .arg(loaded.pc.toString(), loaded.root.toString(), loaded.key.toString()));
    claimed.push_back(dbKey);
    connection_.execute(QStringLiteral("update \"settings\" set \"initext\" = ? where rdb$db_key = ?"),
                        {initextField_->asString(), dbKey});
}

void SettingsStore::deleteDuplicateSettings() {
    struct Group {
        QVariant pc, root, key, initext, user;
    };
    std::vector<Group> groups;
    {
        auto cursor = connection_.openCursor(
            QStringLiteral("select \"pc\", \"root\", \"key\", \"initext\", \"user\", count(*) as CC "
                           "from \"settings\" group by \"pc\", \"root\", \"key\", \"initext\", \"user\" "
                           "order by 6 desc"));
        while (cursor->fetch()) {
            QVariant initext = cursor->value(3);
            if (initext.userType() == qMetaTypeId<db::BlobRef>())
                initext = connection_.readMemo(initext.value<db::BlobRef>());
            groups.push_back({asText(cursor->value(0)), asText(cursor->value(1)), asText(cursor->value(2)),
                              asText(initext), cursor->value(4)});
        }
    }
    // All or nothing: a failure half way must not leave keys deleted and not re-inserted.
    db::Transaction transaction(connection_);
    for (const Group& g : groups) {
        connection_.execute(QStringLiteral("delete from \"settings\" where \"settings\".\"pc\"=? and "
                                           "\"settings\".\"root\"=? and \"settings\".\"key\"=?"),
                            {g.pc, g.root, g.key});
        connection_.execute(QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", "
                                           "\"user\")values (?,?,?,?,?)"),
                            {g.pc, g.root, g.key, g.initext, g.user});
    }
    transaction.commit();
}

}  // namespace velka::erp
