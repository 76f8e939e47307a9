# Framework code the plug-in ships, mended. Each patch in patches/juce/ is applied to a copy of its
# JUCE file in the build tree, and the targets that build that file compile the copy in place of
# the original; the note at the top of each patch says what it mends and why. Applied when CMake
# configures and again whenever a patch or its original changes.

find_program (KWD_PATCH_PROGRAM patch REQUIRED)

# Applies patches/juce/<name>.patch to <original>, writing <copy>.
function (kwd_patch_juce_file original copy name)
    set (patchFile "${PROJECT_SOURCE_DIR}/patches/juce/${name}.patch")
    get_filename_component (copyFolder "${copy}" DIRECTORY)
    file (MAKE_DIRECTORY "${copyFolder}")
    file (REMOVE "${copy}")
    execute_process (COMMAND "${KWD_PATCH_PROGRAM}" --silent --batch -o "${copy}" "${original}" "${patchFile}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "patches/juce/${name}.patch does not apply to ${original}:\n${output}")
    endif()
    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}" "${original}")
endfunction()

# The VST3 client: its unit includes the wrapper as "VST3/juce_VST3_Wrapper.cpp" and the wrapper its
# helpers as "../utility/...", so the copy keeps that layout. The helpers are reached through a link
# to the originals: other JUCE headers include them by their own path, and "#pragma once" knows a
# file by what it is, not by the path it was reached through.
set (kwdPluginClient "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set (kwdPatchedPluginClient "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
file (MAKE_DIRECTORY "${kwdPatchedPluginClient}")
file (REMOVE "${kwdPatchedPluginClient}/utility") # the link of the last run, never the originals
file (CREATE_LINK "${kwdPluginClient}/utility" "${kwdPatchedPluginClient}/utility" SYMBOLIC)
configure_file ("${kwdPluginClient}/juce_audio_plugin_client_VST3.cpp" "${kwdPatchedPluginClient}/juce_audio_plugin_client_VST3.cpp" COPYONLY)
kwd_patch_juce_file ("${kwdPluginClient}/VST3/juce_VST3_Wrapper.cpp" "${kwdPatchedPluginClient}/VST3/juce_VST3_Wrapper.cpp" juce_VST3_Wrapper.cpp)
# Every format target that compiles the VST3 unit takes the copy (the VST2 target does too, where
# the unit compiles to nothing).
foreach (format VST3 VST)
    get_target_property (sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list (TRANSFORM sources REPLACE "^${kwdPluginClient}/juce_audio_plugin_client_VST3.cpp$"
        "${kwdPatchedPluginClient}/juce_audio_plugin_client_VST3.cpp")
    set_property (TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")
endforeach()

# Links every entry of the folder <original> into <copy>, but those named after EXCEPT.
function (kwd_link_juce_folder original copy)
    cmake_parse_arguments (PARSE_ARGV 2 link "" "" "EXCEPT")
    # A folder that the last run linked whole becomes a folder of its own: the link goes, never
    # the originals it leads to.
    if (IS_SYMLINK "${copy}")
        file (REMOVE "${copy}")
    endif()
    file (MAKE_DIRECTORY "${copy}")
    file (GLOB entries LIST_DIRECTORIES true RELATIVE "${original}" "${original}/*")
    foreach (entry IN LISTS entries)
        if (NOT entry IN_LIST link_EXCEPT)
            file (REMOVE "${copy}/${entry}") # the link of the last run, never the originals
            file (CREATE_LINK "${original}/${entry}" "${copy}/${entry}" SYMBOLIC)
        endif()
    endforeach()
endfunction()

# The Linux windowing of juce_gui_basics, for every target that builds the module (the plug-in
# and the test host). The module's unit includes every file of the module by a path relative to
# itself, so its copy lies in a folder of links to the module's own entries, the native folder
# there is a folder of links but for the mended file and the x11 folder, and that is again a
# folder of links but for its mended file.
if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set (kwdGuiBasics "${JUCE_MODULES_DIR}/juce_gui_basics")
    set (kwdPatchedGuiBasics "${CMAKE_BINARY_DIR}/juce-patched/juce_gui_basics")
    kwd_link_juce_folder ("${kwdGuiBasics}" "${kwdPatchedGuiBasics}" EXCEPT juce_gui_basics.cpp native)
    kwd_link_juce_folder ("${kwdGuiBasics}/native" "${kwdPatchedGuiBasics}/native" EXCEPT juce_linux_Windowing.cpp x11)
    kwd_link_juce_folder ("${kwdGuiBasics}/native/x11" "${kwdPatchedGuiBasics}/native/x11" EXCEPT juce_linux_XWindowSystem.cpp)
    configure_file ("${kwdGuiBasics}/juce_gui_basics.cpp" "${kwdPatchedGuiBasics}/juce_gui_basics.cpp" COPYONLY)
    kwd_patch_juce_file ("${kwdGuiBasics}/native/juce_linux_Windowing.cpp" "${kwdPatchedGuiBasics}/native/juce_linux_Windowing.cpp" juce_linux_Windowing.cpp)
    kwd_patch_juce_file ("${kwdGuiBasics}/native/x11/juce_linux_XWindowSystem.cpp" "${kwdPatchedGuiBasics}/native/x11/juce_linux_XWindowSystem.cpp" juce_linux_XWindowSystem.cpp)
    get_target_property (sources juce_gui_basics INTERFACE_SOURCES)
    list (TRANSFORM sources REPLACE "^${kwdGuiBasics}/juce_gui_basics.cpp$" "${kwdPatchedGuiBasics}/juce_gui_basics.cpp")
    set_property (TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
endif()
