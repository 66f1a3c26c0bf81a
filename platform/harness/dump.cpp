// The dump: the desktop and its window tree, every rectangle in desktop pixels.
#include <cairo.h>

#include <cerrno>

#include "display/compositor.h"
#include "harness/file_output.h"
#include "harness/harness.h"
#include "base/json.h"
#include "gpi/palette.h"
#include "win/system.h"

namespace pm {

namespace {

// Where the host shows each top-level by itself: the top-level windows at their places
// over the desktop colour, as a new surface.
cairo_surface_t* ComposeTopLevels() {
  Display& display = TheDisplay();
  const Rect desk = display.size();
  // The caller owns the surface returned and must destroy it. RGB24 carries no alpha, so the
  // desktop colour painted first is what shows wherever no window covers it.
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, desk.cx, desk.cy);
  cairo_t* cr = cairo_create(shot);
  const Rgb bg = palette::kDesktop;
  cairo_set_source_rgb(cr, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<Layer> layers;
  if (const Window* d = Find(HWND_DESKTOP))
    for (HWND top : d->shown) {
      const Window* w = Find(top);
      const WindowSurface canvas = display.canvas(top);
      // Minimized windows, and handles that Find() no longer knows, add no layer, so only the
      // desktop colour or other windows appear in their place.
      if (w && !w->minimized) layers.push_back({canvas.surface, canvas.area});
    }
  ComposeLayers(shot, desk, desk, layers);
  return shot;
}

// Writes one window as a JSON object and calls itself for the children, so the nesting of the
// output is that of the tree. The owner, minimized and maximized fields appear only when set; a
// reader must take a missing one as none or false.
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
  // The window's own state writes its fields into this same object, so the call has to stay
  // between beginObject() and the children array.
  if (w.state) w.state->dump(json);
  json.key("children");
  json.beginArray();
  for (HWND child : w.children)
    if (const Window* c = Find(child)) DumpWindow(json, *c);
  json.endArray();
  json.endObject();
}

}  // namespace

// Walks the desktop's children rather than its shown list, so a window that is not visible can be
// listed too, told apart by its visible field.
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

// Returns 0 or an errno value, which the script runner turns into text with strerror().
int WriteScreenshot(const std::string& path) {
  // When keepPicture() answers true the desktop is invalidated first, so the UpdateAll() that
  // follows has it to repaint before the pixels are read.
  if (TheDisplay().keepPicture()) Invalidate(HWND_DESKTOP, nullptr, false);
  UpdateAll();
  std::string png;
  // The PNG is gathered in memory, so the target file is not touched unless the encoding has
  // succeeded.
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* canvas = TheDisplay().surface();
  // The display's own surface is only borrowed. Without one, a composed picture stands in, and
  // that one alone is destroyed below.
  cairo_surface_t* shot = canvas ? nullptr : ComposeTopLevels();
  const cairo_status_t status = cairo_surface_write_to_png_stream(canvas ? canvas : shot, append, &png);
  if (shot) cairo_surface_destroy(shot);
  if (status != CAIRO_STATUS_SUCCESS) return status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO;
  return ReplaceFile(path, png);
}

}  // namespace pm
