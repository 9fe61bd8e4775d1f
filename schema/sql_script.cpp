// Splitting and running SQL scripts the way isql reads them.
#include <QRegularExpression>
#include <optional>

#include "schema/schema.h"

namespace velka::schema {

namespace {

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The closing delimiter of a Firebird q-string opened with q'<open>.
QChar closingDelimiter(QChar open) {
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// The new terminator when `statement` is "SET TERM <terminator>", else nothing.
std::optional<QString> setTermArgument(const QString& statement) {
    static const QRegularExpression pattern(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(statement);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

// Statements that change rows, as opposed to definitions.
bool isDataStatement(const QString& statement) {
    static const QRegularExpression pattern(QStringLiteral("^(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(statement).hasMatch();
}

}  // namespace

std::vector<QString> splitSqlScript(const QString& script) {
    std::vector<QString> statements;
    QString terminator = QStringLiteral(";");
    QString current;

    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty()) return;
        if (const auto term = setTermArgument(statement)) {
            terminator = *term;
            return;
        }
        statements.push_back(statement);
    };

    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();

        if (c == u'-' && next == u'-') {  // line comment: up to the end of the line, which stays
            while (i < n && script.at(i) != u'\n') ++i;
            continue;
        }
        if (c == u'/' && next == u'*') {  // block comment
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += u' ';
            continue;
        }
        if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n &&
            (i == 0 || !isIdentifierChar(script.at(i - 1)))) {  // q'<text>' with its own delimiters
            const QChar close = closingDelimiter(script.at(i + 2));
            qsizetype j = i + 3;
            while (j + 1 < n && !(script.at(j) == close && script.at(j + 1) == u'\'')) ++j;
            const qsizetype end = j + 1 < n ? j + 2 : n;
            current += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'\'' || c == u'"') {  // string or quoted identifier; a doubled quote stays inside
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = j < n ? j + 1 : n;
            current += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(terminator, Qt::CaseInsensitive)) {
            i += terminator.size();
            finish();
            continue;
        }
        current += c;
        ++i;
    }
    finish();
    return statements;
}

void runSqlScript(db::Connection& connection, const QString& script) {
    // Each run of definitions, and each run of data statements, commits as one transaction:
    // rows follow the committed definitions of their tables, and a commit per statement would
    // make a fresh database cost seconds (every commit is a synchronous write).
    std::optional<db::Transaction> run;
    bool runHoldsData = false;
    for (const QString& statement : splitSqlScript(script)) {
        const bool data = isDataStatement(statement);
        if (run && data != runHoldsData) {
            run->commit();
            run.reset();
        }
        if (!run) {
            run.emplace(connection);
            runHoldsData = data;
        }
        connection.execute(statement);
    }
    if (run) run->commit();
}

}  // namespace velka::schema
