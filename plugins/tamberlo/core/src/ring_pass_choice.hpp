// Which build of the ring's write pass the blocks use: the AVX2 one where the processor has it, else
// the one for every x86-64 processor (they compute the same bits). Tests switch between them to check
// both on any machine.
#pragma once

namespace tamberlo {

bool ring_pass_uses_avx2() noexcept;
// Ignored where the processor or the build has no AVX2. Not while blocks are being written.
void ring_pass_use_avx2(bool on) noexcept;

}  // namespace tamberlo
