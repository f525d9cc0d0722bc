# The detailed calculation's small catalogue (see test_detail.cmake).
add_dependencies(test_elevations fixture_catalogue_detail)
add_dependencies(test_elevations rainledger-cli)
