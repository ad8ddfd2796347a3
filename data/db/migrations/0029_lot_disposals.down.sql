DROP INDEX IF EXISTS idx_lot_disposals_lot_txn_id;
DROP TABLE lot_disposals;
