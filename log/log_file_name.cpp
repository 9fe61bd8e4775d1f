/*
 * Builds the log file's name and folder by joining text alone: nothing here reads the clock or
 * touches the disk. The caller passes in the moment, the title, the paths and a lookup for
 * environment variables. Names are a date part, a base name or both, with the ending put on by
 * replaceExtension where a base name is used. Folders end in a separator, so folder and name can
 * be joined directly.
 */
#include "log/log_file_name.h"

#include <QStringList>

namespace velka {
namespace {

const QChar kSeparator = QLatin1Char('/');

// Zero padding keeps the width fixed, so names sort as text in date order: 2024_01_15 comes before
// 2024_02_03. Deleting old logs relies on this.
QString datePart(const QDate& date) {
    return QString::asprintf("%04d_%02d_%02d", date.year(), date.month(), date.day());
}

QString dateTimePart(const QDateTime& now) {
    const QTime time = now.time();
    return datePart(now.date()) + QString::asprintf("_%02d_%02d_%02d", time.hour(), time.minute(), time.second());
}

// Word n (from 1) of `text` split on single spaces; two spaces in a row make an empty word,
// and a word past the end is empty.
QString spaceSeparatedWord(const QString& text, int n) {
    // Keeping empty parts holds the word numbers steady: "A  B" with two spaces gives "A", "" and
    // "B", so B is word 3.
    const QStringList words = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    return n >= 1 && n <= words.size() ? words.at(n - 1) : QString();
}

}  // namespace

bool isDailyFormat(LogFileNaming format) {
    return format == LogFileNaming::daily || format == LogFileNaming::dailyProgramName ||
           format == LogFileNaming::dailyTitle || format == LogFileNaming::isoDaily;
}

// Scans backwards, so only the last dot counts: "my.app.exe" with ".log" gives "my.app.log". A dot
// in a folder name is never reached, because the separator stops the scan first.
QString replaceExtension(const QString& name, const QString& ending) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.')) return name.left(i) + ending;
        if (c == kSeparator || c == QLatin1Char(':')) break;
    }
    return name + ending;
}

QString withTrailingSeparator(const QString& path) { return path.endsWith(kSeparator) ? path : path + kSeparator; }

// lastIndexOf gives -1 when there is no separator. Adding 1 makes that 0, so the folder is empty
// and fileNameOf returns the whole text.
QString folderOf(const QString& path) { return path.left(path.lastIndexOf(kSeparator) + 1); }

QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(kSeparator) + 1); }

QString logFileName(LogFileNaming format, const QDateTime& now, int instance, const QString& programFileName,
                    const QString& applicationTitle) {
    // The instance number is part of the ending, so it lands before the extension: "app.exe" with
    // instance 2 becomes "app2.log".
    const QString ending = (instance > 0 ? QString::number(instance) : QString()) + QStringLiteral(".log");
    const QString date = datePart(now.date());
    switch (format) {
    case LogFileNaming::perStartDateTime: return dateTimePart(now) + ending;
    case LogFileNaming::programName: return replaceExtension(programFileName, ending);
    case LogFileNaming::daily: return date + ending;
    // Ignores `instance`, since every running copy must arrive at the same name.
    case LogFileNaming::isoDaily: return now.date().toString(Qt::ISODate) + QStringLiteral(".log");
    case LogFileNaming::dailyProgramName: return date + QLatin1Char('_') + replaceExtension(programFileName, ending);
    case LogFileNaming::dailyTitle: {
        QString name = date + QLatin1Char('_') + replaceExtension(applicationTitle + QLatin1Char('_'), ending);
        // The title may hold separators, and the result must stay a single file name. The removals
        // below leave the date intact because datePart uses underscores, not hyphens.
        name.replace(kSeparator, QLatin1Char('_'));
        name.remove(QStringLiteral("OKTI"));
        name.remove(QLatin1Char(' '));
        name.remove(QLatin1Char('-'));
        return name;
    }
    }
    // Reached only by a value outside the enumeration, such as a number cast to it; it is named
    // like `daily`.
    return date + ending;
}

QString stateLogFolder(const std::function<QString(const char* name)>& variable) {
    // systemd lists several folders with ":" when a unit names several.
    if (const QString logs = variable("LOGS_DIRECTORY").section(QLatin1Char(':'), 0, 0); !logs.isEmpty())
        return withTrailingSeparator(logs);
    if (const QString state = variable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0); !state.isEmpty())
        return withTrailingSeparator(state) + QStringLiteral("logs/");
    // This test also fails for an unset variable, so both unset and relative values fall through
    // to HOME.
    if (const QString xdg = variable("XDG_STATE_HOME"); xdg.startsWith(kSeparator))
        return withTrailingSeparator(xdg) + QStringLiteral("velkaconnector/logs/");
    if (const QString home = variable("HOME"); !home.isEmpty())
        return withTrailingSeparator(home) + QStringLiteral(".local/state/velkaconnector/logs/");
    return {};
}

// Every value but programFolder gets the user data layout; the path for stateFolder comes from
// stateLogFolder.
QString logFolder(LogFolder savePath, const QString& appData, const QString& applicationTitle,
                  const QString& programFolder) {
    if (savePath == LogFolder::programFolder) return withTrailingSeparator(programFolder);

    QString title = applicationTitle;
    title.replace(kSeparator, QLatin1Char('_'));
    title.remove(QLatin1Char('-'));
    // Words 2 to 5 are run together and later ones dropped. "Velka Sync Tool - Pro" loses its
    // hyphen, which leaves word 4 empty, and ends in "Velka/SyncToolPro/".
    QString rest;
    for (int n = 2; n <= 5; ++n) rest += spaceSeparatedWord(title, n);
    return withTrailingSeparator(appData) + QStringLiteral("QWT systems/Logs/") +
           withTrailingSeparator(spaceSeparatedWord(title, 1)) + withTrailingSeparator(rest);
}

}  // namespace velka
