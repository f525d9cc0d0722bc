# The window tests open a small fixture catalogue (成都, a city with three formulas, a city whose
# formulas stand for return periods) and also start once with the built-in catalogue.
rainledger_add_catalogue(fixture_gui_window ${RL_TEST_DIR}/fixtures/gui_window/catalogue
  ${CMAKE_BINARY_DIR}/fixtures/gui_window.db)
add_dependencies(test_gui_window fixture_gui_window)
