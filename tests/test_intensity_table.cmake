# The table is checked against calculations on the engine's fixture catalogue, read back with
# openpyxl, and printed by the command line.
add_dependencies(test_intensity_table fixture_engine rainledger-cli)
