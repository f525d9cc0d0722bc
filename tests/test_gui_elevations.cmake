# The window tests' fixture catalogue.
add_dependencies(test_gui_elevations fixture_gui_window)
