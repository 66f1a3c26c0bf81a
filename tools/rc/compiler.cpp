/*
 * Runs a script through preprocessing, tokenizing and parsing, each stage feeding the next. A
 * ScriptError from any stage stops the run and comes back as the result's error, with no
 * resources; other exceptions pass through to the caller.
 */
#include "compiler.h"

#include "lexer.h"
#include "parser.h"
#include "preprocess.h"

namespace rc {

Compiled CompilePreprocessed(std::string_view text, const std::string& file, const FileFinder& files) {
  try {
    const std::vector<Token> tokens = Tokenize(text, file);
    return {Parse(tokens, files), std::nullopt};
  } catch (const ScriptError& error) {
    return {{}, error.diagnostic()};
  }
}

Compiled CompileFile(const std::filesystem::path& script,
                     const std::vector<std::filesystem::path>& includeDirs) {
  // The script's own folder first, as for a C compiler's quoted includes.
  std::vector<std::filesystem::path> dirs{script.parent_path().empty() ? "." : script.parent_path()};
  dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
  std::string text;
  try {
    text = Preprocess(script, dirs);
  } catch (const ScriptError& error) {
    return {{}, error.diagnostic()};
  }
  // The finder gets its own copy of the list that served the headers.
  return CompilePreprocessed(text, script.string(), DiskFileFinder(dirs));
}

}  // namespace rc
