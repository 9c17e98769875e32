add_executable(bench_link_editor ${CMAKE_CURRENT_LIST_DIR}/bench_link_editor.cpp)
target_include_directories(bench_link_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_link_editor PRIVATE links testsupport Qt6::Widgets)
brindor_target_warnings(bench_link_editor)
