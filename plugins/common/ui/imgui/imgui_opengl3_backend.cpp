// Dear ImGui's OpenGL 3 renderer, built on the function table of its bundled gl3w loader, but
// filled by us through the window system's GetProcAddress (lowmoss_imgui_load_gl). The stock
// path would dlopen libGL and register an atexit handler on every window that opens.
// clang-format off
#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#define IMGL3W_IMPL
#include "imgui_impl_opengl3_loader.h"
#include "imgui_impl_opengl3.cpp"
// clang-format on

#include <cstring>
#include <iterator>

#include "lowmoss_imgui_gl.h"

// The loader's own fill (imgl3wInit2) writes its 54 entry points through `ptr`, an array the
// union declares with 53 slots: the last write is out of the array's bounds (undefined
// behaviour, which UBSan reports). We fill the named table instead, whose entries follow the
// name list one for one.
static_assert(sizeof(imgl3wProcs.gl) == std::size(proc_names) * sizeof(GL3WglProc),
              "the loader's name list and function table differ");

bool lowmoss_imgui_load_gl(LowmossGlProc (*get_proc)(const char* name)) {
    GL3WglProc procs[std::size(proc_names)];
    for (std::size_t i = 0; i < std::size(proc_names); ++i) procs[i] = get_proc(proc_names[i]);
    std::memcpy(&imgl3wProcs.gl, procs, sizeof procs);
    return parse_version() == GL3W_OK;
}

void lowmoss_imgui_forget_gl() {
    ImGui_ImplOpenGL3_Data* const bd = ImGui_ImplOpenGL3_GetBackendData();
    if (bd == nullptr) return;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = nullptr;
    io.BackendRendererUserData = nullptr;
    io.Fonts->SetTexID(0);
    IM_DELETE(bd);
}
