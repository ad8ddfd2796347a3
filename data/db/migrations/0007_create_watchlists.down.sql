DROP TABLE watchlists;
