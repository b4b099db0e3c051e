// The people of the invented catalogue. Their films come from the titles' casts and directors.

export type Department = 'Acting' | 'Directing' | 'Writing' | 'Production' | 'Sound' | 'Camera';

export interface CataloguePerson {
  id: number;
  name: string;
  known_for: Department;
  biography: string;
}

export const PERSONS: readonly CataloguePerson[] = [
  {
    id: 501,
    name: 'Анна Берестова',
    known_for: 'Acting',
    biography:
      'Выросла в Вологде, училась в театральном училище в Ярославле. Дебютировала в кино в двадцать лет ролью паромщицы и с тех пор играет женщин, которые молчат дольше, чем говорят. В свободное время реставрирует старые лодки.',
  },
  {
    id: 502,
    name: 'Глеб Осокин',
    known_for: 'Directing',
    biography:
      'Режиссёр-документалист, пришедший в игровое кино после десяти лет съёмок на Севере. Снимает длинными планами и почти без музыки.',
  },
  { id: 503, name: 'Мирон Ласточкин', known_for: 'Acting', biography: 'Характерный актёр, любимец комедий.' },
  {
    id: 504,
    name: 'Вера Кольцова',
    known_for: 'Acting',
    biography:
      'Актриса театра и кино. Начинала с озвучивания мультфильмов, поэтому её голос узнают быстрее, чем лицо. '.repeat(
        3,
      ) + 'Ведёт мастерскую для молодых актёров и пишет пьесы для кукольного театра.',
  },
  {
    id: 505,
    name: 'Ирина Штерн',
    known_for: 'Writing',
    biography: 'Сценаристка сериалов и автор двух романов.',
  },
  { id: 506, name: 'Тимофей Гарин', known_for: 'Acting', biography: 'Играет злодеев с добрыми глазами.' },
  {
    id: 507,
    name: 'Лив Арнесен',
    known_for: 'Acting',
    biography: 'Норвежская актриса, снимается в совместных проектах.',
  },
  {
    id: 508,
    name: 'Такэси Онодэра',
    known_for: 'Directing',
    biography: 'Режиссёр аниме о поездах, море и дальних городах.',
  },
  {
    id: 509,
    name: 'Павел Журавлёв',
    known_for: 'Sound',
    biography: 'Композитор; пишет музыку для кино и мультфильмов.',
  },
  {
    id: 510,
    name: 'Ольга Верес',
    known_for: 'Camera',
    biography: 'Оператор, снимает на плёнку, когда ей позволяют.',
  },
  {
    id: 511,
    name: 'Дамир Сагитов',
    known_for: 'Production',
    biography: 'Продюсер семейного кино и анимации.',
  },
  // No biography: the person page shows what it has.
  { id: 512, name: 'Нина Полозова', known_for: 'Acting', biography: '' },
];
