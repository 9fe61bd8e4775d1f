# Writes OUTPUT: a C++ source defining `const char SYMBOL[]` in namespace velka::test that holds
# the script INPUT as a raw string literal (UTF-8), as schema/embed_sql.cmake does for the
# programs' own scripts. Run at build time whenever the script changes.
file(READ "${INPUT}" text)
string(FIND "${text}" ")velka_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )velka_sql\"")
endif()
set(content "// Generated from ${INPUT} by tests/support/embed_script.cmake; do not edit.\n")
string(APPEND content "namespace velka::test {\n\n")
string(APPEND content "extern const char ${SYMBOL}[];\n")
string(APPEND content "const char ${SYMBOL}[] = R\"velka_sql(${text})velka_sql\";\n\n")
string(APPEND content "}  // namespace velka::test\n")
file(WRITE "${OUTPUT}" "${content}")
