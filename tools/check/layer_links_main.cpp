// The program of a layer's link check (platform/CMakeLists.txt): the layer's whole
// library is linked in beside the layers below it, so that any call it makes to a layer
// above is an undefined reference.
#include "dos/resource_table.h"

// What every executable brings with it: its resources, none here.
std::span<const pm::ResourceEntry> pm::ExecutableResources() { return {}; }

int main() { return 0; }
