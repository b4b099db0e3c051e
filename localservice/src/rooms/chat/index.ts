// What the other room folders may use of the room chat.
export {
  addMessage,
  addSystemMessage,
  deleteMessagesOf,
  messageJson,
  recentMessages,
  type MessageJson,
  type MessageRow,
} from './store.ts';
