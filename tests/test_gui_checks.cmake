# The window's design checks run on the window tests' fixture catalogue.
add_dependencies(test_gui_checks fixture_gui_window)
