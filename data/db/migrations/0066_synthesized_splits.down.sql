DROP TABLE synthesized_splits;
