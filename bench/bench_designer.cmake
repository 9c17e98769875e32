add_executable(bench_designer ${CMAKE_CURRENT_LIST_DIR}/bench_designer.cpp)
target_link_libraries(bench_designer PRIVATE designer builder links engine Qt6::Widgets)
brindor_target_warnings(bench_designer)
