// ImGui's OpenGL 3 renderer on our loader, without a GL context: the GL entry points filled
// through a window system's GetProcAddress (every entry of the table under its own name, the last
// one too), and a renderer ended without GL when its window went first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "imgui.h"
// The renderer is linked through lowmoss_ui; its headers lie beside ImGui's own.
#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_opengl3_loader.h"
#include "lowmoss_imgui_gl.h"

namespace {

GLint g_major = 3;
std::vector<std::string> g_asked;

// Reports OpenGL <g_major>.2 and zero for everything else (no extensions, no texture bound).
void APIENTRY fake_get_integerv(GLenum name, GLint* value) {
    *value = name == GL_MAJOR_VERSION ? g_major : name == GL_MINOR_VERSION ? 2 : 0;
}

// A distinct address per name, never called (only glGetIntegerv is, by the loader).
LowmossGlProc fake_proc(const char* name) {
    if (std::strcmp(name, "glGetIntegerv") == 0) return reinterpret_cast<LowmossGlProc>(&fake_get_integerv);
    g_asked.emplace_back(name);
    return reinterpret_cast<LowmossGlProc>(std::uintptr_t{0x10000} + 16 * g_asked.size());
}

LowmossGlProc address_of(const std::string& name) {
    for (std::size_t i = 0; i < g_asked.size(); ++i)
        if (g_asked[i] == name)
            return reinterpret_cast<LowmossGlProc>(std::uintptr_t{0x10000} + 16 * (i + 1));
    return nullptr;
}

TEST(OpenGl3Backend, FillsEveryEntryWithTheFunctionOfItsName) {
    g_asked.clear();
    g_major = 3;
    ASSERT_TRUE(lowmoss_imgui_load_gl(&fake_proc));
    // The first, a middle and the last entry of the table, each under its own name.
    EXPECT_EQ(reinterpret_cast<LowmossGlProc>(imgl3wProcs.gl.ActiveTexture), address_of("glActiveTexture"));
    EXPECT_EQ(reinterpret_cast<LowmossGlProc>(imgl3wProcs.gl.DrawElements), address_of("glDrawElements"));
    EXPECT_EQ(reinterpret_cast<LowmossGlProc>(imgl3wProcs.gl.Viewport), address_of("glViewport"));
    EXPECT_EQ(reinterpret_cast<LowmossGlProc>(imgl3wProcs.gl.GetIntegerv),
              reinterpret_cast<LowmossGlProc>(&fake_get_integerv));
    // No entry left empty, none filled twice.
    GL3WglProc table[sizeof imgl3wProcs.gl / sizeof(GL3WglProc)];
    std::memcpy(table, &imgl3wProcs.gl, sizeof table);
    const std::set<GL3WglProc> distinct(std::begin(table), std::end(table));
    EXPECT_EQ(distinct.size(), std::size(table));
    EXPECT_EQ(distinct.count(nullptr), 0u);
    EXPECT_EQ(g_asked.size() + 1, std::size(table));
}

TEST(OpenGl3Backend, RefusesAContextBelowOpenGl3) {
    g_major = 2;
    EXPECT_FALSE(lowmoss_imgui_load_gl(&fake_proc));
    g_major = 3;
    EXPECT_TRUE(lowmoss_imgui_load_gl(&fake_proc));
}

// Only glGetIntegerv is called by the renderer's set-up, so it runs on the fake table.
TEST(OpenGl3Backend, ARendererEndedWithoutGlLeavesNothingBehind) {
    ASSERT_TRUE(lowmoss_imgui_load_gl(&fake_proc));
    ImGuiContext* const previous = ImGui::GetCurrentContext();
    ImGuiContext* const context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 150"));
    ASSERT_NE(ImGui::GetIO().BackendRendererUserData, nullptr);
    lowmoss_imgui_forget_gl();  // its record freed (the leak checker sees to that), no GL call
    EXPECT_EQ(ImGui::GetIO().BackendRendererUserData, nullptr);
    EXPECT_EQ(ImGui::GetIO().BackendRendererName, nullptr);
    lowmoss_imgui_forget_gl();  // nothing left to end
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
}

}  // namespace
