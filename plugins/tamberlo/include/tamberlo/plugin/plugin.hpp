// The plug-in shell: records the input and the host transport into the capture ring, applies the
// preview commands and mixes the preview into the output. The framework drives it, one operation at
// a time, under its plug-in lock.
#pragma once

#include <memory>

#include "lowmoss/clap/block.hpp"
#include "lowmoss/clap/ports.hpp"
#include "lowmoss/result.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/plugin/params.hpp"
#include "tamberlo/plugin/shared_state.hpp"

namespace tamberlo {

inline constexpr float kRingSeconds = 72.0f;

class TamberloPlugin {
  public:
    // An activation in two steps. prepare() allocates (and writes) the new ring on the calling thread
    // with no lock held; commit() swaps it in under the plug-in lock and leaves what it replaced here,
    // to be freed once the lock is released.
    struct Prepared {
        std::shared_ptr<Ring> ring;                 // the new ring; after commit, the replaced one
        std::shared_ptr<Ring> replaced_slot_ring;   // the editor slot's previous handle
        std::unique_ptr<PreviewBuffer> released;    // the preview that was playing
        std::unique_ptr<PreviewBuffer> unreturned;  // a finished preview that had not gone back yet
    };

    // [main-thread] No ring before the first activation.
    TamberloPlugin();
    TamberloPlugin(const TamberloPlugin&) = delete;
    TamberloPlugin& operator=(const TamberloPlugin&) = delete;

    const std::shared_ptr<TamberloParams>& params() const noexcept { return params_; }
    const std::shared_ptr<SharedState>& shared() const noexcept { return shared_; }

    // [main-thread] Without the plug-in lock: makes the 72-second ring for `sample_rate`, then
    // sanitizes the settings. An error (a size that cannot be represented, no memory) changes nothing.
    lowmoss::Result<Prepared> prepare(float sample_rate);
    // [main-thread] Under the plug-in lock: the ring in, the writer and the voice back to the start and
    // the editor's slot pointed at the new ring. Frees nothing: what it replaced stays in `prepared`.
    void commit(Prepared& prepared) noexcept;

    // [main-thread] What a state load applies to an activated shell, with no lock that the audio thread
    // takes: the loaded settings sanitized at once, under the settings lock, and the playing preview
    // stopped through the command queue (the audio thread stops it at its next block). The ring, its
    // history and the writer go on as they were: hosts load states while the song plays (undo,
    // presets, A/B compare), and the recording of those bars is what the musician came for.
    void reload();

    // [main-thread] Both steps at once; false (nothing changed) when the ring cannot be made. Only the
    // sample rate is used.
    bool activate(const lowmoss::clap::PortConfiguration& ports, const lowmoss::clap::BufferConfig& buffers);

    // [audio-thread & active] Also on the main thread right after a re-activation. Stops the playing
    // preview and hands its buffer back through the return queue, as a finished preview goes: nothing
    // is freed here.
    void reset() noexcept;

    // [audio-thread] One block in place; never allocates, frees, locks or waits.
    void process(lowmoss::clap::AudioBlock& block, const lowmoss::clap::Transport& transport) noexcept;

    // For tests and the editor's diagnostics.
    const std::shared_ptr<Ring>& capture_ring() const noexcept { return capture_ring_; }
    const RingWriter& writer() const noexcept { return writer_; }
    const PreviewVoice& voice() const noexcept { return voice_; }

  private:
    std::shared_ptr<Ring> capture_ring_;
    PreviewVoice voice_;
    std::shared_ptr<TamberloParams> params_;
    std::shared_ptr<SharedState> shared_;
    RingWriter writer_;
};

}  // namespace tamberlo
