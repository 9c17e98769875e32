# The local SQL's parser, passes and translation on arbitrary statement text.
brindor_add_fuzzer(fuzz_sql
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql/fuzz_sql.cpp
  LIBS engine
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/sql/seeds
  RUNS 60000)
