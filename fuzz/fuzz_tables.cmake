# The recovery of a table's files from a change journal of any bytes.
brindor_add_fuzzer(fuzz_tables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables/fuzz_tablejournal.cpp
  LIBS engine
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/tables/seeds
  RUNS 8000)
