# Dear ImGui 1.86 from Debian's "imgui" source package, fetched into .deps/ by scripts/install-deps.sh.
set(IMGUI_DIR "${PROJECT_SOURCE_DIR}/.deps/imgui-1.86" CACHE PATH "Dear ImGui 1.86 source tree")
if(NOT EXISTS "${IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui source not found in ${IMGUI_DIR}: run scripts/install-deps.sh")
endif()
add_library(imgui STATIC
  "${IMGUI_DIR}/imgui.cpp" "${IMGUI_DIR}/imgui_draw.cpp" "${IMGUI_DIR}/imgui_tables.cpp"
  "${IMGUI_DIR}/imgui_widgets.cpp" "${IMGUI_DIR}/backends/imgui_impl_opengl3.cpp")
target_include_directories(imgui SYSTEM PUBLIC "${IMGUI_DIR}" "${IMGUI_DIR}/backends")
