// A room and its people as stored: the rows every room module reads.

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

export interface ParticipantRow {
  user_id: string;
  display_name: string | null;
  user_name: string | null;
  avatar_id: string | null;
  joined_at: string;
  can_seek: number;
  can_pause: number;
  can_change_video: number;
}
