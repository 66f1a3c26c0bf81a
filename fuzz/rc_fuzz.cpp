// libFuzzer target for the resource compiler. The input is preprocessed script text,
// optionally followed by a zero byte and the content that every file the script names
// then has (a text picture, or pointer bytes), so that the picture reader is fuzzed
// along with the parser. Whatever compiles is dumped and written as source too, and
// every dialog template must read back.
// fuzz/README says how to build and run it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <os2.h>

#include "compiler.h"
#include "dialog_template.h"
#include "output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view script = input.substr(0, split);
  const std::string_view file = split == std::string_view::npos ? input : input.substr(split + 1);
  const rc::FileFinder files = [file](std::string_view name,
                                      std::string_view) -> std::optional<rc::FoundFile> {
    return rc::FoundFile{std::string(name), {file.begin(), file.end()}};
  };
  const rc::Compiled compiled = rc::CompilePreprocessed(script, "fuzz.rc", files);
  if (compiled.error) {
    (void)compiled.error->Text();
    return 0;
  }
  (void)rc::Dump(compiled.resources);
  (void)rc::GeneratedSource(compiled.resources, "fuzz.rc");
  for (const rc::Resource& resource : compiled.resources) {
    if (resource.type == RT_DIALOG && !rc::ReadTemplate(resource.data)) __builtin_trap();
  }
  return 0;
}
