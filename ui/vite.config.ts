import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const iconPath = fileURLToPath(new URL('./assets/icon.png', import.meta.url));

// The root document links "/icon.png"; the brand mark imports the same file under "/assets/".
function rootIcon(): Plugin {
  return {
    name: 'veltra-root-icon',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'icon.png', source: readFileSync(iconPath) });
    },
  };
}

export default defineConfig({
  plugins: [react(), rootIcon()],
  publicDir: false,
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 2048 },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['core/**/*.test.ts', 'core/**/*.test.tsx', 'kit/**/*.test.tsx', 'screens/**/*.test.tsx'],
    setupFiles: ['./test/setup.ts'],
    restoreMocks: true,
  },
});
