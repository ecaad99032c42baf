// A hidden page gets no animation frames, so the game would stop: no messages taken from the server, no
// countdowns. While the page is hidden a timer runs the frames instead (the browser slows it to about one
// a second); the animation frames, which wait while the page is hidden, take over again once it shows.
mergeInto(LibraryManager.library, {
  brisko_follow_page_visibility__deps: ['BriskoHiddenFrame'],
  brisko_follow_page_visibility: function () {
    var timer = null;
    document.addEventListener('visibilitychange', function () {
      var hidden = document.visibilityState === 'hidden';
      if (hidden && timer === null) {
        timer = setInterval(function () { _BriskoHiddenFrame(); }, 250);
      } else if (!hidden && timer !== null) {
        clearInterval(timer);
        timer = null;
      }
    });
  },
});
