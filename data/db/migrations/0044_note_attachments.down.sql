DROP TABLE note_attachments;
