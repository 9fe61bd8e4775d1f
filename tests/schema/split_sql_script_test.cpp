// Splitting SQL scripts into statements, as isql reads them.
#include <gtest/gtest.h>

#include "schema/schema.h"

namespace velka::schema {
namespace {

// The name becomes part of the test's name, and the expected statements are listed without
// terminators.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<const char*> statements;
};

class SplitSqlScript : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScript, GivesTheStatementsInOrder) {
    const SplitCase& c = GetParam();
    std::vector<QString> expected;
    // Both the script and the expected texts are decoded as UTF-8, which the case with the Greek
    // letter depends on.
    for (const char* s : c.statements) expected.push_back(QString::fromUtf8(s));
    EXPECT_EQ(splitSqlScript(QString::fromUtf8(c.script)), expected);
}

// The exact blanks matter. A line comment disappears but its line break stays, giving "select 1
// \nfrom". A block comment leaves one blank, which with the blanks on either side makes three in
// "select   1". SET TERM is carried out and never returned as a statement, and it is itself ended
// by the terminator then in force, as in "SET TERM ; ^".
const SplitCase splitCases[] = {
    {"empty script", "", {}},
    {"only blanks and comments", "  \n-- nothing\n/* at all */ ;\n", {}},
    {"statements are trimmed",
     "  create table a (x int) ;\n\n insert into a values (1);",
     {"create table a (x int)", "insert into a values (1)"}},
    {"last statement without terminator",
     "select 1 from rdb$database; select 2 from rdb$database",
     {"select 1 from rdb$database", "select 2 from rdb$database"}},
    {"terminator inside a string", "insert into t values ('a;b');", {"insert into t values ('a;b')"}},
    {"doubled apostrophe stays inside the string",
     "insert into t values ('τ'';x');",
     {"insert into t values ('τ'';x')"}},
    {"terminator inside a quoted identifier",
     "create table \"a;b\" (\"c\"\"d;\" int);",
     {"create table \"a;b\" (\"c\"\"d;\" int)"}},
    {"line comment with a terminator", "select 1 -- not here; \nfrom rdb$database;", {"select 1 \nfrom rdb$database"}},
    {"block comment with a terminator", "select /* a; b */ 1 from rdb$database;", {"select   1 from rdb$database"}},
    {"comment markers inside strings are text",
     "insert into t values ('--x', '/*y*/');",
     {"insert into t values ('--x', '/*y*/')"}},
    {"q-string with its own delimiters",
     "insert into t values (q'{it's; fine}');",
     {"insert into t values (q'{it's; fine}')"}},
    {"set term changes the terminator for a trigger body",
     "SET TERM ^ ;\nCREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END^\nSET TERM ; ^\nselect 1 "
     "from rdb$database;",
     {"CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END", "select 1 from rdb$database"}},
    {"set term in lower case with a longer terminator",
     "set term !! ;\nexecute block as begin end!!\nset term ; !!\n",
     {"execute block as begin end"}},
};

// GoogleTest allows only letters, digits and underscores in these names, so "empty script" becomes
// "empty_script". Names must still differ after that replacement, because duplicates are rejected.
INSTANTIATE_TEST_SUITE_P(Cases, SplitSqlScript, ::testing::ValuesIn(splitCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast is needed because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(SchemaScripts, SplitIntoStatementsWithoutTerminatorsOrComments) {
    for (const QString& script : {posScript(), erpScript()}) {
        const std::vector<QString> statements = splitSqlScript(script);
        // Makes sure the loop below has something to check. ASSERT stops the test here, so a
        // script that splits into almost nothing cannot pass unnoticed.
        ASSERT_GT(statements.size(), 10u);
        for (const QString& statement : statements) {
            EXPECT_FALSE(statement.startsWith(QStringLiteral("--"))) << statement.toStdString();
            EXPECT_FALSE(statement.endsWith(u';')) << statement.toStdString();
        }
    }
}

}  // namespace
}  // namespace velka::schema
