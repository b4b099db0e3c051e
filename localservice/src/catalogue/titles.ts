// The invented catalogue the stand-in serves: films, series, cartoons and anime with what the client
// shows of them. Ids of films and of series are counted apart (as in the outside catalogue), so a film
// and a series may share a number: a title is known by its media type and id together.

export type MediaType = 'movie' | 'series';
export type Kind = 'movie' | 'series' | 'cartoon' | 'animated_series' | 'anime';
export type RatingSourceName = 'kinopoisk' | 'imdb' | 'tmdb' | 'rotten_tomatoes' | 'metacritic';

export interface RatingSource {
  source: RatingSourceName;
  display: string;
  votes: number | null;
  url: string | null;
}

export interface CastEntry {
  /** Null for someone the catalogue has no page for. */
  person_id: number | null;
  name?: string;
  character: string;
}

export interface CatalogueTitle {
  media_type: MediaType;
  tmdb_id: number;
  kind: Kind;
  title: string;
  original_title: string | null;
  release_year: number | null;
  overview: string;
  tagline: string | null;
  genres: string[];
  runtime_minutes: number | null;
  seasons_count: number | null;
  episodes_count: number | null;
  /** Region codes as the outside catalogue gives them, one of them malformed on purpose. */
  countries: string[];
  status: string;
  ratings: RatingSource[];
  vote_average: number;
  cast: CastEntry[];
  /** People behind the camera: their credits carry no character. */
  crew: number[];
}

type Extra = Partial<Omit<CatalogueTitle, 'media_type' | 'tmdb_id' | 'kind' | 'title' | 'original_title'>>;

const SERIES_KINDS: readonly Kind[] = ['series', 'animated_series'];

function entry(
  tmdbId: number,
  kind: Kind,
  title: string,
  originalTitle: string | null,
  year: number | null,
  genres: string[],
  { score = 6.5, votes = 12000, ...rest }: Extra & { score?: number; votes?: number } = {},
): CatalogueTitle {
  const series = SERIES_KINDS.includes(kind) || (kind === 'anime' && rest.seasons_count != null);
  return {
    media_type: series ? 'series' : 'movie',
    tmdb_id: tmdbId,
    kind,
    title,
    original_title: originalTitle,
    release_year: year,
    overview: `${title} — история, которую придумали для этого каталога.`,
    tagline: null,
    genres,
    runtime_minutes: series ? 45 : 100,
    seasons_count: series ? 1 : null,
    episodes_count: series ? 8 : null,
    countries: ['RU'],
    status: series ? 'Идёт' : 'Вышел',
    ratings: [
      { source: 'kinopoisk', display: score.toFixed(1), votes, url: null },
      { source: 'imdb', display: (score - 0.3).toFixed(1), votes: Math.round(votes / 3), url: null },
      { source: 'tmdb', display: (score - 0.1).toFixed(1), votes: Math.round(votes / 10), url: null },
    ],
    vote_average: score,
    cast: [],
    crew: [],
    ...rest,
  };
}

const LONG_OVERVIEW = [
  'Зимой 1987 года в посёлке на берегу Онежского озера перестаёт ходить последний паром.',
  'Паромщица Дарья остаётся с пустым причалом, старым катером и письмом от брата, который обещал вернуться к ледоставу.',
  'Пока посёлок решает, уезжать или ждать весны, Дарья чинит катер, спорит с председателем, учит соседского мальчишку вязать узлы',
  'и каждое утро выходит на лёд проверять, выдержит ли он.',
  'Фильм снят почти без музыки, на плёнку, за две зимы; половину ролей сыграли жители посёлка, а катер в кадре — настоящий,',
  'его восстановили специально для съёмок и потом оставили на причале. Картина о том, как люди держатся друг за друга,',
  'когда дорога на большую землю закрыта, и о том, что иногда ждать — это тоже работа.',
].join(' ');

export const TITLES: readonly CatalogueTitle[] = [
  entry(101, 'movie', 'Паром на рассвете', 'Dawn Ferry', 2014, ['Драма'], {
    overview: LONG_OVERVIEW,
    tagline: 'Ждать — это тоже работа',
    runtime_minutes: 132,
    countries: ['RU', 'NO'],
    score: 7.9,
    votes: 1_500_000,
    cast: [
      { person_id: 501, character: 'Дарья' },
      { person_id: 507, character: 'Ингрид' },
      { person_id: null, name: 'Фёдор Лыков', character: 'Председатель' },
    ],
    crew: [502, 509, 510],
  }),
  entry(102, 'movie', 'Маяк на краю карты', null, 2009, ['Приключения', 'Семейный'], {
    runtime_minutes: 90,
    score: 7.1,
    votes: 15_600,
    cast: [
      { person_id: 503, character: 'Смотритель' },
      { person_id: 512, character: 'Лёля' },
    ],
  }),
  entry(103, 'movie', 'Зелёный трамвай', 'The Green Tram', 2018, ['Комедия'], {
    runtime_minutes: 120,
    tagline: 'Следующая остановка — где захочешь',
    score: 6.8,
    votes: 2_000_000,
    cast: [
      { person_id: 503, character: 'Вагоновожатый' },
      { person_id: 506, character: 'Контролёр' },
    ],
  }),
  entry(104, 'movie', 'Ёлочный базар', null, 2021, ['Комедия', 'Семейный'], {
    runtime_minutes: 95,
    cast: [{ person_id: 504, character: 'Тётя Галя' }],
  }),
  entry(105, 'movie', 'Последний звонок на Луну', 'Last Call to the Moon', 2022, ['Фантастика', 'Драма'], {
    runtime_minutes: 141,
    countries: ['RU', 'KZ'],
    score: 7.4,
    votes: 340_000,
    cast: [
      { person_id: 506, character: 'Капитан Ермаков' },
      { person_id: 501, character: 'Связистка' },
    ],
    crew: [502],
  }),
  entry(106, 'movie', 'Сорок первая зима', null, 2011, ['Военный', 'Драма'], {
    runtime_minutes: 118,
    // Empty on purpose: the film page shows what it has.
    overview: '',
    score: 7.6,
    cast: [{ person_id: 512, character: 'Санитарка' }],
  }),
  entry(107, 'movie', 'Город без лифтов', 'City Without Elevators', 2016, ['Триллер'], {
    runtime_minutes: 104,
    countries: ['RU', 'RUS'],
    cast: [{ person_id: 506, character: 'Следователь Гром' }],
  }),
  entry(108, 'movie', 'Варенье из одуванчиков', null, 2019, ['Мелодрама'], {
    runtime_minutes: 97,
    cast: [
      { person_id: 504, character: 'Ася' },
      { person_id: 503, character: 'Сосед' },
    ],
  }),
  entry(109, 'movie', 'Шахматист из Кимр', 'The Kimry Gambit', 2013, ['Драма', 'Спорт'], {
    runtime_minutes: 126,
    crew: [505, 511],
  }),
  entry(110, 'movie', 'Полярный экспресс Северов', null, 2007, ['Приключения'], {
    runtime_minutes: 88,
    release_year: null,
  }),
  entry(111, 'movie', 'Тёплый ветер с юга', 'Warm Wind from the South', 2020, ['Мелодрама'], {
    runtime_minutes: 102,
    countries: ['RU', 'GE'],
    cast: [{ person_id: 507, character: 'Марта' }],
  }),
  entry(112, 'movie', 'Сто первый километр', null, 2005, ['Криминал'], { runtime_minutes: 111 }),
  entry(
    113,
    'movie',
    'Ночная смена в планетарии',
    'Night Shift at the Planetarium',
    2023,
    ['Фантастика', 'Комедия'],
    {
      runtime_minutes: 99,
      score: 7.2,
      cast: [{ person_id: 503, character: 'Дежурный' }],
    },
  ),
  entry(114, 'movie', 'Дом у солёного озера', null, 2017, ['Драма'], { runtime_minutes: 107 }),
  entry(115, 'movie', 'Громкая тишина', 'Loud Silence', 2015, ['Триллер', 'Детектив'], {
    runtime_minutes: 113,
  }),
  entry(116, 'movie', 'Бабушкин радиоприёмник', null, 2010, ['Комедия'], { runtime_minutes: 86 }),
  entry(117, 'movie', 'Снег в августе', 'Snow in August', 2024, ['Фантастика'], {
    runtime_minutes: 124,
    status: 'Скоро выйдет',
  }),
  entry(118, 'movie', 'Переправа', null, 2012, ['Военный'], { runtime_minutes: 135 }),

  entry(201, 'cartoon', 'Кот по имени Вторник', 'A Cat Called Tuesday', 2016, ['Мультфильм', 'Семейный'], {
    runtime_minutes: 78,
    cast: [{ person_id: 504, character: 'Вторник (голос)' }],
  }),
  entry(202, 'cartoon', 'Облачная почта', null, 2019, ['Мультфильм'], {
    runtime_minutes: 72,
    crew: [509, 511],
  }),
  entry(203, 'cartoon', 'Ёжики-пожарные', null, 2021, ['Мультфильм', 'Комедия'], { runtime_minutes: 65 }),
  entry(204, 'cartoon', 'Робот и репка', 'The Robot and the Turnip', 2022, ['Мультфильм', 'Фантастика'], {
    runtime_minutes: 81,
  }),

  entry(301, 'anime', 'Стальной сакура-экспресс', 'Hagane no Sakura Kyūkō', 2018, ['Аниме', 'Приключения'], {
    runtime_minutes: 115,
    countries: ['JP'],
    crew: [508],
  }),
  entry(302, 'anime', 'Сто лун Харуки', 'Haruki no Hyaku Tsuki', 2020, ['Аниме', 'Драма'], {
    runtime_minutes: 108,
    countries: ['JP'],
    crew: [508],
  }),

  // Series: their ids are counted apart from the films', and some repeat a film's number.
  entry(101, 'series', 'Чердак', 'The Attic', 2020, ['Драма', 'Детектив'], {
    seasons_count: 3,
    episodes_count: 24,
    runtime_minutes: 52,
    tagline: 'У каждого дома есть тайна наверху',
    countries: ['RU'],
    score: 8.1,
    votes: 980_000,
    cast: [
      { person_id: 501, character: 'Майор Лосева' },
      { person_id: 506, character: 'Кравец' },
    ],
    crew: [502, 505, 510],
  }),
  entry(102, 'series', 'Общежитие №5', null, 2017, ['Комедия'], {
    seasons_count: 4,
    episodes_count: 64,
    runtime_minutes: 24,
    status: 'Завершён',
    cast: [{ person_id: 503, character: 'Комендант' }],
  }),
  entry(103, 'series', 'Северный рубеж', 'Northern Line', 2022, ['Военный', 'Драма'], {
    seasons_count: 2,
    episodes_count: 16,
    countries: ['RU', 'FI'],
    cast: [{ person_id: 507, character: 'Хельга' }],
  }),
  entry(104, 'series', 'Врачи с Садовой', null, 2015, ['Драма', 'Медицина'], {
    seasons_count: 6,
    episodes_count: 120,
    status: 'Завершён',
    cast: [{ person_id: 504, character: 'Доктор Ельцова' }],
  }),
  entry(105, 'series', 'Тайны Ёлкино', null, 2023, ['Детектив'], {
    seasons_count: 1,
    // How many episodes is not known yet.
    episodes_count: null,
    runtime_minutes: null,
  }),
  entry(106, 'series', 'Код доступа', 'Access Code', 2019, ['Триллер'], {
    seasons_count: 2,
    episodes_count: 20,
  }),
  entry(107, 'series', 'Дачники', null, 2021, ['Комедия'], {
    seasons_count: 3,
    episodes_count: 36,
    runtime_minutes: 30,
  }),
  entry(108, 'series', 'Станция Полночь', 'Midnight Station', 2024, ['Фантастика'], { seasons_count: 1 }),
  entry(109, 'series', 'Кухня на Литейном', null, 2012, ['Комедия'], {
    seasons_count: 5,
    episodes_count: 100,
    runtime_minutes: 25,
    status: 'Завершён',
  }),
  entry(110, 'series', 'Долгая дорога домой', 'The Long Way Home', 2018, ['Драма'], {
    seasons_count: 1,
    episodes_count: 10,
  }),
  entry(111, 'series', 'Приют для героев', null, 2022, ['Фэнтези'], { seasons_count: 2, episodes_count: 18 }),

  entry(201, 'animated_series', 'Гномы с Заречной', null, 2017, ['Мультсериал', 'Семейный'], {
    seasons_count: 4,
    episodes_count: 104,
    runtime_minutes: 11,
    cast: [{ person_id: 504, character: 'Бабушка Гнома (голос)' }],
  }),
  entry(
    202,
    'animated_series',
    'Космопёс Бублик',
    'Bublik the Space Dog',
    2020,
    ['Мультсериал', 'Фантастика'],
    {
      seasons_count: 2,
      episodes_count: 52,
      runtime_minutes: 7,
    },
  ),
  entry(203, 'animated_series', 'Сказки старого моста', null, 2014, ['Мультсериал'], {
    seasons_count: 1,
    episodes_count: 26,
    runtime_minutes: 12,
  }),

  entry(301, 'anime', 'Ветер над рисовыми полями', 'Inaho no Kaze', 2016, ['Аниме', 'Повседневность'], {
    seasons_count: 2,
    episodes_count: 24,
    runtime_minutes: 24,
    countries: ['JP'],
    crew: [508],
  }),
  entry(302, 'anime', 'Клинок лунного кролика', 'Tsuki Usagi no Yaiba', 2021, ['Аниме', 'Боевик'], {
    seasons_count: 3,
    episodes_count: 36,
    runtime_minutes: 24,
    countries: ['JP'],
  }),
  entry(303, 'anime', 'Почтальон из Отару', 'Otaru no Yūbinya', 2023, ['Аниме', 'Драма'], {
    seasons_count: 1,
    episodes_count: 12,
    runtime_minutes: 23,
    countries: ['JP'],
    crew: [508],
  }),
];

/** How a title is known: media type and id together. */
export const titleKey = (mediaType: MediaType, tmdbId: number): string => `${mediaType}:${tmdbId}`;

const BY_KEY = new Map(TITLES.map((t) => [titleKey(t.media_type, t.tmdb_id), t]));

export function findTitle(mediaType: MediaType, tmdbId: number): CatalogueTitle | null {
  return BY_KEY.get(titleKey(mediaType, tmdbId)) ?? null;
}
