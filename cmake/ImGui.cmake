# Dear ImGui 1.86 from Debian's "imgui" source package, fetched into .deps/ by scripts/install-deps.sh.
# We compile it ourselves so that a failed IM_ASSERT never aborts the host (our own imconfig),
# with hidden visibility like the rest of the plug-in, and with the OpenGL3 backend on our loader.
set(IMGUI_DIR "${PROJECT_SOURCE_DIR}/.deps/imgui-1.86" CACHE PATH "Dear ImGui 1.86 source tree")
if(NOT EXISTS "${IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui source not found in ${IMGUI_DIR}: run scripts/install-deps.sh")
endif()
set(LOWMOSS_IMGUI_CONFIG_DIR "${PROJECT_SOURCE_DIR}/plugins/common/ui/imgui")

add_library(imgui STATIC
  "${IMGUI_DIR}/imgui.cpp" "${IMGUI_DIR}/imgui_draw.cpp" "${IMGUI_DIR}/imgui_tables.cpp"
  "${IMGUI_DIR}/imgui_widgets.cpp" "${IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp"
  "${LOWMOSS_IMGUI_CONFIG_DIR}/imgui_assert.cpp")
target_include_directories(imgui SYSTEM PUBLIC "${IMGUI_DIR}" "${IMGUI_DIR}/misc/cpp" "${LOWMOSS_IMGUI_CONFIG_DIR}")
# Every user of ImGui must see the same configuration, so it travels with the target.
target_compile_definitions(imgui PUBLIC
  IMGUI_USER_CONFIG="lowmoss_imconfig.h"
  IMGUI_DISABLE_OBSOLETE_FUNCTIONS
  IMGUI_DISABLE_DEMO_WINDOWS
  IMGUI_DISABLE_METRICS_WINDOW
  IMGUI_DISABLE_FILE_FUNCTIONS)
# Third-party code: its warnings are not ours to fix (and CI builds ours with -Werror).
target_compile_options(imgui PRIVATE -w)
set_target_properties(imgui PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)

# The OpenGL 3 renderer, its GL entry points loaded through the window system's own
# GetProcAddress (see imgui_opengl3_backend.cpp), so opening a window never dlopens libGL again.
add_library(imgui_opengl3 STATIC "${LOWMOSS_IMGUI_CONFIG_DIR}/imgui_opengl3_backend.cpp")
target_include_directories(imgui_opengl3 SYSTEM PUBLIC "${IMGUI_DIR}/backends")
target_link_libraries(imgui_opengl3 PUBLIC imgui)
target_compile_options(imgui_opengl3 PRIVATE -w)
set_target_properties(imgui_opengl3 PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
