add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE programtools platform shell Qt6::Widgets)
brindor_target_warnings(bench_startup)
