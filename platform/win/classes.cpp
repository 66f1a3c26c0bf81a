// Window classes: the predefined ones and those the program registers.
#include <cstdint>
#include <cstring>

#include "win/system.h"

namespace pm {

namespace {

// Passes over entries with a nonzero atom, so a program may register its own "WC_BUTTON" without
// finding or replacing the predefined class.
WindowClass* FindByName(std::string_view name) {
  for (auto& c : Sys().classes)
    if (c->atom == 0 && c->name == name) return c.get();
  return nullptr;
}

}  // namespace

void RegisterPredefinedClass(uint32_t atom, PFNWP pfnwp, ULONG style, ULONG cbWindowData,
                             const AccessiblePart* accessible) {
  auto c = std::make_unique<WindowClass>();
  c->name = PredefinedClassName(atom);
  c->atom = atom;
  c->pfnwp = pfnwp;
  c->style = style;
  c->cbWindowData = cbWindowData;
  c->accessible = accessible;
  Sys().classes.push_back(std::move(c));
}

bool RegisterClass(PCSZ pszClassName, PFNWP pfnwp, ULONG style, ULONG cbWindowData,
                   const AccessiblePart* accessible) {
  // The atom test must precede the dereference: an atom argument is a number cast to a pointer,
  // not readable text.
  if (!pszClassName || IsAtomArgument(pszClassName) || !*pszClassName) {
    SetError(PMERR_INVALID_PARAMETERS);
    return false;
  }
  if (WindowClass* existing = FindByName(pszClassName)) {
    // Registering again replaces the procedure and styles, as the platform allows.
    existing->pfnwp = pfnwp;
    // Rewriting the entry in place keeps the class pointers that windows hold valid.
    existing->style = style;
    existing->cbWindowData = cbWindowData;
    existing->accessible = accessible;
    return true;
  }
  // Held by unique_ptr, the class keeps its address when the list grows, so pointers from
  // FindClass stay good.
  auto c = std::make_unique<WindowClass>();
  c->name = pszClassName;
  c->pfnwp = pfnwp;
  c->style = style;
  c->cbWindowData = cbWindowData;
  c->accessible = accessible;
  Sys().classes.push_back(std::move(c));
  return true;
}

const WindowClass* FindClass(PCSZ pszClass) {
  if (!pszClass) return nullptr;
  if (IsAtomArgument(pszClass)) {
    const auto atom = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pszClass));
    for (auto& c : Sys().classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  // "#6"-style names are the string form of the predefined atoms; any other name,
  // "#" or not, is a registered class.
  if (pszClass[0] == '#' && pszClass[1] >= '0' && pszClass[1] <= '9') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(pszClass + 1, &end, 10);
    // "#6" gives n = 6 and matches 0xFFFF0006; "#6x" stops at the x and finds nothing. The upper
    // bound matters because PredefinedAtom keeps only the low 16 bits: 65542 would otherwise pass
    // for 6.
    if (end && *end == 0 && n > 0 && n <= 0xFFFF) {
      for (auto& c : Sys().classes)
        if (c->atom == PredefinedAtom(n)) return c.get();
    }
    return nullptr;
  }
  return FindByName(pszClass);
}

// Goes by the class, not the window procedure, so a subclassed window still matches. A handle that
// finds no window answers false.
bool IsClass(HWND hwnd, uint32_t atom) {
  Window* w = Find(hwnd);
  return w && w->cls && w->cls->atom == atom;
}

}  // namespace pm
