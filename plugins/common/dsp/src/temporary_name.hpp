// Names for the temporary file a whole-file write goes through before it is renamed into place.
#pragma once

#include <filesystem>

namespace lowmoss::dsp {

// ".<target name>.<6 random letters or digits>.tmp" in the target's folder: beside the target (so the
// rename stays on one file system), clearly not a finished file, and short enough for the name limit
// even when the target name is long. The creating call (exclusive create) makes it unique; the
// randomness, different on every call, only keeps retries rare.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

}  // namespace lowmoss::dsp
