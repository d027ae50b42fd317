import icon from '../../assets/icon.png';

/** The application's mark and name that head both signed-out cards. */
export function BrandBlock() {
  return (
    <div className="brand">
      <img className="brand-mark" src={icon} alt="" width={32} height={32} />
      <span>Veltra</span>
    </div>
  );
}
