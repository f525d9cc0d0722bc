# Fixture catalogues built from tests/fixtures/catalogue/* with the catalogue builder.
set(RL_CAT_FIXTURES ${CMAKE_BINARY_DIR}/fixtures/catalogue)
rainledger_add_catalogue(fixture_catalogue_small ${RL_TEST_DIR}/fixtures/catalogue/small ${RL_CAT_FIXTURES}/small.db)
rainledger_add_catalogue(fixture_catalogue_wrongkey ${RL_TEST_DIR}/fixtures/catalogue/small ${RL_CAT_FIXTURES}/wrongkey.db
  KEY "Another7Key9for8Tests")
# The small tables encrypted with the build's password, as the sqlcipher tool would.
rainledger_add_catalogue(fixture_catalogue_password ${RL_TEST_DIR}/fixtures/catalogue/small ${RL_CAT_FIXTURES}/password.db
  KEY "${RAINLEDGER_CATALOGUE_KEY}")
rainledger_add_catalogue(fixture_catalogue_oldversion ${RL_TEST_DIR}/fixtures/catalogue/oldversion
  ${RL_CAT_FIXTURES}/oldversion.db)
add_dependencies(test_catalogue fixture_catalogue_small fixture_catalogue_wrongkey fixture_catalogue_password
  fixture_catalogue_oldversion)
