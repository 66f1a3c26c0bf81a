// In the page the program shows its desktop on the page's canvas.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['PM_BACKEND'] = 'browser';
});
