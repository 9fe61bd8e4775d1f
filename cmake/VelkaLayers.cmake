# Layers the compiler enforces. Every folder of the core is a static library whose include path
# is a "view": a folder in the build tree holding links to its own source folder and to the
# folders of the layers below it, and nothing else. An include of a higher layer
# ("#include \"sync/connector.h\"" in db/) names a file that is not on the path and fails to
# compile. The order, lowest first:
#
#   util -> history, log, db -> schema, pos -> erp -> sync -> monitor -> cli, app (and tools, tests)
#
# monitor/ alone links QtNetwork (the alerts): the core below it stays on QtCore and QtSql.
#
# velka_layer(<target> FOLDERS <folder...>): gives <target> the view of these source folders.
function(velka_layer target)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(view ${PROJECT_BINARY_DIR}/include-views/${target})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS ARG_FOLDERS)
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
  if(VELKA_UNITY_CORE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
endfunction()
