CREATE TABLE holdings (
    id TEXT PRIMARY KEY NOT NULL,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    security_id TEXT NOT NULL REFERENCES securities(id),
    quantity TEXT NOT NULL,
    cost_basis TEXT NOT NULL,
    as_of TEXT NOT NULL
);
