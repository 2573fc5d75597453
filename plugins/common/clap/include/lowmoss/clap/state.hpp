// The saved state as it reaches the host's project: an 8-byte little-endian length, then one compact
// JSON object {"version":...,"params":{...},"fields":{...}}. Parameters are saved by their text id
// with the value under its kind ({"bypass":{"bool":false}}); each persisted field is a JSON string
// holding the field's own JSON text, keys in ascending byte order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::clap {

// Field key to the field's JSON text. std::map orders std::string keys bytewise (char_traits
// compares as unsigned char), which is the order the container is written in.
using PersistedFields = std::map<std::string, std::string>;

// Far beyond any real state: the length prefix comes from a project file, so it is never trusted
// with an allocation of its own size.
inline constexpr std::uint64_t kMaxStateText = std::uint64_t{16} << 20;

struct StateContents {
    std::string version;  // written as it is; read back when it is a string, else left empty
    std::vector<std::pair<std::string, bool>> bool_params;  // in the plug-in's parameter order
    PersistedFields fields;
    bool operator==(const StateContents&) const = default;
};

// The compact JSON text of the container.
std::string state_text(const StateContents& contents);

// Reads a container text: "params" and "fields" are required, "version" optional, other members
// skipped; a name twice in one object rejects the text. Parameter values of any kind but "bool" and
// field values that are not strings are dropped, so one bad entry never fails the rest.
Result<StateContents> parse_state_text(std::string_view text);

// [main-thread] Writes the length prefix and the text.
Result<void> write_state(const clap_ostream* stream, const StateContents& contents);

// [main-thread] Reads the length prefix and exactly that many bytes, in chunks and only as far as the
// stream really delivers, refusing a length over kMaxStateText; then parses the text.
Result<StateContents> read_state(const clap_istream* stream);

}  // namespace lowmoss::clap
