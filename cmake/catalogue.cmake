# The built-in catalogue: a build-time tool turns the tables of resources/catalogue into the
# encrypted database, which is embedded in rainledger_core as the resource STORM (":/STORM").
# The tool derives the raw key of the database from RAINLEDGER_CATALOGUE_KEY once, at build time,
# and writes it into generated/CatalogueKey.h for the program.

add_executable(rainledger_catalogue_builder ${CMAKE_SOURCE_DIR}/tools/catalogue_builder.cpp)
target_include_directories(rainledger_catalogue_builder PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(rainledger_catalogue_builder PRIVATE SQLITE_HAS_CODEC)
target_link_libraries(rainledger_catalogue_builder PRIVATE Qt6::Core PkgConfig::SQLCIPHER PkgConfig::SODIUM)

# rainledger_add_catalogue(TARGET_NAME TABLE_DIR OUTPUT_FILE [KEY key])
# Builds OUTPUT_FILE from the *.tsv tables of TABLE_DIR (missing tables are created empty) and
# adds the custom target TARGET_NAME for it. Without KEY the database is encrypted with the raw key
# derived from the build's catalogue key; KEY is a password (as the sqlcipher tool would use it).
# The tests' fixture catalogues are declared once each in tests/CMakeLists.txt.
function(rainledger_add_catalogue TARGET_NAME TABLE_DIR OUTPUT_FILE)
  cmake_parse_arguments(ARG "" "KEY" "" ${ARGN})
  file(GLOB tables CONFIGURE_DEPENDS ${TABLE_DIR}/*.tsv)
  set(key_args)
  if(DEFINED ARG_KEY)
    set(key_args --key "${ARG_KEY}")
  endif()
  add_custom_command(OUTPUT ${OUTPUT_FILE}
    COMMAND rainledger_catalogue_builder ${TABLE_DIR} ${OUTPUT_FILE} ${key_args}
    DEPENDS rainledger_catalogue_builder ${tables}
    COMMENT "Building catalogue ${OUTPUT_FILE}"
    VERBATIM)
  add_custom_target(${TARGET_NAME} DEPENDS ${OUTPUT_FILE})
endfunction()

set(RL_CATALOGUE_DB ${CMAKE_BINARY_DIR}/catalogue/STORM)
rainledger_add_catalogue(rainledger_catalogue ${CMAKE_SOURCE_DIR}/resources/catalogue ${RL_CATALOGUE_DB})
set_source_files_properties(${RL_CATALOGUE_DB} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS STORM)
qt_add_resources(rainledger_core rainledger_catalogue_resource
  PREFIX "/"
  BASE ${CMAKE_BINARY_DIR}/catalogue
  FILES ${RL_CATALOGUE_DB}
  OUTPUT_TARGETS rl_catalogue_resource_targets)
rainledger_generated_by(rainledger_catalogue rainledger_core ${rl_catalogue_resource_targets})

set(RL_CATALOGUE_KEY_HEADER ${CMAKE_BINARY_DIR}/generated/CatalogueKey.h)
add_custom_command(OUTPUT ${RL_CATALOGUE_KEY_HEADER}
  COMMAND rainledger_catalogue_builder --key-header ${RL_CATALOGUE_KEY_HEADER}
  DEPENDS rainledger_catalogue_builder
  COMMENT "Deriving the catalogue's raw key"
  VERBATIM)
target_sources(rainledger_core PRIVATE ${RL_CATALOGUE_KEY_HEADER})
