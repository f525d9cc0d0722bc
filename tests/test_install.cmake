# Installs the build tree into a temporary prefix: everything installed must be built first.
add_dependencies(test_install rainledger rainledger-cli rl_manual)
