# bench_tables: scanning a table of 1,000,000 records, against reading the
# same files' bytes and (where pxlib is installed) against pxlib.
add_executable(bench_tables ${CMAKE_CURRENT_LIST_DIR}/bench_tables.cpp)
target_link_libraries(bench_tables PRIVATE engine Qt6::Core)
brindor_target_warnings(bench_tables)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_PXLIB QUIET IMPORTED_TARGET pxlib)
endif()
if(BENCH_PXLIB_FOUND)
  target_link_libraries(bench_tables PRIVATE PkgConfig::BENCH_PXLIB)
  target_compile_definitions(bench_tables PRIVATE BENCH_WITH_PXLIB=1)
endif()
