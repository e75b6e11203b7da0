// "vscode_test" : the VS Code extension of editors/vscode, outside VS Code
// The grammar against the fixture's expected scopes (vscode-tmgrammar-test,
// reading the grammar through the extension's package.json); the
// package's contributions; the problem matcher on lines of qgfc's GNU form;
// and the client's start, restart and stop with VS Code's module replaced
// by a recorder. Exit status 77 (skipped) when the node packages of
// tests/editors are not installed (npm ci there).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const { spawnSync } = require('node:child_process');

const here = __dirname;
const root = path.resolve(here, '..', '..');
const ext = path.join(root, 'editors', 'vscode');
const modules = path.join(here, 'node_modules');

if (!fs.existsSync(path.join(modules, 'vscode-tmgrammar-test')) ||
    !fs.existsSync(path.join(modules, 'vscode-languageclient'))) {
  console.log('node packages of tests/editors not installed (npm ci); skipped');
  process.exit(77);
}

const { test } = require('node:test');
const pkg = JSON.parse(fs.readFileSync(path.join(ext, 'package.json'), 'utf8'));

test('the grammar gives the fixture its expected scopes', () => {
  const cli = path.join(modules, 'vscode-tmgrammar-test', 'dist', 'unit.js');
  const r = spawnSync(process.execPath,
    [cli, '--config', path.join(ext, 'package.json'), path.join(here, 'fixtures', 'grammar.test.agt')],
    { cwd: ext, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  assert.match(r.stdout, /grammar\.test\.agt run successfuly/);
});

test('the package contributes the language, its grammar and configuration', () => {
  const [lang] = pkg.contributes.languages;
  assert.equal(lang.id, 'agt');
  assert.deepEqual(lang.extensions, ['.agt', '.dat', '.cmd', '.msg', '.std']);
  const [g] = pkg.contributes.grammars;
  assert.equal(g.language, 'agt');
  const grammar = JSON.parse(fs.readFileSync(path.join(ext, g.path), 'utf8'));
  assert.equal(grammar.scopeName, g.scopeName);
  const conf = JSON.parse(fs.readFileSync(path.join(ext, lang.configuration), 'utf8'));
  assert.equal(conf.comments.lineComment, '!');
  assert.deepEqual(conf.comments.blockComment, ['(*', '*)']);
  assert.deepEqual(conf.brackets, [['[', ']'], ['(', ')']]);
  assert.ok(fs.existsSync(path.join(ext, pkg.main)));
  // The client is built on the version that the tests load.
  const tested = require(path.join(modules, 'vscode-languageclient', 'package.json')).version;
  assert.equal(pkg.dependencies['vscode-languageclient'], '^' + tested);
  assert.equal(JSON.parse(fs.readFileSync(path.join(here, 'package.json'), 'utf8'))
    .devDependencies['vscode-languageclient'], tested);
  // Every command that the client registers is contributed, and no other.
  const source = fs.readFileSync(path.join(ext, pkg.main), 'utf8');
  const registered = [...source.matchAll(/registerCommand\('([\w.]+)'/g)].map((m) => m[1]);
  assert.deepEqual(pkg.contributes.commands.map((c) => c.command), registered);
});

// What VS Code makes of one line with the matcher: the fields of its
// pattern, severity as the matcher names it.
function match_line(matcher, line) {
  const p = matcher.pattern;
  const m = new RegExp(p.regexp).exec(line);
  if (m === null) return null;
  const field = (i) => (m[i] === undefined ? null : m[i]);
  return {
    file: field(p.file), line: field(p.line) && Number(m[p.line]),
    column: field(p.column) && Number(m[p.column]), level: field(p.severity),
    message: field(p.message), name: field(p.code),
  };
}

test('the problem matcher reads the GNU form with and without a column', () => {
  const [matcher] = pkg.contributes.problemMatchers;
  assert.equal(matcher.name, 'qgfc');
  assert.equal(matcher.source, 'qgfc');
  const samples = JSON.parse(fs.readFileSync(path.join(here, 'fixtures', 'gnu_samples.json'), 'utf8'));
  let read = 0;
  for (const { text, diagnostic } of samples.lines) {
    const got = match_line(matcher, text);
    if (diagnostic === null || diagnostic.file === null) {
      // Lines that belong to no file of the workspace give no problem.
      assert.equal(got, null, text);
      continue;
    }
    const { flag, ...want } = diagnostic;
    assert.deepEqual(got, want, text);
    read++;
  }
  assert.equal(read, 9);
  // VS Code knows the severities it is given.
  for (const { diagnostic } of samples.lines)
    if (diagnostic !== null) assert.ok(['error', 'warning', 'note'].includes(diagnostic.level));
});

// A stand-in for the vscode module: it records what the extension asks of
// it, as far as the client's start needs.
function fake_vscode(settings) {
  const commands = new Map();
  const listeners = [];
  const shown = [];
  return {
    commands, listeners, shown,
    module: {
      workspace: {
        getConfiguration(section) {
          assert.equal(section, 'qgfc');
          return { get: (key, dflt) => (key in settings ? settings[key] : dflt) };
        },
        createFileSystemWatcher: (glob) => ({ glob }),
        onDidChangeConfiguration(f) { listeners.push(f); return { dispose() {} }; },
      },
      commands: {
        registerCommand(name, f) { commands.set(name, f); return { dispose() {} }; },
      },
      window: { showErrorMessage(text) { shown.push(text); } },
    },
  };
}

// The client library itself, loaded over a vscode module whose every
// member is an empty stand-in: enough for its module to load.
function load_client_library() {
  const stand_in = () => new Proxy(function () {}, {
    get: (t, p) => (p === 'then' ? undefined : stand_in()),
    construct: () => stand_in(),
    apply: () => stand_in(),
  });
  const load = Module._load;
  Module._load = function (request, parent, main) {
    if (request === 'vscode') return stand_in();
    return load.call(this, request, parent, main);
  };
  try {
    return require(path.join(modules, 'vscode-languageclient', 'node.js'));
  } finally {
    Module._load = load;
  }
}
const real = load_client_library();

// The extension with the recorder for vscode and a client class that
// records its construction, start and stop.
function load_extension(settings, fail_start = false) {
  const vs = fake_vscode(settings);
  const clients = [];
  const State = real.State;
  class LanguageClient {
    constructor(id, name, server, options) {
      Object.assign(this, { id, name, server, options, state: State.Stopped, log: [] });
      clients.push(this);
    }
    async start() {
      this.log.push('start');
      if (fail_start) throw new Error('spawn qgfc-lsp ENOENT');
      this.state = State.Running;
    }
    async stop() { this.log.push('stop'); this.state = State.Stopped; }
  }
  const load = Module._load;
  Module._load = function (request, parent, main) {
    if (request === 'vscode') return vs.module;
    if (request === 'vscode-languageclient/node') return { LanguageClient, State };
    return load.call(this, request, parent, main);
  };
  try {
    const file = path.join(ext, 'extension.js');
    delete require.cache[file];
    return { extension: require(file), vs, clients };
  } finally {
    Module._load = load;
  }
}

test('the client starts qgfc-lsp for AGT files, restarts and stops it', async () => {
  const { extension, vs, clients } = load_extension({});
  // The names the extension takes from the client library exist there.
  assert.equal(typeof real.LanguageClient, 'function');
  assert.equal(typeof real.State.Stopped, 'number');
  const context = { subscriptions: [] };
  await extension.activate(context);
  assert.equal(clients.length, 1);
  const c = clients[0];
  assert.equal(c.id, 'qgfc');
  // Started by name, with no transport option: vscode-languageclient then
  // talks over standard input and output and adds no --stdio argument.
  assert.deepEqual(c.server, { command: 'qgfc-lsp', args: [] });
  assert.deepEqual(c.options.documentSelector.map((s) => s.language), ['agt', 'agt']);
  assert.equal(c.options.synchronize.fileEvents.glob, '**/*.{agt,dat,cmd,msg,std}');
  assert.deepEqual(c.log, ['start']);
  assert.equal(context.subscriptions.length, 2);

  await vs.commands.get('qgfc.restartServer')();
  assert.deepEqual(c.log, ['start', 'stop']);
  assert.equal(clients.length, 2);
  assert.deepEqual(clients[1].log, ['start']);

  // A change of another extension's settings leaves the server alone.
  await vs.listeners[0]({ affectsConfiguration: (s) => s === 'editor' });
  assert.equal(clients.length, 2);
  await vs.listeners[0]({ affectsConfiguration: (s) => s === 'qgfc.server' });
  assert.equal(clients.length, 3);

  await extension.deactivate();
  assert.deepEqual(clients[2].log, ['start', 'stop']);
  assert.deepEqual(vs.shown, []);
});

test('the settings name the server; a missing one is reported', async () => {
  let { extension, clients } = load_extension({ 'server.path': '/opt/qgfc/bin/qgfc-lsp',
    'server.args': ['--log', 'x'] });
  await extension.activate({ subscriptions: [] });
  assert.deepEqual(clients[0].server, { command: '/opt/qgfc/bin/qgfc-lsp', args: ['--log', 'x'] });
  await extension.deactivate();

  ({ extension, clients } = load_extension({ 'server.enabled': false }));
  await extension.activate({ subscriptions: [] });
  assert.equal(clients.length, 0);
  await extension.deactivate();

  const loaded = load_extension({}, true);
  await loaded.extension.activate({ subscriptions: [] });
  assert.equal(loaded.vs.shown.length, 1);
  assert.match(loaded.vs.shown[0], /^qgfc-lsp could not be started \(spawn qgfc-lsp ENOENT\)/);
});
