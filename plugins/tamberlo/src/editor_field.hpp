// The persisted field "editor": the editor window's size as {"size":[width,height]}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lowmoss/clap/editor_size.hpp"

namespace tamberlo {

// {"size":[1040,680]}: compact, width then height.
std::string editor_field_json(lowmoss::clap::WindowSize size);

// The whole text must be one value, white space around it at most: the object with "size" once
// (other members skipped), or the positional form [[width,height]]. Both sizes are JSON integers
// without sign, fraction or exponent that fit 32 bits. Nothing when the text is not of that form.
std::optional<lowmoss::clap::WindowSize> parse_editor_field(std::string_view text);

}  // namespace tamberlo
