// What the compiler writes: the generated C++ source, and the readable dump.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "resource.h"

namespace rc {

// A C++ source that defines pm::ExecutableResources() over the resources' bytes.
std::string GeneratedSource(std::span<const Resource> resources, std::string_view scriptName);

// Every resource's type, ID and length; for a dialog also its header and items
// (class, text, id, x, y, cx, cy, style in hex, control data), one item per line.
std::string Dump(std::span<const Resource> resources);

}  // namespace rc
