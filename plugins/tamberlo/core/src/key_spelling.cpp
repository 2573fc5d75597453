#include "tamberlo/core/key_spelling.hpp"

#include "lowmoss/dsp/note_names.hpp"

namespace tamberlo {

namespace {

// Db, Eb, F, Gb, Ab and Bb major: bit n for pitch class n.
constexpr unsigned kFlatMajorKeys = 1386;

}  // namespace

bool key_uses_flats(const std::optional<SongKey>& key) noexcept {
    if (!key) return false;
    // A minor key is spelled like its relative major, three semitones up.
    const unsigned pitch_class = (static_cast<unsigned>(key->root) + (key->minor ? 3u : 0u)) % 12u;
    return (kFlatMajorKeys >> pitch_class) & 1u;
}

std::string spell_note(const Settings& settings, std::uint8_t note) {
    return lowmoss::dsp::note_name(note, key_uses_flats(settings.key));
}

std::string SongKey::label() const {
    const auto pitch_class = static_cast<std::uint8_t>(root % 12);
    std::string name =
        lowmoss::dsp::note_name(static_cast<std::uint8_t>(pitch_class + 12), key_uses_flats(*this));
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
    return name + (minor ? " minor" : " major");
}

}  // namespace tamberlo
