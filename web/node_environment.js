// Under node the program sees the environment it was started in, as a native program
// does (PM_BACKEND, PM_SCRIPT, ...) and with the same umask (this emscripten's C library
// starts with one that masks everything, so files came out with no permissions), and
// reads its .wasm from the file beside it: this emscripten's loader would hand node's
// fetch a path, which fetch refuses.
globalThis.fetch = undefined;
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
Module['onRuntimeInitialized'] = function () {
  Module['_umask'](process.umask());
};
