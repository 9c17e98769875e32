add_executable(bench_query ${CMAKE_CURRENT_LIST_DIR}/bench_query.cpp)
target_link_libraries(bench_query PRIVATE engine testsupport SQLite::SQLite3)
brindor_target_warnings(bench_query)
