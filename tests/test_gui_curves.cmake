# The curves window draws from the engine's fixture catalogue.
add_dependencies(test_gui_curves fixture_engine)
