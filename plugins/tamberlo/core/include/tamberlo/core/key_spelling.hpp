// Note names spelled in the song key: flats in flat keys, sharps otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tamberlo/core/settings.hpp"

namespace tamberlo {

// True for the flat keys: Db, Eb, F, Gb, Ab and Bb major and their relative minors. No key: false.
bool key_uses_flats(const std::optional<SongKey>& key) noexcept;

// The note's name and octave in the settings' key spelling: 63 is "D#4" without a key, "Eb4" in F major.
std::string spell_note(const Settings& settings, std::uint8_t note);

}  // namespace tamberlo
