# The workbook template CALCBOOK: the parts under resources/xlsx are zipped at build time by
# the packer tool and compiled into rainledger_core as the resource ":/CALCBOOK".
add_executable(rl_xlsx_pack ${CMAKE_SOURCE_DIR}/tools/xlsx_pack.cpp)
target_link_libraries(rl_xlsx_pack PRIVATE PkgConfig::LIBZIP)

file(GLOB_RECURSE RL_XLSX_PARTS CONFIGURE_DEPENDS LIST_DIRECTORIES false
  ${CMAKE_SOURCE_DIR}/resources/xlsx/*)
set(RL_CALCBOOK ${CMAKE_BINARY_DIR}/generated/calcbook.xlsx)
add_custom_command(OUTPUT ${RL_CALCBOOK}
  COMMAND rl_xlsx_pack ${CMAKE_SOURCE_DIR}/resources/xlsx ${RL_CALCBOOK}
  DEPENDS rl_xlsx_pack ${RL_XLSX_PARTS}
  COMMENT "Packing the workbook template"
  VERBATIM)
set_source_files_properties(${RL_CALCBOOK} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS CALCBOOK)
qt_add_resources(rainledger_core calcbook
  PREFIX "/"
  BASE ${CMAKE_BINARY_DIR}/generated
  FILES ${RL_CALCBOOK}
  OUTPUT_TARGETS rl_calcbook_resource_targets)
add_custom_target(rl_calcbook DEPENDS ${RL_CALCBOOK})
rainledger_generated_by(rl_calcbook rainledger_core ${rl_calcbook_resource_targets})
