# Release builds carry the hardening Debian's dpkg-buildflags gives for C++ (fortify, stack
# protector, format checks, relro, bind now; g++ builds position-independent executables by
# default). Optimisation and debug information stay the build type's; a sanitizer or fuzzing
# build keeps its own instrumentation (fortify and AddressSanitizer do not mix).
include_guard(GLOBAL)

find_program(RL_DPKG_BUILDFLAGS dpkg-buildflags)
if(RL_DPKG_BUILDFLAGS AND NOT RAINLEDGER_SANITIZE AND NOT RAINLEDGER_FUZZ)
  set(RL_HARDENING_COMPILE "")
  set(RL_HARDENING_LINK "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${RL_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -O2 and -g belong to the build type; the prefix map names the folder dpkg-buildflags ran in.
    list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND RL_HARDENING_LINK ${flags})
    else()
      list(APPEND RL_HARDENING_COMPILE ${flags})
    endif()
  endforeach()
  set(RL_RELEASE_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS RL_HARDENING_COMPILE)
    add_compile_options("$<${RL_RELEASE_CONFIG}:${flag}>")
  endforeach()
  foreach(flag IN LISTS RL_HARDENING_LINK)
    add_link_options("$<${RL_RELEASE_CONFIG}:${flag}>")
  endforeach()
  set(RL_HARDENED_BUILD ON)
  message(STATUS "Release hardening: ${RL_HARDENING_COMPILE} ${RL_HARDENING_LINK}")
endif()
