// Placeholder root: the brand on the dark stage until the session and frame screens take over.
export function Root() {
  return (
    <main
      style={{
        minHeight: '100vh',
        display: 'grid',
        placeItems: 'center',
        color: '#f3f0ff',
        fontFamily: "'Manrope Variable', system-ui, sans-serif",
      }}
    >
      <div style={{ textAlign: 'center' }}>
        <h1 style={{ letterSpacing: '0.2em', fontSize: 48, margin: 0 }}>КИНОЛАД</h1>
        <p style={{ letterSpacing: '0.3em', opacity: 0.7 }}>МЕСТО ДЛЯ СВОИХ</p>
      </div>
    </main>
  );
}
