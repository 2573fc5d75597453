// Dear ImGui's OpenGL 3 renderer, built on the function table of its bundled gl3w loader, but
// filled by us through the window system's GetProcAddress (lowmoss_imgui_load_gl). The stock
// path would dlopen libGL and register an atexit handler on every window that opens.
// clang-format off
#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#define IMGL3W_IMPL
#include "imgui_impl_opengl3_loader.h"
#include "imgui_impl_opengl3.cpp"
// clang-format on

#include "lowmoss_imgui_gl.h"

bool lowmoss_imgui_load_gl(LowmossGlProc (*get_proc)(const char* name)) {
    return imgl3wInit2(reinterpret_cast<GL3WGetProcAddressProc>(get_proc)) == GL3W_OK;
}
