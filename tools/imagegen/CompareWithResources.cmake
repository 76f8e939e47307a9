# Runs the generator into OUTPUT and checks that every picture it draws is in RESOURCES with
# the same bytes, and that RESOURCES holds no picture the generator does not draw.
# cmake -DGENERATOR=<kwd-imagegen> -DOUTPUT=<folder> -DRESOURCES=<folder> -P CompareWithResources.cmake

file (REMOVE_RECURSE "${OUTPUT}")
execute_process (COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result OUTPUT_QUIET)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "kwd-imagegen failed: ${result}")
endif()

file (GLOB generated RELATIVE "${OUTPUT}" "${OUTPUT}/*.png" "${OUTPUT}/*.jpg")
file (GLOB committed RELATIVE "${RESOURCES}" "${RESOURCES}/*.png" "${RESOURCES}/*.jpg")

if (NOT generated STREQUAL committed)
    message (FATAL_ERROR "pictures differ by name: generated '${generated}', committed '${committed}'")
endif()

foreach (name IN LISTS generated)
    execute_process (COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${name}" "${RESOURCES}/${name}"
        RESULT_VARIABLE differs)

    if (NOT differs EQUAL 0)
        message (FATAL_ERROR "${name} in Resources/ is not what kwd-imagegen draws; run the kwd-images target")
    endif()
endforeach()

message (STATUS "all pictures match")
