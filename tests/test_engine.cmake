rainledger_add_catalogue(fixture_engine ${RL_TEST_DIR}/fixtures/engine/catalogue ${CMAKE_BINARY_DIR}/fixtures/engine.db)
add_dependencies(test_engine fixture_engine)
