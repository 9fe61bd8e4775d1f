# A cheaper build of the test programs: each compiles its sources as a few unity files, and all
# of them share one precompiled header of GoogleTest, QtCore and the standard library (the
# window tests one with QtWidgets as well), made once by the first program that asks for it.
# The test programs all have the same compile flags, which a shared header needs; GCC quietly
# compiles without it where a program's flags do not fit.
option(VELKA_TEST_UNITY_BUILD "Compile each test program as a few unity files" ON)
option(VELKA_TEST_PCH "Precompile the common headers of the test programs" ON)

set(VELKA_TEST_PCH_core
  <gtest/gtest.h>
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QProcess>
  <QString> <QStringList> <QTemporaryDir> <QTextStream> <QVariant>
  <algorithm> <functional> <map> <memory> <optional> <set> <string> <vector>)
set(VELKA_TEST_PCH_gui ${VELKA_TEST_PCH_core}
  <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QTableWidget> <QTimer>)

# velka_fast_test_build(<target> <core|gui>)
function(velka_fast_test_build target kind)
  if(VELKA_TEST_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(NOT VELKA_TEST_PCH)
    return()
  endif()
  # ccache caches compilations on a precompiled header only when told that its checks of the
  # header's macros and time stamps may be relaxed.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  get_property(owner GLOBAL PROPERTY VELKA_TEST_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${VELKA_TEST_PCH_${kind}})
    set_property(GLOBAL PROPERTY VELKA_TEST_PCH_OWNER_${kind} ${target})
  endif()
endfunction()
