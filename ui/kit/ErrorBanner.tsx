import { Button } from './Button';

export interface ErrorBannerProps {
  text: string;
  retry: () => void;
}

export function ErrorBanner({ text, retry }: ErrorBannerProps) {
  return (
    <div className="error-banner">
      <span>{text}</span>
      <Button type="button" variant="ghost" onClick={retry}>
        Try again
      </Button>
    </div>
  );
}
