# The catalogue commands are tested through the rainledger-cli program and the fixture catalogues.
add_dependencies(test_cli_catalogue rainledger-cli fixture_catalogue_small fixture_catalogue_wrongkey
  fixture_catalogue_password fixture_catalogue_oldversion)
