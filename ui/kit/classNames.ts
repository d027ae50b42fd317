/** Joins the class names that are set; the kit's elements add a caller's extra classes to their own. */
export function classNames(...names: Array<string | false | null | undefined>): string {
  return names.filter(Boolean).join(' ');
}
