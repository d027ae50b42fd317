import icon from '../../assets/icon.png';
import './BootScreen.css';

/** Shown instead of every route while the start-up check asks the server who the user is. */
export function BootScreen() {
  return (
    <div className="boot">
      <img className="brand-mark" src={icon} alt="Veltra" width={32} height={32} />
      <p>Opening your workspace…</p>
    </div>
  );
}
