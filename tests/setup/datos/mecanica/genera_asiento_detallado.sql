/* Test body: created on the first run, altered on the next. */
(A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A * 2; SUSPEND; END
