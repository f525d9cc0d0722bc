# A small catalogue with one formula and a few pipe materials for the detailed calculation.
rainledger_add_catalogue(fixture_catalogue_detail ${RL_TEST_DIR}/fixtures/detail/catalogue
  ${CMAKE_BINARY_DIR}/fixtures/detail/detail.db)
add_dependencies(test_detail fixture_catalogue_detail)
