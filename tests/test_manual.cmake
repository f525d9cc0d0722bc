# Runs the command line on the manual's worked examples and reads the built PDF (poppler-utils).
add_dependencies(test_manual rainledger-cli rl_manual)
target_compile_definitions(test_manual PRIVATE RL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
