// The chooser's rules for trying the last server again, run under node.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");

const { esperaDaTentativa, semResposta } =
  require(path.join(__dirname, "..", "..", "..", "inicio", "tentativas.js"));

test("the pauses grow, then stay at 15 seconds", () => {
  const esperas = [];
  for (let numero = 1; numero <= 8; numero++) esperas.push(esperaDaTentativa(numero));
  assert.deepEqual(esperas, [2, 4, 8, 15, 15, 15, 15, 15]);
  assert.equal(esperaDaTentativa(1000), 15);
});

test("only a server that does not answer yet is tried again", () => {
  const casos = [
    ["O servidor não respondeu (io: Connection refused).", true],
    ["O servidor não respondeu (io: Temporary failure in name resolution).", true],
    ["O servidor não respondeu (timeout: global).", true],
    ["O servidor não respondeu (host not found).", false],
    ["O servidor não respondeu (http status: 404).", false],
    ["O servidor não respondeu (bad uri: unknown scheme: ftp).", false],
    ["O servidor não respondeu (TLS required, but transport is unsecured).", false],
    ["Isso não é um servidor ZEV.", false],
    ["io: stream did not contain valid UTF-8", false],
    ["timeout: global", false],
    ["", false],
    [undefined, false],
  ];
  for (const [texto, esperado] of casos) assert.equal(semResposta(texto), esperado, texto);
});
