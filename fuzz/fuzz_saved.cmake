# Saved queries under libFuzzer: a SAVLOD.DB record of any texts loaded,
# built into a statement by the designer's builder and run. Its seeds are
# saved queries written and read back by the program's own save and load
# (make_saved_seeds), made at build time.
add_executable(make_saved_seeds ${CMAKE_CURRENT_SOURCE_DIR}/saved/make_saved_seeds.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/saved/savedfuzzinput.h
                                ${CMAKE_CURRENT_SOURCE_DIR}/saved/savedfuzzalias.h)
target_link_libraries(make_saved_seeds PRIVATE saved query engine)
set(saved_seed_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_saved_seeds)
add_custom_command(OUTPUT ${saved_seed_dir}/query1
  COMMAND make_saved_seeds ${saved_seed_dir}
  DEPENDS make_saved_seeds
  COMMENT "Making the seed inputs of fuzz_saved")
add_custom_target(fuzz_saved_seeds ALL DEPENDS ${saved_seed_dir}/query1)

# Every input rewrites SAVLOD.DB and runs a statement, so the short pass is
# a few thousand runs.
brindor_add_fuzzer(fuzz_saved
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/saved/fuzz_saved.cpp ${CMAKE_CURRENT_SOURCE_DIR}/saved/savedfuzzinput.h
          ${CMAKE_CURRENT_SOURCE_DIR}/saved/savedfuzzalias.h
  LIBS saved query engine
  SEEDS ${saved_seed_dir}
  RUNS 3000)
add_dependencies(fuzz_saved fuzz_saved_seeds)
