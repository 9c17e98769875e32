# The .VAL reader under libFuzzer, seeded with the real files of the corpus
# beside the repository (copied into the build, never into the sources).
set(val_seed_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_val_seeds)
file(MAKE_DIRECTORY ${val_seed_dir})
get_filename_component(val_corpus ${PROJECT_SOURCE_DIR}/../../shared/corpus/paradox ABSOLUTE)
if(NOT IS_DIRECTORY ${val_corpus})
  get_filename_component(val_corpus ${PROJECT_SOURCE_DIR}/../shared/corpus/paradox ABSOLUTE)
endif()
file(GLOB_RECURSE val_seeds ${val_corpus}/*.val ${val_corpus}/*.VAL)
if(NOT val_seeds)
  message(WARNING "fuzz_val: no .VAL files in ${val_corpus}; the fuzzer starts from nothing")
endif()
file(COPY ${val_seeds} DESTINATION ${val_seed_dir})

set(paradox_src ${PROJECT_SOURCE_DIR}/src/engine/paradox)
brindor_add_fuzzer(fuzz_val
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/val/fuzz_val.cpp ${paradox_src}/validityfile.cpp
          ${paradox_src}/paradoxformat.cpp ${PROJECT_SOURCE_DIR}/src/engine/codepages.cpp
  LIBS engine
  SEEDS ${val_seed_dir}
  RUNS 20000)
