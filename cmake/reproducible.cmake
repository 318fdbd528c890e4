# Included after project() by the builds of the release files (-DCMAKE_PROJECT_INCLUDE=...):
# no path of the checkout in the programs, so that the same commit gives the same bytes in
# any folder. Here rather than in CMAKE_CXX_FLAGS, which splits a path with a blank in two.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
