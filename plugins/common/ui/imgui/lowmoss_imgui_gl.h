// Loads the GL entry points the ImGui OpenGL 3 renderer uses, with a context current.
#pragma once

using LowmossGlProc = void (*)();
// get_proc: the window system's GetProcAddress (glXGetProcAddressARB, wglGetProcAddress...).
// False when the context reports an OpenGL major version below 3 (or cannot report one).
bool lowmoss_imgui_load_gl(LowmossGlProc (*get_proc)(const char* name));

// Ends the current ImGui context's renderer without a GL call, for a window whose GL context
// cannot be made current any more (its objects go with that context): frees the renderer's record.
void lowmoss_imgui_forget_gl();
