// The page side of the browser backend (platform/display/browser_display.cpp): the
// canvas, the DOM events queued for the program, the copy of damaged areas to the
// canvas once per animation frame, cursors, title and clipboard.
mergeInto(LibraryManager.library, {
  $folvexPage: {
    canvas: null,
    input: null,        // the hidden text area that holds the keyboard focus
    queue: [],          // events as arrays of the fields browser_display.cpp reads
    wake: null,         // resumes a waiting program
    surface: null,      // {ptr, stride, width, height}
    damage: [],
    frameAsked: false,
    lastYield: 0,
    clipboard: '',
    size: function () {
      var ratio = window.devicePixelRatio || 1;
      var box = folvexPage.canvas.parentElement.getBoundingClientRect();
      return [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
    },
    post: function (fields) {
      folvexPage.queue.push(fields);
      if (folvexPage.wake) folvexPage.wake();
    },
    event: function (type, e, extra) {
      var rect = folvexPage.canvas.getBoundingClientRect();
      var sx = folvexPage.canvas.width / rect.width, sy = folvexPage.canvas.height / rect.height;
      var x = e && e.clientX !== undefined ? Math.floor((e.clientX - rect.left) * sx) : 0;
      var y = e && e.clientY !== undefined ? Math.floor((e.clientY - rect.top) * sy) : 0;
      var f = [type, x, y, e && e.button !== undefined ? e.button : 0, 0, 0,
               e && e.shiftKey ? 1 : 0, e && e.ctrlKey ? 1 : 0, e && e.altKey ? 1 : 0, 0, 0, 0];
      if (extra) extra(f);
      folvexPage.post({fields: f, key: e && e.key || '', code: e && e.code || ''});
    },
    // Premultiplied ARGB (little-endian BGRA) rows of the surface to the canvas's RGBA.
    draw: function () {
      folvexPage.frameAsked = false;
      var s = folvexPage.surface, ctx = folvexPage.canvas.getContext('2d');
      if (!s) return;
      var rects = folvexPage.damage;
      folvexPage.damage = [];
      for (var i = 0; i < rects.length; ++i) {
        var r = rects[i];
        var x = Math.max(0, r[0]), top = Math.max(0, r[1]);
        var cx = Math.min(s.width, r[0] + r[2]) - x, cy = Math.min(s.height, r[1] + r[3]) - top;
        if (cx <= 0 || cy <= 0) continue;
        var image = ctx.createImageData(cx, cy), out = image.data, heap = HEAPU8;
        for (var row = 0; row < cy; ++row) {
          var from = s.ptr + (top + row) * s.stride + x * 4, to = row * cx * 4;
          for (var col = 0; col < cx; ++col, from += 4, to += 4) {
            var a = heap[from + 3];
            if (a === 255 || a === 0) {
              out[to] = heap[from + 2]; out[to + 1] = heap[from + 1]; out[to + 2] = heap[from];
            } else {
              out[to] = Math.min(255, Math.round(heap[from + 2] * 255 / a));
              out[to + 1] = Math.min(255, Math.round(heap[from + 1] * 255 / a));
              out[to + 2] = Math.min(255, Math.round(heap[from] * 255 / a));
            }
            out[to + 3] = a;
          }
        }
        ctx.putImageData(image, x, top);
      }
      if (Module['onFrame']) Module['onFrame']();
    },
    listen: function () {
      var canvas = folvexPage.canvas, input = folvexPage.input;
      canvas.addEventListener('mousedown', function (e) {
        e.preventDefault();
        input.focus({preventScroll: true});
        folvexPage.event(1, e);
      });
      window.addEventListener('mouseup', function (e) { folvexPage.event(2, e); });
      window.addEventListener('mousemove', function (e) { folvexPage.event(3, e); });
      canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      canvas.addEventListener('wheel', function (e) {
        e.preventDefault();
        if (e.deltaY === 0) return;
        folvexPage.event(4, e, function (f) { f[4] = e.deltaY < 0 ? 1 : -1; });
      }, {passive: false});
      function key(e, up) {
        // Within a composition the keys belong to it: its end types the result.
        if (e.isComposing || e.key === 'Process' || e.keyCode === 229) return;
        e.preventDefault();
        folvexPage.event(5, e, function (f) { f[5] = up ? 1 : 0; });
      }
      input.addEventListener('keydown', function (e) { key(e, false); });
      input.addEventListener('keyup', function (e) { key(e, true); });
      input.addEventListener('compositionend', function (e) {
        for (var c of e.data || '') folvexPage.event(6, null, function (f) { f[11] = c.codePointAt(0); });
        input.value = '';
      });
      input.addEventListener('input', function (e) { if (!e.isComposing) input.value = ''; });
      input.addEventListener('blur', function () { folvexPage.event(7, null); });
      input.addEventListener('focus', function () { folvexPage.event(8, null); });
      function resized() {
        var size = folvexPage.size();
        if (size[0] === canvas.width && size[1] === canvas.height) return;
        canvas.width = size[0];
        canvas.height = size[1];
        folvexPage.event(9, null, function (f) { f[9] = size[0]; f[10] = size[1]; });
      }
      window.addEventListener('resize', resized);
      // A zoom changes devicePixelRatio: the canvas keeps one of its pixels per device pixel.
      (function watchRatio() {
        matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
          .addEventListener('change', function () { resized(); watchRatio(); }, {once: true});
      })();
    },
  },

  folvex_browser_open__deps: ['$folvexPage'],
  folvex_browser_open: function (width, height, sizeOut) {
    if (typeof document === 'undefined') return 0;
    var canvas = Module['canvas'] || document.getElementById('desktop');
    if (!canvas) return 0;
    folvexPage.canvas = canvas;
    var input = document.createElement('textarea');
    input.setAttribute('aria-label', 'keyboard input');
    input.setAttribute('autocomplete', 'off');
    input.style.cssText = 'position:absolute;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;resize:none';
    canvas.parentElement.appendChild(input);
    folvexPage.input = input;
    var size = width > 0 && height > 0 ? [width, height] : folvexPage.size();
    canvas.width = size[0];
    canvas.height = size[1];
    HEAP32[sizeOut >> 2] = size[0];
    HEAP32[(sizeOut >> 2) + 1] = size[1];
    folvexPage.listen();
    input.focus({preventScroll: true});
    return 1;
  },

  // The program let go of the desktop: the canvas keeps its last picture, the page is told.
  folvex_browser_close__deps: ['$folvexPage'],
  folvex_browser_close: function () {
    folvexPage.surface = null;
    folvexPage.damage = [];
    if (Module['onEnded']) Module['onEnded']();
  },

  folvex_browser_pixel_ratio: function () {
    return typeof window === 'undefined' ? 1 : (window.devicePixelRatio || 1);
  },

  folvex_browser_surface__deps: ['$folvexPage'],
  folvex_browser_surface: function (ptr, stride, width, height) {
    folvexPage.surface = {ptr: ptr, stride: stride, width: width, height: height};
    folvexPage.damage = [];
  },

  folvex_browser_present__deps: ['$folvexPage'],
  folvex_browser_present: function (x, top, cx, cy) {
    folvexPage.damage.push([x, top, cx, cy]);
    if (!folvexPage.frameAsked) {
      folvexPage.frameAsked = true;
      requestAnimationFrame(folvexPage.draw);
    }
  },

  folvex_browser_wait__deps: ['$folvexPage'],
  folvex_browser_wait: function (timeoutMs) {
    var now = performance.now();
    // A program that only polls still lets the page run now and then. (Resuming, the
    // call comes again and handleSleep answers what woke it.)
    if (Asyncify.state === Asyncify.State.Normal &&
        (folvexPage.queue.length || (timeoutMs === 0 && now - folvexPage.lastYield < 50))) {
      return folvexPage.queue.length;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      var timer = 0;
      folvexPage.wake = function () {
        folvexPage.wake = null;
        if (timer) clearTimeout(timer);
        folvexPage.lastYield = performance.now();
        wakeUp(folvexPage.queue.length);
      };
      if (timeoutMs >= 0) timer = setTimeout(folvexPage.wake, timeoutMs);
    });
  },

  folvex_browser_next__deps: ['$folvexPage'],
  folvex_browser_next: function (fields, key, keySize, code, codeSize) {
    var e = folvexPage.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < e.fields.length; ++i) HEAP32[(fields >> 2) + i] = e.fields[i];
    stringToUTF8(e.key, key, keySize);
    stringToUTF8(e.code, code, codeSize);
    return 1;
  },

  folvex_browser_set_cursor__deps: ['$folvexPage'],
  folvex_browser_set_cursor: function (css) {
    if (folvexPage.canvas) folvexPage.canvas.style.cursor = UTF8ToString(css);
  },

  folvex_browser_set_title: function (utf8) {
    if (typeof document !== 'undefined') document.title = UTF8ToString(utf8);
  },

  folvex_browser_write_clipboard__deps: ['$folvexPage'],
  folvex_browser_write_clipboard: function (utf8) {
    var text = UTF8ToString(utf8);
    folvexPage.clipboard = text;
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(function () {});
  },

  folvex_browser_read_clipboard__deps: ['$folvexPage', 'malloc'],
  folvex_browser_read_clipboard: function () {
    if (!navigator.clipboard || !navigator.clipboard.readText) return 0;
    return Asyncify.handleSleep(function (wakeUp) {
      navigator.clipboard.readText().then(function (text) {
        var size = lengthBytesUTF8(text) + 1, ptr = _malloc(size);
        stringToUTF8(text, ptr, size);
        wakeUp(ptr);
      }, function () { wakeUp(0); });
    });
  },
});
