"use strict";

// When the last server does not answer at start (the studio powers the app on before the
// server), the page tries it again: these two rules say when, and after which failures.

// Seconds to wait before try number `numero` (1 for the first try after the failed opening):
// 2, 4 and 8, then every 15.
function esperaDaTentativa(numero) {
  const primeiras = [2, 4, 8];
  return primeiras[numero - 1] ?? 15;
}

// True for the host's texts of a server that is not reachable yet: no connection, or no answer
// within the time limit. A bad address, an error status or an answer that is not a server's
// are not tried again.
function semResposta(texto) {
  return typeof texto === "string" &&
    (texto.startsWith("O servidor não respondeu (io: ") ||
     texto.startsWith("O servidor não respondeu (timeout: "));
}

if (typeof module === "object") module.exports = { esperaDaTentativa, semResposta };
