ALTER TABLE accounts ADD COLUMN tracking TEXT NOT NULL DEFAULT 'ledger';
ALTER TABLE accounts ADD COLUMN account_number TEXT;
