// "extension" : the VS Code client of qgfc-lsp, the AGT language server
// The server speaks the Language Server Protocol over its standard input
// and output; it is started by name (the setting qgfc.server.path), once
// for the window, for every AGT file of every workspace folder.
'use strict';

const vscode = require('vscode');
const { LanguageClient, State } = require('vscode-languageclient/node');

let client = null;

// The server's command line from the settings.
function server_options(config) {
  return {
    command: config.get('server.path', 'qgfc-lsp') || 'qgfc-lsp',
    args: config.get('server.args', []),
  };
}

function client_options() {
  return {
    documentSelector: [
      { scheme: 'file', language: 'agt' },
      { scheme: 'untitled', language: 'agt' },
    ],
    synchronize: {
      // Files that are not open still belong to games: the server reads
      // them from the disk and must hear when they change.
      fileEvents: vscode.workspace.createFileSystemWatcher('**/*.{agt,dat,cmd,msg,std}'),
    },
  };
}

async function start() {
  const config = vscode.workspace.getConfiguration('qgfc');
  if (!config.get('server.enabled', true)) return;
  client = new LanguageClient('qgfc', 'qgfc-lsp', server_options(config), client_options());
  try {
    await client.start();
  } catch (err) {
    vscode.window.showErrorMessage(
      `qgfc-lsp could not be started (${err && err.message ? err.message : err}); ` +
        'set qgfc.server.path to the program.');
  }
}

async function stop() {
  const c = client;
  client = null;
  if (c !== null && c.state !== State.Stopped) await c.stop();
}

async function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('qgfc.restartServer', async () => {
      await stop();
      await start();
    }),
    vscode.workspace.onDidChangeConfiguration(async (e) => {
      if (e.affectsConfiguration('qgfc.server')) {
        await stop();
        await start();
      }
    }));
  await start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate, server_options };
