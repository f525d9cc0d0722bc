add_dependencies(test_cli_core rainledger-cli)
