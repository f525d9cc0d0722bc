# Opens the window tests' fixture catalogue.
add_dependencies(test_gui_pictures fixture_gui_window)
