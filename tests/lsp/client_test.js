// Scripted client of qgfc-lsp on vscode-jsonrpc and
// vscode-languageserver-protocol: every request the server offers, an
// unsaved include, an error fixed, superseded edits, a rename across files,
// and 25 games checked one after another in one server against separate
// qgfc --symbols runs.
//
//   node client_test.js --server BUILD/qgfc-lsp --qgfc BUILD/qgfc --cases tests/e2e/cases
//
// Exit status 77 (skipped) when the node packages are not installed.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
// Exit status 77 (skipped) when npm ci has not installed the packages.
if (!fs.existsSync(path.join(__dirname, 'node_modules', 'vscode-languageserver-protocol'))) {
  console.log('node packages missing (npm ci in tests/lsp): skipped');
  process.exit(77);
}
const test = require('node:test');
const assert = require('node:assert/strict');
const os = require('node:os');
const { spawn, spawnSync } = require('node:child_process');
const rpc = require('vscode-jsonrpc/node');
const P = require('vscode-languageserver-protocol');

function arg(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('missing ' + name);
  return path.resolve(process.argv[i + 1]);
}
const SERVER = arg('--server');
const QGFC = arg('--qgfc');
const CASES = arg('--cases');

const uriOf = (p) => 'file://' + p;
// A path from the server's URI, which escapes what a URI may not hold (a
// quote in a file name, say).
const { fileURLToPath } = require('node:url');

// Every server started, so that a failed test leaves none running.
const sessions = [];

// One server and what it published, in order.
class Session {
  constructor(cwd, args = []) {
    // A sanitizer build holds freed memory back; the memory test wants it
    // given back as in an ordinary build.
    const asan = [process.env.ASAN_OPTIONS, 'quarantine_size_mb=0', 'thread_local_quarantine_size_kb=0'];
    const env = { ...process.env, ASAN_OPTIONS: asan.filter(Boolean).join(':') };
    this.child = spawn(SERVER, args, { cwd, env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.exited = new Promise((r) => this.child.on('exit', r));
    sessions.push(this);
    this.stderr = '';
    this.child.stderr.on('data', (d) => { this.stderr += d; });
    this.conn = rpc.createMessageConnection(
      new rpc.StreamMessageReader(this.child.stdout), new rpc.StreamMessageWriter(this.child.stdin));
    this.published = [];  // every publishDiagnostics, in arrival order
    this.conn.onNotification(P.PublishDiagnosticsNotification.type, (p) => this.published.push(p));
    this.conn.listen();
  }
  async init(folders) {
    const r = await this.conn.sendRequest(P.InitializeRequest.type, {
      processId: process.pid, rootUri: null, capabilities: {},
      workspaceFolders: folders.map((f) => ({ uri: uriOf(f), name: path.basename(f) })),
    });
    await this.conn.sendNotification(P.InitializedNotification.type, {});
    return r;
  }
  mark() { return this.published.length; }
  // The first diagnostics of uri published after mark that satisfy pred.
  async diagnostics(uri, from, pred = () => true, ms = 20000) {
    const end = Date.now() + ms;
    for (;;) {
      for (let i = from; i < this.published.length; i++) {
        const p = this.published[i];
        if (p.uri === uri && pred(p)) return p;
      }
      if (Date.now() > end) throw new Error('no diagnostics for ' + uri + '; stderr: ' + this.stderr);
      await new Promise((r) => setTimeout(r, 5));
    }
  }
  open(file, text, version = 1) {
    return this.conn.sendNotification(P.DidOpenTextDocumentNotification.type, {
      textDocument: { uri: uriOf(file), languageId: 'agt', version, text: text ?? fs.readFileSync(file, 'latin1') },
    });
  }
  change(file, version, changes) {
    return this.conn.sendNotification(P.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: uriOf(file), version }, contentChanges: changes,
    });
  }
  request(type, file, line, character, extra = {}) {
    return this.conn.sendRequest(type, { textDocument: { uri: uriOf(file) }, position: { line, character }, ...extra });
  }
  async stop() {
    await this.conn.sendRequest(P.ShutdownRequest.type);
    await this.conn.sendNotification(P.ExitNotification.type);
    const code = await this.exited;
    this.conn.dispose();
    return code;
  }
}

// ------------------------------------------------------------ fixture --

const GAME = [
  'VERSION QGFC',         // 0
  '#INCLUDE rooms.agt',   // 1
  '',
  'FLAG [lit]',           // 3
  'VARIABLE [count]',     // 4
  '',
  'NOUN [lamp]',          // 6
  'lamp',
  'brass',
  'a brass lamp',         // 9
  'LOCATION [hall]',      // 10
  'END_NOUN',             // 11
  '',
  'MESSAGE [hello]',      // 13
  'Hello there.',
  'END_MESSAGE',          // 15
  '',
  '#COMMENT',             // 17
  'A block comment.',
  '#END_COMMENT',         // 19
  '',
  'COMMAND look',         // 21
  'AtLocation [hall]',    // 22
  'TurnFlagOn [lit]',
  'add [count] 1',
  'PrintMessage [hello]', // 25
  'GoToRoom [cellar]',    // 26
  'DoneWithTurn',
  'END_COMMAND',          // 28
  '',
].join('\n');
const ROOMS = [
  'ROOM [hall]',      // 0
  'Great Hall',
  'DOWN [cellar]',    // 2
  'END_ROOM',         // 3
  '',
  'ROOM [cellar]',    // 5
  'Dark Cellar',
  'UP [hall]',        // 7
  'LIGHT [lamp]',     // 8
  'END_ROOM',         // 9
  '',
].join('\n');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qgfc-lsp-test-'));
const dir = path.join(work, 'game');
fs.mkdirSync(dir);
const game = path.join(dir, 'game.agt');
const rooms = path.join(dir, 'rooms.agt');
fs.writeFileSync(game, GAME);
fs.writeFileSync(rooms, ROOMS);

const range = (l1, c1, l2, c2) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });

let s;
test.before(async () => { s = new Session(work); });
test.after(async () => {
  for (const x of sessions) if (x.child.exitCode === null && x.child.signalCode === null) x.child.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

test('--version, --help and an unknown option', () => {
  const v = spawnSync(SERVER, ['--version'], { encoding: 'utf8' });
  assert.equal(v.status, 0);
  assert.equal(v.stdout, 'qgfc-lsp 1.0\nlanguage server for the AGT source language\n');
  const h = spawnSync(SERVER, ['--help'], { encoding: 'utf8' });
  assert.equal(h.status, 0);
  assert.match(h.stdout, /^Usage: qgfc-lsp \[options\]\n/);
  assert.match(h.stdout, /  --qgfc PATH /);
  const u = spawnSync(SERVER, ['--frobnicate'], { encoding: 'utf8' });
  assert.equal(u.status, 1);
  assert.equal(u.stdout, '');
  assert.equal(u.stderr, 'qgfc-lsp: unknown option --frobnicate (try --help)\n');
});

test('initialize names every capability', async () => {
  const r = await s.init([dir]);
  assert.deepEqual(r.serverInfo.name, 'qgfc-lsp');
  const c = r.capabilities;
  assert.deepEqual(c.textDocumentSync, { openClose: true, change: 2, save: { includeText: false } });
  for (const k of ['documentSymbolProvider', 'foldingRangeProvider', 'hoverProvider', 'definitionProvider',
    'referencesProvider', 'workspaceSymbolProvider'])
    assert.equal(c[k], true, k);
  assert.deepEqual(c.renameProvider, { prepareProvider: true });
  assert.deepEqual(c.completionProvider.triggerCharacters, ['[']);
  assert.equal(c.positionEncoding, 'utf-16');
});

test('a clean game publishes empty lists for both of its files', async () => {
  const m = s.mark();
  await s.open(game);
  const a = await s.diagnostics(uriOf(game), m);
  const b = await s.diagnostics(uriOf(rooms), m);
  assert.deepEqual(a.diagnostics, []);
  assert.equal(a.version, 1);
  assert.deepEqual(b.diagnostics, []);
});

test('an unsaved include is what the game is checked with, and a fix clears its error', async () => {
  let m = s.mark();
  // The editor's text of rooms.agt leads DOWN to a room that is nowhere.
  await s.open(rooms, ROOMS.replace('DOWN [cellar]', 'DOWN [cellr]'));
  const p = await s.diagnostics(uriOf(rooms), m, (x) => x.diagnostics.length > 0);
  // The word, its name, and the hint at the same place.
  assert.deepEqual(p.diagnostics, [{
    range: range(2, 5, 2, 12), severity: 1, source: 'qgfc', message: 'Undefined label [cellr].',
    code: 'undefined-label',
    relatedInformation: [{ location: { uri: uriOf(rooms), range: range(2, 5, 2, 12) }, message: "did you mean '[cellar]'?" }],
  }]);
  assert.equal(p.version, 1);
  // The main file of the same game is published too, clean.
  assert.deepEqual((await s.diagnostics(uriOf(game), m)).diagnostics, []);
  // An incremental edit mends it: "cellr" -> "cellar".
  m = s.mark();
  await s.change(rooms, 2, [{ range: range(2, 10, 2, 10), text: 'a' }]);
  const q = await s.diagnostics(uriOf(rooms), m);
  assert.deepEqual(q.diagnostics, []);
  assert.equal(q.version, 2);
});

test('superseded edits never publish after a newer one', async () => {
  const m = s.mark();
  // Versions 3..12 alternate between broken and mended; the last is mended.
  for (let v = 3; v <= 12; v++) {
    const text = v % 2 === 1 && v < 12 ? ROOMS.replace('UP [hall]', 'UP [hal' + v + ']') : ROOMS;
    await s.change(rooms, v, [{ text }]);
  }
  const last = await s.diagnostics(uriOf(rooms), m, (x) => x.version === 12);
  assert.deepEqual(last.diagnostics, []);
  await new Promise((r) => setTimeout(r, 300));
  const versions = s.published.slice(m).filter((x) => x.uri === uriOf(rooms)).map((x) => x.version);
  for (let i = 1; i < versions.length; i++) assert.ok(versions[i] > versions[i - 1], versions.join(','));
  assert.equal(versions[versions.length - 1], 12);
});

test('documentSymbol: the outline with sections and their ranges', async () => {
  const r = await s.conn.sendRequest(P.DocumentSymbolRequest.type, { textDocument: { uri: uriOf(game) } });
  const brief = r.map((x) => [x.name, x.detail, x.kind, x.range.start.line, x.range.end.line]);
  assert.deepEqual(brief, [
    ['lit', 'flag', P.SymbolKind.Boolean, 3, 3],
    ['count', 'variable', P.SymbolKind.Variable, 4, 4],
    ['lamp', 'NOUN', P.SymbolKind.Object, 6, 11],
    ['hello', 'MESSAGE', P.SymbolKind.String, 13, 15],
    ['look', 'COMMAND', P.SymbolKind.Function, 21, 28],
  ]);
  assert.deepEqual(r[2].selectionRange, range(6, 6, 6, 10));
  const o = await s.conn.sendRequest(P.DocumentSymbolRequest.type, { textDocument: { uri: uriOf(rooms) } });
  assert.deepEqual(o.map((x) => [x.name, x.kind, x.range.start.line, x.range.end.line]),
    [['hall', P.SymbolKind.Namespace, 0, 3], ['cellar', P.SymbolKind.Namespace, 5, 9]]);
});

test('foldingRange: sections and the #COMMENT block', async () => {
  const r = await s.conn.sendRequest(P.FoldingRangeRequest.type, { textDocument: { uri: uriOf(game) } });
  assert.deepEqual(r, [
    { startLine: 6, endLine: 11, kind: 'region' },
    { startLine: 13, endLine: 15, kind: 'region' },
    { startLine: 21, endLine: 28, kind: 'region' },
    { startLine: 17, endLine: 19, kind: 'comment' },
  ]);
});

test('hover: a token, a keyword, labels of three kinds', async () => {
  const h = async (f, l, c) => (await s.request(P.HoverRequest.type, f, l, c))?.contents.value ?? null;
  assert.equal(await h(game, 26, 3), '```\nGoToRoom Room\n```\naction, code 1000');
  assert.equal(await h(game, 22, 1), '```\nAtLocation Room\n```\ncondition, code 0');
  assert.equal(await h(game, 10, 2),
    '**LOCATION**: LOCATION: where it starts: room, noun, creature, 1 (carried), 1000 (worn) or 0 (nowhere).');
  assert.equal(await h(game, 26, 12), '`[cellar]`: room 3\n\ndeclared in rooms.agt line 6\n\nDark Cellar');
  assert.equal(await h(rooms, 8, 8), '`[lamp]`: noun 300\n\ndeclared in game.agt line 7\n\na brass lamp');
  assert.equal(await h(game, 25, 15), '`[hello]`: message 1\n\ndeclared in game.agt line 14\n\nHello there.');
  assert.equal(await h(game, 1, 12), null);  // a file name is nothing to explain
});

test('completion: section keywords, attributes, tokens, labels of the argument\'s kind', async () => {
  const labels = async (f, l, c) => (await s.request(P.CompletionRequest.type, f, l, c)).map((x) => x.label);
  const top = await labels(game, 2, 0);
  for (const k of ['ROOM', 'NOUN', 'CREATURE', 'MESSAGE', 'COMMAND', 'VERSION', 'FLAG']) assert.ok(top.includes(k), k);
  assert.ok(!top.includes('GoToRoom'));
  // Inside ROOM: directions and room attributes, not a noun's.
  const inRoom = await labels(rooms, 2, 0);
  for (const k of ['NORTH', 'DOWN', 'LIGHT', 'KEY']) assert.ok(inRoom.includes(k), k);
  assert.ok(!inRoom.includes('LOCATION'));
  const inNoun = await labels(game, 10, 0);
  assert.ok(inNoun.includes('LOCATION') && !inNoun.includes('NORTH'));
  // Tokens in a command body, with their argument types.
  const body = await s.request(P.CompletionRequest.type, game, 27, 0);
  const g = body.find((x) => x.label === 'GoToRoom');
  assert.equal(g.detail, 'Room');
  assert.equal(body.find((x) => x.label === 'IsLocated').detail, 'Noun/Creat 0/SELF/WORN/Room/Noun/Creat');
  // After GoToRoom: rooms only; after a noun's LOCATION: rooms, nouns...
  await s.change(game, 2, [{ range: range(27, 0, 27, 0), text: 'GoToRoom \nPresent [\n' }]);
  const rooms1 = await s.request(P.CompletionRequest.type, game, 27, 9);
  // The compiler's own room labels of VERSION QGFC come after the game's.
  assert.deepEqual(rooms1.map((x) => x.label), ['[hall]', '[cellar]', '[qgfc:first room]', '[qgfc:last room]']);
  assert.deepEqual(rooms1[0].textEdit, { range: range(27, 9, 27, 9), newText: '[hall]' });
  const nouns = await s.request(P.CompletionRequest.type, game, 28, 9);
  // Nouns first, then creatures: Present takes either.
  assert.deepEqual(nouns.map((x) => x.label),
    ['[lamp]', '[qgfc:first noun]', '[qgfc:last noun]', '[qgfc:first creature]', '[qgfc:last creature]']);
  assert.deepEqual(nouns.map((x) => x.detail), ['noun 300', 'noun 300', 'noun 300', 'creature 500', 'creature 499']);
  assert.deepEqual(nouns[0].textEdit, { range: range(28, 8, 28, 9), newText: '[lamp]' });
  const loc = await labels(game, 10, 9);
  assert.deepEqual(loc.filter((x) => !x.startsWith('[qgfc:')).sort(), ['[cellar]', '[hall]', '[lamp]']);
  await s.change(game, 3, [{ text: GAME }]);
});

test('definition and references across the two files', async () => {
  const d = await s.request(P.DefinitionRequest.type, game, 26, 12);
  assert.deepEqual(d, [{ uri: uriOf(rooms), range: range(5, 6, 5, 12) }]);
  const e = await s.request(P.DefinitionRequest.type, rooms, 8, 8);
  assert.deepEqual(e, [{ uri: uriOf(game), range: range(6, 6, 6, 10) }]);
  const r = await s.request(P.ReferencesRequest.type, rooms, 7, 5, { context: { includeDeclaration: true } });
  assert.deepEqual(r.map((x) => [path.basename(x.uri), x.range.start.line, x.range.start.character]).sort(),
    [['game.agt', 10, 10], ['game.agt', 22, 12], ['rooms.agt', 0, 6], ['rooms.agt', 7, 4]]);
  const nodecl = await s.request(P.ReferencesRequest.type, rooms, 7, 5, { context: { includeDeclaration: false } });
  assert.equal(nodecl.length, 3);
  assert.equal(await s.request(P.DefinitionRequest.type, game, 27, 3), null);  // DoneWithTurn
});

test('workspace/symbol searches labels by name', async () => {
  const r = await s.conn.sendRequest(P.WorkspaceSymbolRequest.type, { query: 'ell' });
  assert.deepEqual(r.map((x) => [x.name, x.containerName, path.basename(x.location.uri), x.location.range.start.line]).sort(),
    [['cellar', 'room', 'rooms.agt', 5], ['hello', 'message', 'game.agt', 13]]);
});

test('rename across files, refusing what is not a label and bad or taken names', async () => {
  await assert.rejects(s.request(P.PrepareRenameRequest.type, game, 26, 3), /Only a declared label can be renamed/);
  const pr = await s.request(P.PrepareRenameRequest.type, game, 26, 12);
  assert.deepEqual(pr, { range: range(26, 10, 26, 16), placeholder: 'cellar' });
  await assert.rejects(s.request(P.RenameRequest.type, game, 26, 12, { newName: 'hall' }),
    /The label \[hall\] is already declared/);
  await assert.rejects(s.request(P.RenameRequest.type, game, 26, 12, { newName: 'a]b' }), /is not a valid label/);
  await assert.rejects(s.request(P.RenameRequest.type, game, 26, 12, { newName: '' }), /is not a valid label/);
  const w = await s.request(P.RenameRequest.type, game, 26, 12, { newName: 'crypt' });
  assert.deepEqual(w.changes, {
    [uriOf(game)]: [{ range: range(26, 10, 26, 16), newText: 'crypt' }],
    [uriOf(rooms)]: [{ range: range(2, 6, 2, 12), newText: 'crypt' }, { range: range(5, 6, 5, 12), newText: 'crypt' }],
  });
});

test('a #DEFINE name is found in texts too, other brackets in texts are no labels', async () => {
  const def = path.join(work, 'define.agt');  // outside the workspace: a game of its own
  const text = ['VERSION QGFC', '#DEFINE [place] Ravenmoor', 'ROOM [hall]', 'Hall of [place]', 'END_ROOM',
    'ROOM_DESCR [hall]', 'The hall of [place]. [nothing here]', 'END_ROOM_DESCR', ''].join('\n');
  const m = s.mark();
  await s.open(def, text);
  assert.deepEqual((await s.diagnostics(uriOf(def), m)).diagnostics, []);
  assert.deepEqual(await s.request(P.DefinitionRequest.type, def, 6, 14), [{ uri: uriOf(def), range: range(1, 9, 1, 14) }]);
  const r = await s.request(P.ReferencesRequest.type, def, 3, 10, { context: { includeDeclaration: true } });
  assert.deepEqual(r.map((x) => x.range), [range(1, 9, 1, 14), range(3, 9, 3, 14), range(6, 13, 6, 18)]);
  assert.equal(await s.request(P.HoverRequest.type, def, 6, 24), null);
  assert.equal(await s.request(P.DefinitionRequest.type, def, 6, 24), null);
  const w = await s.request(P.RenameRequest.type, def, 1, 10, { newName: 'town' });
  assert.deepEqual(w.changes[uriOf(def)].map((x) => x.range.start.line), [1, 3, 6]);
});

test('a source that ends the compile fatally costs the server nothing', async () => {
  const bomb = path.join(work, 'bomb.agt');  // outside the workspace: a game of its own
  const lines = ['VERSION QGFC', '#DEFINE [a0] x'];
  for (let i = 1; i < 40; i++) lines.push(`#DEFINE [a${i}] [a${i - 1}][a${i - 1}]`);
  lines.push('ROOM [r]', '[a39]', 'END_ROOM', '');
  const m = s.mark();
  await s.open(bomb, lines.join('\n'));
  const p = await s.diagnostics(uriOf(bomb), m);
  assert.equal(p.diagnostics.length, 1);
  assert.equal(p.diagnostics[0].severity, 1);
  assert.match(p.diagnostics[0].message, /#DEFINE expansion/);
  // Still answering.
  const h = await s.request(P.HoverRequest.type, game, 26, 3);
  assert.match(h.contents.value, /GoToRoom/);
});

test('a file read by two games gets the diagnostics of both, and is no game of its own', async () => {
  // common.agt, included by a.agt and b.agt, leads north to [next]: a has
  // that room, b has not.
  const two = path.join(work, 'two');
  fs.mkdirSync(two);
  fs.writeFileSync(path.join(two, 'a.agt'), 'VERSION QGFC\nROOM [next]\nNext\nEND_ROOM\n#INCLUDE common.agt\n');
  fs.writeFileSync(path.join(two, 'b.agt'), 'VERSION QGFC\n#INCLUDE common.agt\n');
  const common = path.join(two, 'common.agt');
  fs.writeFileSync(common, 'ROOM [shared]\nShared\nNORTH [next]\nEND_ROOM\n');
  await s.conn.sendNotification(P.DidChangeWorkspaceFoldersNotification.type,
    { event: { added: [{ uri: uriOf(two), name: 'two' }], removed: [] } });
  const m = s.mark();
  await s.open(common);
  // Both games are checked; only b's finds something.
  await s.diagnostics(uriOf(path.join(two, 'a.agt')), m);
  await s.diagnostics(uriOf(path.join(two, 'b.agt')), m);
  await new Promise((r) => setTimeout(r, 200));
  const last = s.published.slice(m).filter((x) => x.uri === uriOf(common)).pop();
  assert.deepEqual(last.diagnostics.map((x) => [x.range.start.line, x.message]), [[2, 'Undefined label [next].']]);
  // Closing a file brings back the disk's text: an unsaved error goes.
  const m2 = s.mark();
  await s.change(common, 2, [{ text: 'ROOM [shared]\nShared\nNORTH [nowhere]\nEND_ROOM\n' }]);
  await s.diagnostics(uriOf(common), m2, (x) => x.diagnostics.some((d) => d.message === 'Undefined label [nowhere].'));
  const m3 = s.mark();
  await s.conn.sendNotification(P.DidCloseTextDocumentNotification.type, { textDocument: { uri: uriOf(common) } });
  await s.diagnostics(uriOf(common), m3, (x) => x.diagnostics.length === 1 && x.diagnostics[0].message === 'Undefined label [next].');
});

test('two thousand edits leave the server\'s memory where it was', async () => {
  const rss = () => Number(fs.readFileSync(`/proc/${s.child.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
  const edit = (v) => s.change(rooms, v, [{ range: range(1, 0, 1, 0), text: v % 2 ? 'x' : '' },
    { range: range(1, 0, 1, v % 2 ? 1 : 0), text: '' }]);
  let v = 100;
  for (; v < 300; v++) await edit(v);
  await s.diagnostics(uriOf(rooms), 0, (x) => x.version === v - 1);
  const before = rss();
  for (; v < 2300; v++) await edit(v);
  const p = await s.diagnostics(uriOf(rooms), 0, (x) => x.version === v - 1);
  assert.deepEqual(p.diagnostics, []);
  const after = rss();
  assert.ok(after < before + 4096, `${before} KB before, ${after} KB after`);
});

test('unknown methods and bad parameters are errors, not crashes', async () => {
  await assert.rejects(s.conn.sendRequest('textDocument/noSuchThing', {}), (e) => e.code === -32601);
  await assert.rejects(s.conn.sendRequest('textDocument/hover', { nonsense: 1 }), (e) => e.code === -32602);
});

test('shutdown and exit end the server with status 0', async () => {
  assert.equal(await s.stop(), 0);
});

test('a compile that crashes is reported, and the server goes on', async () => {
  const crash = path.join(work, 'crash.sh');
  fs.writeFileSync(crash, '#!/bin/sh\nkill -SEGV $$\n', { mode: 0o755 });
  const c = new Session(work, ['--qgfc', crash]);
  await c.init([dir]);
  const m = c.mark();
  await c.open(game);
  const p = await c.diagnostics(uriOf(game), m);
  assert.deepEqual(p.diagnostics.map((x) => [x.severity, x.message, x.range.start.line]),
    [[1, 'The check of this game stopped: qgfc ended on signal Segmentation fault.', 0]]);
  const h = await c.request(P.HoverRequest.type, game, 26, 3);
  assert.match(h.contents.value, /GoToRoom/);
  assert.equal(await c.stop(), 0);
});

// ----------------------------------------------- 25 games, one server --

// The e2e cases that compile one game with plain options: NAME.agt (or
// the split form) in in/.
function pick_games() {
  const found = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      if (!e.isDirectory()) continue;
      const c = path.join(d, e.name);
      const args = path.join(c, 'args');
      if (fs.existsSync(args)) {
        const m = fs.readFileSync(args, 'utf8').trim().match(/^qgfc (?:--symbols )?(\w+)(\.agt)?$/);
        // (Not a case whose game or symbol file is a directory: that is
        // about writing them.)
        const written = (n) => ['.qgf', '.sym'].some((e) => fs.existsSync(path.join(c, 'in', n + e)) &&
          fs.statSync(path.join(c, 'in', n + e)).isDirectory());
        const file = (e) => fs.existsSync(path.join(c, 'in', m[1] + e)) && fs.statSync(path.join(c, 'in', m[1] + e)).isFile();
        if (m && fs.existsSync(path.join(c, 'in')) && !written(m[1]) && (file('.agt') || file('.dat')))
          found.push([c, m[1]]);
      }
      walk(c);
    }
  };
  walk(CASES);
  found.sort();
  // The split form, include files (nested, several, a cycle) and the
  // examples, then cases spread over the rest.
  const wanted = ['examples/adventure', 'examples/castle', 'source/split_sequence', 'source/self_include',
    'robust/include_depth_5', 'robust/include_fanout', 'robust/include_cycle', 'symbols/exits_checks'];
  const first = found.filter(([c]) => wanted.includes(path.relative(CASES, c)));
  const rest = found.filter((x) => !first.includes(x));
  const step = rest.length / (25 - first.length);
  return first.concat(Array.from({ length: 25 - first.length }, (_, i) => rest[Math.floor(i * step)]));
}

// A file as the symbol file names it: an included file by its formal name,
// which may lack the extension its #INCLUDE line wrote.
function source_file(d, name) {
  const p = path.join(d, name);
  if (fs.existsSync(p)) return p;
  const same = fs.readdirSync(path.dirname(p)).filter((f) => f.replace(/\.[^.]*$/, '') === path.basename(p));
  return same.length === 1 ? path.join(path.dirname(p), same[0]) : p;
}

// The diagnostics and labels of a separate qgfc --symbols run.
// The diagnostics and labels of a separate qgfc --symbols run, in the JSON
// form: each as [file, line, severity, message, code, range, hints], where
// the range is the word's columns when qgfc names them and else the line
// from its first non-blank. With named_errors false (the GNU form the
// server reads from a qgfc program names warnings and notes only) an
// error's code is left out.
function separate_run(d, name, main, named_errors) {
  const r = spawnSync(QGFC, ['-q', '--error-format=json', '--symbols', name], { cwd: d, encoding: 'latin1' });
  const diags = [];
  for (const l of r.stderr.split('\n')) {
    if (!l.startsWith('{"name"')) continue;
    const x = JSON.parse(l);
    const file = x.file === null ? path.join(d, main) : path.join(d, x.file);
    const line = x.line === null ? 0 : x.line - 1;
    let cols;
    if (x.column !== null && x.end_column !== null) {
      cols = [x.column - 1, x.end_column - 1];
    } else {
      // (A file that cannot be read, such as a directory, has no lines.)
      const readable = fs.existsSync(file) && fs.statSync(file).isFile();
      const text = readable ? (fs.readFileSync(file, 'latin1').split(/\r\n|\r|\n/)[line] ?? '') : '';
      const b = text.search(/[^ \t]/);
      cols = [b < 0 ? 0 : b, text.length];
    }
    const severity = { note: 3, warning: 2 }[x.level] ?? 1;
    const code = named_errors || severity > 1 ? x.name : null;
    diags.push([file, line, severity, x.message, code, cols, x.notes.map((n) => n.message)]);
  }
  const sym = path.join(d, name + '.sym');
  let labels = null;
  if (r.status === 0 && fs.existsSync(sym))
    labels = JSON.parse(fs.readFileSync(sym, 'latin1')).labels.filter((x) => x.file !== undefined).map((x) => [x.label, x.kind, source_file(d, x.file), x.line - 1]);
  return { diags, labels };
}

for (const [mode, args] of [['the compile built in', []], ['qgfc run on a copy', ['--qgfc', QGFC]]])
test(`25 games opened one after another in one server match separate qgfc --symbols runs (${mode})`, async () => {
  const games = pick_games();
  assert.equal(new Set(games.map(([c]) => c)).size, 25);
  assert.equal(games.filter(([c]) => /castle|split_sequence/.test(c)).length, 2);
  const root = fs.mkdtempSync(path.join(work, 'many-'));
  const dirs = games.map(([c], i) => {
    const d = path.join(root, String(i).padStart(2, '0'));
    fs.cpSync(path.join(c, 'in'), d, { recursive: true });
    for (const f of fs.readdirSync(d)) if (/\.(qgf|sym)$/.test(f)) fs.rmSync(path.join(d, f));
    return d;
  });
  // What qgfc says of each, in copies of their own.
  const expected = dirs.map((d, i) => {
    const e = path.join(root + '-expect', String(i));
    fs.cpSync(d, e, { recursive: true });
    const name = games[i][1];
    const x = separate_run(e, name, fs.existsSync(path.join(e, name + '.agt')) ? name + '.agt' : name + '.dat',
      args.length === 0);
    const back = (p) => p.replace(e, d);
    return { diags: x.diags.map(([f, ...r]) => [back(f), ...r]), labels: x.labels && x.labels.map(([n, k, f, l]) => [n, k, back(f), l]) };
  });
  const t = new Session(root, args);
  await t.init(dirs);
  let with_labels = 0, with_diags = 0;
  for (let i = 0; i < dirs.length; i++) {
    const name = games[i][1];
    const main = fs.existsSync(path.join(dirs[i], name + '.agt')) ? path.join(dirs[i], name + '.agt') : path.join(dirs[i], name + '.dat');
    const m = t.mark();
    await t.open(main);
    await t.diagnostics(uriOf(main), m);
    await new Promise((r) => setTimeout(r, 50));  // the game's other files
    const got = [];
    const last = new Map();
    for (const p of t.published.slice(m)) if (p.uri.startsWith(uriOf(dirs[i]) + '/')) last.set(p.uri, p);
    for (const [u, p] of last)
      for (const x of p.diagnostics)
        got.push([fileURLToPath(u), x.range.start.line, x.severity, x.message, x.code ?? null,
          [x.range.start.character, x.range.end.character], (x.relatedInformation ?? []).map((n) => n.message)]);
    const key = (a) => JSON.stringify(a);
    assert.deepEqual(got.map(key).sort(), expected[i].diags.map(key).sort(), games[i][0]);
    if (expected[i].diags.length) with_diags++;
    if (expected[i].labels) {
      with_labels++;
      const syms = await t.conn.sendRequest(P.WorkspaceSymbolRequest.type, { query: '' });
      const mine = syms.filter((x) => x.location.uri.startsWith(uriOf(dirs[i]) + '/'))
        .map((x) => [x.name, x.containerName, fileURLToPath(x.location.uri), x.location.range.start.line]);
      assert.deepEqual(mine.map(key).sort(), expected[i].labels.map(key).sort(), games[i][0]);
    }
    await t.conn.sendNotification(P.DidCloseTextDocumentNotification.type, { textDocument: { uri: uriOf(main) } });
  }
  // The sample covers both clean games with labels and games with diagnostics.
  assert.ok(with_labels >= 5 && with_diags >= 5, `${with_labels} with labels, ${with_diags} with diagnostics`);
  assert.equal(await t.stop(), 0);
});
