# Online update: the installation's file list UPDATEINI (the program file's name differs by
# platform) compiled into rainledger_core, and the publisher's signing tool.
if(WIN32)
  set(RL_UPDATEINI ${CMAKE_SOURCE_DIR}/resources/update/update-windows.ini)
else()
  set(RL_UPDATEINI ${CMAKE_SOURCE_DIR}/resources/update/update-linux.ini)
endif()
set_source_files_properties(${RL_UPDATEINI} PROPERTIES QT_RESOURCE_ALIAS UPDATEINI)
qt_add_resources(rainledger_core updateini
  PREFIX "/"
  BASE ${CMAKE_SOURCE_DIR}/resources/update
  FILES ${RL_UPDATEINI})

add_executable(rainledger-sign ${CMAKE_SOURCE_DIR}/tools/rainledger_sign.cpp)
target_link_libraries(rainledger-sign PRIVATE rainledger_core)
