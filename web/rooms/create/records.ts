// What a new room is sent as.

/** What a new room is made from (the create page's choices). */
export interface NewRoom {
  room_name: string;
  description: string | null;
  playback_source: string;
  video_url: string;
  video_title: string;
  video_thumbnail_url: string | null;
  is_public: boolean;
}
