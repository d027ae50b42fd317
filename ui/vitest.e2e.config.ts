import { defineConfig } from 'vitest/config';

// End-to-end suites drive real processes (veltra-server, Chromium, the desktop shell):
// one file at a time, generous limits.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
