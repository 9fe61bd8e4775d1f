/*
 * Brings an argument list of any length to a fixed eight entries and can join them into one quoted
 * text.
 */
#include "util/shell_open.h"

#include "util/text.h"

namespace velka {

namespace {

constexpr int kShellArgumentCount = 8;

}  // namespace

QStringList ShellArguments(const QStringList& arguments) {
    QStringList result;
    for (int i = 0; i < kShellArgumentCount; ++i) {
        // The bounds test comes first; a missing argument becomes empty text, which counts as
        // blank and so turns into a space.
        const QString argument = i < arguments.size() ? arguments[i] : QString();
        result << (isBlank(argument) ? QStringLiteral(" ") : argument);
    }
    return result;
}

QString shellParameterText(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : ShellArguments(arguments)) quoted << QLatin1Char('"') + argument + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

}  // namespace velka
