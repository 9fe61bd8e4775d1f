// The ERP databases the import, start-up and settings-store tests run on: the programs' own
// schema (schema/erp.sql: keys, indexes, a numbered settings table, UTF8, 16 KB pages) and a
// minimal one (tests/support/erp_minimal.sql: only the tables, columns and generators the
// connector uses, no keys, indexes or triggers, 8 KB pages) in the Greek single-byte character
// sets WIN1253 and ISO8859_7. Fixtures take a flavour as their gtest parameter.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>

#include "db/connection.h"

namespace velka::test {

enum class ErpSchema { full, minimal };

struct ErpFlavour {
    const char* name;  // part of the test name
    ErpSchema schema;
    const char* charset;  // the database's default character set and the connection's [DB] "charset"
};

// schema/erp.sql in UTF8: the database the programs create.
const ErpFlavour& fullErp();
// tests/support/erp_minimal.sql in WIN1253: an ERP database as an installation may have it.
const ErpFlavour& minimalErp();
// Every flavour: the full schema, then the minimal one in WIN1253 and in ISO8859_7.
::testing::internal::ParamGenerator<ErpFlavour> everyErp();
// The test-name suffix of a flavour, for INSTANTIATE_TEST_SUITE_P.
std::string erpFlavourName(const ::testing::TestParamInfo<ErpFlavour>& info);
void PrintTo(const ErpFlavour& flavour, std::ostream* out);

// The minimal schema's script, as compiled in.
QString minimalErpScript();

// Creates a fresh ERP database of `flavour` at `params` (asynchronous writes, for tests).
// Raises db::DatabaseError as schema::createErpDatabase does.
void createErpDatabase(const ErpFlavour& flavour, const db::ConnectionParams& params);

// Embedded connection parameters for an ERP database of `flavour`, with its character set as
// the start-up would set it from [DB] "charset" ("UseUnicode" only for UTF8).
db::ConnectionParams erpParams(const ErpFlavour& flavour, const QString& path);

// A fixture that takes its ERP flavour from the gtest parameter: `Fixture` must be
// constructible from an ErpFlavour. Use with TEST_P and one
// INSTANTIATE_TEST_SUITE_P(Erp, Suite, everyErp(), erpFlavourName) per suite.
template <class Fixture>
class OnEveryErp : public Fixture, public ::testing::WithParamInterface<ErpFlavour> {
protected:
    OnEveryErp() : Fixture(GetParam()) {}
};

}  // namespace velka::test
