// Creation of the two databases the connector works between: a POS database (the tables and
// columns the imports read) and an ERP database (every table, generator and index the data
// module uses, with the reference rows the imports need). The DDL scripts are compiled into
// the library, so an installed program needs no files beside it.
//
// Every call raises db::DatabaseError when the database exists already, cannot be created, or
// a statement of the script fails (the error names the statement; the half-made database
// is dropped again).
#pragma once

#include <QString>
#include <vector>

#include "db/connection.h"

namespace velka::schema {

// Whether the engine writes every changed page through to the disk before it goes on
// (Firebird's "forced writes", its default). Sample, demo and test databases may trade that
// safety against a crash of the machine for speed: a synchronous write costs milliseconds.
enum class Writes { synchronous, asynchronous };

// Creates a fresh POS database at `params` (embedded when params.server is empty).
void createPosDatabase(const db::ConnectionParams& params, Writes writes = Writes::synchronous);
// Creates a fresh ERP database at `params` with 16 KB pages (see erp.sql for why).
void createErpDatabase(const db::ConnectionParams& params, Writes writes = Writes::synchronous);

// The texts of the two scripts, as compiled in.
QString posScript();
QString erpScript();

// Runs a script on an open connection, statement by statement. Each run of consecutive
// definitions commits as one transaction before the data statements (insert, update, delete)
// after it, which commit as one transaction in turn. A failing statement rolls back its run.
// Requires: the connection is open and has no transaction of the caller.
void runSqlScript(db::Connection& connection, const QString& script);

// Splits a script into statements, as isql reads it: a statement ends at the terminator (";"
// unless SET TERM changed it) outside quoted strings, quoted identifiers and comments.
// Comments are dropped, SET TERM statements are obeyed and not returned, statements are
// trimmed and empty ones left out. A last statement without a terminator is kept.
std::vector<QString> splitSqlScript(const QString& script);

}  // namespace velka::schema
