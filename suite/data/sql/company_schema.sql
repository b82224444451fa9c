-- Company database: the tables the module and the shell's services read and write.
-- Texts are UTF-8; stored dates are "YYYYMMDD", year-months "YYYYMM", time stamps
-- "YYYYMMDDHHNNSSZZZ".

-- Program master: one row per program of the suite.
CREATE TABLE ADMMB (
    MB001 VARCHAR(10) NOT NULL PRIMARY KEY,  -- program id, e.g. TRQB58
    MB002 VARCHAR(60) NOT NULL,              -- name (simplified Chinese)
    MB003 VARCHAR(3)  NOT NULL,              -- subsystem, e.g. TRQ
    MB004 VARCHAR(1)  NOT NULL,              -- kind: B batch, R report
    MB005 VARCHAR(1)  NOT NULL DEFAULT 'N',  -- Y: the program writes a log
    MB006 VARCHAR(1)  NOT NULL DEFAULT 'N',  -- Y: no direct run from the workstation
    MB007 VARCHAR(60) NOT NULL DEFAULT '',   -- name (traditional Chinese)
    MB008 VARCHAR(60) NOT NULL DEFAULT ''    -- name (English)
);

-- Bank accounts of the company.
CREATE TABLE NOTMA (
    MA001 VARCHAR(10) NOT NULL PRIMARY KEY,  -- account code
    MA002 VARCHAR(60) NOT NULL,              -- account name
    MA003 VARCHAR(10) NOT NULL,              -- bank code
    MA004 VARCHAR(30) NOT NULL,              -- account number at the bank
    MA005 VARCHAR(1)  NOT NULL DEFAULT '1',  -- kind: 1 current, 2 time deposit
    MA006 VARCHAR(60) NOT NULL               -- bank name
);

-- Currencies kept on each bank account.
CREATE TABLE NOTMB (
    MB001 VARCHAR(10) NOT NULL,              -- account code (NOTMA)
    MB002 VARCHAR(4)  NOT NULL,              -- currency code
    MB003 VARCHAR(30) NOT NULL,              -- currency name
    MB004 VARCHAR(1)  NOT NULL DEFAULT 'Y',  -- Y: in use
    PRIMARY KEY (MB001, MB002)
);

-- Deposits by account, year-month and currency, with their month status.
CREATE TABLE NOTTS (
    TS001 VARCHAR(10) NOT NULL,              -- account code
    TS002 VARCHAR(6)  NOT NULL,              -- deposit year-month
    TS003 VARCHAR(4)  NOT NULL,              -- currency code
    TS004 INTEGER     NOT NULL,              -- line number within the month
    TS005 VARCHAR(8)  NOT NULL,              -- deposit date
    TS006 REAL        NOT NULL DEFAULT 0,    -- amount
    TS007 REAL        NOT NULL DEFAULT 0,    -- yearly interest rate (percent)
    TS008 REAL        NOT NULL DEFAULT 0,    -- interest of the month
    TS009 VARCHAR(8)  NOT NULL DEFAULT '',   -- due date
    TS010 VARCHAR(60) NOT NULL DEFAULT '',   -- remark
    TS011 VARCHAR(8)  NOT NULL DEFAULT '',   -- date of the last month batch
    TS012 VARCHAR(1)  NOT NULL DEFAULT '',   -- status: N batch run, not confirmed;
                                             -- Y confirmed; x voided; other: none
    PRIMARY KEY (TS001, TS002, TS003, TS004)
);

-- Task message definitions: heads ...
CREATE TABLE TMCMC (
    MC001 VARCHAR(10) NOT NULL,              -- definition code
    MC002 VARCHAR(4)  NOT NULL,              -- version
    MC003 VARCHAR(60) NOT NULL DEFAULT '',   -- description
    MC005 VARCHAR(10) NOT NULL,              -- program id
    PRIMARY KEY (MC001, MC002)
);

-- ... and lines; MD007 is the template "XML||body||TC007 text".
CREATE TABLE TMCMD (
    MD001 VARCHAR(10) NOT NULL,              -- definition code
    MD002 VARCHAR(4)  NOT NULL,              -- version
    MD003 INTEGER     NOT NULL,              -- line number
    MD004 VARCHAR(1)  NOT NULL,              -- event: 6 after a direct run
    MD006 VARCHAR(60) NOT NULL DEFAULT '',   -- description
    MD007 TEXT,                              -- message template
    PRIMARY KEY (MD001, MD002, MD003)
);
-- The definitions query reads the lines of one event and joins their heads by key.
CREATE INDEX TMCMD_EVENT ON TMCMD (MD004);

-- Outgoing task messages, and messages already handled (read for numbering).
CREATE TABLE ADMTC (
    TC001 VARCHAR(14) NOT NULL PRIMARY KEY,  -- number: date "YYYYMMDD" + six digits
    TC002 VARCHAR(10) NOT NULL,              -- sender
    TC003 TEXT        NOT NULL,              -- receivers (XML)
    TC004 VARCHAR(17) NOT NULL,              -- time stamp
    TC005 VARCHAR(1)  NOT NULL,              -- N: not yet sent
    TC006 VARCHAR(200) NOT NULL DEFAULT '',  -- subject
    TC007 TEXT        NOT NULL DEFAULT '',
    TC008 TEXT        NOT NULL DEFAULT '',   -- body
    TC009 VARCHAR(1)  NOT NULL,              -- kind: 4 task message
    COMPANY VARCHAR(10) NOT NULL,
    CREATOR VARCHAR(10) NOT NULL,
    CREATE_DATE VARCHAR(17) NOT NULL,
    FLAG INTEGER NOT NULL DEFAULT 1
);
-- The numbering query filters by "TC004 LIKE 'day%'", which uses a NOCASE index.
CREATE INDEX ADMTC_STAMP ON ADMTC (TC004 COLLATE NOCASE);

CREATE TABLE ADMTD (
    TD001 VARCHAR(14) NOT NULL PRIMARY KEY,
    TD002 VARCHAR(10) NOT NULL,
    TD003 TEXT        NOT NULL,
    TD004 VARCHAR(17) NOT NULL,
    TD005 VARCHAR(1)  NOT NULL,
    TD006 VARCHAR(200) NOT NULL DEFAULT '',
    TD007 TEXT        NOT NULL DEFAULT '',
    TD008 TEXT        NOT NULL DEFAULT '',
    TD009 VARCHAR(1)  NOT NULL,
    COMPANY VARCHAR(10) NOT NULL,
    CREATOR VARCHAR(10) NOT NULL,
    CREATE_DATE VARCHAR(17) NOT NULL,
    FLAG INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX ADMTD_STAMP ON ADMTD (TD004 COLLATE NOCASE);

-- Users of the suite.
CREATE TABLE VXRMA (
    MA001 VARCHAR(10) NOT NULL PRIMARY KEY,  -- user id
    MA002 VARCHAR(30) NOT NULL,              -- name
    MA003 VARCHAR(20) NOT NULL DEFAULT '',   -- mobile phone
    MA004 VARCHAR(60) NOT NULL DEFAULT '',   -- mail address
    MA005 VARCHAR(1)  NOT NULL DEFAULT 'Y'   -- Y: active
);

-- Users' passwords as SCRAM-SHA-256 verifiers (salted slow hashes): never
-- the password itself.
CREATE TABLE VXUSERPW (
    UP001 VARCHAR(10) NOT NULL PRIMARY KEY,  -- user id (VXRMA)
    UP002 VARCHAR(200) NOT NULL              -- SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>
);

-- Integration settings, e.g. 'StartupPortal' and 'Portal WS'.
CREATE TABLE VXRINTMA (
    MA001 VARCHAR(30) NOT NULL PRIMARY KEY,  -- setting
    MA002 VARCHAR(60) NOT NULL DEFAULT '',   -- description
    MA003 VARCHAR(200) NOT NULL DEFAULT ''   -- value
);

-- Company settings answered by the counter service's GetSysInfo.
CREATE TABLE VXSETTING (
    SY001 VARCHAR(10) NOT NULL,              -- company id
    SY002 VARCHAR(10) NOT NULL,              -- setting name, e.g. Sys001
    SY003 VARCHAR(200) NOT NULL DEFAULT '',  -- value
    SY004 VARCHAR(60) NOT NULL DEFAULT '',   -- description
    PRIMARY KEY (SY001, SY002)
);

-- Message catalogue answered by the session's GetMessage(type, number); texts
-- take their arguments at %s placeholders, in order.
CREATE TABLE VXMESSAGE (
    MS001 VARCHAR(1) NOT NULL,               -- type letter: C, D, E, I, Q, W
    MS002 VARCHAR(6) NOT NULL,               -- number, six digits
    MS003 TEXT NOT NULL,                     -- simplified Chinese
    MS004 TEXT NOT NULL,                     -- traditional Chinese
    MS005 TEXT NOT NULL,                     -- English
    PRIMARY KEY (MS001, MS002)
);

-- Query definitions of the shell's services, by service, table code and key:
--   CHECK   the validator's CheckValue (first row) and QueryData (all rows)
--   LOOKUP  the lookup window of F2GetData (the rows offered)
-- QD005 is a SELECT in T-SQL whose parameters :P1, :P2, ... take the key
-- values in order; QD004 names the database it runs on.
CREATE TABLE VXQUERY (
    QD001 VARCHAR(6)  NOT NULL,              -- service: CHECK or LOOKUP
    QD002 VARCHAR(10) NOT NULL,              -- table code, e.g. NOTMA
    QD003 VARCHAR(2)  NOT NULL,              -- key, e.g. 01
    QD004 VARCHAR(7)  NOT NULL DEFAULT 'COMPANY',  -- COMPANY or SERVER
    QD005 TEXT NOT NULL,                     -- the SELECT
    QD006 TEXT NOT NULL DEFAULT '',          -- column captions, separated by ";"
    QD007 VARCHAR(60) NOT NULL DEFAULT '',   -- title of the lookup window
    PRIMARY KEY (QD001, QD002, QD003)
);
