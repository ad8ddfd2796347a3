-- The opaque ids cannot be derived from the ticker ids.
SELECT 1;
