# The user manual "软件说明书.pdf": rendered at build time from resources/manual/manual.md by a
# small Qt tool (text document + PDF writer, Noto CJK glyphs). It is put beside the program in
# the build tree (a portable copy finds it there) and installed with the package's documentation
# (share/doc/rainledger), where 帮助 looks for it.
add_executable(rl_manual_builder ${CMAKE_SOURCE_DIR}/tools/manual_builder.cpp)
target_link_libraries(rl_manual_builder PRIVATE Qt6::Gui)

set(RL_MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/resources/manual/manual.md)
set(RL_MANUAL_PDF ${CMAKE_BINARY_DIR}/软件说明书.pdf)
add_custom_command(OUTPUT ${RL_MANUAL_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:rl_manual_builder> ${RL_MANUAL_SOURCE} ${RL_MANUAL_PDF}
  DEPENDS rl_manual_builder ${RL_MANUAL_SOURCE}
  COMMENT "Rendering the user manual"
  VERBATIM)
add_custom_target(rl_manual ALL DEPENDS ${RL_MANUAL_PDF})
install(FILES ${RL_MANUAL_PDF} DESTINATION ${RL_DOC_SUBDIR})
