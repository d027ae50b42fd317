import { describe, expect, it } from 'vitest';
import { codeChallenge, createCodeVerifier } from './pkce';

describe('proof key', () => {
  it('derives the S256 challenge of the worked example in RFC 7636, appendix B', async () => {
    expect(await codeChallenge('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk')).toBe(
      'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM',
    );
  });

  it('makes a fresh 64-character unpadded base64url verifier each time', () => {
    const verifiers = Array.from({ length: 50 }, createCodeVerifier);
    for (const verifier of verifiers) expect(verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(new Set(verifiers).size).toBe(verifiers.length);
  });
});
