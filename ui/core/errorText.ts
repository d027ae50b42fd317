// The interface's one rule for turning a failure into display text.

export const FALLBACK_ERROR_TEXT = 'Something went wrong';

/** The failure's own message when it is an error that carries one; bare values from the bridge get the fallback. */
export function errorText(failure: unknown): string {
  return failure instanceof Error && failure.message !== '' ? failure.message : FALLBACK_ERROR_TEXT;
}
