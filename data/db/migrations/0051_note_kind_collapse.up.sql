UPDATE user_events SET kind = 'note' WHERE kind <> 'note';
