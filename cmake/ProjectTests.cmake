# GoogleTest from Debian's sources, built with this tree's compiler and flags,
# so the same test sources run natively and (through the emulator) under Wine.
if(TESS_FUZZ)
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

include(GoogleTest)

# project_test(<name> <sources>...): a GoogleTest executable registered with
# CTest. Natively each case becomes its own CTest entry; under Wine one entry per
# executable, because listing cases would start Wine once more per build.
function(project_test name)
  if(TESS_FUZZ)  # the fuzz tree builds libraries and fuzz targets only
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
