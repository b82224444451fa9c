-- Server database of the application server: rights, condition schemes and
-- requests.

-- Rights of a user in a program of a company database, answered by GetPower.
CREATE TABLE VXPOWER (
    PW001 VARCHAR(30) NOT NULL,              -- company database name
    PW002 VARCHAR(10) NOT NULL,              -- user id
    PW003 VARCHAR(10) NOT NULL,              -- program id
    PW004 VARCHAR(1)  NOT NULL DEFAULT 'N',  -- Y: may run the program
    PW005 VARCHAR(1)  NOT NULL DEFAULT 'N',  -- Y: may print
    PW006 VARCHAR(1)  NOT NULL DEFAULT 'N',  -- Y: may export
    PW007 VARCHAR(20) NOT NULL DEFAULT 'NNNNNNNN',  -- permission flags, one letter each;
                                             -- the 7th and 8th allow the program
                                             -- form's two kinds of lookup
    PW008 TEXT NOT NULL DEFAULT '',          -- data restriction
    PRIMARY KEY (PW001, PW002, PW003)
);

-- The items of a user's data restriction, in order.
CREATE TABLE VXPOWERITEM (
    PI001 VARCHAR(30) NOT NULL,              -- company database name
    PI002 VARCHAR(10) NOT NULL,              -- user id
    PI003 VARCHAR(10) NOT NULL,              -- program id
    PI004 INTEGER     NOT NULL,              -- position
    PI005 TEXT NOT NULL,                     -- item
    PRIMARY KEY (PI001, PI002, PI003, PI004)
);

-- Condition schemes: saved option values per user and program (provider
-- "pvdConSave").
CREATE TABLE GENES (
    NCONDITION VARCHAR(20) NOT NULL,         -- scheme name
    CREATOR VARCHAR(10) NOT NULL,            -- user id
    PROGRAMME VARCHAR(10) NOT NULL,          -- program id
    CREATE_DATE VARCHAR(8) NOT NULL,         -- "YYYYMMDD"
    SCONDITION TEXT NOT NULL DEFAULT '',     -- the controls saved
    VCONDITION TEXT NOT NULL DEFAULT '',     -- their values
    PRIMARY KEY (CREATOR, PROGRAMME, NCONDITION)
);

-- Requests registered with the application server.
CREATE TABLE VXREQUEST (
    RQ001 VARCHAR(16) NOT NULL PRIMARY KEY,  -- request number
    RQ002 VARCHAR(10) NOT NULL,              -- program id
    RQ003 VARCHAR(10) NOT NULL,              -- company id
    RQ004 VARCHAR(10) NOT NULL,              -- user id
    RQ005 VARCHAR(30) NOT NULL,              -- company database name
    RQ006 VARCHAR(60) NOT NULL DEFAULT '',   -- client machine
    RQ007 INTEGER     NOT NULL DEFAULT 0,    -- run mode: 0 queue, 1 real time, 2 at RQ009
    RQ008 VARCHAR(1)  NOT NULL DEFAULT 'W',  -- state: W waiting, R running, D done, E failed
    RQ009 VARCHAR(17) NOT NULL DEFAULT '',   -- planned start "YYYYMMDDHHNNSSZZZ"
    RQ010 BLOB,                              -- the request array as sent
    RQ011 TEXT NOT NULL DEFAULT '',          -- message log of the run
    RQ012 VARCHAR(17) NOT NULL,              -- registered at
    RQ013 VARCHAR(17) NOT NULL DEFAULT '',   -- finished at
    RQ014 VARCHAR(1)  NOT NULL DEFAULT 'Q',  -- Q run by the job queue (Request), C run by the client (Request1)
    RQ015 INTEGER     NOT NULL DEFAULT 0     -- runs made so far
);
-- The job queue takes waiting requests in the order of their planned start.
CREATE INDEX VXREQUEST_QUEUE ON VXREQUEST (RQ008, RQ009);

-- What happened to each request, line by line: registration, every run's
-- start, the server part's message, failures and the end.
CREATE TABLE VXREQUESTLOG (
    RL001 VARCHAR(16) NOT NULL,              -- request number
    RL002 INTEGER     NOT NULL,              -- line, from 1 per request
    RL003 VARCHAR(17) NOT NULL,              -- time stamp
    RL004 VARCHAR(20) NOT NULL DEFAULT '',   -- sub-request number of the run
    RL005 VARCHAR(1)  NOT NULL,              -- I information, E error, M a missed run
    RL006 TEXT        NOT NULL,
    PRIMARY KEY (RL001, RL002)
);

-- The heartbeat of the job queue's worker on each machine: the process that
-- runs the queue writes its row every interval, so a client can tell whether
-- any worker is alive and since when none has been.
CREATE TABLE IF NOT EXISTS VXWORKER (
    WK001 VARCHAR(60) NOT NULL PRIMARY KEY,  -- machine
    WK002 INTEGER     NOT NULL,              -- process id
    WK003 VARCHAR(1)  NOT NULL,              -- W the installation's worker, D a daemon's queue
    WK004 VARCHAR(17) NOT NULL,              -- started at
    WK005 VARCHAR(17) NOT NULL               -- last beat
);
