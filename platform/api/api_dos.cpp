// The kernel services of os2.h: resources from the executable, and the beep.
#include "dos/resource_table.h"
#include "harness/api_call.h"
#include "win/system.h"

using namespace pm;

// Only module 0 is accepted, and a null ppb is reported before a wrong module. On success the
// caller receives a pointer to the table entry's own data, not a copy.
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
  ApiCall call("DosGetResource", std::to_string(idName));
  if (call.failed()) return call.done(static_cast<APIRET>(call.hit().value));
  if (!ppb) return call.done(static_cast<APIRET>(ERROR_INVALID_PARAMETER));
  if (hmod != 0) return call.done(static_cast<APIRET>(ERROR_INVALID_MODULE));
  const ResourceEntry* res = FindResource(idType, idName);
  if (!res) return call.done(static_cast<APIRET>(ERROR_RESOURCE_NOT_FOUND));
  *ppb = const_cast<unsigned char*>(res->data);
  return call.done(static_cast<APIRET>(NO_ERROR));
}

// Nothing is released, because DosGetResource hands out the entry's own data; the result only
// tells a null pointer from a non-null one.
APIRET DosFreeResource(PVOID pb) {
  ApiCall call("DosFreeResource");
  if (call.failed()) return call.done(static_cast<APIRET>(call.hit().value));
  return call.done(static_cast<APIRET>(pb ? NO_ERROR : ERROR_INVALID_PARAMETER));
}

APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration) {
  ApiCall call("DosBeep");
  if (call.failed()) return call.done(static_cast<APIRET>(call.hit().value));
  // Both ends are valid: 0x25 (37) and 0x7FFF (32767) pass, 36 and 32768 do not.
  if (ulFrequency < 0x25 || ulFrequency > 0x7FFF) return call.done(static_cast<APIRET>(ERROR_INVALID_PARAMETER));
  if (Initialized()) Beep(ulFrequency, ulDuration);
  return call.done(static_cast<APIRET>(NO_ERROR));
}
