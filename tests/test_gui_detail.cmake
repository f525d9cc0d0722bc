# The detailed mode's window test opens the window tests' fixture catalogue and compares its
# results with the command line's.
add_dependencies(test_gui_detail fixture_gui_window rainledger-cli)
