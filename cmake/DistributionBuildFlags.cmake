# The distribution's hardening flags, as dpkg-buildflags gives them with every hardening feature
# on (stack protector, fortified functions, format checks, read-only relocations, immediate
# binding): for the packaged (Release) build by default, for any build with
# -DVELKA_DISTRIBUTION_FLAGS=ON. The optimisation and debug flags stay the build type's own.
# They are Debian's, for its linker: never for the Windows build.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT WIN32)
  set(velka_flags_default ON)
else()
  set(velka_flags_default OFF)
endif()
option(VELKA_DISTRIBUTION_FLAGS "Build with the hardening flags of dpkg-buildflags" ${velka_flags_default})

find_program(VELKA_DPKG_BUILDFLAGS dpkg-buildflags)
if(VELKA_DISTRIBUTION_FLAGS AND VELKA_DPKG_BUILDFLAGS AND NOT WIN32)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${VELKA_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$")
    set(velka_${kind} ${flags})
  endforeach()
  add_compile_options(${velka_CPPFLAGS} ${velka_CXXFLAGS})
  add_link_options(${velka_LDFLAGS})
  message(STATUS "Distribution build flags: ${velka_CPPFLAGS} ${velka_CXXFLAGS} ${velka_LDFLAGS}")
elseif(VELKA_DISTRIBUTION_FLAGS)
  message(WARNING "VELKA_DISTRIBUTION_FLAGS is on, but dpkg-buildflags is not installed (package dpkg-dev)")
endif()
