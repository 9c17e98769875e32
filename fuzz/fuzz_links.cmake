# The profile parser and LoadLinks on any bytes.
brindor_add_fuzzer(fuzz_links
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/fuzz_links.cpp
  LIBS linkfile
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/links/seeds
  RUNS 20000)
