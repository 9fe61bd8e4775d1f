# Builds the .deb from BUILD_DIR, checks it with lintian (no error, no warning) where lintian is
# installed, unpacks it into SCRATCH/root and checks what a fresh installation gets: the files
# in their places, Debian dependencies, the system unit's hardening as systemd-analyze rates it
# (4.0 or lower), and the installed
# command-line program running from the scratch root. The program then starts once with an
# empty home, as a new desktop user would: it must make its data folder there (never beside
# itself in usr/bin), with the settings files and folders readable by their owner only.
#
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DWITH_GUI=ON|OFF -DCLI_CHECK=--version -P deb_install_test.cmake

foreach(var BUILD_DIR SCRATCH CLI_CHECK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# check(<message> <condition...>): stops the test with the message unless the condition holds.
function(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

function(mode_of path out)
  execute_process(COMMAND stat -c %a "${path}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    set(mode "missing")
  endif()
  set(${out} "${mode}" PARENT_SCOPE)
endfunction()

function(expect_mode path expected)
  mode_of("${path}" mode)
  if(NOT mode STREQUAL expected)
    message(FATAL_ERROR "${path}: mode ${mode}, expected ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/out" "${SCRATCH}/root" "${SCRATCH}/home")

# 1. The package.
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}/out"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
check("cpack failed:\n${out}" NOT failed)
file(GLOB debs "${SCRATCH}/out/*.deb")
list(LENGTH debs count)
check("expected one .deb in ${SCRATCH}/out, found: ${debs}" count EQUAL 1)

execute_process(COMMAND dpkg-deb --field "${debs}" Package Version Depends Recommends
                OUTPUT_VARIABLE fields RESULT_VARIABLE failed)
check("dpkg-deb cannot read ${debs}" NOT failed)
message(STATUS "${fields}")
foreach(dependency libfbclient2 libqt6sql6-sqlite libqt6core6 libc6)
  string(FIND "${fields}" "${dependency}" at)
  check("the package does not depend on ${dependency}:\n${fields}" NOT at EQUAL -1)
endforeach()

# 1b. What a Debian administrator's lintian says of it.
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --tag-display-limit 0 --fail-on error,warning "${debs}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check("lintian reports errors or warnings:\n${out}" NOT failed)
  message(STATUS "lintian: ${out}")
else()
  message(STATUS "lintian is not installed (scripts/install-deps.sh installs it): not checked")
endif()

# 2. Unpacked, as dpkg would install it.
execute_process(COMMAND dpkg-deb -x "${debs}" "${SCRATCH}/root" RESULT_VARIABLE failed)
check("dpkg-deb -x failed" NOT failed)
set(root "${SCRATCH}/root")
set(expected_files
    usr/bin/velkaconnector-cli
    usr/share/man/man1/velkaconnector-cli.1.gz
    usr/share/doc/velkaconnector/copyright
    usr/share/doc/velkaconnector/changelog.Debian.gz
    usr/share/doc/velkaconnector/examples/settings.ini
    usr/share/doc/velkaconnector/examples/velka.ini
    usr/share/lintian/overrides/velkaconnector
    usr/lib/systemd/system/velkaconnector.service
    usr/lib/systemd/user/velkaconnector.service
    usr/lib/sysusers.d/velkaconnector.conf)
if(WITH_GUI)
  list(APPEND expected_files
       usr/bin/velkaconnector
       usr/share/man/man1/velkaconnector.1.gz
       usr/share/applications/velkaconnector.desktop
       usr/share/icons/hicolor/scalable/apps/velkaconnector.svg)
endif()
foreach(f IN LISTS expected_files)
  check("the package lacks ${f}" EXISTS "${root}/${f}")
endforeach()
file(GLOB_RECURSE everything RELATIVE "${root}" "${root}/*")
list(LENGTH everything installed)
list(LENGTH expected_files wanted)
check("the package holds other files than expected:\n${everything}" installed EQUAL wanted)

file(READ "${root}/usr/lib/systemd/system/velkaconnector.service" unit)
foreach(line "ExecStart=/usr/bin/velkaconnector-cli watch --now" "Type=notify" "User=velkaconnector"
             "StateDirectory=velkaconnector" "Restart=on-failure")
  string(FIND "${unit}" "${line}" at)
  check("the system unit lacks \"${line}\"" NOT at EQUAL -1)
endforeach()

# 2b. The unit's exposure as systemd rates it: 4.0 or lower.
find_program(SYSTEMD_ANALYZE systemd-analyze)
if(SYSTEMD_ANALYZE)
  execute_process(COMMAND ${SYSTEMD_ANALYZE} security --offline=true --no-pager
                          "${root}/usr/lib/systemd/system/velkaconnector.service"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "Overall exposure level for [^:]*: ([0-9]+\\.[0-9]+)" rating "${out}")
  check("systemd-analyze security gave no rating:\n${out}${err}" rating)
  set(exposure "${CMAKE_MATCH_1}")
  check("the system unit is rated ${exposure} by systemd-analyze security (4.0 or lower wanted):\n${out}"
        exposure VERSION_LESS_EQUAL 4.0)
  message(STATUS "systemd-analyze security: exposure ${exposure}")
else()
  message(STATUS "systemd-analyze is not installed: the unit's rating is not checked")
endif()

# 3. The installed program runs from the scratch root.
set(clean_env ${CMAKE_COMMAND} -E env --unset=VELKA_HOME --unset=STATE_DIRECTORY --unset=XDG_DATA_HOME
    --unset=APPDATA "HOME=${SCRATCH}/home")
execute_process(COMMAND ${clean_env} "${root}/usr/bin/velkaconnector-cli" ${CLI_CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
check("velkaconnector-cli ${CLI_CHECK} ended with ${status}:\n${out}${err}" status EQUAL 0)
string(FIND "${out}" "velkaconnector-cli" at)
check("velkaconnector-cli ${CLI_CHECK} does not name the program:\n${out}" NOT at EQUAL -1)

# 4. A first start as a new user: no ERP database yet, so the start-up fails after writing its
#    settings. They go into the user's data folder, not into usr/bin.
execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh ${clean_env} "${root}/usr/bin/velkaconnector-cli" sync-docs
                INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
check("sync-docs succeeded without an ERP database:\n${out}${err}" NOT status EQUAL 0)
set(data "${SCRATCH}/home/.local/share/velkaconnector")
check("no settings.ini in ${data} (exit ${status}):\n${out}${err}" EXISTS "${data}/settings.ini")
file(GLOB beside_program RELATIVE "${root}/usr/bin" "${root}/usr/bin/*")
list(SORT beside_program)
if(WITH_GUI)
  set(programs velkaconnector velkaconnector-cli)
else()
  set(programs velkaconnector-cli)
endif()
check("the program wrote beside itself: ${beside_program}" beside_program STREQUAL programs)

expect_mode("${data}" 700)
expect_mode("${data}/personal" 700)
expect_mode("${data}/settings.ini" 600)
file(GLOB user_folders LIST_DIRECTORIES true "${data}/personal/*")
check("no per-user folder in ${data}/personal" user_folders)
foreach(folder IN LISTS user_folders)
  expect_mode("${folder}" 700)
  file(GLOB prv "${folder}/*.prv")
  foreach(f IN LISTS prv)
    expect_mode("${f}" 600)
  endforeach()
endforeach()
file(GLOB_RECURSE logs "${SCRATCH}/home/.local/state/velkaconnector/logs/*.log")
foreach(f IN LISTS logs)
  expect_mode("${f}" 600)
endforeach()
string(FIND "${out}${err}" "plumtreez" at)
check("a message shows the database password:\n${out}${err}" at EQUAL -1)
message(STATUS "installed CLI ran; first start exited ${status} with its data in ${data}")
