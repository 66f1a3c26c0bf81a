// The dump: the desktop and its window tree, every rectangle in desktop pixels.
#include <cairo.h>

#include <cerrno>

#include "harness/file_output.h"
#include "harness/harness.h"
#include "base/json.h"
#include "win/system.h"

namespace pm {

namespace {

void DumpWindow(JsonWriter& json, const Window& w) {
  const Rect r = DesktopRect(w.hwnd);
  json.beginObject();
  json.field("hwnd", static_cast<uint64_t>(w.hwnd));
  json.field("class", w.cls ? std::string_view(w.cls->name) : std::string_view());
  json.field("id", static_cast<unsigned>(w.id));
  json.field("text", std::string_view(w.text));
  json.field("x", r.x);
  json.field("y", r.y);
  json.field("cx", r.cx);
  json.field("cy", r.cy);
  json.field("visible", IsVisible(w.hwnd));
  json.field("style", static_cast<uint64_t>(w.style));
  if (w.owner) json.field("owner", static_cast<uint64_t>(w.owner));
  if (w.minimized) json.field("minimized", true);
  if (w.maximized) json.field("maximized", true);
  if (w.state) w.state->dump(json);
  json.key("children");
  json.beginArray();
  for (HWND child : w.children)
    if (const Window* c = Find(child)) DumpWindow(json, *c);
  json.endArray();
  json.endObject();
}

}  // namespace

std::string DumpWindows() {
  JsonWriter json;
  const Rect desk = WindowRect(HWND_DESKTOP);
  json.beginObject();
  json.key("desktop");
  json.beginObject();
  json.field("cx", desk.cx);
  json.field("cy", desk.cy);
  json.endObject();
  json.field("active", static_cast<uint64_t>(ActiveFrame()));
  json.field("focus", static_cast<uint64_t>(Focus()));
  json.key("windows");
  json.beginArray();
  if (const Window* d = Find(HWND_DESKTOP))
    for (HWND child : d->children)
      if (const Window* c = Find(child)) DumpWindow(json, *c);
  json.endArray();
  json.endObject();
  return json.str();
}

int WriteScreenshot(const std::string& path) {
  UpdateAll();
  std::string png;
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  const cairo_status_t status = cairo_surface_write_to_png_stream(TheDisplay().surface(), append, &png);
  if (status != CAIRO_STATUS_SUCCESS) return status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO;
  return ReplaceFile(path, png);
}

}  // namespace pm
