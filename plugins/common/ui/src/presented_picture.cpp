#include "presented_picture.hpp"

#include <cstring>
#include <type_traits>
#include <utility>

namespace lowmoss::ui {
namespace {

// Vertices are compared as raw bytes: they must hold no padding, whose bytes are arbitrary.
static_assert(sizeof(ImDrawVert) == sizeof(ImVec2) * 2 + sizeof(ImU32), "ImDrawVert has padding");
static_assert(std::is_trivially_copyable_v<ImDrawVert> && std::is_trivially_copyable_v<ImDrawIdx>);

class Recorder {
  public:
    explicit Recorder(std::vector<unsigned char>& out) : out_(out) { out_.clear(); }

    void bytes(const void* data, std::size_t size) {
        if (size == 0) return;
        const std::size_t at = out_.size();
        out_.resize(at + size);
        std::memcpy(out_.data() + at, data, size);
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void vec2(ImVec2 v) {
        value(v.x);
        value(v.y);
    }

  private:
    std::vector<unsigned char>& out_;
};

}  // namespace

bool PresentedPicture::matches(const ImDrawData& data, std::uint32_t width, std::uint32_t height) {
    Recorder record(candidate_);
    record.value(width);
    record.value(height);
    record.value(data.Valid);
    record.vec2(data.DisplayPos);
    record.vec2(data.DisplaySize);
    record.vec2(data.FramebufferScale);
    record.value(data.CmdListsCount);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        record.value(list.VtxBuffer.Size);
        record.value(list.IdxBuffer.Size);
        record.value(list.CmdBuffer.Size);
        record.value(list.Flags);
        record.bytes(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<std::size_t>(list.VtxBuffer.Size));
        record.bytes(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<std::size_t>(list.IdxBuffer.Size));
        // Field by field: a command has padding between its members.
        for (const ImDrawCmd& command : list.CmdBuffer) {
            record.value(command.ClipRect.x);
            record.value(command.ClipRect.y);
            record.value(command.ClipRect.z);
            record.value(command.ClipRect.w);
            record.value(command.TextureId);
            record.value(command.VtxOffset);
            record.value(command.IdxOffset);
            record.value(command.ElemCount);
            record.value(command.UserCallback);
            record.value(command.UserCallbackData);
        }
    }
    return known_ && candidate_ == shown_;
}

void PresentedPicture::presented() noexcept {
    std::swap(shown_, candidate_);
    known_ = true;
}

}  // namespace lowmoss::ui
