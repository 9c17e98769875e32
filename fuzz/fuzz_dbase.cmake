# The dBASE reader under libFuzzer; its seeds are made at build time by our
# own writer (make_dbase_seeds), so no table file is kept in the sources.
add_executable(make_dbase_seeds ${CMAKE_CURRENT_SOURCE_DIR}/dbase/make_dbase_seeds.cpp)
target_link_libraries(make_dbase_seeds PRIVATE engine)
set(dbase_seed_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_dbase_seeds)
add_custom_command(OUTPUT ${dbase_seed_dir}/dbase3
  COMMAND make_dbase_seeds ${dbase_seed_dir}
  DEPENDS make_dbase_seeds
  COMMENT "Making the seed inputs of fuzz_dbase")
add_custom_target(fuzz_dbase_seeds ALL DEPENDS ${dbase_seed_dir}/dbase3)

# The reader's sources are compiled into the fuzzer itself, so that they
# carry libFuzzer's coverage marks (the engine library is built without).
# They need nothing of the engine beyond its headers.
set(dbase_reader_dir ${PROJECT_SOURCE_DIR}/src/engine/dbase)
brindor_add_fuzzer(fuzz_dbase
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dbase/fuzz_dbase.cpp ${CMAKE_CURRENT_SOURCE_DIR}/dbase/fuzzinput.h
          ${dbase_reader_dir}/dbasereader.cpp ${dbase_reader_dir}/dbaseformat.cpp ${dbase_reader_dir}/fieldnumber.cpp
          ${dbase_reader_dir}/memofile.cpp ${PROJECT_SOURCE_DIR}/src/engine/codepages.cpp
          ${PROJECT_SOURCE_DIR}/src/engine/session.cpp ${PROJECT_SOURCE_DIR}/src/engine/tablereader.cpp
          ${PROJECT_SOURCE_DIR}/src/engine/readahead.cpp
  LIBS Qt6::Core
  SEEDS ${dbase_seed_dir}
  RUNS 40000)
target_include_directories(fuzz_dbase PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(fuzz_dbase fuzz_dbase_seeds)
