/*
 * Scans the linked table in order, so the first of duplicate entries wins.
 */
#include "dos/resource_table.h"

namespace pm {

const ResourceEntry* FindResource(uint32_t type, uint32_t id) {
  for (const ResourceEntry& entry : ExecutableResources()) {
    if (entry.type == type && entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace pm
