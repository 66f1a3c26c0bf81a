// rc: the resource compiler.
//
//   rc [-I DIR]... SCRIPT.rc -o OUTPUT.cpp   writes the generated resource source
//   rc [-I DIR]... --dump SCRIPT.rc          prints the resources
//
// An error in the script is reported as "file:line: error: ..." and leaves no output.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler.h"
#include "output.h"
#include "output_file.h"

namespace {

constexpr int kScriptError = 1;
constexpr int kUsageError = 2;

struct Options {
  std::vector<std::filesystem::path> includeDirs;
  std::filesystem::path script;
  std::optional<std::filesystem::path> output;
  bool dump = false;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return argv[++i];
    };
    if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "-o") {
      auto path = value();
      if (!path || options.output) return std::nullopt;
      options.output = *path;
    } else if (arg == "-I") {
      auto dir = value();
      if (!dir) return std::nullopt;
      options.includeDirs.emplace_back(*dir);
    } else if (arg.starts_with("-I")) {
      options.includeDirs.emplace_back(arg.substr(2));
    } else if (arg.starts_with("-") || !options.script.empty()) {
      return std::nullopt;
    } else {
      options.script = arg;
    }
  }
  if (options.script.empty() || options.dump == options.output.has_value()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = ParseArguments(argc, argv);
  if (!options) {
    std::cerr << "usage: rc [-I DIR]... SCRIPT.rc -o OUTPUT.cpp\n"
                 "       rc [-I DIR]... --dump SCRIPT.rc\n";
    return kUsageError;
  }
  // The platform's headers (os2.h) come last, after the directories given.
  options->includeDirs.emplace_back(RC_PLATFORM_INCLUDE_DIR);

  const rc::Compiled compiled = rc::CompileFile(options->script, options->includeDirs);
  if (compiled.error) {
    std::cerr << compiled.error->Text() << "\n";
    return kScriptError;
  }
  if (options->dump) {
    std::cout << rc::Dump(compiled.resources);
    return 0;
  }
  if (auto failure = rc::WriteOutputFile(
          *options->output, rc::GeneratedSource(compiled.resources, options->script.filename().string()))) {
    std::cerr << options->output->string() << ": error: cannot write the output: " << *failure << "\n";
    return kScriptError;
  }
  return 0;
}
