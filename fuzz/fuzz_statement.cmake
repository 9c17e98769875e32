# Reading a statement's text back into its design, on arbitrary text.
brindor_add_fuzzer(fuzz_statement
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/statement/fuzz_statement.cpp
  LIBS builder
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/statement/seeds
  RUNS 40000)
