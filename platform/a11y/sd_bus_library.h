// sd-bus, loaded from libsystemd only once an accessibility bus is known to be there,
// so that a session without one neither loads nor links it.
#pragma once

#include <memory>

#include <systemd/sd-bus.h>

namespace pm::a11y {

struct SdBusLibrary {
  // nullptr when libsystemd or one of its functions is missing.
  static std::unique_ptr<SdBusLibrary> Load();
  ~SdBusLibrary();
  SdBusLibrary(const SdBusLibrary&) = delete;
  SdBusLibrary& operator=(const SdBusLibrary&) = delete;

  const unsigned* vtableFormat = nullptr;  // sd_bus_object_vtable_format, for each vtable's start
  decltype(&::sd_bus_new) new_bus = nullptr;
  decltype(&::sd_bus_set_address) set_address = nullptr;
  decltype(&::sd_bus_set_bus_client) set_bus_client = nullptr;
  decltype(&::sd_bus_set_method_call_timeout) set_method_call_timeout = nullptr;
  decltype(&::sd_bus_start) start = nullptr;
  decltype(&::sd_bus_is_ready) is_ready = nullptr;
  decltype(&::sd_bus_close_unref) close_unref = nullptr;
  decltype(&::sd_bus_get_unique_name) get_unique_name = nullptr;
  decltype(&::sd_bus_get_fd) get_fd = nullptr;
  decltype(&::sd_bus_get_events) get_events = nullptr;
  decltype(&::sd_bus_get_timeout) get_timeout = nullptr;
  decltype(&::sd_bus_process) process = nullptr;
  decltype(&::sd_bus_call_method) call_method = nullptr;
  decltype(&::sd_bus_message_new_method_call) message_new_method_call = nullptr;
  decltype(&::sd_bus_call_async) call_async = nullptr;
  decltype(&::sd_bus_match_signal_async) match_signal_async = nullptr;
  decltype(&::sd_bus_message_is_method_error) message_is_method_error = nullptr;
  decltype(&::sd_bus_message_get_error) message_get_error = nullptr;
  decltype(&::sd_bus_call) call = nullptr;
  decltype(&::sd_bus_add_fallback_vtable) add_fallback_vtable = nullptr;
  decltype(&::sd_bus_slot_unref) slot_unref = nullptr;
  decltype(&::sd_bus_emit_signal) emit_signal = nullptr;
  decltype(&::sd_bus_message_get_path) message_get_path = nullptr;
  decltype(&::sd_bus_message_read) message_read = nullptr;
  decltype(&::sd_bus_message_enter_container) message_enter_container = nullptr;
  decltype(&::sd_bus_message_exit_container) message_exit_container = nullptr;
  decltype(&::sd_bus_message_append) message_append = nullptr;
  decltype(&::sd_bus_message_open_container) message_open_container = nullptr;
  decltype(&::sd_bus_message_close_container) message_close_container = nullptr;
  decltype(&::sd_bus_message_new_method_return) message_new_method_return = nullptr;
  decltype(&::sd_bus_message_unref) message_unref = nullptr;
  decltype(&::sd_bus_reply_method_return) reply_method_return = nullptr;
  decltype(&::sd_bus_send) send = nullptr;
  decltype(&::sd_bus_error_free) error_free = nullptr;

 private:
  SdBusLibrary() = default;
  void* handle_ = nullptr;
};

}  // namespace pm::a11y
