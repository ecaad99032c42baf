// The hidden text area of BrowserTextInput.cpp. It is made on first use and kept; releasing it gives the
// keyboard focus back to the page, so that the game's keys reach SDL again.
mergeInto(LibraryManager.library, {
  $BriskoTextArea__deps: ['malloc', 'free', 'BriskoWebTextInput', 'BriskoWebTextEditing'],
  $BriskoTextArea: {
    element: null,
    // Hands a string to one of the exported C functions.
    deliver: function (call, text) {
      var size = lengthBytesUTF8(text) + 1;
      var buffer = _malloc(size);
      stringToUTF8(text, buffer, size);
      try {
        call(buffer);
      } finally {
        _free(buffer);
      }
    },
    get: function () {
      if (BriskoTextArea.element) return BriskoTextArea.element;
      var area = document.createElement('textarea');
      area.setAttribute('autocomplete', 'off');
      area.setAttribute('autocapitalize', 'off');
      area.setAttribute('spellcheck', 'false');
      area.setAttribute('aria-hidden', 'true');
      // Invisible but focusable and laid out where the field is. 16 px keeps phones from zooming in.
      area.style.cssText = 'position:fixed;opacity:0;border:0;padding:0;margin:0;resize:none;' +
        'overflow:hidden;font-size:16px;background:transparent;color:transparent;z-index:1;' +
        'pointer-events:none;';
      area.addEventListener('compositionupdate', function (e) {
        BriskoTextArea.deliver(_BriskoWebTextEditing, e.data || '');
      });
      area.addEventListener('compositionend', function (e) {
        BriskoTextArea.deliver(_BriskoWebTextEditing, '');
        if (e.data) BriskoTextArea.deliver(_BriskoWebTextInput, e.data);
        area.value = '';
      });
      area.addEventListener('input', function (e) {
        if (e.isComposing) return;
        // Typed, pasted or dictated text; the composition's commit came through compositionend.
        if (e.inputType !== 'insertCompositionText' && area.value) BriskoTextArea.deliver(_BriskoWebTextInput, area.value);
        area.value = '';
      });
      // SDL would also turn the key presses into text: the text area's input event already gives it. Keys
      // of a composition belong to the IME alone.
      area.addEventListener('keypress', function (e) { e.stopPropagation(); });
      area.addEventListener('keydown', function (e) {
        if (e.isComposing || e.keyCode === 229) e.stopPropagation();
      });
      document.body.appendChild(area);
      BriskoTextArea.element = area;
      return area;
    },
  },

  brisko_text_area_place__deps: ['$BriskoTextArea'],
  brisko_text_area_place: function (x, y, width, height) {
    var area = BriskoTextArea.get();
    // Called every frame: the page's layout is touched only when the field moved.
    var place = [x, y, Math.max(width, 1), Math.max(height, 1)].join();
    if (area.dataset.place !== place) {
      area.dataset.place = place;
      area.style.left = x + 'px';
      area.style.top = y + 'px';
      area.style.width = Math.max(width, 1) + 'px';
      area.style.height = Math.max(height, 1) + 'px';
    }
    // A tap on the canvas takes the focus; the field still has it in the game.
    if (document.activeElement !== area) area.focus({ preventScroll: true });
  },

  brisko_text_area_release__deps: ['$BriskoTextArea'],
  brisko_text_area_release: function () {
    var area = BriskoTextArea.element;
    if (area && document.activeElement === area) area.blur();
    if (area) area.value = '';
  },

  brisko_canvas_size: function (which) {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    return [box.width, box.height, canvas.width, canvas.height][which];
  },
});
