CREATE TABLE lot_disposals (
    sell_txn_id TEXT NOT NULL REFERENCES transactions(id) ON DELETE CASCADE,
    lot_txn_id TEXT NOT NULL REFERENCES transactions(id) ON DELETE CASCADE,
    quantity TEXT NOT NULL,
    PRIMARY KEY (sell_txn_id, lot_txn_id)
) WITHOUT ROWID;
CREATE INDEX idx_lot_disposals_lot_txn_id ON lot_disposals(lot_txn_id);
