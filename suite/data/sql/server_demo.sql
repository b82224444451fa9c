-- Rights of the demo users in the company database DEMO: the administrator DS
-- has every right and both lookups; FIN01 may run the month batch without the
-- second lookup and sees two bank accounts only. Any other user has no rights.

INSERT INTO VXPOWER (PW001, PW002, PW003, PW004, PW005, PW006, PW007, PW008) VALUES
    ('DEMO', 'DS', 'TRQB58', 'Y', 'Y', 'Y', 'YYYYYYYY', ''),
    ('DEMO', 'FIN01', 'TRQB58', 'Y', 'Y', 'N', 'YYYYNNYN', 'NOTMA.MA001');

INSERT INTO VXPOWERITEM (PI001, PI002, PI003, PI004, PI005) VALUES
    ('DEMO', 'FIN01', 'TRQB58', 1, 'A001'),
    ('DEMO', 'FIN01', 'TRQB58', 2, 'A002');
