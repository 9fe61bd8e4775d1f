// The SQL scripts of this folder, compiled into the library by the build (generated source).
#pragma once

namespace velka::schema::embedded {

extern const char posSql[];
extern const char erpSql[];

}  // namespace velka::schema::embedded
