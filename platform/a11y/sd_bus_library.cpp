#include "a11y/sd_bus_library.h"

#include <dlfcn.h>

namespace pm::a11y {

namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

}  // namespace

std::unique_ptr<SdBusLibrary> SdBusLibrary::Load() {
  void* handle = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  std::unique_ptr<SdBusLibrary> lib(new SdBusLibrary);
  lib->handle_ = handle;
  SdBusLibrary& l = *lib;
  l.vtableFormat = static_cast<const unsigned*>(dlsym(handle, "sd_bus_object_vtable_format"));
  const bool complete =
      l.vtableFormat && Resolve(handle, "sd_bus_new", l.new_bus) && Resolve(handle, "sd_bus_set_address", l.set_address) &&
      Resolve(handle, "sd_bus_set_bus_client", l.set_bus_client) &&
      Resolve(handle, "sd_bus_set_method_call_timeout", l.set_method_call_timeout) &&
      Resolve(handle, "sd_bus_start", l.start) && Resolve(handle, "sd_bus_is_ready", l.is_ready) &&
      Resolve(handle, "sd_bus_close_unref", l.close_unref) &&
      Resolve(handle, "sd_bus_get_unique_name", l.get_unique_name) &&
      Resolve(handle, "sd_bus_get_fd", l.get_fd) && Resolve(handle, "sd_bus_get_events", l.get_events) &&
      Resolve(handle, "sd_bus_get_timeout", l.get_timeout) && Resolve(handle, "sd_bus_process", l.process) &&
      Resolve(handle, "sd_bus_call_method", l.call_method) &&
      Resolve(handle, "sd_bus_message_new_method_call", l.message_new_method_call) &&
      Resolve(handle, "sd_bus_call_async", l.call_async) &&
      Resolve(handle, "sd_bus_match_signal_async", l.match_signal_async) &&
      Resolve(handle, "sd_bus_message_is_method_error", l.message_is_method_error) &&
      Resolve(handle, "sd_bus_message_get_error", l.message_get_error) &&
      Resolve(handle, "sd_bus_call", l.call) &&
      Resolve(handle, "sd_bus_add_fallback_vtable", l.add_fallback_vtable) &&
      Resolve(handle, "sd_bus_slot_unref", l.slot_unref) &&
      Resolve(handle, "sd_bus_emit_signal", l.emit_signal) &&
      Resolve(handle, "sd_bus_message_get_path", l.message_get_path) &&
      Resolve(handle, "sd_bus_message_read", l.message_read) &&
      Resolve(handle, "sd_bus_message_enter_container", l.message_enter_container) &&
      Resolve(handle, "sd_bus_message_exit_container", l.message_exit_container) &&
      Resolve(handle, "sd_bus_message_append", l.message_append) &&
      Resolve(handle, "sd_bus_message_open_container", l.message_open_container) &&
      Resolve(handle, "sd_bus_message_close_container", l.message_close_container) &&
      Resolve(handle, "sd_bus_message_new_method_return", l.message_new_method_return) &&
      Resolve(handle, "sd_bus_message_unref", l.message_unref) &&
      Resolve(handle, "sd_bus_reply_method_return", l.reply_method_return) &&
      Resolve(handle, "sd_bus_send", l.send) && Resolve(handle, "sd_bus_error_free", l.error_free);
  return complete ? std::move(lib) : nullptr;
}

SdBusLibrary::~SdBusLibrary() {
  if (handle_) dlclose(handle_);
}

}  // namespace pm::a11y
