// The names of the os2.h functions, which a fault plan may name as its targets.
#pragma once

#include <span>
#include <string_view>

namespace pm {

std::span<const std::string_view> ApiFunctionNames();
bool IsApiFunctionName(std::string_view name);

}  // namespace pm
