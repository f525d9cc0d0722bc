# The signing tool's round trip runs the tool the build made.
add_dependencies(test_update rainledger-sign)
