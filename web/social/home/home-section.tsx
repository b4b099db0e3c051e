// The home section: the cards features put there, in their order. Before any card arrives it says
// so calmly instead of standing blank.
import { CardSlot } from '../../core/plug-in';
import { EmptyState } from '../../kit/empty-state';
import './home.css';

const quiet = (
  <EmptyState
    picture="feed"
    title="Здесь пока тихо"
    text="Когда друзья начнут делиться планами на вечер, это появится здесь."
  />
);

export function HomeSection() {
  return (
    <div className="home">
      <CardSlot place="home" fallback={quiet} />
    </div>
  );
}
