import {
  JoinRequest,
  SignalRequest,
  SignalResponse,
  WrappedJoinRequest,
  WrappedJoinRequest_Compression,
} from '@livekit/protocol';
import { gunzipSync } from 'node:zlib';

// The signalling wire: binary protobuf frames both ways, the join request in the upgrade's query.

const MAX_JOIN_REQUEST_BYTES = 256 * 1024;

export type JoinQuery = { ok: true; token: string; join: JoinRequest | null } | { ok: false; reason: string };

/**
 * Reads the query of `/rtc` (plain parameters) or `/rtc/v1` (a wrapped join request carrying
 * the client's first offer). `join` is null on the plain path.
 */
export function readJoinQuery(params: URLSearchParams, v1: boolean): JoinQuery {
  const token = params.get('access_token');
  if (!token) return { ok: false, reason: 'no access token' };
  if (!v1) return { ok: true, token, join: null };
  const packed = params.get('join_request');
  if (!packed) return { ok: false, reason: 'no join request' };
  if (packed.length > MAX_JOIN_REQUEST_BYTES || !/^[A-Za-z0-9_+/=-]+$/.test(packed)) {
    return { ok: false, reason: 'malformed join request' };
  }
  try {
    const wrapped = WrappedJoinRequest.fromBinary(Buffer.from(packed, 'base64url'));
    let bytes: Uint8Array = wrapped.joinRequest;
    if (wrapped.compression === WrappedJoinRequest_Compression.GZIP) {
      bytes = gunzipSync(bytes, { maxOutputLength: MAX_JOIN_REQUEST_BYTES });
    } else if (wrapped.compression !== WrappedJoinRequest_Compression.NONE) {
      return { ok: false, reason: 'unknown join request compression' };
    }
    return { ok: true, token, join: JoinRequest.fromBinary(bytes) };
  } catch {
    return { ok: false, reason: 'malformed join request' };
  }
}

/** One frame from the client, or null when it is not a signal request we can read. */
export function decodeRequest(data: Uint8Array): SignalRequest | null {
  try {
    const req = SignalRequest.fromBinary(data);
    return req.message.case === undefined ? null : req;
  } catch {
    return null;
  }
}

export type ResponseMessage = Exclude<SignalResponse['message'], { case: undefined }>;

export function encodeResponse(message: ResponseMessage): Uint8Array {
  return new SignalResponse({ message }).toBinary();
}
