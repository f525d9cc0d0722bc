# Files made during the build (the catalogue, the workbook template) are each produced by one
# target that every consumer waits for, so every CMake generator builds them in parallel safely.
include_guard(GLOBAL)

# rainledger_generated_by(GENERATOR CONSUMER...)
# Every target that names a generated file as a source (the resource object libraries and the IDE
# listing Qt makes for a resource, as well as the library) carries the file's custom command. Make
# runs such targets side by side, so each of them waits for the one target that produces the file:
# the command then finds it up to date instead of running again beside itself.
function(rainledger_generated_by GENERATOR)
  foreach(consumer IN LISTS ARGN ITEMS rainledger_core_other_files)
    if(TARGET ${consumer})
      add_dependencies(${consumer} ${GENERATOR})
    endif()
  endforeach()
endfunction()
