# The export test reads the workbook with an independent reader and runs the command line.
add_dependencies(test_detail_export fixture_catalogue_detail rainledger-cli)
