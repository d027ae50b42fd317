// Settings fixed when the interface is built (CMake cache variables handed to Vite).

/** The API server's base URL with one trailing "/" removed. */
export function normalizeBaseUrl(url: string): string {
  return url.endsWith('/') ? url.slice(0, -1) : url;
}

export const apiBaseUrl = normalizeBaseUrl(import.meta.env.VITE_API_BASE_URL || 'http://127.0.0.1:3000');
export const googleClientId = import.meta.env.VITE_GOOGLE_CLIENT_ID ?? '';
export const googleAuthUrl =
  import.meta.env.VITE_GOOGLE_AUTH_URL || 'https://accounts.google.com/o/oauth2/v2/auth';
