# The browser build (Emscripten), included from the top CMakeLists.txt after the core:
# the page's program, and the entry reader's check program that also runs under node.

# The core throws nothing (its stops are results), so the build goes without exceptions:
# a failed allocation ends the program as an uncaught one would, and the worker tells the
# page that the program ended unexpectedly.

# The page's program: one script with the WebAssembly inside, so that the page also works
# opened from a folder, where nothing may be fetched; made to run in a worker.
add_executable(scoredist_web src/web/web_entry.cpp)
target_link_libraries(scoredist_web PRIVATE scoredist_core scoredist_warnings)
target_link_options(scoredist_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=create_scoredist -sSINGLE_FILE=1 -sENVIRONMENT=worker,node
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sINITIAL_MEMORY=16MB
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sASSERTIONS=0 -sMALLOC=emmalloc)

# The same readings of entries in both builds, so that the native and the web build can
# be compared byte for byte (tests/web/entry_readings.cpp); it reads files through node.
add_executable(scoredist_entry_readings tests/web/entry_readings.cpp)
target_link_libraries(scoredist_entry_readings PRIVATE scoredist_core scoredist_warnings)
target_link_options(scoredist_entry_readings PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
