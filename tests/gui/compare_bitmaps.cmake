# Runs the bitmap generator into a scratch folder and compares every file
# with the committed one.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${result}")
endif()
foreach(id 129 130 131 132 133)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${SCRATCH}/bitmap${id}.bmp" "${COMMITTED}/bitmap${id}.bmp" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "bitmap${id}.bmp differs from what make_bitmaps draws")
  endif()
endforeach()
