// Reactions flying over the video.
export function ReactionLayer() {
  return null;
}
