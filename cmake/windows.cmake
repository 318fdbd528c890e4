# Windows additions, included from the top CMakeLists.txt after the scoredist target exists
# and before the tests: the manifest resource and, in a cross build, GoogleTest for the target.
# CMake takes one command per line, so the guard is here and the include needs no if().
if(NOT WIN32)
  return()
endif()

enable_language(RC)
target_sources(scoredist PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/scoredist.rc)
# The manifest is read by windres, so a change to it alone must relink.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/scoredist.rc PROPERTIES
  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/scoredist.manifest)

# Debian's libgtest-dev holds Linux libraries only; a cross build compiles GoogleTest from
# its sources and points find_package(GTest) at those targets.
if(CMAKE_CROSSCOMPILING AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
  set(SCOREDIST_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
  if(NOT EXISTS ${SCOREDIST_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${SCOREDIST_GTEST_SOURCE}: install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # GoogleTest's own CMake policies predate link-time optimization; it gains nothing from it.
  block()
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
    add_subdirectory(${SCOREDIST_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endblock()
  # The sources define GTest::gtest and GTest::gtest_main; this file makes find_package(GTest)
  # take them before FindGTest.cmake would find the host's libraries.
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
    "set(GTest_FOUND TRUE)\n")
  get_target_property(scoredist_gtest_version gtest VERSION)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
    "set(PACKAGE_VERSION ${scoredist_gtest_version})\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
endif()
