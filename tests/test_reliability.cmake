# A small catalogue with one pipe table, one plain city and one city of an unknown calculation type.
rainledger_add_catalogue(fixture_reliability ${RL_TEST_DIR}/fixtures/reliability/catalogue
  ${CMAKE_BINARY_DIR}/fixtures/reliability.db)
add_dependencies(test_reliability fixture_reliability rainledger-cli)
