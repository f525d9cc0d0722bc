# The manual pages rainledger(1) and rainledger-cli(1) and the bash completion of rainledger-cli:
# made at build time from the programs' own --help texts by tools/man_builder.cpp, so they list
# exactly what the programs take; the pages are installed gzip-compressed, as Debian keeps them.
add_executable(rl_man_builder ${CMAKE_SOURCE_DIR}/tools/man_builder.cpp)
target_link_libraries(rl_man_builder PRIVATE Qt6::Core)

# The pages carry the date of the newest changelog entry, so a rebuild gives the same files.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/debian/changelog RL_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+ [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]" RL_RELEASE_DAY "${RL_CHANGELOG_TRAILER}")
string(REGEX REPLACE "^([0-9]+) ([A-Za-z]+) ([0-9]+)$" "\\1;\\2;\\3" RL_RELEASE_DAY "${RL_RELEASE_DAY}")
list(GET RL_RELEASE_DAY 0 RL_DAY)
list(GET RL_RELEASE_DAY 1 RL_MONTH_NAME)
list(GET RL_RELEASE_DAY 2 RL_YEAR)
set(RL_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND RL_MONTHS ${RL_MONTH_NAME} RL_MONTH)
math(EXPR RL_MONTH "${RL_MONTH} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${RL_MONTH}" RL_LEN)
if(RL_LEN EQUAL 1)
  set(RL_MONTH "0${RL_MONTH}")
endif()
string(LENGTH "${RL_DAY}" RL_LEN)
if(RL_LEN EQUAL 1)
  set(RL_DAY "0${RL_DAY}")
endif()
set(RL_RELEASE_DATE "${RL_YEAR}-${RL_MONTH}-${RL_DAY}")

set(RL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(RL_MAN_OUTPUTS ${RL_MAN_DIR}/rainledger.1 ${RL_MAN_DIR}/rainledger-cli.1 ${RL_MAN_DIR}/rainledger-cli
  ${RL_MAN_DIR}/rainledger.1.gz ${RL_MAN_DIR}/rainledger-cli.1.gz)
add_custom_command(OUTPUT ${RL_MAN_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RL_MAN_DIR}
  COMMAND rl_man_builder $<TARGET_FILE:rainledger> $<TARGET_FILE:rainledger-cli>
          ${PROJECT_VERSION} ${RL_RELEASE_DATE} ${RL_MAN_DIR}
  COMMAND gzip -9nkf ${RL_MAN_DIR}/rainledger.1 ${RL_MAN_DIR}/rainledger-cli.1
  DEPENDS rl_man_builder rainledger rainledger-cli ${CMAKE_SOURCE_DIR}/resources/debian/changelog
  COMMENT "Writing the manual pages and the bash completion"
  VERBATIM)
add_custom_target(rl_man_pages ALL DEPENDS ${RL_MAN_OUTPUTS})
install(FILES ${RL_MAN_DIR}/rainledger.1.gz ${RL_MAN_DIR}/rainledger-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RL_MAN_DIR}/rainledger-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
