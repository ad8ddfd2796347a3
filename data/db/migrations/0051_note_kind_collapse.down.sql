-- The earlier kind cannot be restored, and 'note' satisfies the column's CHECK.
SELECT 1;
