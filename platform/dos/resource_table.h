// The executable's resources, as the resource compiler writes them into a generated
// source that the executable links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pm {

struct ResourceEntry {
  uint32_t type;  // RT_*
  uint32_t id;
  const unsigned char* data;
  size_t size;
};

// Defined by the generated resource source linked into the executable.
std::span<const ResourceEntry> ExecutableResources();

// The resource of a type and ID, or nullptr.
const ResourceEntry* FindResource(uint32_t type, uint32_t id);

}  // namespace pm
