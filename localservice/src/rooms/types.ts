// The rows and standings every room module reads: below all of the rooms' folders, importing none.

export interface RoomRow {
  code: string;
  name: string;
  host_id: string | null;
  is_locked: number;
  is_public: number;
  /** The current video's title, link and picture, kept in step with the playlist's current item. */
  media_title: string | null;
  thumbnail_url: string | null;
  video_url: string | null;
  playback_source: string;
  description: string | null;
  created_at: string;
}

/** Where a caller stands towards a room. */
export interface Standing {
  owner: boolean;
  member: boolean;
  banned: boolean;
}
