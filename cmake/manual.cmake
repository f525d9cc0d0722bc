# The user manual "软件说明书.pdf": rendered at build time from resources/manual/manual.md by a
# small Qt tool (text document + PDF writer, Noto CJK glyphs), with the pictures of the windows
# that a second tool renders from the real windows offscreen, each worked example in its mode, and
# each worked example's output as rainledger-cli prints it. It is put beside the program in
# the build tree (a portable copy finds it there) and installed with the package's documentation
# (share/doc/rainledger), where 帮助 looks for it.
add_executable(rl_manual_builder ${CMAKE_SOURCE_DIR}/tools/manual_builder.cpp)
target_link_libraries(rl_manual_builder PRIVATE Qt6::Gui)

add_executable(rl_manual_pictures ${CMAKE_SOURCE_DIR}/tools/manual_pictures.cpp)
target_link_libraries(rl_manual_pictures PRIVATE rainledger_gui)

set(RL_MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/resources/manual/manual.md)
set(RL_MANUAL_PDF ${CMAKE_BINARY_DIR}/软件说明书.pdf)
set(RL_MANUAL_PICTURE_DIR ${CMAKE_BINARY_DIR}/manual)
set(RL_MANUAL_PICTURES)
foreach(picture mode1 mode2 mode3 mode4 segment formula curves pipecheck rules)
  list(APPEND RL_MANUAL_PICTURES ${RL_MANUAL_PICTURE_DIR}/${picture}.png)
endforeach()
add_custom_command(OUTPUT ${RL_MANUAL_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:rl_manual_pictures> ${RL_MANUAL_SOURCE} ${RL_MANUAL_PICTURE_DIR}
  DEPENDS rl_manual_pictures ${RL_MANUAL_SOURCE}
  COMMENT "Rendering the manual's pictures of the windows"
  VERBATIM)
add_custom_command(OUTPUT ${RL_MANUAL_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:rl_manual_builder> ${RL_MANUAL_SOURCE} ${RL_MANUAL_PICTURE_DIR}
          $<TARGET_FILE:rainledger-cli> ${RL_MANUAL_PDF}
  DEPENDS rl_manual_builder rainledger-cli ${RL_MANUAL_SOURCE} ${RL_MANUAL_PICTURES}
  COMMENT "Rendering the user manual"
  VERBATIM)
add_custom_target(rl_manual ALL DEPENDS ${RL_MANUAL_PDF})
install(FILES ${RL_MANUAL_PDF} DESTINATION ${RL_DOC_SUBDIR})
