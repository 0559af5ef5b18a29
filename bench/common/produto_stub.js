// Stands in for the app's command bridge in programs that have none (the bare window,
// Chromium): the chooser asks `produto` for its role and then shows its product title.
window.zev = Object.freeze({
  invoke: (command) => command === "produto" ? Promise.resolve("gc") : Promise.reject("sem ponte"),
});
