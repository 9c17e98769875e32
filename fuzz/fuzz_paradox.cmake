# The Paradox reader under libFuzzer: header, block chain, records and the
# blob file. Its seeds are made at build time by our own writer
# (make_paradox_seeds), so no table file is kept in the sources.
add_executable(make_paradox_seeds ${CMAKE_CURRENT_SOURCE_DIR}/paradox/make_paradox_seeds.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/paradox/paradoxfuzzinput.h)
target_link_libraries(make_paradox_seeds PRIVATE engine)
set(paradox_seed_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_paradox_seeds)
add_custom_command(OUTPUT ${paradox_seed_dir}/types
  COMMAND make_paradox_seeds ${paradox_seed_dir}
  DEPENDS make_paradox_seeds
  COMMENT "Making the seed inputs of fuzz_paradox")
add_custom_target(fuzz_paradox_seeds ALL DEPENDS ${paradox_seed_dir}/types)

# The reader's own sources are compiled into the fuzzer as well, so that
# libFuzzer sees their coverage (the engine library is built without it);
# the linker then takes them instead of the library's copies.
set(paradox_src ${PROJECT_SOURCE_DIR}/src/engine/paradox)
brindor_add_fuzzer(fuzz_paradox
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/paradox/fuzz_paradox.cpp ${CMAKE_CURRENT_SOURCE_DIR}/paradox/paradoxfuzzinput.h
          ${paradox_src}/paradoxreader.cpp ${paradox_src}/paradoxformat.cpp
          ${PROJECT_SOURCE_DIR}/src/engine/codepages.cpp ${paradox_src}/bytesource.cpp ${paradox_src}/paradoxcrypt.cpp
  LIBS engine
  SEEDS ${paradox_seed_dir}
  RUNS 50000)
add_dependencies(fuzz_paradox fuzz_paradox_seeds)
