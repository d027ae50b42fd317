// Starts the real veltra-server from the build folder on a free loopback port with a database of its own.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export interface ServerOptions {
  /** Origins the server answers CORS for (one --cors-origin each). */
  corsOrigins?: readonly string[];
  /** Further command-line flags, passed as given. */
  args?: readonly string[];
}

export interface RunningServer {
  /** "http://HOST:PORT", as the server announced it. */
  baseUrl: string;
  /** The server's SQLite file, inside a temporary folder removed by `stop`. */
  dbPath: string;
  stop(): Promise<void>;
}

const announcement = /^veltra-server listening on (http:\/\/\S+)$/;
// A server that has not announced itself by then is stuck, not slow; the test should fail with its output.
const startLimitMs = 30_000;
const stopLimitMs = 5_000;

function serverBinary(): string {
  const dir = process.env.VELTRA_BUILD_DIR;
  if (!dir) throw new Error('VELTRA_BUILD_DIR must name the build folder that holds veltra-server');
  return join(dir, 'veltra-server');
}

export async function startServer(options: ServerOptions = {}): Promise<RunningServer> {
  const binary = serverBinary();
  const folder = await mkdtemp(join(tmpdir(), 'veltra-server-'));
  const dbPath = join(folder, 'veltra.db');
  const args = ['--listen', '127.0.0.1:0', '--db', dbPath];
  for (const origin of options.corsOrigins ?? []) args.push('--cors-origin', origin);
  args.push(...(options.args ?? []));

  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk: string) => {
    stderr = (stderr + chunk).slice(-4000);
  });
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));

  const stop = async () => {
    // A binary that could not be started has no process to wait for.
    if (child.pid !== undefined && child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), stopLimitMs);
      await exited;
      clearTimeout(timer);
    }
    await rm(folder, { recursive: true, force: true });
  };

  try {
    const baseUrl = await new Promise<string>((resolve, reject) => {
      const lines = createInterface({ input: child.stdout });
      const timer = setTimeout(() => fail(`did not announce itself within ${startLimitMs} ms`), startLimitMs);
      function fail(why: string) {
        clearTimeout(timer);
        reject(new Error(`veltra-server ${why}\n${stderr}`));
      }
      child.once('error', (error) => fail(`could not be started: ${error.message}`));
      child.once('exit', (code, signal) => fail(`exited before listening (${signal ?? `status ${code}`})`));
      lines.once('line', (line) => {
        clearTimeout(timer);
        const match = announcement.exec(line);
        if (match) resolve(match[1]);
        else fail(`announced something unexpected: ${line}`);
        // Keep draining stdout so that a chatty server never blocks on a full pipe.
        lines.on('line', () => undefined);
      });
    });
    return { baseUrl, dbPath, stop };
  } catch (failure) {
    await stop();
    throw failure;
  }
}
