// The process-wide regional formats: separators, short date and time formats and currency.
// Number and date helpers read them; nothing reads the machine's locale, so tests set them
// explicitly and results never depend on where the program runs.
#pragma once

#include <QChar>
#include <QString>

namespace velka {

struct FormatSettings {
    enum class CurrencyPosition { before, after };

    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("d/m/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString currencySymbol = QString(QChar(0x20AC));  // the euro sign
    CurrencyPosition currencyPosition = CurrencyPosition::after;
    QString shortTimeFormat = QStringLiteral("hh:nn");  // the "t" of date-time patterns

    // The defaults of a Greek workstation: comma decimals, euro after the amount.
    static FormatSettings greek() { return {}; }
};

// The settings in force for the whole process. Not thread-safe: set at start-up (or by a test).
FormatSettings& formatSettings();

}  // namespace velka
