// One compiled resource: its type, ID and bytes, as the executable will carry it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct Resource {
  uint32_t type;  // RT_*
  uint32_t id;
  std::vector<unsigned char> data;
};

// "RT_DIALOG" for the known types, else the number.
std::string TypeName(uint32_t type);

}  // namespace rc
