# A catalogue with one formula of stated range and a concrete, a plastic and a metal pipe.
rainledger_add_catalogue(fixture_checks ${RL_TEST_DIR}/fixtures/checks/catalogue
  ${CMAKE_BINARY_DIR}/fixtures/checks.db)
add_dependencies(test_checks fixture_checks rainledger-cli)
