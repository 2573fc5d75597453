// Loads the GL entry points the ImGui OpenGL 3 renderer uses, with a context current.
#pragma once

using LowmossGlProc = void (*)();
// get_proc: the window system's GetProcAddress (glXGetProcAddressARB, wglGetProcAddress...).
bool lowmoss_imgui_load_gl(LowmossGlProc (*get_proc)(const char* name));
