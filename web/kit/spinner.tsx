export function Spinner({ size = 22, label = 'Загрузка' }: { size?: number; label?: string }) {
  return (
    <span
      className="zeyo-spinner"
      role="status"
      aria-label={label}
      style={{ width: size, height: size, borderWidth: Math.max(2, Math.round(size / 9)) }}
    />
  );
}
