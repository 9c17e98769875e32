# bench_tablecomponent: opening a 100,000-record table in the table component
# and posting one change, against the plain reader and writer.
add_executable(bench_tablecomponent ${CMAKE_CURRENT_LIST_DIR}/bench_tablecomponent.cpp)
target_link_libraries(bench_tablecomponent PRIVATE engine Qt6::Core)
brindor_target_warnings(bench_tablecomponent)
